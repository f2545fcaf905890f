/*
 * Implements the periods command. It reads and checks the options, opens the group detail table
 * groupdt.db in a data folder or database alias, and loads one group. From that group it works out
 * the pay year and the first and last day of each period. workOut gathers everything into a
 * PeriodsReport, which printJson or printText then writes to stdout. Option faults go through
 * CommandLine::refuse, while faults in the data are thrown as Error.
 */
#include "cli/periods_command.h"

#include "cli/command_line.h"
#include "cli/date_option.h"
#include "common/error.h"
#include "export/group.h"
#include "export/period_choice.h"
#include "platform/db/database_aliases.h"
#include "platform/db/field.h"
#include "platform/db/session.h"
#include "platform/ui/console_message_seam.h"
#include "quelm_data/ta_table.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QTextStream>

#include <optional>

namespace quelm::cli {

namespace {

using exporting::TGroup;
using exporting::TPayYearInfo;
using exporting::TPeriodDates;

// The day in the year of a payroll system year that picks its pay year.
constexpr int kPayYearMonth = 6;
// Together with kPayYearMonth this is 14 June: --year 2024 without --date looks up the pay year
// that holds 2024-06-14.
constexpr int kPayYearDay = 14;

// Options as read; absent group, year and date stay nullopt so workOut can choose defaults.
struct PeriodsArguments {
    QString folder;
    std::optional<qint32> group;
    std::optional<int> year;
    std::optional<QDate> date;
    bool json = false;
};

// QString::toInt fails on empty text, on non-digits and on values outside int, and each case is
// reported with the text as given.
int wholeNumber(const CommandLine& line, const QString& option) {
    bool isNumber = false;
    const QString text = line.value(option);
    const int value = text.toInt(&isNumber);
    if (!isNumber) {
        line.refuse(QStringLiteral("--%1 needs a whole number, not '%2'").arg(option, text));
    }
    return value;
}

// nullopt when help was asked for.
std::optional<PeriodsArguments> readArguments(const QStringList& words) {
    CommandLine line(kPeriodsUsage);
    line.addOption(QStringLiteral("data"),
                   QStringLiteral("the data folder, or an alias of QUELMDB.INI"),
                   QStringLiteral("DIR|ALIAS"));
    line.addOption(QStringLiteral("group"),
                   QStringLiteral("the group (default: the first of groupdt.db)"),
                   QStringLiteral("N"));
    line.addOption(QStringLiteral("year"), QStringLiteral("the payroll system year"),
                   QStringLiteral("Y"));
    line.addOption(QStringLiteral("date"),
                   QStringLiteral("a day in the pay year; its period is marked"),
                   QLatin1String(kDateForms));
    line.addOption(QStringLiteral("json"), QStringLiteral("print the periods as JSON"));
    if (!line.parse(words)) {
        return std::nullopt;
    }
    // Positional words are not accepted; every setting comes from an option.
    line.refuseExtraWords();
    PeriodsArguments arguments;
    arguments.folder = line.value(QStringLiteral("data"));
    arguments.json = line.isSet(QStringLiteral("json"));
    if (line.isSet(QStringLiteral("group"))) {
        arguments.group = wholeNumber(line, QStringLiteral("group"));
    }
    if (line.isSet(QStringLiteral("year"))) {
        arguments.year = wholeNumber(line, QStringLiteral("year"));
    }
    if (line.isSet(QStringLiteral("date"))) {
        arguments.date = dateOption(line, QStringLiteral("date"));
    }
    if (arguments.folder.isEmpty()) {
        line.refuse(QStringLiteral("--data names the data folder and is needed"));
    }
    // --year and --date both pick the pay year, so only one of them may be given.
    if (arguments.year && arguments.date) {
        line.refuse(QStringLiteral("give --year or --date, not both"));
    }
    // Limits the year to at most four digits, from 1 to 9999.
    if (arguments.year && (*arguments.year < 1 || *arguments.year > 9999)) {
        line.refuse(QStringLiteral("--year needs a year from 1 to 9999"));
    }
    return arguments;
}

// Holds what both printers need: the group's kind and period end, its pay year, and the highest
// period number (printed as none when nullopt). It also holds one date pair per period, numbered
// from 1 by position.
struct PeriodsReport {
    qint32 group = 0;
    qint32 kind = 0;
    qint32 periodEnd = 0;
    TPayYearInfo year;
    std::optional<qint32> maxPeriod;
    QList<TPeriodDates> periods;
    // The --date given and the number of the period that holds it.
    std::optional<QDate> date;
    std::optional<qint32> holding;
};

PeriodsReport workOut(const PeriodsArguments& arguments) {
    // An alias is used as given. Anything else must be an existing folder, which is made absolute
    // before it becomes the database name.
    const bool alias = db::isDatabaseAlias(arguments.folder);
    if (!alias && !QFileInfo(arguments.folder).isDir()) {
        throw Error(QStringLiteral("the data folder '%1' does not exist").arg(arguments.folder));
    }
    db::Session session;
    // Aliases are registered on the session before the table is opened, so an alias name can
    // resolve.
    db::addDatabaseAliases(session);
    ConsoleMessageSeam messages;
    data::TTATable table(session, messages);
    table.SetDatabaseName(alias ? arguments.folder : QDir(arguments.folder).absolutePath());
    table.SetTableName(QStringLiteral("groupdt.db"));
    table.Open();

    TGroup group;
    group.DetailTable = &table;
    if (arguments.group) {
        group.GroupNo = *arguments.group;
    } else {
        // Without --group, the first record of groupdt.db supplies the group number. An empty
        // table leaves nothing to choose and is an error.
        table.First();
        if (table.IsEmpty()) {
            throw Error(
                QStringLiteral("the group detail table groupdt.db holds no group; name "
                               "one with --group"));
        }
        const qint64 first = table.FieldByName(QStringLiteral("GroupNo")).AsInteger();
        group.GroupNo = static_cast<qint32>(first);
    }
    group.LoadDetails();
    // A period-end fault found by the export code is reported as the command's error before any
    // dates are worked out.
    if (const auto fault = exporting::periodEndFault(group)) {
        throw Error(*fault);
    }

    // --date wins; otherwise the date is 14 June of --year, or of the current year when neither is
    // given.
    const QDate date = arguments.date.value_or(
        QDate(arguments.year.value_or(QDate::currentDate().year()), kPayYearMonth, kPayYearDay));
    PeriodsReport report;
    report.group = group.GroupNo;
    report.kind = group.PayPeriodType;
    report.periodEnd = group.PeriodEnd;
    report.year = group.GetYearInfo(date);
    report.maxPeriod = exporting::MaxPeriodNumber(group.PayPeriodType, report.year);
    report.date = arguments.date;
    // Periods run from 1 to the highest period; a nullopt maximum gives the loop 0 and the report
    // no periods.
    for (qint32 number = 1; number <= report.maxPeriod.value_or(0); ++number) {
        const TPeriodDates dates = exporting::PeriodDates(group.PayPeriodType, group.PeriodEnd,
                                                          number, report.year.StartDate);
        report.periods.append(dates);
        // Both ends are inclusive. If more than one period held the date, the last number checked
        // would stay.
        if (report.date && dates.First <= *report.date && *report.date <= dates.Last) {
            report.holding = number;
        }
    }
    return report;
}

QString isoDate(const QDate& date) {
    return date.toString(Qt::ISODate);
}

void printJson(QTextStream& out, const PeriodsReport& report) {
    QJsonArray periods;
    for (qsizetype i = 0; i < report.periods.size(); ++i) {
        // The number is the position plus one, matching the numbering workOut used.
        periods.append(QJsonObject{{QStringLiteral("number"), static_cast<int>(i + 1)},
                                   {QStringLiteral("first"), isoDate(report.periods.at(i).First)},
                                   {QStringLiteral("last"), isoDate(report.periods.at(i).Last)}});
    }
    const QJsonObject object{
        {QStringLiteral("group"), report.group},
        {QStringLiteral("kind"), report.kind},
        {QStringLiteral("period_end"), report.periodEnd},
        {QStringLiteral("pay_year_start"), isoDate(report.year.StartDate)},
        {QStringLiteral("period_count"), report.year.PeriodCount},
        {QStringLiteral("max_period"),
         report.maxPeriod ? QJsonValue(*report.maxPeriod) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("periods"), periods},
        {QStringLiteral("date"),
         report.date ? QJsonValue(isoDate(*report.date)) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("holding_period"),
         report.holding ? QJsonValue(*report.holding) : QJsonValue(QJsonValue::Null)}};
    out << QJsonDocument(object).toJson(QJsonDocument::Indented);
}

void printText(QTextStream& out, const PeriodsReport& report) {
    const QString caption = exporting::payPeriodCaption(report.kind);
    // A kind without a caption is shown by its number.
    out << "group " << report.group << ": "
        << (caption.isEmpty() ? QStringLiteral("kind %1 (no periods)").arg(report.kind) : caption)
        << ", period end " << report.periodEnd << '\n';
    out << "pay year from " << isoDate(report.year.StartDate) << ", period count "
        << report.year.PeriodCount << '\n';
    // Without a highest period the list is empty, so the text stops after saying none.
    if (!report.maxPeriod) {
        out << "highest period: none\n";
        return;
    }
    out << "highest period: " << *report.maxPeriod << '\n';
    for (qsizetype i = 0; i < report.periods.size(); ++i) {
        out << "period " << (i + 1) << ": " << isoDate(report.periods.at(i).First) << " to "
            << isoDate(report.periods.at(i).Last);
        // An empty holding compares unequal to every number. When holding is set, date is set too,
        // since workOut only fills holding for a given --date.
        if (report.holding == i + 1) {
            out << " (holds " << isoDate(*report.date) << ")";
        }
        out << '\n';
    }
}

}  // namespace

int runPeriodsCommand(const QStringList& arguments) {
    const std::optional<PeriodsArguments> options = readArguments(arguments);
    // nullopt means help was asked for, so no table is opened.
    if (!options) {
        return kDone;
    }
    const PeriodsReport report = workOut(*options);
    QTextStream out(stdout);
    if (options->json) {
        printJson(out, report);
    } else {
        printText(out, report);
    }
    return kDone;
}

}  // namespace quelm::cli
