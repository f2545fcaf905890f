/*
 * Runs the export command from parsed options to exit status. The settings, company identifier,
 * output folder and rate codes are checked before a database session is opened. The groups and
 * period then come from one of two routes: the group table alone when only dates are given, or the
 * export dialog's own choosing otherwise. The export engine runs with a message seam that holds
 * every box until the run ends. A summary is printed, and the file is handed to the link unless
 * --no-link is given or the settings say the payroll is remote.
 */
#include "cli/export_command.h"

#include "cli/command_line.h"
#include "cli/date_option.h"
#include "cli/export_choice.h"
#include "cli/export_summary.h"
#include "cli/pass_run.h"
#include "common/error.h"
#include "common/printable_text.h"
#include "export/console_progress_view.h"
#include "export/group.h"
#include "export/payroll_export_file.h"
#include "export/payroll_settings.h"
#include "export/period_choice.h"
#include "export/rate_mapping.h"
#include "export/t_payroll_lnk.h"
#include "platform/db/database_aliases.h"
#include "platform/db/engine_error.h"
#include "platform/db/session.h"
#include "platform/ui/console_message_seam.h"
#include "quelm_data/ta_table.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QTextStream>

#include <memory>
#include <optional>
#include <vector>

namespace quelm::cli {

namespace {

using exporting::TGroup;

// The command line read into values, before any file or table is touched.
struct ExportOptions {
    QString dataFolder;
    // Both dates or neither. With the dialog's choice, they replace its period's dates as the
    // dialog's specified dates do.
    std::optional<QDate> from;
    std::optional<QDate> to;
    // Year, kind, month day, period number, holding day and group numbers; the group numbers are
    // used by both routes.
    exporting::RangeChoice dialogChoice;
    // A kind, year, day or period was given: the groups are chosen as the dialog chooses them.
    bool choosing = false;
    std::optional<QString> company;
    std::optional<QString> outputDirectory;
    QString saveErrorsTo;
    bool noLink = false;
    bool json = false;
};

// Every usage refusal throws with the full usage text on a second line.
[[noreturn]] void refuseUsage(const QString& why) {
    throw Error(
        QStringLiteral("%1\nusage: quelm-payroll %2").arg(why, QLatin1String(kExportUsage)));
}

// Group numbers are shown and read back in three places: 0 to 999.
QList<qint32> parseGroups(const QString& text) {
    QList<qint32> groups;
    // Empty parts are skipped, so "1,,4" gives 1 and 4, while "," gives no groups and is refused
    // below.
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        // Spaces around a number are allowed: "1, 4" reads as 1 and 4.
        const int number = part.trimmed().toInt(&ok);
        if (!ok || number < 0 || number > 999) {
            refuseUsage(QStringLiteral("'%1' is not a group number 0 to 999").arg(part));
        }
        groups.append(number);
    }
    if (groups.isEmpty()) {
        refuseUsage(QStringLiteral("--groups needs at least one group number"));
    }
    return groups;
}

// A --year, --day or --period value that is not an integer is refused through the command line.
qint32 wholeNumber(const CommandLine& line, const QString& name) {
    bool isNumber = false;
    const QString text = line.value(name);
    const qint32 number = text.toInt(&isNumber);
    if (!isNumber) {
        line.refuse(QStringLiteral("--%1 needs a whole number, not '%2'").arg(name, text));
    }
    return number;
}

// nullopt when help was asked for.
std::optional<ExportOptions> parseOptions(const QStringList& arguments) {
    CommandLine line(kExportUsage);
    line.addOption(QStringLiteral("data"),
                   QStringLiteral("the data folder, or an alias of QUELMDB.INI"),
                   QStringLiteral("DIR|ALIAS"));
    line.addOption(QStringLiteral("from"), QStringLiteral("the first day"),
                   QLatin1String(kDateForms));
    line.addOption(QStringLiteral("to"), QStringLiteral("the last day"), QLatin1String(kDateForms));
    line.addOption(QStringLiteral("year"),
                   QStringLiteral("the payroll system year (default: the last of sysyear.db)"),
                   QStringLiteral("Y"));
    line.addOption(QStringLiteral("kind"),
                   QStringLiteral("the pay period kind (default: the first a group has)"),
                   QStringLiteral("KIND"));
    line.addOption(QStringLiteral("day"),
                   QStringLiteral("the month day, or weekday 1-7, of a monthly kind "
                                  "(default: the first group's)"),
                   QStringLiteral("D"));
    line.addOption(QStringLiteral("period"),
                   QStringLiteral("the period number (default: QUELM.INI's)"), QStringLiteral("N"));
    line.addOption(QStringLiteral("date"),
                   QStringLiteral("the period holding this day, and its year"),
                   QStringLiteral("%1|today").arg(QLatin1String(kDateForms)));
    line.addOption(QStringLiteral("groups"),
                   QStringLiteral("these groups only (default: all, or those the dialog ticks)"),
                   QStringLiteral("1,4,12"));
    line.addOption(QStringLiteral("company"),
                   QStringLiteral("the company identifier (default: QUELM.INI's)"),
                   QStringLiteral("C"));
    line.addOption(QStringLiteral("out"),
                   QStringLiteral("the output directory (default: QUELM.INI's)"),
                   QStringLiteral("DIR"));
    line.addOption(QStringLiteral("no-link"), QStringLiteral("write the file only"));
    line.addOption(QStringLiteral("save-errors"),
                   QStringLiteral("save the link's refused lines to OUT too"),
                   QStringLiteral("OUT"));
    line.addOption(QStringLiteral("json"), QStringLiteral("print the outcome as JSON"));
    // A false result means help was asked for and printed; the caller then ends with kDone.
    if (!line.parse(arguments)) {
        return std::nullopt;
    }
    line.refuseExtraWords();
    // The data folder or alias is the one option that must be given.
    if (!line.isSet(QStringLiteral("data"))) {
        line.refuse(QStringLiteral("export needs --data"));
    }
    ExportOptions options;
    options.dataFolder = line.value(QStringLiteral("data"));
    if (line.isSet(QStringLiteral("from"))) {
        options.from = dateOption(line, QStringLiteral("from"));
    }
    if (line.isSet(QStringLiteral("to"))) {
        options.to = dateOption(line, QStringLiteral("to"));
    }
    // A reference, so the assignments below fill options.dialogChoice itself.
    exporting::RangeChoice& choice = options.dialogChoice;
    if (line.isSet(QStringLiteral("year"))) {
        choice.year = wholeNumber(line, QStringLiteral("year"));
    }
    if (line.isSet(QStringLiteral("kind"))) {
        try {
            // The kind name's own Error becomes a usage refusal, so it carries the usage text too.
            choice.kind = payKindNamed(line.value(QStringLiteral("kind")));
        } catch (const Error& error) {
            line.refuse(error.text());
        }
    }
    if (line.isSet(QStringLiteral("day"))) {
        choice.monthDay = wholeNumber(line, QStringLiteral("day"));
    }
    if (line.isSet(QStringLiteral("period"))) {
        choice.periodNumber = wholeNumber(line, QStringLiteral("period"));
    }
    // --date stands in for the year and period number and fixes its own dates, so it can only be
    // combined with --kind, --day and --groups.
    if (line.isSet(QStringLiteral("date"))) {
        for (const char* other : {"year", "period", "from", "to"}) {
            if (line.isSet(QLatin1String(other))) {
                line.refuse(
                    QStringLiteral("give --date or --%1, not both").arg(QLatin1String(other)));
            }
        }
        // The literal "today" is read as the current day; anything else must be a date form.
        choice.holding = line.value(QStringLiteral("date")) == QLatin1String("today")
                             ? QDate::currentDate()
                             : dateOption(line, QStringLiteral("date"));
    }
    // --groups alone does not count: given without any of these, the groups come from the group
    // table when dates are given, or from the dialog's ticks otherwise.
    options.choosing =
        choice.year || choice.kind || choice.monthDay || choice.periodNumber || choice.holding;
    if (options.from.has_value() != options.to.has_value()) {
        line.refuse(QStringLiteral("give both --from and --to, or neither"));
    }
    // Compared only after the both-or-neither check, so a single date never reaches this
    // comparison.
    if (options.from && *options.from > *options.to) {
        line.refuse(QStringLiteral("--from %1 is later than --to %2")
                        .arg(options.from->toString(QStringLiteral("dd/MM/yyyy")),
                             options.to->toString(QStringLiteral("dd/MM/yyyy"))));
    }
    if (line.isSet(QStringLiteral("groups"))) {
        choice.groupNumbers = parseGroups(line.value(QStringLiteral("groups")));
    }
    if (line.isSet(QStringLiteral("company"))) {
        options.company = line.value(QStringLiteral("company"));
    }
    if (line.isSet(QStringLiteral("out"))) {
        options.outputDirectory = line.value(QStringLiteral("out"));
    }
    // Left empty when --save-errors is not given; the later checks test emptiness to mean no error
    // list.
    options.saveErrorsTo = line.value(QStringLiteral("save-errors"));
    options.noLink = line.isSet(QStringLiteral("no-link"));
    options.json = line.isSet(QStringLiteral("json"));
    return options;
}

// Every group of the group detail table in table order, loaded as the export dialog loads them.
exporting::GroupList loadGroups(db::Session& session, MessageSeam& messages,
                                const QString& dataFolder) {
    // The group detail table is opened read-only on the data folder.
    data::TTATable details(session, messages);
    details.SetDatabaseName(dataFolder);
    details.SetTableName(QStringLiteral("groupdt.db"));
    details.SetReadOnly(true);
    details.Open();
    // All group numbers are collected in one full pass before any group uses the same table, so
    // the walk does not depend on where LoadDetails leaves the cursor.
    QList<qint32> numbers;
    db::Field& number = details.FieldByName(QStringLiteral("GroupNo"));
    for (details.First(); !details.Eof(); details.Next()) {
        numbers.append(static_cast<qint32>(number.AsInteger()));
    }
    exporting::GroupList groups;
    for (const qint32 groupNo : numbers) {
        auto group = std::make_unique<TGroup>();
        group->DetailTable = &details;
        group->GroupNo = groupNo;
        group->LoadDetails();
        // The table is local and is destroyed on return, so no group may keep a pointer to it.
        group->DetailTable = nullptr;
        groups.push_back(std::move(group));
    }
    return groups;
}

// The groups asked for, in the order asked, or every group.
QList<TGroup*> groupsNamed(const exporting::GroupList& groups,
                           const std::optional<QList<qint32>>& numbers) {
    // With no numbers asked for, every loaded group is selected in table order.
    QList<TGroup*> selected;
    if (!numbers) {
        for (const auto& group : groups) {
            selected.append(group.get());
        }
        return selected;
    }
    // A number absent from the table is skipped silently; runExportCommand checks existence first.
    // A repeated number, as in "1,1", selects the same group twice.
    for (const qint32 number : *numbers) {
        for (const auto& group : groups) {
            if (group->GroupNo == number) {
                selected.append(group.get());
                break;
            }
        }
    }
    return selected;
}

// Boxes are kept until the run has ended: a failed run reports them as errors.
class ExportConsoleSeam : public ConsoleMessageSeam {
public:
    // Each box is answered with its default button, so the engine runs on unattended as if that
    // button were pressed.
    MessageButton show(const Message& message) override {
        shown_.append(message);
        return message.defaultButton;
    }
    // On failure every held box is printed as "error", with the engine's write failure text
    // appended when there is one.
    void report(bool failed, const QString& detail) {
        QTextStream err(stderr);
        for (const Message& message : shown_) {
            // One line per box, as the console seam prints it.
            QString text = message.text;
            // "\r\n" is replaced before a lone '\r', so a Windows line break becomes one space
            // rather than two.
            text.replace(QLatin1String("\r\n"), QLatin1String(" "))
                .replace(QLatin1Char('\r'), QLatin1Char(' '));
            err << (failed ? QStringLiteral("error") : messageKindName(message.kind)) << ": "
                << printableText(text);
            if (failed && !detail.isEmpty()) {
                err << ": " << detail;
            }
            err << Qt::endl;
        }
    }

private:
    QList<Message> shown_;
};

// The --company value wins over the settings' value; it must be exactly one character that
// isCompanyId accepts, and it is upper-cased, so "a" becomes 'A' and "ab" is refused.
QChar companyIdOf(const ExportOptions& options, const exporting::PayrollSettings& settings) {
    const QString given = options.company.value_or(QString(settings.companyId));
    if (given.size() != 1 || !exporting::isCompanyId(given.front())) {
        throw Error(QStringLiteral("Invalid Company Identifier"));
    }
    return given.front().toUpper();
}

// The file the export will write; empty when its path is too long, which the export then says.
QString exportFileOf(const QString& outputDirectory, QChar companyId) {
    // The path's own Error is swallowed here, so checkErrorListTarget receives an empty path
    // instead of the run stopping early.
    try {
        return exporting::PayrollExportFilePath(outputDirectory, companyId);
    } catch (const Error&) {
        return QString();
    }
}

}  // namespace

int runExportCommand(const QStringList& arguments) {
    const std::optional<ExportOptions> parsed = parseOptions(arguments);
    if (!parsed) {
        return kDone;
    }
    // A copy, so the data folder can be replaced by its absolute path.
    ExportOptions options = *parsed;
    // An alias of the alias file names a server database; anything else a folder.
    const bool alias = db::isDatabaseAlias(options.dataFolder);
    if (!alias && !QFileInfo(options.dataFolder).isDir()) {
        throw Error(QStringLiteral("the data folder '%1' does not exist").arg(options.dataFolder));
    }
    if (!alias) {
        // A folder is made absolute before the settings are read and before it is handed to the
        // tables and the engine.
        options.dataFolder = QDir(options.dataFolder).absolutePath();
    }
    // The file goes to the data folder unless QUELM.INI says otherwise; a server has no folder
    // here, so the file goes to the current one.
    const exporting::PayrollSettings settings =
        exporting::readPayrollSettings(alias ? QDir::currentPath() : options.dataFolder);
    // A bad company identifier stops the run before the output folder is checked or any data is
    // read.
    const QChar companyId = companyIdOf(options, settings);
    // --out wins over the settings; an empty result skips the folder check below.
    const QString outputDirectory = options.outputDirectory.value_or(settings.outputDirectory);
    // Said before the data is read. The folder is not made: a mistyped --out or an unmounted
    // share would put the clerk's file where nobody looks for it.
    if (!outputDirectory.isEmpty() && !QFileInfo(outputDirectory).isDir()) {
        throw Error(QStringLiteral("the output folder %1 does not exist; make it (mkdir -p %1) or "
                                   "name another with --out")
                        .arg(outputDirectory));
    }
    // The rates are loaded and their codes checked before any table is opened, so a bad rate
    // mapping stops the run early.
    exporting::LoadRates();
    exporting::checkRateCodes(exporting::RateCodes);
    // An error list the link's pass would refuse is refused before the export replaces its file.
    if (!options.saveErrorsTo.isEmpty() && !options.noLink && !settings.remote) {
        checkErrorListTarget(options.saveErrorsTo, exportFileOf(outputDirectory, companyId));
    }

    db::Session session;
    db::addDatabaseAliases(session);
    // Every read of the export sees a server as of one moment, whatever other programs change.
    session.readServersAsOfOneMoment();
    ExportConsoleSeam messages;
    exporting::GroupList groups;
    QList<TGroup*> selected;
    exporting::TExportRequest request;
    const exporting::RangeChoice& choice = options.dialogChoice;
    // Dates with no dialog field read the whole group table; any dialog field, or no dates at all,
    // goes through the dialog's range reading.
    if (options.from && !options.choosing) {
        try {
            groups = loadGroups(session, messages, options.dataFolder);
        } catch (const db::EngineError& error) {
            throw Error(QStringLiteral("Payroll GroupDT/NM DB Exception: ") + error.text());
        }
        // Checked before selecting, because groupsNamed drops unknown numbers without a word.
        if (choice.groupNumbers) {
            exporting::checkGroupsExist(*choice.groupNumbers, groups);
        }
        selected = groupsNamed(groups, choice.groupNumbers);
        exporting::checkPeriodEnds(selected);
    } else {
        // The period number from the settings is the default, and the current day is the reference
        // day.
        exporting::DialogRange read =
            exporting::readExportRange(session, messages, options.dataFolder, settings.periodNumber,
                                       choice, QDate::currentDate());
        // The groups are moved into this function's list, since the selected pointers point into
        // them and must outlive the engine run.
        groups = std::move(read.groups);
        selected = read.range.chosen.groups;
        request.PayKind = read.range.kind;
        request.MonthDay = read.range.monthDay;
        request.PeriodNumber = read.range.chosen.periodNumber;
        request.FromDate = read.range.chosen.dates.First;
        request.ToDate = read.range.chosen.dates.Last;
    }
    // Given dates replace the dates from either route, as the dialog's specified dates do; in the
    // first route the request's period fields keep their defaults.
    if (options.from) {
        request.FromDate = *options.from;
        request.ToDate = *options.to;
    }

    QTextStream err(stderr);
    exporting::ConsoleProgressView view(err,
                                        exporting::ConsoleProgressView::standardErrorIsTerminal());
    exporting::TPayrollLnk engine(
        {session, messages, view, options.dataFolder, companyId, outputDirectory});
    // Only the false value Execute returns marks success; the engine's own exceptions below are
    // rethrown with a prefix instead.
    bool failed = true;
    try {
        failed = engine.Execute(selected, request);
    } catch (const db::EngineError& error) {
        throw Error(QStringLiteral("Payroll Creation Exception: ") + error.text());
    } catch (const Error& error) {
        throw Error(QStringLiteral("Payroll Creation Exception: ") + error.text());
    }
    // Called on success and on failure alike, so the held boxes are always printed before the exit
    // status is decided.
    messages.report(failed, engine.writeFailure());
    if (failed) {
        // A failed run ends here, before any summary is printed or any hand-off is made.
        return kStopped;
    }
    QTextStream out(stdout);
    // The engine's own path is used for printing and for the hand-off, not exportFileOf's.
    const QString file = engine.exportFilePath();
    ExportSummary summary;
    summary.request = request;
    // This tells periodText that the dates replaced a period's own.
    summary.datesGiven = options.from.has_value();
    for (const TGroup* group : selected) {
        summary.groups.append(group);
    }
    summary.employees = static_cast<int>(engine.employees().size());
    summary.records = engine.recordsWritten();
    // The hours are counted from the same rate codes and zero-hours setting the file was written
    // with.
    addFileHours(summary, engine.employees(), exporting::RateCodes, exporting::OutputZeroHours);
    if (!options.json) {
        // The summary is printed before the hand-off, so the link's own output follows it.
        out << file << '\n' << summaryLines(summary).join(QLatin1Char('\n')) << Qt::endl;
    }
    // The file goes to the link as the pass command passes it, unless the payroll is elsewhere.
    std::optional<PassResult> passed;
    // printJson is false because the pass result is embedded in this command's JSON below, not
    // printed on its own.
    if (!options.noLink && !settings.remote) {
        // With --json the refused lines go into this command's JSON, not before it.
        passed = runPass(file, {.saveErrorsTo = options.saveErrorsTo,
                                .json = options.json,
                                .printJson = false,
                                .filePeriod = periodText(summary)});
    }
    // A hand-off skipped by the settings, not by the user's own --no-link, is said.
    const QString notPassed =
        !options.noLink && settings.remote
            ? QStringLiteral(
                  "the file was not passed to the link: RemoteSage is on in %1 "
                  "(\"Sage is NOT Installed on this PC\")")
                  .arg(QLatin1String(exporting::kPayrollIniFile))
            : QString();
    // The note goes to standard error, so standard output keeps only the path and summary, or the
    // JSON.
    if (!notPassed.isEmpty()) {
        err << "note: " << notPassed << Qt::endl;
    }
    if (options.json) {
        QJsonObject printed = summaryJson(summary);
        printed.insert(QStringLiteral("file"), file);
        if (passed) {
            printed.insert(QStringLiteral("pass"), passJson(*passed));
        } else if (!notPassed.isEmpty()) {
            printed.insert(QStringLiteral("pass"), QJsonValue(QJsonValue::Null));
            printed.insert(QStringLiteral("pass_skipped"), notPassed);
        }
        out << QJsonDocument(printed).toJson(QJsonDocument::Compact) << Qt::endl;
    }
    // A pass decides the exit status (0, 1 or 2); with no pass, a written file is kDone.
    return passed ? passed->exitStatus : kDone;
}

}  // namespace quelm::cli
