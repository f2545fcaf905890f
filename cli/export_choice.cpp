#include "cli/export_choice.h"

#include "common/error.h"

#include <array>

namespace quelm::cli {

namespace {

constexpr std::array<const char*, 6> kKindNames{"weekly",          "biweekly", "monthly-date",
                                                "monthly-lastday", "calendar", "four-weekly"};

}  // namespace

qint32 payKindNamed(const QString& name) {
    for (std::size_t kind = 0; kind < kKindNames.size(); ++kind) {
        if (name == QLatin1String(kKindNames[kind])) {
            return static_cast<qint32>(kind);
        }
    }
    throw Error(QStringLiteral("'%1' is not a pay period kind (weekly, biweekly, monthly-date, "
                               "monthly-lastday, calendar, four-weekly)")
                    .arg(name));
}

DialogChoice chooseAsTheDialogDoes(db::Session& session, MessageSeam& messages,
                                   const QString& dataFolder, const QString& savedPeriodNumber,
                                   const exporting::RangeChoice& choice,
                                   const std::optional<QList<qint32>>& groupNumbers) {
    exporting::PayrollYears years;
    try {
        years = exporting::readPayrollYears(session, messages, dataFolder);
    } catch (const std::exception& error) {
        throw Error(QStringLiteral("Payroll SysYear DB Exception: ") +
                    QString::fromUtf8(error.what()));
    }
    DialogChoice chosen;
    try {
        exporting::readPayrollGroups(session, messages, dataFolder, chosen.groups,
                                     &QDate::currentDate);
    } catch (const std::exception& error) {
        throw Error(QStringLiteral("Payroll GroupDT/NM DB Exception: ") +
                    QString::fromUtf8(error.what()));
    }
    chosen.range = exporting::workOutExportRange(chosen.groups, years, savedPeriodNumber, choice,
                                                 QDate::currentDate());
    if (groupNumbers) {
        QList<exporting::ListedGroup> lines;
        for (const exporting::TGroup* group :
             exporting::groupsOfKind(chosen.groups, chosen.range.kind)) {
            lines.append({exporting::groupLine(*group), groupNumbers->contains(group->GroupNo)});
        }
        chosen.range.groups =
            exporting::selectGroups(chosen.groups, chosen.range.kind, chosen.range.monthDay, lines);
    }
    return chosen;
}

}  // namespace quelm::cli
