#pragma once

#include "platform/db/session.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

namespace quelm::db {
class TTable;
}

namespace quelm::data {

// The user audit trail: turns each reported field change of an audited table into a row of the
// audit table "usraud", or keeps it in memory until a later store can write it.
class TTAUserAudit {
public:
    TTAUserAudit();
    ~TTAUserAudit();
    TTAUserAudit(const TTAUserAudit&) = delete;
    TTAUserAudit& operator=(const TTAUserAudit&) = delete;

    // Change capture on; the table component reads it before it captures anything.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    // Rows are written only while this is 0 or more.
    int UserNo() const { return userNo_; }
    void SetUserNo(int userNo) { userNo_ = userNo; }
    // A database object of session() or a folder; empty for no audit table.
    const QString& AuditDatabase() const { return auditDatabase_; }
    void SetAuditDatabase(const QString& database) { auditDatabase_ = database; }
    // Where the host defines the audit database's object and the passwords it needs.
    db::Session& session() { return session_; }

    // Records one changed field; values are cut to 55 characters. True when the change was
    // written to the audit table now; false when it was not recorded or was kept in memory.
    bool AddChange(const QString& tableName, int fieldIndex, int recordNumber,
                   const QString& oldValue, const QString& newValue);
    // The table's base code plus the field index; -1 for a table that is not audited.
    static int AuditCode(const QString& tableName, int fieldIndex);
    // Changes kept in memory, waiting for the audit table.
    int PendingCount() const { return static_cast<int>(pending_.size()); }

private:
    struct AuditChange {
        QDateTime time;
        int code = -1;
        int recordNumber = -1;
        QString oldValue;
        QString newValue;
    };

    bool openAuditTable();
    bool store(const AuditChange& change);
    bool write(const AuditChange& change);
    void flushPending(bool discard);

    db::Session session_;
    std::unique_ptr<db::TTable> table_;
    int userNo_ = -1;
    QList<AuditChange> pending_;
    bool enabled_ = true;
    QString auditDatabase_;
};

// The program's one audit trail, alive until the program ends; its end writes what it can of
// the pending changes.
TTAUserAudit& UserAudit();

}  // namespace quelm::data
