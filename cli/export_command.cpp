#include "cli/export_command.h"

#include "cli/commands.h"
#include "cli/export_choice.h"
#include "cli/export_hand_off.h"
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
#include <QJsonArray>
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
    // Either both dates, or the dialog's way of choosing them.
    std::optional<QDate> from;
    std::optional<QDate> to;
    exporting::RangeChoice dialogChoice;
    std::optional<QList<qint32>> groups;
    std::optional<QString> company;
    std::optional<QString> outputDirectory;
    QString saveErrorsTo;
    bool noLink = false;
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
qint32 parseWholeNumber(const QString& option, const QString& text) {
    bool isNumber = false;
    const qint32 number = text.toInt(&isNumber);
    if (!isNumber) {
        refuseUsage(QStringLiteral("%1 needs a whole number, not '%2'").arg(option, text));
    }
    return number;
}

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

ExportOptions parseOptions(const QStringList& arguments) {
    ExportOptions options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        const auto value = [&]() -> QString {
            if (i + 1 >= arguments.size()) {
                refuseUsage(QStringLiteral("%1 needs a value").arg(argument));
            }
            return arguments.at(++i);
        };
        if (argument == QLatin1String("--data")) {
            options.dataFolder = value();
        } else if (argument == QLatin1String("--from")) {
            options.from = parseDate(value());
        } else if (argument == QLatin1String("--to")) {
            options.to = parseDate(value());
        } else if (argument == QLatin1String("--year")) {
            options.dialogChoice.year = parseWholeNumber(argument, value());
        } else if (argument == QLatin1String("--kind")) {
            try {
                options.dialogChoice.kind = payKindNamed(value());
            } catch (const Error& error) {
                refuseUsage(error.text());
            }
        } else if (argument == QLatin1String("--day")) {
            options.dialogChoice.monthDay = parseWholeNumber(argument, value());
        } else if (argument == QLatin1String("--period")) {
            options.dialogChoice.periodNumber = parseWholeNumber(argument, value());
        } else if (argument == QLatin1String("--groups")) {
            options.groups = parseGroups(value());
        } else if (argument == QLatin1String("--company")) {
            options.company = value();
        } else if (argument == QLatin1String("--out")) {
            options.outputDirectory = value();
        } else if (argument == QLatin1String("--save-errors")) {
            options.saveErrorsTo = value();
        } else if (argument == QLatin1String("--json")) {
            options.json = true;
        } else if (argument == QLatin1String("--no-link")) {
            options.noLink = true;
        } else {
            refuseUsage(QStringLiteral("unexpected argument '%1'").arg(argument));
        }
    }
    if (options.dataFolder.isEmpty()) {
        refuseUsage(QStringLiteral("export needs --data"));
    }
    const exporting::RangeChoice& choice = options.dialogChoice;
    const bool choosing = choice.year || choice.kind || choice.monthDay || choice.periodNumber;
    if (options.from.has_value() != options.to.has_value() || (options.from && choosing)) {
        refuseUsage(
            QStringLiteral("give both --from and --to, or --year, --kind, --day and "
                           "--period (each may be left to its default)"));
    }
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
    if (arguments.contains(QLatin1String("--help"))) {
        QTextStream(stdout) << "usage: quelm-payroll " << kExportUsage << Qt::endl;
        return kDone;
    }
    ExportOptions options = parseOptions(arguments);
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
    exporting::GroupList groups;
    QList<TGroup*> selected;
    exporting::TExportRequest request;
    if (options.from) {
        try {
            groups = loadGroups(session, messages, options);
        } catch (const db::EngineError& error) {
            throw Error(QStringLiteral("Payroll GroupDT/NM DB Exception: ") + error.text());
        }
        for (const auto& group : groups) {
            selected.append(group.get());
        }
        request.FromDate = *options.from;
        request.ToDate = *options.to;
    } else {
        DialogChoice chosen =
            chooseAsTheDialogDoes(session, messages, options.dataFolder, settings.periodNumber,
                                  options.dialogChoice, options.groups);
        groups = std::move(chosen.groups);
        selected = chosen.range.groups;
        request.PayKind = chosen.range.kind;
        request.MonthDay = chosen.range.monthDay;
        request.PeriodNumber = chosen.range.periodNumber;
        request.FromDate = chosen.range.dates.First;
        request.ToDate = chosen.range.dates.Last;
    }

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
    if (!options.json) {
        out << file << '\n'
            << employees << (employees == 1 ? " employee, " : " employees, ")
            << engine.recordsWritten() << (engine.recordsWritten() == 1 ? " record" : " records")
            << Qt::endl;
    }
    // The file goes to the link as the pass command passes it, unless the payroll is elsewhere.
    std::optional<PassCounts> passed;
    int status = kDone;
    if (!options.noLink && !settings.remote) {
        passed = PassCounts();
        status = handOffToLink(file, options.saveErrorsTo, *passed);
    }
    if (options.json) {
        QJsonArray groupNumbers;
        for (const TGroup* group : selected) {
            groupNumbers.append(group->GroupNo);
        }
        QJsonObject printed{{QStringLiteral("file"), file},
                            {QStringLiteral("employees"), employees},
                            {QStringLiteral("records"), engine.recordsWritten()},
                            {QStringLiteral("from"), request.FromDate.toString(Qt::ISODate)},
                            {QStringLiteral("to"), request.ToDate.toString(Qt::ISODate)},
                            {QStringLiteral("groups"), groupNumbers}};
        if (passed) {
            printed.insert(QStringLiteral("pass"),
                           QJsonObject{{QStringLiteral("posted"), passed->posted},
                                       {QStringLiteral("refused"), passed->refused}});
        }
        out << QJsonDocument(printed).toJson(QJsonDocument::Compact) << Qt::endl;
    }
    return status;
}

}  // namespace quelm::cli
