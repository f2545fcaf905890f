#pragma once

#include <QString>

namespace quelm::data {

class TTATable;

// Allocates the key of a new record from the key table: the row named after the table says
// which field takes the key ("Field") and which key comes next ("NextVal"). Editing the row
// locks it, so programs adding records to one table at the same time take turns.
class TPLAInc {
public:
    // The owner must not be null.
    explicit TPLAInc(TTATable* owner);

    const QString& IncTable() const { return incTable_; }
    void SetIncTable(const QString& name) { incTable_ = name; }

    // True with the key and its field index when allocated, and also, with both at -1, when
    // the user cancelled a busy prompt; false when the table has no row (or no name).
    bool GetNextValue(const QString& tableName, int& nextValue, int& fieldIndex);
    // The name a table has in the key table: "C:\Data\Clocks.db" is "CLOCKS".
    static QString KeyTableName(const QString& name);

private:
    TTATable& owner_;
    QString incTable_ = QStringLiteral("dbinc");
};

}  // namespace quelm::data
