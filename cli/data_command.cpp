#include "cli/data_command.h"

#include "cli/commands.h"
#include "platform/db/data_folder_check.h"
#include "platform/db/engine_error.h"
#include "platform/db/session.h"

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

struct UsageError {
    QString text;
};

struct CheckOptions {
    QString folder;
    bool exclusive = false;
    bool json = false;
    bool passwordsFromStdin = false;
};

CheckOptions parseCheckOptions(const QStringList& arguments) {
    CheckOptions options;
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--exclusive")) {
            options.exclusive = true;
        } else if (argument == QLatin1String("--json")) {
            options.json = true;
        } else if (argument == QLatin1String("--password-stdin")) {
            options.passwordsFromStdin = true;
        } else if (argument.startsWith(QLatin1String("--")) || !options.folder.isEmpty()) {
            throw UsageError{QStringLiteral("unexpected argument '%1'").arg(argument)};
        } else {
            options.folder = argument;
        }
    }
    if (options.folder.isEmpty()) {
        throw UsageError{QStringLiteral("data check needs the data folder")};
    }
    return options;
}

void addPasswordsFromStdin(db::Session& session) {
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly)) {
        return;
    }
    while (!input.atEnd()) {
        QByteArray line = input.readLine();
        while (line.endsWith('\n') || line.endsWith('\r')) {
            line.chop(1);
        }
        if (!line.isEmpty()) {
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
        out << check.name << ": OK, " << check.recordCount
            << (check.recordCount == 1 ? " record\n" : " records\n");
        for (const db::FieldDefinition& field : check.fields) {
            out << "  " << field.name << ' ' << db::fieldTypeName(field.type) << '\n';
        }
    }
}

int runCheck(const QStringList& arguments) {
    const CheckOptions options = parseCheckOptions(arguments);
    if (!QFileInfo(options.folder).isDir()) {
        QTextStream(stderr) << "error: the data folder '" << options.folder << "' does not exist"
                            << Qt::endl;
        return kStopped;
    }
    db::Session session;
    if (options.passwordsFromStdin) {
        addPasswordsFromStdin(session);
    }
    const QString folder = QDir(options.folder).absolutePath();
    const QList<db::TableCheck> checks = db::checkDataFolder(session, folder, options.exclusive);
    QTextStream out(stdout);
    if (options.json) {
        out << asJson(folder, options.exclusive, checks).toJson(QJsonDocument::Indented);
    } else {
        printText(out, checks);
    }
    out.flush();
    const bool allOpened = std::all_of(checks.begin(), checks.end(),
                                       [](const db::TableCheck& check) { return check.ok; });
    return allOpened ? kDone : kDoneWithRefusals;
}

}  // namespace

int runDataCommand(const QStringList& arguments) {
    const QString action = arguments.value(0);
    try {
        if (action == QLatin1String("check")) {
            return runCheck(arguments.mid(1));
        }
        if (action == QLatin1String("--help")) {
            QTextStream(stdout) << "usage: quelm-payroll " << kDataUsage << Qt::endl;
            return kDone;
        }
        throw UsageError{action.isEmpty() ? QStringLiteral("data needs check")
                                          : QStringLiteral("unknown data action '%1'").arg(action)};
    } catch (const UsageError& error) {
        QTextStream(stderr) << "error: " << error.text << "\nusage: quelm-payroll " << kDataUsage
                            << Qt::endl;
        return kStopped;
    } catch (const db::EngineError& error) {
        QTextStream(stderr) << "error: " << error.text() << Qt::endl;
        return kStopped;
    }
}

}  // namespace quelm::cli
