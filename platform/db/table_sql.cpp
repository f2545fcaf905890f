/*
 * Builds the SQL texts that tables run as plain strings: every name passes through
 * quoteIdentifier, and every value is a '?' mark, bound later in the order the marks appear. The
 * first-record and range selects list the rowid first and end their ORDER BY with it, so a reader
 * can drop column 0 and still rely on a total order. Where a table file and a server differ, the
 * dialect picks the null-matching equality and the form of an all-default insert. Server tables
 * have a CREATE TABLE of their own.
 */
#include "platform/db/table_sql.h"

#include "platform/sqlite/sql_identifier.h"

namespace quelm::db {

namespace {

QStringList quoted(const QStringList& names) {
    QStringList result;
    for (const QString& name : names) {
        result.append(quoteIdentifier(name));
    }
    return result;
}

// Two marks give "?, ?"; zero gives an empty string.
QString marks(qsizetype count) {
    QStringList result;
    for (qsizetype i = 0; i < count; ++i) {
        result.append(QStringLiteral("?"));
    }
    return result.join(QStringLiteral(", "));
}

// The rowid breaks ties, so that the order is total and stable.
QString orderBy(const QStringList& columns, bool descending) {
    // The direction goes on every term, the rowid's too, so the descending order is the exact
    // reverse of the ascending one: columns a, b descending give <a> DESC, <b> DESC, rowid DESC.
    const QString direction = descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    QStringList terms;
    for (const QString& column : quoted(columns)) {
        terms.append(column + direction);
    }
    terms.append(QStringLiteral("rowid") + direction);
    return QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
}

// Every record ("rowid" and then every column) that meets the key condition (when there is
// one) and whose `rangedColumn` lies between two more values, in the order of `orderColumns`.
QString selectRangeSql(const QString& table, const QStringList& columns,
                       const QString& keyCondition, const QString& rangedColumn,
                       const QStringList& orderColumns) {
    const QString ranged = quoteIdentifier(rangedColumn);
    QStringList conditions;
    // The key condition's marks come first, then the low bound and the high bound, which is the
    // order in which the values are bound.
    if (!keyCondition.isEmpty()) {
        conditions.append(keyCondition);
    }
    conditions.append(ranged + QStringLiteral(" >= ?"));
    conditions.append(ranged + QStringLiteral(" <= ?"));
    return QStringLiteral("SELECT ") +
           (QStringList{QStringLiteral("rowid")} + quoted(columns)).join(QStringLiteral(", ")) +
           QStringLiteral(" FROM ") + quoteIdentifier(table) + QStringLiteral(" WHERE ") +
           conditions.join(QStringLiteral(" AND ")) + orderBy(orderColumns, false);
}

}  // namespace

QString selectFirstSql(const QString& table, const QStringList& columns, const QString& where,
                       const QStringList& orderColumns, bool descending) {
    QString sql =
        QStringLiteral("SELECT ") +
        (QStringList{QStringLiteral("rowid")} + quoted(columns)).join(QStringLiteral(", ")) +
        QStringLiteral(" FROM ") + quoteIdentifier(table);
    if (!where.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + where;
    }
    return sql + orderBy(orderColumns, descending) + QStringLiteral(" LIMIT 1");
}

QString selectKeyRangeSql(const QString& table, const QStringList& columns,
                          const QStringList& equalColumns, const QString& rangedColumn,
                          const QStringList& orderColumns, SqlDialect dialect) {
    return selectRangeSql(
        table, columns, equalColumns.isEmpty() ? QString() : equalsCondition(equalColumns, dialect),
        rangedColumn, orderColumns);
}

QString selectKeysRangeSql(const QString& table, const QStringList& columns,
                           const QString& keyColumn, qsizetype keyCount,
                           const QString& rangedColumn, const QStringList& orderColumns) {
    // Three keys give <key> IN (?, ?, ?). With no keys the list would be empty, which is why the
    // range reader returns before calling this.
    return selectRangeSql(
        table, columns,
        quoteIdentifier(keyColumn) + QStringLiteral(" IN (") + marks(keyCount) + QLatin1Char(')'),
        rangedColumn, orderColumns);
}

QString selectRowidsSql(const QString& table, const QStringList& orderColumns) {
    return QStringLiteral("SELECT rowid FROM ") + quoteIdentifier(table) +
           orderBy(orderColumns, false);
}

QString countSql(const QString& table) {
    return QStringLiteral("SELECT count(*) FROM ") + quoteIdentifier(table);
}

QString equalsCondition(const QStringList& columns, SqlDialect dialect) {
    // Both operators treat two NULLs as equal, where = would yield NULL and match nothing.
    const QString equals =
        dialect == SqlDialect::Server ? QStringLiteral(" <=> ?") : QStringLiteral(" IS ?");
    QStringList conditions;
    for (const QString& column : quoted(columns)) {
        conditions.append(column + equals);
    }
    return conditions.join(QStringLiteral(" AND "));
}

QString atOrAfterCondition(const QStringList& columns) {
    // A row-value comparison goes field by field: (a, b) >= (1, 5) holds for a = 1, b = 7 and for
    // a = 2, b = 0, but not for a = 1, b = 4. The rowid plays no part here.
    return QLatin1Char('(') + quoted(columns).join(QStringLiteral(", ")) +
           QStringLiteral(") >= (") + marks(columns.size()) + QLatin1Char(')');
}

QString insertSql(const QString& table, const QStringList& columns, SqlDialect dialect) {
    // A table file writes an all-default record as DEFAULT VALUES, while a server takes an empty
    // column list and an empty value list.
    if (columns.isEmpty()) {
        return QStringLiteral("INSERT INTO ") + quoteIdentifier(table) +
               (dialect == SqlDialect::Server ? QStringLiteral(" () VALUES ()")
                                              : QStringLiteral(" DEFAULT VALUES"));
    }
    return insertRowsSql(table, columns, 1);
}

QString insertRowsSql(const QString& table, const QStringList& columns, qsizetype rows) {
    // Two columns and three rows give (?, ?), (?, ?), (?, ?), and the values are bound record by
    // record.
    const QString row = QLatin1Char('(') + marks(columns.size()) + QLatin1Char(')');
    QStringList values;
    for (qsizetype i = 0; i < rows; ++i) {
        values.append(row);
    }
    return QStringLiteral("INSERT INTO ") + quoteIdentifier(table) + QStringLiteral(" (") +
           quoted(columns).join(QStringLiteral(", ")) + QStringLiteral(") VALUES ") +
           values.join(QStringLiteral(", "));
}

QString updateSql(const QString& table, const QStringList& columns) {
    QStringList assignments;
    for (const QString& column : quoted(columns)) {
        assignments.append(column + QStringLiteral(" = ?"));
    }
    return QStringLiteral("UPDATE ") + quoteIdentifier(table) + QStringLiteral(" SET ") +
           assignments.join(QStringLiteral(", ")) + QStringLiteral(" WHERE rowid = ?");
}

QString deleteSql(const QString& table) {
    return QStringLiteral("DELETE FROM ") + quoteIdentifier(table) +
           QStringLiteral(" WHERE rowid = ?");
}

QString createTableSql(const QString& table, const QList<FieldDefinition>& fields,
                       const QStringList& primaryKey) {
    QStringList columns;
    for (const FieldDefinition& field : fields) {
        columns.append(quoteIdentifier(field.name) + QLatin1Char(' ') + fieldTypeName(field.type));
    }
    // The primary key is written as a table constraint, so a key of several fields is possible.
    if (!primaryKey.isEmpty()) {
        columns.append(QStringLiteral("PRIMARY KEY (") +
                       quoted(primaryKey).join(QStringLiteral(", ")) + QLatin1Char(')'));
    }
    return QStringLiteral("CREATE TABLE ") + quoteIdentifier(table) + QStringLiteral(" (") +
           columns.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString createIndexSql(const QString& index, const QString& table, const QStringList& columns) {
    return QStringLiteral("CREATE INDEX ") + quoteIdentifier(index) + QStringLiteral(" ON ") +
           quoteIdentifier(table) + QStringLiteral(" (") +
           quoted(columns).join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString createServerTableSql(const QString& table, const QList<FieldDefinition>& fields,
                             const QStringList& primaryKey, const QStringList& indexedFields) {
    // Invisible, as a table file's rowid is: "SELECT *" and an INSERT without names leave it out.
    QStringList columns{QStringLiteral("rowid BIGINT NOT NULL AUTO_INCREMENT INVISIBLE")};
    for (const FieldDefinition& field : fields) {
        QString type;
        switch (field.type) {
            case FieldType::Integer:
                type = QStringLiteral("BIGINT");
                break;
            case FieldType::Float:
                type = QStringLiteral("DOUBLE");
                break;
            case FieldType::Boolean:
                type = QStringLiteral("TINYINT");
                break;
            case FieldType::Date:
            case FieldType::DateTime:
                // The stored text, so that ranges compare as in a table file.
                type = QStringLiteral("VARCHAR(32)");
                break;
            case FieldType::String:
                // Only text fields named in `indexedFields` get a bounded length, because a server
                // cannot index a TEXT column without a prefix length. Other text fields stay
                // unbounded TEXT.
                type = indexedFields.contains(field.name, Qt::CaseInsensitive)
                           ? QStringLiteral("VARCHAR(255)")
                           : QStringLiteral("TEXT");
                break;
        }
        // The comment keeps the type name a table file would declare. Date and DateTime both
        // become VARCHAR(32), so without it the two could not be told apart.
        columns.append(quoteIdentifier(field.name) + QLatin1Char(' ') + type +
                       QStringLiteral(" COMMENT '") + fieldTypeName(field.type) +
                       QLatin1Char('\''));
    }
    // The rowid is indexed because an AUTO_INCREMENT column must lead some key. A unique key does
    // this without making the rowid the primary key.
    columns.append(QStringLiteral("UNIQUE KEY quelm_rowid (rowid)"));
    if (!primaryKey.isEmpty()) {
        // This is a unique key rather than a primary key, because a primary key would force its
        // columns to be NOT NULL.
        columns.append(QStringLiteral("UNIQUE KEY quelm_primary (") +
                       quoted(primaryKey).join(QStringLiteral(", ")) + QLatin1Char(')'));
    }
    // The binary collation compares text by code point, which for UTF-8 is the byte order of a
    // table file's default collation.
    return QStringLiteral("CREATE TABLE ") + quoteIdentifier(table) + QStringLiteral(" (") +
           columns.join(QStringLiteral(", ")) +
           QStringLiteral(") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_bin");
}

QString attachSql(const QString& schemaName) {
    return QStringLiteral("ATTACH DATABASE ? AS ") + quoteIdentifier(schemaName);
}

}  // namespace quelm::db
