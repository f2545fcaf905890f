/*
 * Builds and reads the SQLite company store. createCompanyStore fills a hidden temporary file
 * beside the target in one transaction and holds a flock on it throughout. It then moves the file
 * over the target while LockFile shows that no program has the company open. A killed create
 * leaves only its temporary file, which a later create removes once nobody holds its lock.
 * readCompanyStore rebuilds CompanyData in cursor and position order, and the JSON helpers wrap
 * both directions.
 */
#include "platform/payroll_store/company_store.h"

#include "common/error.h"
#include "common/shared_file_mode.h"
#include "common/sync_to_disk.h"
#include "platform/payroll_store/company_json.h"
#include "platform/payroll_store/lock_file.h"
#include "platform/payroll_store/password_hash.h"
#include "platform/payroll_store/store_database.h"
#include "platform/payroll_store/store_failure.h"
#include "platform/payroll_store/store_session.h"
#include "platform/sqlite/sqlite_statement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quelm::payroll {

namespace {

// The sidecar files SQLite keeps beside a company file while it is in use.
const QStringList kSidecars = {QStringLiteral("-wal"), QStringLiteral("-shm"),
                               QStringLiteral("-journal")};

// All inserts run between BEGIN and COMMIT, so a failure partway commits no rows, and the
// half-built temporary file is discarded.
void fillCompany(SqliteConnection& connection, const CompanyData& company, int hashIterations) {
    connection.executeScript(QStringLiteral("BEGIN"));
    SqliteStatement addUser(
        connection, QStringLiteral("INSERT INTO users(name, password_hash) VALUES(?1, ?2)"));
    for (const UserData& user : company.users) {
        addUser.bind(1, user.name).bind(2, hashPassword(user.password, hashIterations)).run();
    }
    SqliteStatement addEmployee(
        connection, QStringLiteral("INSERT INTO employees(position, reference, works_number, "
                                   "forename, surname, initials) VALUES(?1, ?2, ?3, ?4, ?5, ?6)"));
    SqliteStatement addLine(connection,
                            QStringLiteral("INSERT INTO payment_lines(employee, position, "
                                           "reference, default_rate) VALUES(?1, ?2, ?3, ?4)"));
    SqliteStatement addValues(
        connection, QStringLiteral("INSERT INTO pay_period_values(employee, line, period, hours,"
                                   " rate) VALUES(?1, ?2, 0, ?3, ?4)"));
    // An employee's position is its index in the form, and readCompany sorts by it. Payment lines
    // likewise take their index as their position.
    for (std::size_t position = 0; position < company.employees.size(); ++position) {
        const EmployeeData& employee = company.employees[position];
        addEmployee.bind(1, static_cast<std::int64_t>(position))
            .bind(2, std::int64_t{employee.reference})
            .bind(3, employee.worksNumber)
            .bind(4, employee.forename)
            .bind(5, employee.surname)
            .bind(6, employee.initials)
            .run();
        for (std::size_t line = 0; line < employee.payments.size(); ++line) {
            const PaymentLineData& payment = employee.payments[line];
            // Lines and their values are keyed by the employee's reference, not by position. That
            // is why references must be unique.
            addLine.bind(1, std::int64_t{employee.reference})
                .bind(2, static_cast<std::int64_t>(line))
                .bind(3, std::int64_t{payment.reference})
                .bind(4, payment.defaultRate)
                .run();
            // Only pay period 0 is written, one row per line. For example, an employee with three
            // lines gets three period-0 rows.
            addValues.bind(1, std::int64_t{employee.reference})
                .bind(2, static_cast<std::int64_t>(line))
                .bind(3, payment.hours)
                .bind(4, payment.rate)
                .run();
        }
    }
    connection.executeScript(QStringLiteral("COMMIT"));
}

CompanyData readCompany(SqliteConnection& connection) {
    CompanyData company;
    SqliteStatement users(connection, QStringLiteral("SELECT name FROM users ORDER BY rowid"));
    while (users.step()) {
        // Passwords are never read back, so each user comes with an empty one.
        company.users.push_back({users.text(0), QString()});
    }
    // The left joins keep an employee without lines as one row with nulls from column 5 on. A line
    // without period-0 values falls back to its default rate and zero hours.
    SqliteStatement lines(connection, QStringLiteral(R"sql(
SELECT e.reference, e.works_number, e.forename, e.surname, e.initials,
       l.reference, l.default_rate, coalesce(v.rate, l.default_rate), coalesce(v.hours, 0)
FROM employees e
LEFT JOIN payment_lines l ON l.employee = e.reference
LEFT JOIN pay_period_values v ON v.employee = l.employee AND v.line = l.position AND v.period = 0
ORDER BY e.position, l.position
)sql"));
    while (lines.step()) {
        const auto reference = static_cast<std::int32_t>(lines.integer(0));
        // Rows arrive grouped by employee position, so a change of reference starts the next
        // employee. For example, rows for references 7, 7, 3 make two employees, the first with
        // two lines.
        if (company.employees.empty() || company.employees.back().reference != reference) {
            company.employees.push_back(
                {reference, lines.text(1), lines.text(2), lines.text(3), lines.text(4), {}});
        }
        if (!lines.isNull(5)) {
            company.employees.back().payments.push_back(
                {static_cast<std::int32_t>(lines.integer(5)), lines.real(6), lines.real(7),
                 lines.real(8)});
        }
    }
    return company;
}

// Files a create of `target` that was killed left behind: its temporary company and that one's
// sidecars, holding hashes and names. A create in progress holds a lock on its temporary file, so
// only those nobody holds are removed.
void removeStaleBuilds(const QFileInfo& target) {
    const QDir folder = target.absoluteDir();
    // Matches only a name QTemporaryFile makes from ".name.XXXXXX", ending in six letters or
    // digits. Sidecars ending in "-wal" and the like do not match and are removed with their main
    // file.
    const QRegularExpression built(QStringLiteral("^\\.%1\\.[A-Za-z0-9]{6}$")
                                       .arg(QRegularExpression::escape(target.fileName())));
    const QStringList entries =
        folder.entryList({QLatin1Char('.') + target.fileName() + QStringLiteral(".*")},
                         QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        if (!built.match(entry).hasMatch()) {
            continue;
        }
        const QString stale = folder.filePath(entry);
        const int descriptor = ::open(QFile::encodeName(stale).constData(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) {
            continue;
        }
        // A non-blocking exclusive lock succeeds only while no running create holds the file.
        // Closing the descriptor below releases it.
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
            for (const QString& sidecar : kSidecars) {
                QFile::remove(stale + sidecar);
            }
            QFile::remove(stale);
        }
        ::close(descriptor);
    }
}

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Puts the finished file in place while no program has the company open.
void moveIntoPlace(const QString& built, const QString& target, bool replaceExisting) {
    // The lock is taken before the existence check below, so a target made by another program
    // since createCompanyStore's own check is still caught.
    LockFile locks(target);
    if (!locks.lockCompanyAlone()) {
        throw Error(QStringLiteral("%1 is open in another program").arg(target));
    }
    if (!replaceExisting && QFileInfo::exists(target)) {
        throw Error(QStringLiteral("%1 already exists").arg(target));
    }
    // Left over from an earlier company, they would be read as part of the new one.
    for (const QString& sidecar : kSidecars) {
        QFile::remove(target + sidecar);
    }
    const QByteArray from = QFile::encodeName(built);
    const QByteArray to = QFile::encodeName(target);
    // Without replacing, a hard link puts the file in place only if nothing stands there.
    const bool placed = replaceExisting ? std::rename(from.constData(), to.constData()) == 0
                                        : ::link(from.constData(), to.constData()) == 0;
    if (!placed) {
        throw Error(QStringLiteral("Cannot create %1: %2").arg(target, systemError()));
    }
    syncToDisk(QFileInfo(target).absolutePath());
}

}  // namespace

void createCompanyStore(const QString& storePath, const CompanyData& company, bool replaceExisting,
                        int hashIterations) {
    const QFileInfo target(storePath);
    // These checks fail fast, before any file is written.
    if (!target.absoluteDir().exists()) {
        throw Error(QStringLiteral("Cannot create %1: the folder does not exist").arg(storePath));
    }
    if (!replaceExisting && target.exists()) {
        throw Error(QStringLiteral("%1 already exists").arg(storePath));
    }
    // Runs before this call's own temporary file exists, so that file can never be taken for stale
    // here.
    removeStaleBuilds(target);
    // Owner-only, as SQLite's sidecars of it will be.
    QTemporaryFile built(
        target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (!built.open()) {
        throw Error(QStringLiteral("Cannot create %1: %2").arg(storePath, built.errorString()));
    }
    // A company replaced keeps being shared as it was; a new one stays owner-only.
    if (target.isFile()) {
        shareLikeModel(built.handle(), storePath, storePath);
    }
    // Held until the file is in place, so that no other create takes it for a stale one.
    if (::flock(built.handle(), LOCK_EX | LOCK_NB) != 0) {
        throw Error(QStringLiteral("Cannot create %1: %2").arg(storePath, systemError()));
    }
    const QString builtPath = built.fileName();
    // Runs on failure and success alike, so neither a discarded build nor a placed one leaves
    // sidecars under the temporary name.
    const auto removeSidecars = [&] {
        for (const QString& sidecar : kSidecars) {
            QFile::remove(builtPath + sidecar);
        }
    };
    try {
        withStoreFailures([&] {
            fillCompany(StoreDatabase::createNew(builtPath)->connection(), company, hashIterations);
        });
    } catch (const StoreFailure& failure) {
        removeSidecars();
        throw Error(QStringLiteral("Cannot create %1: %2").arg(storePath, failure.text()));
    }
    removeSidecars();
    moveIntoPlace(builtPath, target.absoluteFilePath(), replaceExisting);
}

CompanyData readCompanyStore(const QString& storePath) {
    try {
        StoreSession session(storePath);
        return withStoreFailures([&] { return readCompany(session.connection()); });
    } catch (const StoreFailure& failure) {
        // Failures from opening or reading become Error, the type the create path throws too.
        throw Error(failure.text());
    }
}

void createCompanyStoreFromJson(const QString& storePath, const QByteArray& json,
                                bool replaceExisting, int hashIterations) {
    // The form is parsed before any file is touched, so a faulty form leaves the folder as it was,
    // stale builds included.
    createCompanyStore(storePath, parseCompanyJson(json), replaceExisting, hashIterations);
}

QByteArray companyStoreJson(const QString& storePath) {
    // The resulting text holds no passwords, since readCompany never reads them back.
    return companyJson(readCompanyStore(storePath));
}

}  // namespace quelm::payroll
