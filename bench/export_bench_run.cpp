/*
 * Helpers shared by the export benchmarks: timing, loading every group of the group table, a raw
 * SQL aggregate of the daily rates, and comparing the engine's hours with it. loadGroups and
 * rawAggregate produce what agreeingEmployees compares, and groups that use weekly rates are left
 * out of the comparison.
 */
#include "bench/export_bench_run.h"

#include "platform/db/engine_connection.h"
#include "platform/db/session.h"
#include "quelm_data/ta_table.h"

#include <algorithm>
#include <cstdio>

namespace quelm::bench {

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::vector<std::unique_ptr<exporting::TGroup>> loadGroups(db::Session& session,
                                                           MessageSeam& messages,
                                                           const QString& database) {
    data::TTATable details(session, messages);
    details.SetDatabaseName(database);
    details.SetTableName(QStringLiteral("groupdt.db"));
    details.SetReadOnly(true);
    details.Open();
    std::vector<std::unique_ptr<exporting::TGroup>> groups;
    for (details.First(); !details.Eof(); details.Next()) {
        auto group = std::make_unique<exporting::TGroup>();
        // The group reads the table's current record through DetailTable; it is cleared again
        // because `details` is destroyed when this function returns.
        group->DetailTable = &details;
        group->GroupNo =
            static_cast<qint32>(details.FieldByName(QStringLiteral("GroupNo")).AsInteger());
        group->LoadDetails();
        group->DetailTable = nullptr;
        groups.push_back(std::move(group));
    }
    return groups;
}

double rawAggregate(const db::EngineConnection& connection, const QDate& from, const QDate& to,
                    Totals& perEmployee) {
    const auto start = std::chrono::steady_clock::now();
    // Each rate is summed together with its absence column, per employee and day, so a day with
    // two records comes back as one row.
    db::EngineStatement statement(
        connection,
        QStringLiteral("SELECT EmployeeRef, ClockingDate, sum(Rate1 + AbsRate1), "
                       "sum(Rate2 + AbsRate2), sum(Rate3 + AbsRate3), sum(Rate4 + AbsRate4), "
                       "sum(Rate5 + AbsRate5), sum(Rate6 + AbsRate6) FROM dlyrates "
                       "WHERE ClockingDate BETWEEN ? AND ? GROUP BY EmployeeRef, ClockingDate"));
    // Dates are bound as ISO text so that they compare with the stored ISO strings; BETWEEN
    // includes both ends.
    statement.bind({from.toString(Qt::ISODate), to.toString(Qt::ISODate)});
    // Cleared so that repeated rounds do not add their sums twice.
    perEmployee.clear();
    while (statement.step()) {
        // operator[] starts an employee with zeroed totals; the loop then adds each day's six
        // sums.
        auto& hours = perEmployee[static_cast<qint32>(statement.value(0).toLongLong())];
        for (int rate = 0; rate < 6; ++rate) {
            hours[static_cast<size_t>(rate)] += statement.value(rate + 2).toDouble();
        }
    }
    return secondsSince(start);
}

int agreeingEmployees(const std::vector<std::unique_ptr<exporting::TGroup>>& groups,
                      const std::vector<exporting::TEmpListObj>& employees, Totals& raw,
                      const std::vector<exporting::TEmpListObj>& sameHours) {
    int agreeing = 0;
    for (size_t index = 0; index < employees.size(); ++index) {
        const exporting::TEmpListObj& employee = employees[index];
        const auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& candidate) {
            return candidate->GroupNo == employee.GroupNo;
        });
        if ((*group)->UseWklyRates) {
            continue;
        }
        // operator[] (the reason `raw` is not const) inserts zeros for an employee the aggregate
        // never saw, so such an employee matches only if the engine reports all zeros.
        if (raw[employee.EmployeeRef] != employee.Hours) {
            std::fprintf(stderr, "employee %d: the engine and the aggregate differ\n",
                         employee.EmployeeRef);
            return -1;
        }
        // The two runs are matched by position, so they must list employees in the same order;
        // at() throws if `sameHours` is shorter.
        if (!sameHours.empty() && sameHours.at(index).Hours != employee.Hours) {
            std::fprintf(stderr, "employee %d: the two runs of the engine differ\n",
                         employee.EmployeeRef);
            return -1;
        }
        ++agreeing;
    }
    return agreeing;
}

}  // namespace quelm::bench
