/*
 * Builds a demonstration data folder from the demo groups and staff and a given today: group
 * details and names, payroll years, employees and a year of daily clocked seconds. writeTables
 * writes every table through one session into a hidden temporary folder beside the target, and
 * that folder is then renamed into place. A failure while writing leaves any old folder untouched.
 * Daily figures come from roll(), which depends only on employee and date, so repeated runs with
 * the same today give the same figures.
 */
#include "demo/demo_data_folder.h"

#include "common/error.h"
#include "demo/demo_staff.h"
#include "export/pay_periods.h"
#include "export/quelm_export_tables.h"
#include "platform/db/session.h"
#include "platform/db/table.h"
#include "platform/db/table_definition.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QVariantMap>

#include <array>
#include <optional>

namespace quelm::demo {

namespace {

constexpr qint32 kHour = 3600;
constexpr qint32 kQuarterHour = 900;
constexpr qint32 kNoLimit = 359940;  // 99 hours 59 minutes
constexpr qint32 kWeeklyLimit = 39 * kHour;
// Ten hours in seconds, used for both the flex credit limit and the flex debit limit.
constexpr qint32 kMaxFlex = 36000;
constexpr int kSchedules = 52;
// Six rate columns: Rate1 to Rate6 in group details, and six worked plus six absent values in each
// daily record.
constexpr int kRates = 6;
constexpr int kDaysOfRates = 365;
// The payroll years run from two years before today's year up to today's year, which makes three
// rows.
constexpr int kEarlierPayrollYears = 2;
constexpr int kWeekendRate = 1;  // 0-based: time and a half on Saturdays
constexpr int kSundayRate = 2;   // double time
constexpr int kNightShiftGroup = 2;

// The same number for the same employee and day, spread well enough to look random.
quint32 roll(qint32 employee, qint64 day) {
    // The employee goes in the high 32 bits and the day in the low bits, so different pairs start
    // apart before the shifts and multiplications mix every bit.
    quint64 mixed = (static_cast<quint64>(static_cast<quint32>(employee)) << 32) ^
                    static_cast<quint64>(day) ^ 0x9E3779B97F4A7C15ULL;
    mixed ^= mixed >> 30;
    mixed *= 0xBF58476D1CE4E5B9ULL;
    mixed ^= mixed >> 27;
    mixed *= 0x94D049BB133111EBULL;
    mixed ^= mixed >> 31;
    return static_cast<quint32>(mixed);
}

// A new table of the folder, open for adding records: each batch in one commit, all of them
// made durable once, at the end.
class NewTable {
public:
    NewTable(db::Session& session, const QString& folder, const QString& name,
             const db::TableDefinition& definition)
        : table_(session) {
        db::createTable(session, folder, name, definition);
        table_.SetDatabaseName(folder);
        table_.SetTableName(name);
        table_.Open();
    }

    void append(const QList<QVariantList>& records) { table_.AppendRecords(records); }

    void finish() {
        table_.SaveChanges();
        table_.Close();
    }

private:
    db::TTable table_;
};

void writeTable(db::Session& session, const QString& folder, const QString& name,
                const db::TableDefinition& definition, const QList<QVariantList>& records) {
    NewTable table(session, folder, name, definition);
    table.append(records);
    table.finish();
}

// Qt numbers Monday 1, so a Wednesday (3) goes back two days and a Monday stays where it is.
QDate mondayOnOrBefore(const QDate& date) {
    return date.addDays(1 - date.dayOfWeek());
}

// Pay years that began in April two years ago, as a tax year does.
QDate payStartDate(const DemoGroup& group, int firstYear) {
    using namespace exporting::PayPeriodKind;
    switch (group.payPeriodType) {
        case MonthlyOnDate:
            // The day after the group's period end in March: a periodEnd of 25 gives 26 March.
            return QDate(firstYear, 3, group.periodEnd).addDays(1);
        case MonthlyLastDay:
            // One day after the day number that LastWeekdayOfMonth gives for March of the first
            // year, with periodEnd passed as its last argument.
            return exporting::DateOfDayNumber(
                exporting::LastWeekdayOfMonth(firstYear, 3, 0, group.periodEnd) + 1);
        case CalendarMonthly:
            return QDate(firstYear, 4, 1);
        default:
            // Every other period kind starts on the Monday on or before 6 April. In 2022, when 6
            // April was a Wednesday, that is 4 April.
            return mondayOnOrBefore(QDate(firstYear, 4, 6));
    }
}

// The named values are laid out in the table's field order. Any field not named here gets 0.
QVariantList groupDetailValues(const DemoGroup& group, const QDate& today) {
    QVariantMap values{
        {QStringLiteral("GroupNo"), group.number},
        {QStringLiteral("PayPeriodType"), group.payPeriodType},
        {QStringLiteral("PeriodEnd"), group.periodEnd},
        {QStringLiteral("PayStartDate"), payStartDate(group, today.year() - kEarlierPayrollYears)},
        {QStringLiteral("MaxFlexCredit"), kMaxFlex},
        {QStringLiteral("MaxFlexDebit"), kMaxFlex},
        {QStringLiteral("CurrentWeek"), 1},
        {QStringLiteral("CurrentDate"), mondayOnOrBefore(today)},
        {QStringLiteral("UseWklyRates"), group.weeklyRates},
        {QStringLiteral("WklyRateType"), group.weeklyRates ? group.weeklyRateMethod : 1},
        {QStringLiteral("IncWeekend"), group.includeWeekend},
        {QStringLiteral("Rate1"), group.weeklyRates ? kWeeklyLimit : kNoLimit},
        {QStringLiteral("Short1"), group.shortWeekFrom},
        {QStringLiteral("AutoGroupNo"), -1},
    };
    // All 52 schedule fields are -1.
    for (int n = 1; n <= kSchedules; ++n) {
        values.insert(QStringLiteral("Sched%1").arg(n), -1);
    }
    // Rate2 to Rate6 have no limit.
    for (int n = 2; n <= kRates; ++n) {
        values.insert(QStringLiteral("Rate%1").arg(n), kNoLimit);
    }
    QVariantList row;
    for (const db::FieldDefinition& field : exporting::groupDetailTable().fields) {
        row.append(values.value(field.name, 0));
    }
    return row;
}

struct DaySeconds {
    std::array<qint32, kRates> worked{};
    std::array<qint32, kRates> absent{};
};

// What the clocks made of one employee's day: a weekday of about seven and a half hours (nine
// on the night shift), now and then overtime, a holiday or a day off; some Saturday mornings
// and a few Sundays.
std::optional<DaySeconds> clockedDay(const DemoEmployee& employee, const DemoGroup& group,
                                     const QDate& date) {
    // Keyed on the Julian day, so each date rolls differently for each employee.
    const quint32 chance = roll(employee.quelmReference, date.toJulianDay());
    DaySeconds day;
    switch (date.dayOfWeek()) {
        case Qt::Saturday:
            // One Saturday in four is worked, four hours at the weekend rate. One Sunday in twelve
            // is worked, four hours at double time.
            if (chance % 4 != 0) {
                return std::nullopt;
            }
            day.worked[kWeekendRate] = 4 * kHour;
            return day;
        case Qt::Sunday:
            if (chance % 12 != 0) {
                return std::nullopt;
            }
            day.worked[kSundayRate] = 4 * kHour;
            return day;
        default:
            break;
    }
    // On a weekday, one in 23 is a whole-day absence of 7.5 hours. Of the rest, a remainder of 1
    // modulo 41 gives no record at all.
    if (chance % 23 == 0) {
        day.absent[0] = 15 * kHour / 2;
        return day;
    }
    if (chance % 41 == 1) {
        return std::nullopt;
    }
    const qint32 usual = group.number == kNightShiftGroup ? 9 * kHour : 15 * kHour / 2;
    // The worked time is the usual day less an hour, plus 0 to 8 quarter hours. For a 7.5-hour day
    // that spans 6.5 to 8.5 hours, and a roll of 4 gives exactly 7.5.
    day.worked[0] = usual - kHour + static_cast<qint32>((chance >> 8) % 9) * kQuarterHour;
    // Overtime of one to three hours at the second rate comes on one day in six, and only in
    // groups without weekly rates.
    if (!group.weeklyRates && (chance >> 16) % 6 == 0) {
        day.worked[1] = static_cast<qint32>(1 + (chance >> 20) % 3) * kHour;
    }
    return day;
}

QVariantList dailyRatesValues(const DemoEmployee& employee, const QDate& date,
                              const DaySeconds& day) {
    // Builds the row as reference and date, then the six worked and six absent seconds.
    QVariantList row{employee.quelmReference, date};
    for (const qint32 seconds : day.worked) {
        row.append(seconds);
    }
    for (const qint32 seconds : day.absent) {
        row.append(seconds);
    }
    return row;
}

void writeTables(const QString& folder, const QDate& today) {
    db::Session session;
    const std::vector<DemoGroup>& groups = demoGroups();

    QList<QVariantList> details;
    QList<QVariantList> names;
    QHash<qint32, const DemoGroup*> groupByNumber;
    for (const DemoGroup& group : groups) {
        details.append(groupDetailValues(group, today));
        names.append({group.number, group.name});
        // Maps each group number to its group for the per-day lookup below.
        groupByNumber.insert(group.number, &group);
    }
    QList<QVariantList> years;
    for (int year = today.year() - kEarlierPayrollYears; year <= today.year(); ++year) {
        years.append(QVariantList{year});
    }
    QList<QVariantList> employees;
    for (const DemoEmployee& employee : demoStaff()) {
        employees.append({employee.quelmReference, employee.worksNumber, employee.groupNo});
    }
    writeTable(session, folder, QStringLiteral("groupdt.db"), exporting::groupDetailTable(),
               details);
    writeTable(session, folder, QStringLiteral("groupnm.db"), exporting::groupNameTable(), names);
    writeTable(session, folder, QStringLiteral("sysyear.db"), exporting::payrollYearTable(), years);
    writeTable(session, folder, QStringLiteral("emdetail"), exporting::employeeDetailTable(),
               employees);

    // Day by day, as the clocking programs add them.
    NewTable rates(session, folder, QStringLiteral("dlyrates.db"), exporting::dailyRatesTable());
    // Covers 365 days up to and including today: the first date is today less 364 days.
    for (QDate date = today.addDays(1 - kDaysOfRates); date <= today; date = date.addDays(1)) {
        QList<QVariantList> records;
        for (const DemoEmployee& employee : demoStaff()) {
            const DemoGroup& group = *groupByNumber.value(employee.groupNo);
            if (const auto day = clockedDay(employee, group, date)) {
                records.append(dailyRatesValues(employee, date, *day));
            }
        }
        // One batch per date, as the clocking programs add them, even when no employee clocked
        // that day.
        rates.append(records);
    }
    // One SaveChanges for the whole year of records, as NewTable's comment describes.
    rates.finish();
}

}  // namespace

void makeDemoDataFolder(const QString& folder, const QDate& today) {
    const QFileInfo target(folder);
    const QString parent = target.absolutePath();
    // The target's parent must exist: the temporary folder is made there, so that the rename stays
    // within one file system.
    if (!QDir().mkpath(parent)) {
        throw Error(QStringLiteral("Cannot create folder %1").arg(parent));
    }
    // The temporary folder is named ".<name>-XXXXXX" in the parent, which hides it beside the
    // target.
    QTemporaryDir building(parent + QStringLiteral("/.") + target.fileName() +
                           QStringLiteral("-XXXXXX"));
    if (!building.isValid()) {
        throw Error(
            QStringLiteral("Cannot create a folder in %1: %2").arg(parent, building.errorString()));
    }
    // If writing throws, QTemporaryDir removes the partial folder as it goes out of scope.
    writeTables(building.path(), today);
    // Other programs share a data folder; a temporary folder is the owner's alone.
    QFile::setPermissions(building.path(), QFile::permissions(parent));
    // An old folder is removed only after the new one has been written completely.
    if (target.exists() && !QDir(target.absoluteFilePath()).removeRecursively()) {
        throw Error(
            QStringLiteral("Cannot remove the old data folder %1").arg(target.absoluteFilePath()));
    }
    if (!QDir().rename(building.path(), target.absoluteFilePath())) {
        throw Error(
            QStringLiteral("Cannot move the new data folder to %1").arg(target.absoluteFilePath()));
    }
    // After the rename, auto-removal is turned off, since the folder now lives on as the target.
    building.setAutoRemove(false);
}

}  // namespace quelm::demo
