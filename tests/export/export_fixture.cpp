#include "tests/export/export_fixture.h"

#include "export/quelm_export_tables.h"
#include "export/rate_mapping.h"

#include <QDir>
#include <QFile>

namespace quelm::exporting::testing {

namespace {

constexpr int kHour = 3600;

// One daily rates record: employee, date in April 2024, seconds at rates 1..6 and absences
// at rates 1..6.
QVariantList day(int employee, int april, std::initializer_list<int> rates,
                 std::initializer_list<int> absences = {}) {
    QVariantList row{employee, QDate(2024, 4, april).toString(Qt::ISODate)};
    QVariantList values(12, 0);
    qsizetype at = 0;
    for (const int seconds : rates) {
        values[at++] = seconds;
    }
    at = 6;
    for (const int seconds : absences) {
        values[at++] = seconds;
    }
    return row + values;
}

}  // namespace

QStringList words(const std::vector<const char*>& texts) {
    QStringList list;
    for (const char* text : texts) {
        list.append(QString::fromUtf8(text));
    }
    return list;
}

void ExportTest::SetUp() {
    DataFolderTest::SetUp();
    if (IsSkipped()) {
        return;
    }
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("out"))));
    RateCodes = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                 QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")};
    OutputZeroHours = false;
    // Added out of reference order: the file follows the order of addition.
    makeTable(QStringLiteral("emdetail"), employeeDetailTable(),
              {{30, QStringLiteral("1024"), 1},
               {10, QStringLiteral("  AB 12"), 1},
               {20, QStringLiteral("ABCDEFGHIJKLMN"), 1},
               {40, QStringLiteral("Zoë7"), 1},
               {50, QStringLiteral("W1"), 2},
               {60, QStringLiteral("W2"), 3},
               {70, QStringLiteral("W3"), 4},
               {80, QStringLiteral("X"), 9},
               {90, QStringLiteral("NODAYS"), 1}});
    // Wednesday 3 April to Tuesday 16 April: the partial week 3-7, the whole week 8-14 and the
    // partial week 15-16. Records on 2 and 17 April lie outside the range.
    makeTable(QStringLiteral("dlyrates.db"), dailyRatesTable(),
              {// Group 1: 16.5 h at rate 1 (two records on the 10th), Saturday hours at rate 2,
               // an absence at rate 3.
               day(30, 2, {5 * kHour}), day(30, 3, {8 * kHour}), day(30, 6, {0, 4 * kHour}),
               day(30, 10, {27000}), day(30, 10, {kHour}), day(30, 11, {}, {0, 0, 27000}),
               day(30, 17, {5 * kHour}), day(10, 4, {1200}), day(10, 5, {0, 0, 0, 134400}),
               day(20, 8, {0, 0, 0, 0, 0, 35999}), day(40, 9, {kHour}),
               // Group 2, re-banded: 45 h in the first partial week, 47 h in the whole week,
               // 20 h in the last partial week; the 2nd is outside the range.
               day(50, 2, {10 * kHour}), day(50, 3, {10 * kHour}), day(50, 4, {10 * kHour}),
               day(50, 5, {10 * kHour}), day(50, 6, {10 * kHour}), day(50, 7, {5 * kHour}),
               day(50, 8, {9 * kHour}), day(50, 9, {9 * kHour}), day(50, 10, {9 * kHour}),
               day(50, 11, {9 * kHour}), day(50, 12, {9 * kHour}), day(50, 13, {0, 2 * kHour}),
               day(50, 15, {10 * kHour}), day(50, 16, {10 * kHour}),
               // Group 3, short weeks: 35 h and 6 h at rate 2 in the whole week; 8 h and 3 h
               // at rate 3 in the first partial week.
               day(60, 3, {8 * kHour}), day(60, 4, {0, 0, 3 * kHour}), day(60, 8, {7 * kHour}),
               day(60, 9, {7 * kHour, 6 * kHour}), day(60, 10, {7 * kHour}),
               day(60, 11, {7 * kHour}), day(60, 12, {7 * kHour}),
               // Group 4, weekend apart: 40 h on weekdays, 5 h on Saturday, 2 h at rate 3 on
               // Sunday; 3 h on Saturday the 6th.
               day(70, 6, {3 * kHour}), day(70, 8, {8 * kHour}), day(70, 9, {8 * kHour}),
               day(70, 10, {8 * kHour}), day(70, 11, {8 * kHour}), day(70, 12, {8 * kHour}),
               day(70, 13, {5 * kHour}), day(70, 14, {0, 0, 2 * kHour}),
               // Group 9 is never exported.
               day(80, 8, {8 * kHour})});
}

void ExportTest::TearDown() {
    engine.reset();
    DataFolderTest::TearDown();
}

TGroup& ExportTest::addGroup(qint32 number) {
    auto group = std::make_unique<TGroup>([] { return QDate(2024, 4, 10); });
    group->SetDefaults();
    group->GroupNo = number;
    group->PayPeriodType = PayPeriodKind::Weekly;
    group->PayStartDate = QDate(2024, 4, 1);
    group->RateLimits = {39 * kHour, 359940, 359940, 359940, 359940, 359940};
    group->ShortFrom = {-1, -1, -1, -1, -1, 0};
    groups.push_back(std::move(group));
    return *groups.back();
}

std::unique_ptr<TPayrollLnk> ExportTest::makeEngine(const QString& outputDirectory) {
    return std::make_unique<TPayrollLnk>(
        PayrollLnkSetup{session, messages, view, database(), QLatin1Char('A'), outputDirectory});
}

TExportRequest ExportTest::request() const {
    TExportRequest request;
    request.FromDate = QDate(2024, 4, 3);
    request.ToDate = QDate(2024, 4, 16);
    return request;
}

bool ExportTest::runExport(const QList<qint32>& groupNumbers) {
    QList<TGroup*> selected;
    for (const qint32 number : groupNumbers) {
        for (const auto& group : groups) {
            if (group->GroupNo == number) {
                selected.append(group.get());
            }
        }
    }
    engine = makeEngine(path(QStringLiteral("out")));
    return engine->Execute(selected, request());
}

void ExportTest::makeGroupTable(const QList<QVariantMap>& groupFields) {
    const db::TableDefinition definition = groupDetailTable();
    QList<QVariantList> rows;
    for (QVariantMap fields : groupFields) {
        fields.insert(QStringLiteral("PayStartDate"), QStringLiteral("2024-04-01"));
        fields.insert(QStringLiteral("Rate1"), 39 * kHour);
        for (int rate = 2; rate <= 6; ++rate) {
            fields.insert(QStringLiteral("Rate%1").arg(rate), 359940);
        }
        QVariantList row;
        for (const db::FieldDefinition& field : definition.fields) {
            row.append(fields.value(field.name, 0));
        }
        rows.append(row);
    }
    makeTable(QStringLiteral("groupdt.db"), definition, rows);
}

QByteArray ExportTest::expectedFile(const QString& name) {
    QFile file(QStringLiteral(QUELM_SOURCE_DIR "/tests/export/expected/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no expected file " << name.toStdString();
        return {};
    }
    return file.readAll();
}

}  // namespace quelm::exporting::testing
