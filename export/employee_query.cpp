/*
 * Builds the employee selection text and checks the values taken from employee rows.
 * EmployeeQueryText joins the group numbers into an "in" list and fails when there are none;
 * EmployeeReference narrows a field to a 32-bit reference, or fails naming the row;
 * exportEmployeeNo cuts the employee number to the file's width.
 */
#include "export/employee_query.h"

#include "common/error.h"
#include "platform/db/engine_error.h"
#include "platform/db/field.h"

#include <QStringList>

#include <limits>

namespace quelm::exporting {

namespace {

constexpr int kEmployeeNoCharacters = 12;

}  // namespace

QString EmployeeQueryText(const QList<qint32>& groupNumbers) {
    QStringList numbers;
    for (const qint32 number : groupNumbers) {
        numbers.append(QString::number(number));
    }
    // Built before the empty check so that the error can quote the whole text, as in "select *
    // from emdetail where GroupNo in ()".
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

qint32 EmployeeReference(const db::Field& field, int rowNumber) {
    const auto refuse = [&](const QString& why) {
        return Error(QStringLiteral("emdetail, row %1: %2. Correct it in Quelm and export again.")
                         .arg(rowNumber)
                         .arg(why));
    };
    // Blank is checked first, so that AsInteger never sees a null field.
    if (field.IsNull()) {
        throw refuse(QStringLiteral("EmployeeRef is blank"));
    }
    qint64 value = 0;
    try {
        value = field.AsInteger();
    } catch (const db::EngineError& error) {
        // The engine's conversion error is kept, wrapped in the row's message.
        throw refuse(error.text());
    }
    // Checked on the 64-bit value before narrowing: 4294967297 fails here rather than wrapping to
    // 1.
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max()) {
        throw refuse(QStringLiteral("EmployeeRef %1 is beyond a 32-bit number").arg(value));
    }
    return static_cast<qint32>(value);
}

QString exportEmployeeNo(const QString& stored) {
    // A shorter number comes back whole.
    return stored.left(kEmployeeNoCharacters);
}

}  // namespace quelm::exporting
