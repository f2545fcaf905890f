#pragma once

#include "platform/db/engine_connection.h"
#include "platform/db/field_value.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quelm::db {

// The SQL texts that tables and queries run. Names are given as they stand and always come out
// quoted; values never enter the text: each is a '?' mark, bound in the order of the names.

// The first record ("rowid" and then every column) that meets `where` (all records when empty),
// in the order of `orderColumns` with the rowid breaking ties, or in the reverse order.
QString selectFirstSql(const QString& table, const QStringList& columns, const QString& where,
                       const QStringList& orderColumns, bool descending);
// Every record ("rowid" and then every column) whose `equalColumns` equal their values and whose
// `rangedColumn` lies between two more values (both included), in the order of `orderColumns`.
QString selectKeyRangeSql(const QString& table, const QStringList& columns,
                          const QStringList& equalColumns, const QString& rangedColumn,
                          const QStringList& orderColumns, SqlDialect dialect);
// The same for many values of one column at once: every record whose `keyColumn` is one of
// `keyCount` values and whose `rangedColumn` lies between two more values (both included).
QString selectKeysRangeSql(const QString& table, const QStringList& columns,
                           const QString& keyColumn, qsizetype keyCount,
                           const QString& rangedColumn, const QStringList& orderColumns);
// Every rowid in the order of `orderColumns`, the rowid breaking ties.
QString selectRowidsSql(const QString& table, const QStringList& orderColumns);
QString countSql(const QString& table);
// "<a> IS ? AND <b> IS ?": the columns equal the values, NULL matching NULL ("<=>" on a server).
QString equalsCondition(const QStringList& columns, SqlDialect dialect);
// "(<a>, <b>) >= (?, ?)": at or after the key in the columns' order.
QString atOrAfterCondition(const QStringList& columns);
// One record from values for `columns`; the defaults of every column when there are none.
QString insertSql(const QString& table, const QStringList& columns, SqlDialect dialect);
// `rows` records at once, the values of each for `columns` (not empty) bound in turn.
QString insertRowsSql(const QString& table, const QStringList& columns, qsizetype rows);
// The record of the rowid, bound after the values of `columns`.
QString updateSql(const QString& table, const QStringList& columns);
QString deleteSql(const QString& table);
// A table of the fields, in order, with the primary key when there is one.
QString createTableSql(const QString& table, const QList<FieldDefinition>& fields,
                       const QStringList& primaryKey);
QString createIndexSql(const QString& index, const QString& table, const QStringList& columns);
// The same table on a server: text in binary order as a table file compares it, the rowid a
// column of its own, the primary key a unique index that lets NULL in as a file's does, each
// field's type kept in its comment.
QString createServerTableSql(const QString& table, const QList<FieldDefinition>& fields,
                             const QStringList& primaryKey, const QStringList& indexedFields);
// The table file at the path bound to the one mark joins the connection under `schemaName`.
QString attachSql(const QString& schemaName);

}  // namespace quelm::db
