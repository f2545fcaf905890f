#pragma once

#include <QDate>
#include <QString>

namespace quelm::bench {

// The export benchmark's data folder: 10,000 employees (or `employees`) in 20 groups (the even
// groups with weekly rates, every fourth re-banding, every third without the weekend), 31 days of
// daily rates from the first day, about one day in ten with two records.
struct ExportBenchData {
    static constexpr int kEmployees = 10000;
    static constexpr int kGroups = 20;
    static constexpr int kDays = 31;
    QDate firstDay;
    int employees = kEmployees;
};

// Makes the tables "emdetail", "dlyrates.db" and "groupdt.db" in the folder; returns the
// number of daily rates records written.
int buildExportBenchData(const QString& folder, const ExportBenchData& data);

}  // namespace quelm::bench
