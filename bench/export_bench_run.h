#pragma once

// What the export benchmarks share: the engine's groups, a progress view that shows nothing, and
// the raw aggregate of the same hours the engine reads, as the database computes it.

#include "export/group.h"
#include "export/progress_view.h"
#include "export/t_payroll_lnk.h"

#include <QDate>
#include <QString>

#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <vector>

namespace quelm {
class MessageSeam;
}

namespace quelm::db {
class EngineConnection;
class Session;
}  // namespace quelm::db

namespace quelm::bench {

class SilentProgressView : public exporting::ProgressView {
public:
    void showWait(const QString&) override {}
    void closeWait() override {}
    void showProgress() override {}
    void setProgressTitle(const QString&) override {}
    void setProgressMaximum(int) override {}
    void stepProgress() override {}
    void closeProgress() override {}
};

double secondsSince(std::chrono::steady_clock::time_point start);

// Every group of the database's group table, its details loaded.
std::vector<std::unique_ptr<exporting::TGroup>> loadGroups(db::Session& session,
                                                           MessageSeam& messages,
                                                           const QString& database);

// Each employee's seconds per rate (attendance and absence together).
using Totals = std::map<qint32, std::array<double, 6>>;

// The raw aggregate over the daily rates table "dlyrates" of the connection: each employee's
// seconds per rate and day, summed by the database. Returns the seconds it took.
double rawAggregate(const db::EngineConnection& connection, const QDate& from, const QDate& to,
                    Totals& perEmployee);

// How many employees of groups without weekly rates the engine and the aggregate agree on (and,
// when `sameHours` lists them, another run of the engine); -1 (after a line on stderr) when one
// differs.
int agreeingEmployees(const std::vector<std::unique_ptr<exporting::TGroup>>& groups,
                      const std::vector<exporting::TEmpListObj>& employees, Totals& raw,
                      const std::vector<exporting::TEmpListObj>& sameHours = {});

}  // namespace quelm::bench
