/*
 * Implements "data check" and "data copy". runDataCommand dispatches on the first word and turns a
 * db::EngineError into an "error:" line and exit 2. check opens a session, adds passwords from
 * stdin when asked, checks each table of an existing folder, and prints text or JSON, exiting 1 if
 * any table failed. copy registers the database aliases, adds passwords, resolves --from and --to
 * into an alias or an absolute folder, and copies with per-batch progress on stderr before
 * printing each table's rows and checksum. Passwords are always added before any table is opened.
 */
#include "cli/data_command.h"

#include "cli/command_line.h"
#include "common/error.h"
#include "platform/db/data_folder_check.h"
#include "platform/db/database_aliases.h"
#include "platform/db/engine_error.h"
#include "platform/db/session.h"
#include "platform/ui/console_message_seam.h"
#include "quelm_data/data_copy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <algorithm>

namespace quelm::cli {

namespace {

struct CheckOptions {
    QString folder;
    bool exclusive = false;
    bool json = false;
    bool passwordsFromStdin = false;
};

// Reads until end of input, one password per line. If stdin cannot be opened, no password is added
// and nothing is reported.
void addPasswordsFromStdin(db::Session& session) {
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly)) {
        return;
    }
    while (!input.atEnd()) {
        QByteArray line = input.readLine();
        // The loop removes both characters of a "\r\n" ending, so files with Windows line ends
        // work.
        while (line.endsWith('\n') || line.endsWith('\r')) {
            line.chop(1);
        }
        if (!line.isEmpty()) {
            // Empty lines are skipped, so blank lines never add an empty password.
            session.AddPassword(QString::fromUtf8(line));
        }
    }
}

QJsonDocument asJson(const QString& folder, bool exclusive, const QList<db::TableCheck>& checks) {
    QJsonArray tables;
    for (const db::TableCheck& check : checks) {
        QJsonObject table{
            {QStringLiteral("name"), check.name},
            {QStringLiteral("status"), check.ok ? QStringLiteral("OK") : QStringLiteral("FAILED")}};
        // A table that opened lists its fields and record count. A failed one has only its reason.
        if (check.ok) {
            QJsonArray fields;
            for (const db::FieldDefinition& field : check.fields) {
                fields.append(QJsonObject{{QStringLiteral("name"), field.name},
                                          {QStringLiteral("type"), db::fieldTypeName(field.type)}});
            }
            table.insert(QStringLiteral("fields"), fields);
            table.insert(QStringLiteral("records"), check.recordCount);
        } else {
            table.insert(QStringLiteral("reason"), check.reason);
        }
        tables.append(table);
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("folder"), folder},
                                     {QStringLiteral("exclusive"), exclusive},
                                     {QStringLiteral("tables"), tables}});
}

void printText(QTextStream& out, const QList<db::TableCheck>& checks) {
    for (const db::TableCheck& check : checks) {
        if (!check.ok) {
            out << check.name << ": FAILED: " << check.reason << '\n';
            continue;
        }
        // The count takes the singular only at exactly 1 record.
        out << check.name << ": OK, " << check.recordCount
            << (check.recordCount == 1 ? " record\n" : " records\n");
        for (const db::FieldDefinition& field : check.fields) {
            out << "  " << field.name << ' ' << db::fieldTypeName(field.type) << '\n';
        }
    }
}

int runCheck(const QStringList& arguments) {
    CommandLine line(kDataUsage);
    line.addOption(QStringLiteral("exclusive"),
                   QStringLiteral("open each table exclusively, as an upgrade does"));
    line.addOption(QStringLiteral("json"), QStringLiteral("print the tables as JSON"));
    line.addOption(QStringLiteral("password-stdin"),
                   QStringLiteral("read table passwords from standard input, one a line"));
    if (!line.parse(arguments)) {
        return kDone;
    }
    const CheckOptions options{
        line.onePositional(QStringLiteral("DIR")), line.isSet(QStringLiteral("exclusive")),
        line.isSet(QStringLiteral("json")), line.isSet(QStringLiteral("password-stdin"))};
    // Checked before any session is opened. A missing folder is reported as a stop (exit 2), not
    // as a usage mistake.
    if (!QFileInfo(options.folder).isDir()) {
        QTextStream(stderr) << "error: the data folder '" << options.folder << "' does not exist"
                            << Qt::endl;
        return kStopped;
    }
    db::Session session;
    if (options.passwordsFromStdin) {
        addPasswordsFromStdin(session);
    }
    // Made absolute so that both the check and the JSON "folder" name the full path.
    const QString folder = QDir(options.folder).absolutePath();
    const QList<db::TableCheck> checks = db::checkDataFolder(session, folder, options.exclusive);
    QTextStream out(stdout);
    if (options.json) {
        out << asJson(folder, options.exclusive, checks).toJson(QJsonDocument::Indented);
    } else {
        printText(out, checks);
    }
    out.flush();
    // A folder with no tables gives an empty list, for which all_of is true, so it exits 0.
    const bool allOpened = std::all_of(checks.begin(), checks.end(),
                                       [](const db::TableCheck& check) { return check.ok; });
    return allOpened ? kDone : kDoneWithRefusals;
}

// Where the copy goes: an alias names its server database; any other name a folder, which the
// copy makes when missing.
QString databaseNamed(const QString& given, bool target) {
    if (db::isDatabaseAlias(given)) {
        return given;
    }
    const QFileInfo folder(given);
    // A name that is not an alias must be an existing folder, except that a target may not exist
    // at all. A missing source throws. A missing target is accepted. A target that exists as a
    // plain file throws.
    if (!folder.isDir() && !(target && !folder.exists())) {
        throw Error(QStringLiteral("the data folder '%1' does not exist").arg(given));
    }
    // Only a missing target gets here, and it is told that the copy will create it.
    if (!folder.exists()) {
        QTextStream(stderr) << "'" << given << "' is no alias of " << db::kAliasFileName
                            << "; the copy makes the data folder " << folder.absoluteFilePath()
                            << Qt::endl;
    }
    return folder.absoluteFilePath();
}

int runCopy(const QStringList& arguments) {
    CommandLine line(kDataUsage);
    line.addOption(QStringLiteral("from"),
                   QStringLiteral("the data folder or alias of QUELMDB.INI to copy"),
                   QStringLiteral("DIR|ALIAS"));
    line.addOption(QStringLiteral("to"),
                   QStringLiteral("the alias or data folder (made when missing) to copy into"),
                   QStringLiteral("ALIAS|DIR"));
    line.addOption(QStringLiteral("replace"),
                   QStringLiteral("drop the rows of target tables that already hold some"));
    line.addOption(QStringLiteral("json"), QStringLiteral("print the tables copied as JSON"));
    line.addOption(QStringLiteral("password-stdin"),
                   QStringLiteral("read table passwords from standard input, one a line"));
    if (!line.parse(arguments)) {
        return kDone;
    }
    // copy takes only options, so any positional word is refused.
    line.refuseExtraWords();
    if (!line.isSet(QStringLiteral("from")) || !line.isSet(QStringLiteral("to"))) {
        line.refuse(QStringLiteral("data copy needs --from and --to"));
    }
    db::Session session;
    // The aliases are registered with the session before any name is resolved or any table is
    // opened.
    db::addDatabaseAliases(session);
    if (line.isSet(QStringLiteral("password-stdin"))) {
        addPasswordsFromStdin(session);
    }
    // The source is resolved first, so a missing source is reported before any note about making
    // the target. Nothing is copied until both names are resolved.
    const QString from = databaseNamed(line.value(QStringLiteral("from")), false);
    const QString to = databaseNamed(line.value(QStringLiteral("to")), true);
    QTextStream err(stderr);
    ConsoleMessageSeam messages;
    const QList<data::CopiedTable> copied = data::copyDatabase(
        session, messages, from, to, line.isSet(QStringLiteral("replace")),
        [&err](const QString& table, qint64 done, qint64 rows) {
            // Qt::endl flushes each progress line, so progress shows while the copy runs.
            err << table << ": " << done << " of " << rows << " rows" << Qt::endl;
        });
    QTextStream out(stdout);
    if (line.isSet(QStringLiteral("json"))) {
        QJsonArray tables;
        for (const data::CopiedTable& table : copied) {
            tables.append(
                QJsonObject{{QStringLiteral("from"), table.from},
                            {QStringLiteral("to"), table.to},
                            {QStringLiteral("rows"), table.rows},
                            {QStringLiteral("checksum"), QString::fromLatin1(table.checksum)}});
        }
        out << QJsonDocument(QJsonObject{{QStringLiteral("from"), from},
                                         {QStringLiteral("to"), to},
                                         {QStringLiteral("tables"), tables}})
                   .toJson(QJsonDocument::Indented);
    } else {
        for (const data::CopiedTable& table : copied) {
            out << table.from << " -> " << table.to << ": " << table.rows
                << (table.rows == 1 ? " row, checksum " : " rows, checksum ") << table.checksum
                << '\n';
        }
    }
    out.flush();
    return kDone;
}

}  // namespace

int runDataCommand(const QStringList& arguments) {
    try {
        // Only engine errors are caught here. UsageError and Error pass through to the caller.
        return runAction(arguments, kDataUsage, {{"check", runCheck}, {"copy", runCopy}});
    } catch (const db::EngineError& error) {
        QTextStream(stderr) << "error: " << error.text() << Qt::endl;
        return kStopped;
    }
}

}  // namespace quelm::cli
