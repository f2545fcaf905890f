// Finding, making and checking a company's posting journal; recording runs is in
// posting_journal.cpp.
#include "link/posting_journal.h"

#include "common/error.h"
#include "common/shared_file_mode.h"
#include "platform/file_lock/byte_range_lock_file.h"
#include "platform/sqlite/sqlite_connection.h"
#include "platform/sqlite/sqlite_error.h"
#include "platform/sqlite/sqlite_statement.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace quelm::link {

namespace {

// Marks the file as a posting journal ("QPJL") and gives the layout's version. Version 1 recorded
// a pending run's lines as 'pending' and rewrote every line when the run ended; version 2 records
// them with the outcome they get when the run is applied, so that ending a run rewrites only the
// lines that did not get it; version 3 adds the period and dates of the file a run posted, where
// the export that handed it over said them.
constexpr std::int64_t kApplicationId = 0x51504a4c;
constexpr std::int64_t kLayoutVersion = 3;

const QString kSchema = QStringLiteral(R"sql(
CREATE TABLE journal(
    company TEXT NOT NULL);
CREATE TABLE runs(
    run INTEGER PRIMARY KEY,
    state TEXT NOT NULL CHECK(state IN ('pending', 'applied', 'not applied', 'undone')),
    undoes INTEGER REFERENCES runs(run),
    started TEXT NOT NULL,
    ended TEXT,
    system_user TEXT NOT NULL,
    payroll_user TEXT NOT NULL,
    program TEXT NOT NULL,
    file TEXT NOT NULL,
    file_size INTEGER NOT NULL,
    sha256 TEXT NOT NULL,
    warnings TEXT NOT NULL,
    period TEXT);
CREATE TABLE changes(
    run INTEGER NOT NULL REFERENCES runs(run),
    line INTEGER NOT NULL,
    works_number TEXT NOT NULL,
    employee INTEGER,
    employee_index INTEGER NOT NULL,
    employee_name TEXT NOT NULL,
    position INTEGER NOT NULL,
    payment_reference INTEGER NOT NULL,
    hours_before REAL NOT NULL,
    hours_after REAL NOT NULL,
    rate_before REAL NOT NULL,
    rate_after REAL NOT NULL,
    outcome TEXT NOT NULL CHECK(outcome IN ('pending', 'posted', 'refused', 'not posted')),
    refusal TEXT NOT NULL,
    PRIMARY KEY(run, line)) WITHOUT ROWID;
)sql");

std::int64_t pragmaValue(const SqliteConnection& connection, const QString& sql) {
    SqliteStatement statement(connection, sql);
    return statement.step() ? statement.integer(0) : 0;
}

// The company file itself, wherever the name given for it leads.
QString realCompany(const QString& company) {
    const QString real = QFileInfo(company).canonicalFilePath();
    return real.isEmpty() ? QFileInfo(company).absoluteFilePath() : real;
}

}  // namespace

QString PostingJournal::pathFor(const QString& company) {
    return realCompany(company) + QStringLiteral(".postings");
}

QString PostingJournal::runLocksPathFor(const QString& company) {
    return runLocksPathOf(pathFor(company));
}

QString PostingJournal::keepAside(const QString& company) {
    const QString path = pathFor(company);
    if (!QFileInfo::exists(path)) {
        return {};
    }
    const QString aside =
        path + QLatin1Char('.') +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz'Z'"));
    if (!QFile::rename(path, aside)) {
        throw Error(QStringLiteral("Cannot rename the posting journal %1 to %2; move it aside by "
                                   "hand so that the new company starts a journal of its own")
                        .arg(path, aside));
    }
    // A transaction cut short travels with its file, or the file would be read without it.
    const QString hot = path + QStringLiteral("-journal");
    if (QFileInfo::exists(hot) && !QFile::rename(hot, aside + QStringLiteral("-journal"))) {
        throw Error(
            QStringLiteral("Cannot rename %1 beside %2; move it there by hand").arg(hot, aside));
    }
    return aside;
}

std::unique_ptr<PostingJournal> PostingJournal::open(const QString& company) {
    return openAt(company, true);
}

std::unique_ptr<PostingJournal> PostingJournal::openIfPresent(const QString& company) {
    const QString path = pathFor(company);
    if (!QFileInfo::exists(path)) {
        if (isHiddenByPermissions(path)) {
            throw Error(QStringLiteral("The posting journal %1 cannot be reached: %2")
                            .arg(path, accessProblem(path)));
        }
        return nullptr;
    }
    return openAt(company, false);
}

PostingJournal::PostingJournal(QString path, std::unique_ptr<SqliteConnection> connection)
    : path_(std::move(path)), connection_(std::move(connection)) {}

PostingJournal::~PostingJournal() = default;

std::unique_ptr<PostingJournal> PostingJournal::openAt(const QString& company, bool create) {
    const QString path = pathFor(company);
    const QFileInfo file(path);
    if (file.exists() && !file.isFile()) {
        throw Error(QStringLiteral("The posting journal %1 is not a regular file; nothing was "
                                   "posted. Move it aside so that a new journal can be made")
                        .arg(path));
    }
    if (!file.exists() && create) {
        PostingJournal::create(path, company);
    }
    std::unique_ptr<SqliteConnection> connection;
    try {
        connection = std::make_unique<SqliteConnection>(path, SqliteConnection::Mode::ReadWrite,
                                                        std::chrono::seconds(30));
    } catch (const SqliteError& error) {
        throw Error(QStringLiteral("Cannot open the posting journal %1; nothing was posted: %2")
                        .arg(path, openProblem(path, error.message())));
    }
    std::unique_ptr<PostingJournal> journal(new PostingJournal(path, std::move(connection)));
    journal->check(company);
    return journal;
}

void PostingJournal::create(const QString& path, const QString& company) {
    const QString made = path + QStringLiteral(".new-%1").arg(QCoreApplication::applicationPid());
    QFile::remove(made);
    try {
        SqliteConnection connection(made, SqliteConnection::Mode::Create, std::chrono::seconds(30));
        connection.executeScript(
            QStringLiteral("PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL; "
                           "BEGIN IMMEDIATE"));
        connection.executeScript(kSchema);
        connection.execute(QStringLiteral("INSERT INTO journal(company) VALUES (?1)"),
                           {QFileInfo(realCompany(company)).fileName()});
        connection.executeScript(
            QStringLiteral("PRAGMA application_id = %1; PRAGMA user_version = %2; COMMIT")
                .arg(kApplicationId)
                .arg(kLayoutVersion));
    } catch (const SqliteError& error) {
        QFile::remove(made);
        throw Error(QStringLiteral("Cannot create the posting journal %1; nothing was posted: %2")
                        .arg(path, openProblem(path, error.message())));
    }
    // Made by one clerk, written by every clerk who posts to the company.
    if (const int descriptor = ::open(QFile::encodeName(made).constData(), O_RDONLY | O_CLOEXEC);
        descriptor >= 0) {
        shareLikeModel(descriptor, made, company);
        ::close(descriptor);
    }
    // A link never replaces a journal another program made meanwhile; where the file system has
    // no links, a rename is the next best step.
    const QByteArray from = QFile::encodeName(made);
    const QByteArray to = QFile::encodeName(path);
    if (::link(from.constData(), to.constData()) != 0) {
        int cause = errno;
        const bool noLinks = cause == EPERM || cause == ENOTSUP || cause == EOPNOTSUPP;
        if (noLinks && ::rename(from.constData(), to.constData()) == 0) {
            cause = EEXIST;  // moved into place
        } else if (noLinks) {
            cause = errno;
        }
        if (cause != EEXIST) {
            QFile::remove(made);
            throw Error(
                QStringLiteral("Cannot create the posting journal %1; nothing was posted: %2")
                    .arg(path, QString::fromLocal8Bit(::strerror(cause))));
        }
    }
    QFile::remove(made);
}

void PostingJournal::fail(const QString& what, const QString& todo) const {
    throw Error(
        QStringLiteral("The posting journal %1 %2; nothing was posted. %3").arg(path_, what, todo));
}

void PostingJournal::check(const QString& company) {
    const QString moveAside = QStringLiteral(
        "Move it aside (a new journal is then started) or put back this company's own journal");
    const QString companyName = QFileInfo(realCompany(company)).fileName();
    if (QFileInfo(path_).size() == 0) {
        // Journals are made whole before they take their name: an empty one was cut short.
        fail(QStringLiteral("is empty: the runs it recorded are lost"), moveAside);
    }
    try {
        // Rollback journal with full sync: a commit is on disk when it returns, and the file
        // stands alone, without companions, when it is copied or backed up.
        connection_->executeScript(
            QStringLiteral("PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL"));
        const std::int64_t application =
            pragmaValue(*connection_, QStringLiteral("PRAGMA application_id"));
        const std::int64_t version =
            pragmaValue(*connection_, QStringLiteral("PRAGMA user_version"));
        if (application != kApplicationId) {
            fail(QStringLiteral("is not a posting journal"), moveAside);
        }
        if (version > kLayoutVersion) {
            fail(QStringLiteral("was written by a newer version of this system"),
                 QStringLiteral("Post with that version, or move the journal aside"));
        }
        SqliteStatement owner(*connection_, QStringLiteral("SELECT company FROM journal"));
        const QString recorded = owner.step() ? owner.text(0) : QString();
        if (recorded != companyName) {
            fail(QStringLiteral("belongs to another company (%1)").arg(recorded), moveAside);
        }
        if (version < kLayoutVersion) {
            upgradeLayout();
        }
    } catch (const SqliteError& error) {
        connection_->rollback();
        // SQLITE_CORRUPT and SQLITE_NOTADB: damaged, or some other file.
        if (error.primaryCode() == 11 || error.primaryCode() == 26) {
            fail(QStringLiteral("is corrupt or not a posting journal (%1)").arg(error.message()),
                 moveAside);
        }
        fail(QStringLiteral("cannot be read or written: %1")
                 .arg(openProblem(path_, error.message())),
             QStringLiteral("If it is damaged, move it aside"));
    }
}

void PostingJournal::upgradeLayout() {
    // Read again under the write lock: of two programs upgrading at once, the second finds it done.
    connection_->executeScript(QStringLiteral("BEGIN IMMEDIATE"));
    const std::int64_t version = pragmaValue(*connection_, QStringLiteral("PRAGMA user_version"));
    if (version == 1) {
        // Only the lines of runs still pending are 'pending': they get the outcome that version 2
        // records for them.
        connection_->executeScript(
            QStringLiteral("UPDATE changes SET outcome = 'posted' WHERE outcome = 'pending'"));
    }
    if (version < 3 && pragmaValue(*connection_, QStringLiteral("SELECT count(*) FROM "
                                                                "pragma_table_info('runs') "
                                                                "WHERE name = 'period'")) == 0) {
        connection_->executeScript(QStringLiteral("ALTER TABLE runs ADD COLUMN period TEXT"));
    }
    connection_->executeScript(
        QStringLiteral("PRAGMA user_version = %1; COMMIT").arg(kLayoutVersion));
}

ByteRangeLockFile& PostingJournal::runLocks() const {
    if (!runLocks_) {
        const QString path = runLocksPathOf(path_);
        try {
            runLocks_ = std::make_unique<ByteRangeLockFile>(
                path, path_, ByteRangeLockFile::Access::ReadWriteOrReadOnly);
        } catch (const FileLockError& error) {
            throw Error(QStringLiteral("Cannot open the lock file %1 of the posting journal: %2")
                            .arg(path, error.reason()));
        }
    }
    return *runLocks_;
}

}  // namespace quelm::link
