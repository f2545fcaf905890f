#include "cli/export_command.h"

#include "cli/command_line.h"
#include "common/error.h"
#include "export/console_progress_view.h"
#include "export/group.h"
#include "export/payroll_settings.h"
#include "export/rate_mapping.h"
#include "export/t_payroll_lnk.h"
#include "platform/db/engine_error.h"
#include "platform/db/session.h"
#include "platform/ui/console_message_seam.h"
#include "quelm_data/ta_table.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <memory>
#include <optional>
#include <vector>

namespace quelm::cli {

namespace {

using exporting::TGroup;

const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

struct ExportOptions {
    QString dataFolder;
    QDate from;
    QDate to;
    std::optional<QList<qint32>> groups;
    std::optional<QString> company;
    std::optional<QString> outputDirectory;
    bool json = false;
};

[[noreturn]] void refuseUsage(const QString& why) {
    throw Error(
        QStringLiteral("%1\nusage: quelm-payroll %2").arg(why, QLatin1String(kExportUsage)));
}

QDate parseDate(const QString& text) {
    const QDate date = QDate::fromString(text, kDateFormat);
    if (!date.isValid()) {
        refuseUsage(QStringLiteral("'%1' is not a date DD/MM/YYYY").arg(text));
    }
    return date;
}

// Group numbers are shown and read back in three places: 0 to 999.
QList<qint32> parseGroups(const QString& text) {
    QList<qint32> groups;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int number = part.trimmed().toInt(&ok);
        if (!ok || number < 0 || number > 999) {
            refuseUsage(QStringLiteral("'%1' is not a group number 0 to 999").arg(part));
        }
        groups.append(number);
    }
    return groups;
}

// nullopt when help was asked for.
std::optional<ExportOptions> parseOptions(const QStringList& arguments) {
    CommandLine line(kExportUsage);
    line.addOption(QStringLiteral("data"), QStringLiteral("the data folder"),
                   QStringLiteral("DIR"));
    line.addOption(QStringLiteral("from"), QStringLiteral("the first day"),
                   QStringLiteral("DD/MM/YYYY"));
    line.addOption(QStringLiteral("to"), QStringLiteral("the last day"),
                   QStringLiteral("DD/MM/YYYY"));
    line.addOption(QStringLiteral("groups"), QStringLiteral("these groups only (default: all)"),
                   QStringLiteral("1,4,12"));
    line.addOption(QStringLiteral("company"),
                   QStringLiteral("the company identifier (default: QUELM.INI's)"),
                   QStringLiteral("C"));
    line.addOption(QStringLiteral("out"),
                   QStringLiteral("the output directory (default: QUELM.INI's)"),
                   QStringLiteral("DIR"));
    line.addOption(QStringLiteral("no-link"), QStringLiteral("write the file only"));
    line.addOption(QStringLiteral("json"), QStringLiteral("print the outcome as JSON"));
    if (!line.parse(arguments)) {
        return std::nullopt;
    }
    line.refuseExtraWords();
    if (!line.isSet(QStringLiteral("data")) || !line.isSet(QStringLiteral("from")) ||
        !line.isSet(QStringLiteral("to"))) {
        line.refuse(QStringLiteral("export needs --data, --from and --to"));
    }
    ExportOptions options;
    options.dataFolder = line.value(QStringLiteral("data"));
    options.from = parseDate(line.value(QStringLiteral("from")));
    options.to = parseDate(line.value(QStringLiteral("to")));
    if (line.isSet(QStringLiteral("groups"))) {
        options.groups = parseGroups(line.value(QStringLiteral("groups")));
    }
    if (line.isSet(QStringLiteral("company"))) {
        options.company = line.value(QStringLiteral("company"));
    }
    if (line.isSet(QStringLiteral("out"))) {
        options.outputDirectory = line.value(QStringLiteral("out"));
    }
    options.json = line.isSet(QStringLiteral("json"));
    return options;
}

// The groups to export, loaded from the group detail table as the export dialog loads them:
// the numbers asked for, or every group of the table in table order.
std::vector<std::unique_ptr<TGroup>> loadGroups(db::Session& session, MessageSeam& messages,
                                                const ExportOptions& options) {
    data::TTATable details(session, messages);
    details.SetDatabaseName(options.dataFolder);
    details.SetTableName(QStringLiteral("groupdt.db"));
    details.SetReadOnly(true);
    details.Open();
    QList<qint32> numbers;
    if (options.groups) {
        numbers = *options.groups;
    } else {
        db::Field& number = details.FieldByName(QStringLiteral("GroupNo"));
        for (details.First(); !details.Eof(); details.Next()) {
            numbers.append(static_cast<qint32>(number.AsInteger()));
        }
    }
    std::vector<std::unique_ptr<TGroup>> groups;
    for (const qint32 number : numbers) {
        auto group = std::make_unique<TGroup>();
        group->DetailTable = &details;
        group->GroupNo = number;
        group->LoadDetails();
        group->DetailTable = nullptr;
        groups.push_back(std::move(group));
    }
    return groups;
}

// Boxes are kept until the run has ended: a failed run reports them as errors.
class ExportConsoleSeam : public ConsoleMessageSeam {
public:
    MessageButton show(const Message& message) override {
        shown_.append(message);
        return message.defaultButton;
    }
    void report(bool failed, const QString& detail) {
        QTextStream err(stderr);
        for (const Message& message : shown_) {
            err << (failed ? QStringLiteral("error") : messageKindName(message.kind)) << ": "
                << message.text;
            if (failed && !detail.isEmpty()) {
                err << ": " << detail;
            }
            err << Qt::endl;
        }
    }

private:
    QList<Message> shown_;
};

QChar companyIdOf(const ExportOptions& options, const exporting::PayrollSettings& settings) {
    const QString given = options.company.value_or(QString(settings.companyId));
    if (given.size() != 1 || !exporting::isCompanyId(given.front())) {
        throw Error(QStringLiteral("Invalid Company Identifier"));
    }
    return given.front().toUpper();
}

}  // namespace

int runExportCommand(const QStringList& arguments) {
    const std::optional<ExportOptions> parsed = parseOptions(arguments);
    if (!parsed) {
        return kDone;
    }
    ExportOptions options = *parsed;
    if (!QFileInfo(options.dataFolder).isDir()) {
        throw Error(QStringLiteral("the data folder '%1' does not exist").arg(options.dataFolder));
    }
    options.dataFolder = QDir(options.dataFolder).absolutePath();
    const exporting::PayrollSettings settings = exporting::readPayrollSettings(options.dataFolder);
    const QChar companyId = companyIdOf(options, settings);
    const QString outputDirectory = options.outputDirectory.value_or(settings.outputDirectory);
    exporting::LoadRates();

    db::Session session;
    ExportConsoleSeam messages;
    std::vector<std::unique_ptr<TGroup>> groups;
    try {
        groups = loadGroups(session, messages, options);
    } catch (const db::EngineError& error) {
        throw Error(QStringLiteral("Payroll GroupDT/NM DB Exception: ") + error.text());
    }
    QList<TGroup*> selected;
    for (const auto& group : groups) {
        selected.append(group.get());
    }
    exporting::TExportRequest request;
    request.FromDate = options.from;
    request.ToDate = options.to;

    QTextStream err(stderr);
    exporting::ConsoleProgressView view(err,
                                        exporting::ConsoleProgressView::standardErrorIsTerminal());
    exporting::TPayrollLnk engine(
        {session, messages, view, options.dataFolder, companyId, outputDirectory});
    bool failed = true;
    try {
        failed = engine.Execute(selected, request);
    } catch (const db::EngineError& error) {
        throw Error(QStringLiteral("Payroll Creation Exception: ") + error.text());
    } catch (const Error& error) {
        throw Error(QStringLiteral("Payroll Creation Exception: ") + error.text());
    }
    messages.report(failed, engine.writeFailure());
    if (failed) {
        return kStopped;
    }
    QTextStream out(stdout);
    const QString file = engine.exportFilePath();
    const int employees = static_cast<int>(engine.employees().size());
    if (options.json) {
        out << QJsonDocument(QJsonObject{{QStringLiteral("file"), file},
                                         {QStringLiteral("employees"), employees},
                                         {QStringLiteral("records"), engine.recordsWritten()}})
                   .toJson(QJsonDocument::Compact)
            << Qt::endl;
    } else {
        out << file << '\n'
            << employees << (employees == 1 ? " employee, " : " employees, ")
            << engine.recordsWritten() << (engine.recordsWritten() == 1 ? " record" : " records")
            << Qt::endl;
    }
    return kDone;
}

}  // namespace quelm::cli
