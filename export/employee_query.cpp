#include "export/employee_query.h"

#include "platform/db/engine_error.h"

#include <QStringList>

namespace quelm::exporting {

namespace {

constexpr int kEmployeeNoCharacters = 12;

}  // namespace

QString EmployeeQueryText(const QList<qint32>& groupNumbers) {
    QStringList numbers;
    for (const qint32 number : groupNumbers) {
        numbers.append(QString::number(number));
    }
    const QString text = QStringLiteral("select * from emdetail where GroupNo in (") +
                         numbers.join(QStringLiteral(", ")) + QStringLiteral(")");
    // SQLite would take "in ()" and select nobody; the engine this stands in for rejects it,
    // so an export without groups fails rather than reporting an empty selection.
    if (groupNumbers.isEmpty()) {
        throw db::EngineError(db::EngineErrorCode::General,
                              QStringLiteral("Invalid use of keyword: no group between the "
                                             "parentheses of \"%1\".")
                                  .arg(text));
    }
    return text;
}

QString exportEmployeeNo(const QString& stored) {
    return stored.left(kEmployeeNoCharacters);
}

}  // namespace quelm::exporting
