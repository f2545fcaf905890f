#include "tests/export/group_tables.h"

namespace quelm::exporting::testing {

namespace {

using db::FieldType;

struct FieldSample {
    QString name;
    FieldType type;
    QVariant value;
};

QList<FieldSample> groupDetailFields() {
    QList<FieldSample> fields = {
        {QStringLiteral("GroupNo"), FieldType::Integer, 0},
        {QStringLiteral("GroupType"), FieldType::Integer, 2},
        {QStringLiteral("PayPeriodType"), FieldType::Integer, 2},
        {QStringLiteral("PeriodEnd"), FieldType::Integer, 5},
        {QStringLiteral("PayStartDate"), FieldType::Date, QStringLiteral("2021-04-06")},
        {QStringLiteral("MaxFlexCredit"), FieldType::Integer, 7200},
        {QStringLiteral("MaxFlexDebit"), FieldType::Integer, 3600},
        {QStringLiteral("CurrentWeek"), FieldType::Integer, 11},
        {QStringLiteral("CurrentDate"), FieldType::Date, QStringLiteral("2021-06-14")},
        {QStringLiteral("NoOfScheds"), FieldType::Integer, 4},
    };
    for (int n = 1; n <= 52; ++n) {
        fields.append({QStringLiteral("Sched%1").arg(n), FieldType::Integer, n});
    }
    fields.append({QStringLiteral("UseWklyRates"), FieldType::Boolean, 1});
    fields.append({QStringLiteral("WklyRateType"), FieldType::Integer, 2});
    fields.append({QStringLiteral("IncWeekend"), FieldType::Boolean, 1});
    for (int n = 1; n <= 6; ++n) {
        fields.append({QStringLiteral("Rate%1").arg(n), FieldType::Integer, 3600 * n});
    }
    for (int n = 1; n <= 5; ++n) {
        fields.append({QStringLiteral("Short%1").arg(n), FieldType::Integer, n + 1});
    }
    fields.append({QStringLiteral("AdjWot"), FieldType::Integer, 3});
    fields.append({QStringLiteral("AutoGroupNo"), FieldType::Integer, 9});
    return fields;
}

}  // namespace

db::TableDefinition groupDetailDefinition(const QStringList& leftOut) {
    db::TableDefinition definition;
    for (const FieldSample& field : groupDetailFields()) {
        if (!leftOut.contains(field.name)) {
            definition.fields.append({field.name, field.type});
        }
    }
    definition.primaryKey = {QStringLiteral("GroupNo")};
    return definition;
}

QVariantList groupDetailRow(qint32 groupNo, const QMap<QString, QVariant>& values,
                            const QStringList& leftOut) {
    QVariantList row;
    for (const FieldSample& field : groupDetailFields()) {
        if (leftOut.contains(field.name)) {
            continue;
        }
        if (field.name == QLatin1String("GroupNo")) {
            row.append(groupNo);
        } else {
            row.append(values.value(field.name, field.value));
        }
    }
    return row;
}

}  // namespace quelm::exporting::testing
