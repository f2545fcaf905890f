/*
 * Builds the group detail table layout and its rows for the group tests. groupDetailDefinition
 * takes the shared table definition and drops any fields the test names. groupDetailRow walks that
 * same definition, so a row's columns line up with a table made with the same leftOut list. Unset
 * fields get values unlike their defaults.
 */
#include "tests/export/group_tables.h"

#include "export/quelm_export_tables.h"

#include <QRegularExpression>

namespace quelm::exporting::testing {

namespace {

// A value unlike the field's default, so that a test sees whether the field was read.
QVariant sampleValue(const QString& field) {
    // Fields keyed by exact name. Sched, Rate and Short fields go through the pattern below
    // instead.
    static const QMap<QString, QVariant> fixed = {
        {QStringLiteral("GroupType"), 2},
        {QStringLiteral("PayPeriodType"), 2},
        {QStringLiteral("PeriodEnd"), 5},
        {QStringLiteral("PayStartDate"), QStringLiteral("2021-04-06")},
        {QStringLiteral("MaxFlexCredit"), 7200},
        {QStringLiteral("MaxFlexDebit"), 3600},
        {QStringLiteral("CurrentWeek"), 11},
        {QStringLiteral("CurrentDate"), QStringLiteral("2021-06-14")},
        {QStringLiteral("NoOfScheds"), 4},
        {QStringLiteral("UseWklyRates"), 1},
        {QStringLiteral("WklyRateType"), 2},
        {QStringLiteral("IncWeekend"), 1},
        {QStringLiteral("AdjWot"), 3},
        {QStringLiteral("AutoGroupNo"), 9},
    };
    if (fixed.contains(field)) {
        return fixed.value(field);
    }
    // A name that matches neither here nor above leaves both captures empty, and it yields the int
    // 0. For example, Rate3 gives 3600 * 3 = 10800, Short5 gives 6 and Sched52 gives 52.
    static const QRegularExpression numbered(QStringLiteral("^(Sched|Rate|Short)(\\d+)$"));
    const QRegularExpressionMatch match = numbered.match(field);
    const int n = match.captured(2).toInt();
    if (match.captured(1) == QLatin1String("Rate")) {
        return 3600 * n;
    }
    return match.captured(1) == QLatin1String("Short") ? n + 1 : n;
}

}  // namespace

db::TableDefinition groupDetailDefinition(const QStringList& leftOut) {
    db::TableDefinition definition = groupDetailTable();
    definition.fields.removeIf(
        [&](const db::FieldDefinition& field) { return leftOut.contains(field.name); });
    return definition;
}

QVariantList groupDetailRow(qint32 groupNo, const QMap<QString, QVariant>& values,
                            const QStringList& leftOut) {
    QVariantList row;
    // Rebuilds the definition from the same leftOut list, so a left-out field gets no column in
    // the row either.
    for (const db::FieldDefinition& field : groupDetailDefinition(leftOut).fields) {
        if (field.name == QLatin1String("GroupNo")) {
            row.append(groupNo);
        } else {
            // A value the caller gave wins over the sample value.
            row.append(values.value(field.name, sampleValue(field.name)));
        }
    }
    return row;
}

}  // namespace quelm::exporting::testing
