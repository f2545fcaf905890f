#pragma once

#include "platform/db/data_set.h"

#include <QString>
#include <QVariantList>

#include <vector>

namespace quelm::db {

class EngineStatement;
class Session;

// SQL over the tables of one database, read into a read-only snapshot when opened. Tables are
// named in the SQL by their SQL names (the file's stem: "emdetail" for "emdetail.db") and
// opened as a shared, read-only open would; values go in as bound parameters ('?' marks, in
// order), never into the text. Rows come in the order SQLite gives them; "ORDER BY rowid" asks
// for a table's natural (insertion) order. At most 10 tables take part in one query. On a server
// database the server runs the SQL over its tables (the server's SQL, then), holding no lock on
// them.
class Query : public DataSet {
public:
    explicit Query(Session& session);
    ~Query() override;

    const QString& DatabaseName() const { return databaseName_; }
    void SetDatabaseName(const QString& name);
    void SetSQL(const QString& sql);
    void SetParams(const QVariantList& values);

    void SetActive(bool active) override;

    void First() override;
    void Next() override;
    void Prior() override;
    void Last() override;
    int RecNo() override;
    int RecordCount() override;

private:
    void run();
    void read(EngineStatement& statement);
    void show(qsizetype row);

    Session& session_;
    QString databaseName_;
    QString sql_;
    QVariantList params_;
    std::vector<std::vector<QVariant>> rows_;
    qsizetype row_ = 0;
};

}  // namespace quelm::db
