#pragma once

#include "platform/db/table.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quelm {
class MessageSeam;
}

namespace quelm::db {
class Database;
}

namespace quelm::data {

class RetryClock;
class TTAUserAudit;

// The kinds of database a table can be attached to, as the database's "DBTYPE" names them.
enum class DatabaseType : quint8 { Unknown = 0, Standard = 1, MySql = 2, MsSql = 3 };

// The table component every Quelm table is opened through. One logical table name serves the
// standard, MySQL and MS SQL kinds of database; new records get keys from the key table; field
// changes are reported to the user audit trail; every post is made durable at once.
class TTATable : public db::TTable {
public:
    // Busy-retry prompts go to the message seam; both must outlive the table.
    TTATable(db::Session& session, MessageSeam& messages);
    ~TTATable() override;

    const QString& DBOwner() const { return dbOwner_; }
    void SetDBOwner(const QString& owner) { dbOwner_ = owner; }
    bool AutoIncOn() const { return autoIncOn_; }
    void SetAutoIncOn(bool on) { autoIncOn_ = on; }
    const QString& AutoIncDB() const { return autoIncDB_; }
    // Under MySQL and MS SQL (as known at that moment) the name loses ".db" and what follows.
    void SetAutoIncDB(const QString& name);
    // The logical name; the base table holds the physical one.
    QString TableName() const override { return logicalName_; }
    void SetTableName(const QString& name) override;
    QString RealName() const { return db::TTable::TableName(); }
    DatabaseType DatabaseKind() const { return kind_; }

    // Resolves the physical name against the database as it is now, then opens or closes.
    void SetActive(bool active) override;
    // Standard and unknown kinds: the base key search. MySQL: an exact match of the current
    // index's leading fields. MS SQL: the nearest record, true only when its index fields equal
    // the key values.
    bool FindKey(const QVariantList& keyValues) override;

    MessageSeam& messages() const { return messages_; }
    const RetryClock& retryClock() const { return *clock_; }
    void setRetryClock(const RetryClock& clock) { clock_ = &clock; }
    // The audit trail changes are reported to; the program's own unless set.
    void setUserAudit(TTAUserAudit& audit) { audit_ = &audit; }

protected:
    void DoAfterCancel() override;
    void DoAfterDelete() override;
    void DoAfterEdit() override;
    void DoAfterPost() override;
    void DoBeforeDelete() override;
    void DoOnNewRecord() override;

private:
    db::Database* refreshKind();
    void readKind(const db::Database& database);
    bool capturing() const;
    void captureFieldValues();
    void report(int fieldIndex, int recordNumber, const QString& oldValue, const QString& newValue);

    MessageSeam& messages_;
    const RetryClock* clock_;
    TTAUserAudit* audit_;
    bool autoIncOn_ = true;
    QString autoIncDB_ = QStringLiteral("dbinc");
    std::optional<QStringList> oldValues_;
    int savedRecNo_ = -1;
    QString logicalName_;
    QString dbOwner_;
    DatabaseType kind_ = DatabaseType::Unknown;
};

// A boolean field's value; for any other field, whether its integer value is 1.
bool FieldAsBoolean(const db::Field& field);

}  // namespace quelm::data
