/*
 * Maps audited tables and field indexes to numeric codes, and writes each real change as one row,
 * filled by field position, of the "usraud" table in the set audit database. A change that cannot
 * be written is queued in memory; each later successful write then works through the queue oldest
 * first, and destruction makes one last attempt before it drops what remains.
 */
#include "quelm_data/ta_usr_aud.h"

#include "platform/db/engine_error.h"
#include "platform/db/table.h"
#include "quelm_data/table_name.h"

#include <array>

namespace quelm::data {

namespace {

constexpr int kKeptCharacters = 55;
constexpr int kCodeStep = 500;
constexpr int kNameCharacters = 32;

// The audited tables, in the order that gives their base codes: 500 times the position.
constexpr std::array<const char*, 42> kAuditedTables = {
    "ABSCODES", "ARCBDABS", "ARCCKTMS", "ASSEMPT",  "BOOKDABS", "BUFTRANS", "CLKSTAT",
    "CLKLST",   "CLOCKS",   "CLOCKTMS", "CREPS",    "CUSTS",    "DCACTIVE", "DCCLKLST",
    "DCDOWN",   "DCDTIMES", "DCITIMES", "DCRSTART", "DCTIMES",  "DEPTMENT", "DLYRATES",
    "DOWNCDS",  "EMDETAIL", "EMPSTAT",  "FLEXNM",   "FLEXTIM",  "FLEXTOTS", "GROUPDT",
    "GROUPNM",  "JOBPOSTS", "JOBS",     "NAMES",    "OPS",      "ORDERS",   "PREDOPS",
    "SCHEDLST", "SCHEDNM",  "SCHEDTIM", "SECLIST",  "SITES",    "SYSTEM",   "SYSYEAR",
};

}  // namespace

TTAUserAudit::TTAUserAudit() = default;

TTAUserAudit::~TTAUserAudit() {
    if (!pending_.isEmpty()) {
        flushPending(true);
    }
}

int TTAUserAudit::AuditCode(const QString& tableName, int fieldIndex) {
    const QString name = reducedTableName(tableName, kNameCharacters);
    if (name.isEmpty()) {
        return -1;
    }
    for (size_t i = 0; i < kAuditedTables.size(); ++i) {
        if (name == QLatin1String(kAuditedTables[i])) {
            // Example: "C:\Data\Clocks.db" with field 3 reduces to "CLOCKS" at position 8, so the
            // code is 500 × 9 + 3 = 4503.
            return kCodeStep * static_cast<int>(i + 1) + fieldIndex;
        }
    }
    return -1;
}

bool TTAUserAudit::AddChange(const QString& tableName, int fieldIndex, int recordNumber,
                             const QString& oldValue, const QString& newValue) {
    AuditChange change;
    // Both values are cut to 55 characters before they are compared, so two values that differ
    // only after the 55th character count as unchanged and are dropped.
    change.oldValue = oldValue.left(kKeptCharacters);
    change.newValue = newValue.left(kKeptCharacters);
    // While the trail is disabled the code is -1, so nothing is stored or queued.
    change.code = enabled_ ? AuditCode(tableName, fieldIndex) : -1;
    if (change.code < 0 || change.oldValue == change.newValue) {
        return false;
    }
    // The time is set when the change is reported, so a change written later from the queue keeps
    // its first time.
    change.time = QDateTime::currentDateTime();
    change.recordNumber = recordNumber;
    return store(change);
}

// The table is closed and opened again for every store, so that each store sees the audit
// database as it is set now.
bool TTAUserAudit::openAuditTable() {
    if (auditDatabase_.isEmpty()) {
        return false;
    }
    if (!table_) {
        table_ = std::make_unique<db::TTable>(session_);
        table_->SetTableName(QStringLiteral("usraud"));
        // The table object is made once and then reused; each post on it is saved to disk at once.
        table_->SetAfterPost([](db::TTable& table) { table.SaveChanges(); });
    } else {
        table_->Close();
    }
    table_->SetDatabaseName(auditDatabase_);
    // A missing table, or an engine error on opening, returns false and leaves the change to be
    // queued.
    if (!table_->Exists()) {
        return false;
    }
    try {
        table_->Open();
    } catch (const db::EngineError&) {
        return false;
    }
    return true;
}

bool TTAUserAudit::store(const AuditChange& change) {
    openAuditTable();
    const bool written = table_ && write(change);
    if (written) {
        flushPending(false);  // older changes follow the one just written
    } else {
        pending_.append(change);
    }
    return written;
}

bool TTAUserAudit::write(const AuditChange& change) {
    if (!table_ && !openAuditTable()) {
        return false;
    }
    // Nothing is written without a user number, so changes queue until the host sets one.
    if (userNo_ < 0) {
        return false;
    }
    // The audit table's fields are addressed by position.
    try {
        table_->Append();
        table_->Fields(0).SetAsDateTime(change.time);
        table_->Fields(1).SetAsInteger(userNo_);
        table_->Fields(2).SetAsInteger(change.code);
        table_->Fields(3).SetAsInteger(change.recordNumber);
        table_->Fields(4).SetAsString(change.oldValue);
        table_->Fields(5).SetAsString(change.newValue);
        table_->Post();
        return true;
    } catch (const std::exception&) {
        // Cancel throws away the half-filled appended row so that the table does not stay in
        // insert mode.
        table_->Cancel();
        return false;
    }
}

// Oldest first, until one cannot be written; discarding drops what is left.
void TTAUserAudit::flushPending(bool discard) {
    while (!pending_.isEmpty() && write(pending_.first())) {
        // A change is removed only after it is written, so a failed one stays at the head of the
        // queue for the next flush.
        pending_.removeFirst();
    }
    if (discard) {
        pending_.clear();
    }
}

TTAUserAudit& UserAudit() {
    // Made on the first call and destroyed at program exit, which runs the final flush in the
    // destructor.
    static TTAUserAudit instance;
    return instance;
}

}  // namespace quelm::data
