#pragma once

#include "platform/db/field_value.h"
#include "platform/db/table_password.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quelm::db {

class Session;

struct IndexDefinition {
    QString name;
    QStringList fields;
};

// A table's fields in order, its primary key (may be empty) and its named indexes.
struct TableDefinition {
    QList<FieldDefinition> fields;
    QStringList primaryKey;
    QList<IndexDefinition> indexes;
};

// Creates the table's file, found as opening the table would find it, in the data folder
// format; the file appears complete or not at all. Returns its path; an engine error when it
// exists. In a database on a server: the server's table (createServerTableSql) with its indexes,
// or none; returns its name as TableFile::path gives it.
QString createTable(const Session& session, const QString& databaseName, const QString& tableName,
                    const TableDefinition& definition);
// Protects an existing table file with a password, replacing any it had.
void protectTable(const QString& tableFile, const QString& password,
                  int iterations = kDefaultPasswordIterations);
// Protects the table as opening it would find it: a file, or a table on a server.
void protectTable(const Session& session, const QString& databaseName, const QString& tableName,
                  const QString& password, int iterations = kDefaultPasswordIterations);

}  // namespace quelm::db
