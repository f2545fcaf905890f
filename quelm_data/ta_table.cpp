/*
 * Adapts the base table component so that one logical table name opens on standard, MySQL and MS
 * SQL databases, reading the kind from the database's DBTYPE parameter when the name is set and
 * when the table opens. Key searches are routed by kind. The record-event overrides bracket each
 * edit, insert and delete: field values are kept as text before the change and compared after it,
 * and each difference goes through report to the audit trail. When automatic keys are on, an
 * insert first asks the key table for its key, and each post is saved to disk before the base
 * handler runs.
 */
#include "quelm_data/ta_table.h"

#include "common/error.h"
#include "platform/db/session.h"
#include "quelm_data/pla_inc.h"
#include "quelm_data/retry_clock.h"
#include "quelm_data/ta_usr_aud.h"

namespace quelm::data {

namespace {

// The table component hands the audit trail at most this much of each value.
constexpr int kReportedCharacters = 255;

// Only the two server kinds get the name rewriting and the key-table name trimming; standard and
// unknown kinds keep names as given.
bool isServerKind(DatabaseType kind) {
    return kind == DatabaseType::MySql || kind == DatabaseType::MsSql;
}

}  // namespace

TTATable::TTATable(db::Session& session, MessageSeam& messages)
    : db::TTable(session), messages_(messages), clock_(&steadyRetryClock()), audit_(&UserAudit()) {}

TTATable::~TTATable() = default;

void TTATable::readKind(const db::Database& database) {
    // Matching is exact and case-sensitive: an empty DBTYPE means Standard, while any other
    // unrecognised text, such as "mysql" in lower case, leaves the kind Unknown.
    const QString type = database.Param(QStringLiteral("DBTYPE"));
    if (type.isEmpty()) {
        kind_ = DatabaseType::Standard;
    } else if (type == QLatin1String("MYSQL")) {
        kind_ = DatabaseType::MySql;
    } else if (type == QLatin1String("MSSQL")) {
        kind_ = DatabaseType::MsSql;
    } else {
        kind_ = DatabaseType::Unknown;
    }
    dbOwner_ = database.Param(QStringLiteral("DBOwner"));
}

db::Database* TTATable::refreshKind() {
    // The database is looked up on each call because its parameters can change; with no such
    // database the kind falls back to Unknown and the owner prefix is cleared.
    db::Database* database = session().FindDatabase(DatabaseName());
    if (database == nullptr) {
        kind_ = DatabaseType::Unknown;
        dbOwner_.clear();
    } else {
        readKind(*database);
    }
    return database;
}

void TTATable::SetTableName(const QString& name) {
    refreshKind();
    QString physical = name;
    if (isServerKind(kind_)) {
        // Single replacements, as the server tables were named.
        physical = physical.toLower();
        // Example: "Emp Stat.db" lowers to "emp stat.db", loses ".db" to become "emp stat", then
        // loses its first space to become "empstat"; under MS SQL the owner text is then put in
        // front.
        if (const qsizetype at = physical.indexOf(QLatin1String(".db")); at >= 0) {
            physical.remove(at, 3);
        }
        if (const qsizetype at = physical.indexOf(QLatin1Char(' ')); at >= 0) {
            physical.remove(at, 1);
        }
        if (kind_ == DatabaseType::MsSql) {
            physical.prepend(dbOwner_);
        }
    }
    db::TTable::SetTableName(physical);  // refused while open, so the names stay a pair
    logicalName_ = name;
}

void TTATable::SetAutoIncDB(const QString& name) {
    autoIncDB_ = name;
    // Uses the kind as last read, without refreshing it; "DBINC.DB" gives "DBINC", because the
    // match ignores case while the kept part keeps its own.
    if (isServerKind(kind_)) {
        if (const qsizetype at = name.indexOf(QLatin1String(".db"), 0, Qt::CaseInsensitive);
            at >= 0) {
            autoIncDB_ = name.left(at);
        }
    }
}

void TTATable::SetActive(bool active) {
    if (!active) {
        db::TTable::SetActive(false);
        // After the close, the physical name is worked out again from the logical one for the
        // database as it is now.
        SetTableName(logicalName_);
        return;
    }
    SetTableName(logicalName_);  // the physical name as the database is set now
    db::TTable::SetActive(true);
    // A database fills in its parameters when it connects.
    if (db::Database* database = session().FindDatabase(DatabaseName());
        Active() && kind_ == DatabaseType::Unknown && database != nullptr) {
        readKind(*database);
    }
}

bool TTATable::FindKey(const QVariantList& keyValues) {
    switch (kind_) {
        case DatabaseType::MySql: {
            QStringList fields;
            // Joins the first keyValues.size() index field names with ";", so two key values
            // search on the index's two leading fields.
            for (qsizetype i = 0; i < keyValues.size(); ++i) {
                fields.append(IndexFields(static_cast<int>(i)).FieldName());
            }
            return Locate(fields.join(QLatin1Char(';')), keyValues);
        }
        case DatabaseType::MsSql: {
            SetKey();
            QVariantList assigned;
            for (qsizetype i = 0; i < keyValues.size(); ++i) {
                db::Field& field = IndexFields(static_cast<int>(i));
                field.SetValue(keyValues.at(i));
                // Each value is read back after it is assigned, so the later comparison uses it as
                // the field converted it, not as it was passed.
                assigned.append(field.Value());
            }
            GotoNearest();
            for (qsizetype i = 0; i < assigned.size(); ++i) {
                if (IndexFields(static_cast<int>(i)).Value() != assigned.at(i)) {
                    return false;  // the nearest record, but not the key
                }
            }
            return true;
        }
        case DatabaseType::Unknown:
        case DatabaseType::Standard:
            break;
    }
    return db::TTable::FindKey(keyValues);
}

bool TTATable::capturing() const {
    return audit_->Enabled();
}

void TTATable::captureFieldValues() {
    QStringList values;
    for (int i = 0; i < FieldCount(); ++i) {
        values.append(Fields(i).AsString());
    }
    oldValues_ = values;
}

void TTATable::report(int fieldIndex, int recordNumber, const QString& oldValue,
                      const QString& newValue) {
    // Values are cut to 255 characters here; the audit trail cuts them further when it stores
    // them.
    audit_->AddChange(logicalName_, fieldIndex, recordNumber, oldValue.left(kReportedCharacters),
                      newValue.left(kReportedCharacters));
}

void TTATable::DoOnNewRecord() {
    if (autoIncOn_) {
        // When GetNextValue returns false, no key is assigned and the record goes on without one;
        // a true result with a negative value or field index stops the insert with an error.
        TPLAInc allocator(this);
        allocator.SetIncTable(dbOwner_ + autoIncDB_);
        int nextValue = -1;
        int fieldIndex = -1;
        if (allocator.GetNextValue(logicalName_, nextValue, fieldIndex)) {
            if (nextValue < 0 || fieldIndex < 0) {
                throw Error(QStringLiteral("TATable.DoOnNewRecord - Adding Record Failed"));
            }
            Fields(fieldIndex).SetAsInteger(nextValue);
        }
    }
    if (capturing()) {
        // One empty string per field, so DoAfterPost reports each field that the new record fills
        // as a change from empty.
        oldValues_ = QStringList(FieldCount(), QString());
    }
    db::TTable::DoOnNewRecord();  // the application's handler already sees the key
}

void TTATable::DoAfterEdit() {
    if (capturing()) {
        // Captured as edit mode begins, before any field changes, as the old side of the
        // comparison in DoAfterPost.
        captureFieldValues();
    }
    db::TTable::DoAfterEdit();
}

void TTATable::DoAfterCancel() {
    if (capturing() && oldValues_) {
        // The list is emptied rather than reset, so its size no longer matches FieldCount and the
        // next post reports nothing until an edit or insert captures again.
        oldValues_->clear();
    }
    db::TTable::DoAfterCancel();
}

void TTATable::DoBeforeDelete() {
    if (capturing()) {
        captureFieldValues();
        // The record number is kept now because the record is gone by the time DoAfterDelete
        // reports it.
        savedRecNo_ = RecNo();
    }
    db::TTable::DoBeforeDelete();
}

void TTATable::DoAfterDelete() {
    if (capturing() && oldValues_) {
        for (int i = 0; i < oldValues_->size(); ++i) {
            // Each field is reported with an empty new value; the audit trail drops fields that
            // were already empty, since their old value equals the new one.
            report(i, savedRecNo_, oldValues_->at(i), QString());
        }
    }
    savedRecNo_ = -1;
    db::TTable::DoAfterDelete();
}

void TTATable::DoAfterPost() {
    if (capturing() && oldValues_ && oldValues_->size() == FieldCount()) {
        std::optional<int> recordNumber;
        for (int i = 0; i < FieldCount(); ++i) {
            const QString current = Fields(i).AsString();
            if (oldValues_->at(i) != current) {
                if (!recordNumber) {
                    // RecNo is asked only once, at the first field that differs, and that number
                    // is shared by all of the record's changes.
                    recordNumber = RecNo();
                }
                report(i, *recordNumber, oldValues_->at(i), current);
            }
        }
    }
    SaveChanges();  // other programs read the file: each post goes to disk at once
    db::TTable::DoAfterPost();
}

bool FieldAsBoolean(const db::Field& field) {
    if (field.DataType() == db::FieldType::Boolean) {
        return field.AsBoolean();
    }
    // Any integer other than 1, such as 2 or -1, reads as false.
    return field.AsInteger() == 1;
}

}  // namespace quelm::data
