#include "quelm_data/pla_inc.h"

#include "common/error.h"
#include "platform/db/engine_error.h"
#include "quelm_data/busy_retry.h"
#include "quelm_data/ta_table.h"
#include "quelm_data/table_name.h"

namespace quelm::data {

namespace {

constexpr int kKeyNameCharacters = 64;
// Commits that lost to another program's before the allocation gives up.
constexpr int kMostCommitAttempts = 100;

TTATable& required(TTATable* owner) {
    if (owner == nullptr) {
        throw Error(QStringLiteral("PLAInc.Create - Passed Owner is NIL."));
    }
    return *owner;
}

}  // namespace

TPLAInc::TPLAInc(TTATable* owner) : owner_(required(owner)) {}

QString TPLAInc::KeyTableName(const QString& name) {
    return reducedTableName(name, kKeyNameCharacters);
}

bool TPLAInc::GetNextValue(const QString& tableName, int& nextValue, int& fieldIndex) {
    nextValue = -1;
    fieldIndex = -1;
    // A fresh open for every key: nothing of the key table is kept between allocations.
    db::TTable keys(owner_.session());
    keys.SetDatabaseName(owner_.DatabaseName());
    keys.SetTableName(incTable_);
    keys.SetReadOnly(false);
    if (!runWithBusyRetry(owner_.messages(), owner_.retryClock(),
                          QStringLiteral("PLAInc - Open DBInc Failed"), [&keys] { keys.Open(); })) {
        return true;
    }
    const QString keyName = KeyTableName(tableName);
    if (keyName.isEmpty() || !keys.FindKey({keyName})) {
        return false;
    }
    for (int attempt = 1;; ++attempt) {
        if (!runWithBusyRetry(owner_.messages(), owner_.retryClock(),
                              QStringLiteral("PLAInc - Adding Record, System Tempararily Busy"),
                              [&keys] { keys.Edit(); })) {
            return true;
        }
        if (keys.State() != db::DataSetState::Edit) {
            return false;
        }
        fieldIndex = static_cast<int>(keys.FieldByName(QStringLiteral("Field")).AsInteger());
        nextValue = static_cast<int>(keys.FieldByName(QStringLiteral("NextVal")).AsInteger());
        keys.FieldByName(QStringLiteral("NextVal")).SetAsInteger(qint64{nextValue} + 1);
        try {
            keys.Post();
            return true;
        } catch (const db::EngineError& error) {
            // A server's deadlock, or a cluster's certification conflict, ends the transaction
            // at its commit with nothing taken: the key is read and raised again.
            if (error.code() != db::EngineErrorCode::TableBusy || attempt >= kMostCommitAttempts) {
                throw;
            }
            keys.Cancel();
        }
    }
}

}  // namespace quelm::data
