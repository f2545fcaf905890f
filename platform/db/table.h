#pragma once

#include "platform/db/data_set.h"

#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quelm::db {

class EngineError;
class EngineStatement;
class RecordOrder;
class Session;
struct OpenTable;
enum class SqlDialect;

// The engine's table component: one table file, browsed in the order of its primary key or of
// a named index (in file order when it has neither), with key searches, edits that lock the
// record against other programs, and the events that descendants override. Its definitions are
// split by concern: table.cpp (opening, settings, the current index and row), table_navigation.cpp,
// table_search.cpp and table_editing.cpp; open_table.h holds the state they share.
class TTable : public DataSet {
public:
    using Handler = std::function<void(TTable&)>;

    explicit TTable(Session& session);
    ~TTable() override;

    Session& session() const { return session_; }
    // A database object of the session, or a folder.
    const QString& DatabaseName() const { return databaseName_; }
    void SetDatabaseName(const QString& name);
    // The name the engine opens.
    virtual QString TableName() const { return tableName_; }
    virtual void SetTableName(const QString& name);
    // Empty for the primary index.
    const QString& IndexName() const { return indexName_; }
    void SetIndexName(const QString& name);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    // An exclusive open keeps every other open of the table out, and fails while there is one.
    bool Exclusive() const { return exclusive_; }
    void SetExclusive(bool exclusive);
    // Whether the table file exists and holds its table.
    bool Exists() const;

    void SetActive(bool active) override;

    void First() override;
    void Next() override;
    void Prior() override;
    void Last() override;
    int RecNo() override;
    int RecordCount() override;

    // Exact search on the leading fields of the current index; the cursor stays where it was
    // when nothing matches.
    virtual bool FindKey(const QVariantList& keyValues);
    // Reads, in index order, every record whose leading index fields equal `equalKeys` and whose
    // next index field lies between `low` and `high` (both included), giving `visit` each
    // record's stored values (field_value.h) in field order. The cursor does not move. One
    // prepared statement serves every call while the table stays open on the index, so a long
    // series of searches costs no parsing.
    using RangeVisitor = std::function<void(const std::vector<QVariant>& stored)>;
    void ReadKeyRange(const QVariantList& equalKeys, const QVariant& low, const QVariant& high,
                      const RangeVisitor& visit);
    // The same with `low` and `high` as stored values, compared as SQLite compares them
    // (numbers before text, text by bytes): for reading every stored form of a value.
    void ReadStoredKeyRange(const QVariantList& equalKeys, const QVariant& storedLow,
                            const QVariant& storedHigh, const RangeVisitor& visit);
    // The same for many values of the first index field at once, in one statement: every record
    // whose first index field is one of `firstKeys` (none of them NULL) and whose second lies
    // between the stored values, in index order. For reading ahead where each statement is a
    // round trip; the database keeps the whole result until it is read, so the keys are few.
    void ReadStoredKeyRanges(const QVariantList& firstKeys, const QVariant& storedLow,
                             const QVariant& storedHigh, const RangeVisitor& visit);
    // Whether the table's database is on a database server.
    bool onServer() const;
    // Key-setting mode: the fields take the search key, then GotoNearest moves to the first
    // record at or after it (the last record when there is none).
    void SetKey();
    void GotoNearest();
    // Exact match of the named fields (separated by ';') with the values, in index order.
    bool Locate(const QString& fieldNames, const QVariantList& values);
    int IndexFieldCount() const;
    Field& IndexFields(int index);

    void Append();
    // Adds records, each its values in field order, in one commit: for filling a table with many
    // records at once. No new-record or post event runs and the cursor stays where it was; a
    // failure adds none of them.
    void AppendRecords(const QList<QVariantList>& records);
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();

    // Makes every posted change durable on disk; a post alone only commits it.
    void SaveChanges();
    bool HasUnsavedChanges() const { return unsavedChanges_; }

    void SetOnNewRecord(Handler handler) { onNewRecord_ = std::move(handler); }
    void SetAfterEdit(Handler handler) { afterEdit_ = std::move(handler); }
    void SetBeforeDelete(Handler handler) { beforeDelete_ = std::move(handler); }
    void SetAfterDelete(Handler handler) { afterDelete_ = std::move(handler); }
    void SetAfterPost(Handler handler) { afterPost_ = std::move(handler); }
    void SetAfterCancel(Handler handler) { afterCancel_ = std::move(handler); }

protected:
    // Each runs the application's handler for its event; descendants call it last.
    virtual void DoOnNewRecord();
    virtual void DoAfterEdit();
    virtual void DoBeforeDelete();
    virtual void DoAfterDelete();
    virtual void DoAfterPost();
    virtual void DoAfterCancel();

private:
    struct Row;

    // Runs the application's handler of an event, when it set one.
    void runHandler(const Handler& handler);

    void openTable();
    void closeTable();
    void checkInactive(const char* what) const;
    void checkWritable() const;
    // Posts a changed record or cancels an untouched one before the cursor moves.
    void checkBrowseMode();
    void beginInsert();
    void useIndex(const QString& name);
    SqlDialect dialect() const;
    void showRow(const Row& row);
    std::optional<Row> fetchRow(qint64 rowid) const;
    std::optional<Row> fetchFirst(const QString& where, const QVariantList& values,
                                  bool descending) const;
    qsizetype currentPosition();
    // Shows the first record from the position onward (backward when step is -1) that still
    // exists; false when there is none.
    bool showFromPosition(qsizetype position, int step);
    RecordOrder& order();
    QVariantList storedValues(const std::vector<int>& columns, const QVariantList& values);
    // Whether a range of the stored values can hold no value of the column: numbers on a server
    // whose column holds text, where a table file would sort every number before all text.
    bool rangeHoldsNone(int column, const QVariant& storedLow, const QVariant& storedHigh);
    // Runs the range statement with its values, giving `visit` each record's stored values.
    void readRange(EngineStatement& statement, const QVariantList& values,
                   const RangeVisitor& visit);
    void insertRecord();
    void updateRecord();
    void lockCurrentRecord();
    void releaseRecordLock();
    EngineError recordDeletedError() const;
    // The record order is read again when next needed: after a change of index, a post that
    // moved, added or deleted a record, or when another program's record turned up.
    void invalidateOrder();

    Session& session_;
    QString databaseName_;
    QString tableName_;
    QString indexName_;
    bool readOnly_ = false;
    bool exclusive_ = false;
    std::unique_ptr<OpenTable> open_;
    std::unique_ptr<RecordOrder> order_;
    qint64 currentRowid_ = 0;
    qsizetype positionHint_ = 0;
    std::optional<qint64> lockedRowid_;
    bool unsavedChanges_ = false;
    Handler onNewRecord_;
    Handler afterEdit_;
    Handler beforeDelete_;
    Handler afterDelete_;
    Handler afterPost_;
    Handler afterCancel_;
};

}  // namespace quelm::db
