#include "quelm_data/data_copy.h"

#include "common/error.h"
#include "platform/db/engine_connection.h"
#include "platform/db/engine_error.h"
#include "platform/db/server_connection.h"
#include "platform/db/session.h"
#include "platform/db/table.h"
#include "platform/db/table_definition.h"
#include "platform/db/table_file.h"
#include "platform/db/table_schema.h"
#include "platform/db/table_sql.h"
#include "platform/sqlite/sql_identifier.h"
#include "quelm_data/data_copy_values.h"
#include "quelm_data/database_identity.h"
#include "quelm_data/ta_table.h"
#include "quelm_data/table_rows.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace quelm::data {

namespace {

// Rows added in one commit: large enough that commits cost little, small enough to keep a
// server's transaction and the memory of one batch modest.
constexpr int kBatchRows = 5000;

// On a server a table is filled under another name and swapped in once every table is filled.
const QString kFillPrefix = QStringLiteral("quelm_new_");
const QString kOldPrefix = QStringLiteral("quelm_old_");
// The longest name the server takes.
constexpr qsizetype kLongestServerName = 64;

using db::EngineConnection;
using db::TableFile;

TableFile openTable(const db::Session& session, const QString& database, const QString& table,
                    TableFile::Access access) {
    const EngineConnection::Mode mode = access == TableFile::Access::Exclusive
                                            ? EngineConnection::Mode::ReadWrite
                                            : EngineConnection::Mode::ReadOnly;
    return TableFile(session, database, table, access, mode);
}

db::TableDefinition definitionOf(const db::TableSchema& schema) {
    db::TableDefinition definition;
    const auto namesOf = [&schema](const std::vector<int>& columns) {
        QStringList names;
        for (const int column : columns) {
            names.append(schema.columns[static_cast<size_t>(column)].name);
        }
        return names;
    };
    definition.fields = QList<db::FieldDefinition>(schema.columns.begin(), schema.columns.end());
    definition.primaryKey = namesOf(schema.primaryKey);
    for (const db::IndexInfo& index : schema.indexes) {
        // The file's own index of its primary key comes with the key.
        if (!index.name.startsWith(QLatin1String("sqlite_"))) {
            definition.indexes.append({index.name, namesOf(index.columns)});
        }
    }
    return definition;
}

bool sameFields(const QStringList& left, const QStringList& right) {
    return left.size() == right.size() &&
           std::equal(left.begin(), left.end(), right.begin(),
                      [](const QString& a, const QString& b) {
                          return a.compare(b, Qt::CaseInsensitive) == 0;
                      });
}

// What keeps the found table from being the source's: other fields or primary key, or an index
// missing, over other fields or in another order, or not the source's; empty when it is the same.
QString shapeDifference(const db::TableDefinition& source, const db::TableDefinition& found) {
    bool sameColumns = source.fields.size() == found.fields.size() &&
                       sameFields(source.primaryKey, found.primaryKey);
    for (qsizetype i = 0; sameColumns && i < source.fields.size(); ++i) {
        sameColumns =
            source.fields[i].name.compare(found.fields[i].name, Qt::CaseInsensitive) == 0 &&
            source.fields[i].type == found.fields[i].type;
    }
    if (!sameColumns) {
        return QStringLiteral("has other fields or another primary key");
    }
    const auto findIn = [](const db::TableDefinition& definition, const QString& name) {
        return std::find_if(definition.indexes.begin(), definition.indexes.end(),
                            [&name](const db::IndexDefinition& index) {
                                return index.name.compare(name, Qt::CaseInsensitive) == 0;
                            });
    };
    for (const db::IndexDefinition& index : source.indexes) {
        const auto match = findIn(found, index.name);
        if (match == found.indexes.end()) {
            return QStringLiteral("lacks the index %1").arg(index.name);
        }
        if (!sameFields(index.fields, match->fields)) {
            return QStringLiteral("has the index %1 over other fields or in another order")
                .arg(index.name);
        }
    }
    for (const db::IndexDefinition& index : found.indexes) {
        if (findIn(source, index.name) == source.indexes.end()) {
            return QStringLiteral("has the index %1 that the source lacks").arg(index.name);
        }
    }
    return QString();
}

struct TablePlan {
    QString from;
    QString to;
    // The table the target keeps them in: its file name, or on a server its SQL name.
    QString stored;
    // Where the rows go: the target table, or on a server the table swapped in for it.
    QString fill;
    db::TableDefinition definition;
    bool exists = false;
};

class DatabaseCopy {
public:
    DatabaseCopy(db::Session& session, MessageSeam& messages, QString from, QString to,
                 bool replace, const CopyProgress& progress)
        : session_(session),
          messages_(messages),
          from_(std::move(from)),
          to_(std::move(to)),
          replace_(replace),
          aside_(session_.serverDatabase(to_) != nullptr),
          progress_(progress) {}

    QList<CopiedTable> run() {
        refuseTheSameData();
        std::vector<TablePlan> plans;
        for (const QString& name : session_.GetTableNames(from_, QStringLiteral("*.db"))) {
            plans.push_back(plan(name));
        }
        if (plans.empty()) {
            throw Error(QStringLiteral("%1 holds no tables; nothing was copied.").arg(from_));
        }
        refuseSharedTargets(plans);
        QList<CopiedTable> copied;
        if (aside_) {
            dropTables(plans, {kFillPrefix, kOldPrefix});
        } else if (!QDir().mkpath(to_)) {
            throw Error(QStringLiteral("Cannot make the data folder %1.").arg(to_));
        }
        try {
            if (aside_) {
                makeFillTables(plans);
            }
            for (const TablePlan& table : plans) {
                copied.append(copy(table));
            }
            if (aside_) {
                swapIn(plans);
            }
        } catch (...) {
            if (aside_) {
                dropFilledTables(plans);
            }
            throw;
        }
        return copied;
    }

private:
    // Copying data onto itself, under a second name, would drop the rows it is to copy.
    void refuseTheSameData() const {
        const QString source = databaseIdentity(session_, from_);
        if (source == databaseIdentity(session_, to_)) {
            throw Error(QStringLiteral("%1 and %2 are the same data (%3); nothing was copied.")
                            .arg(from_, to_, source));
        }
    }

    // Two source tables that one target table would hold: the second would drop the first.
    void refuseSharedTargets(const std::vector<TablePlan>& plans) const {
        for (size_t later = 1; later < plans.size(); ++later) {
            for (size_t earlier = 0; earlier < later; ++earlier) {
                if (plans[earlier].stored.compare(plans[later].stored, Qt::CaseInsensitive) == 0) {
                    throw Error(QStringLiteral("The tables %1 and %2 of %3 would both be the table "
                                               "%4 of %5; nothing was copied. Rename one of them.")
                                    .arg(plans[earlier].from, plans[later].from, from_,
                                         plans[later].to, to_));
                }
            }
        }
    }

    // The target's name of a table, as the table component finds it there. A server's table
    // goes into a folder as its name and ".db", the file a folder's table is listed by: a name
    // with a dot of its own (dot.in.name) would otherwise be a file of that name, no table.
    QString targetName(const QString& sourceName) const {
        TTATable naming(session_, messages_);
        naming.SetDatabaseName(to_);
        naming.SetTableName(sourceName);
        QString name = naming.RealName();
        if (!aside_ && !name.endsWith(QLatin1String(".db"), Qt::CaseInsensitive)) {
            name += QStringLiteral(".db");
        }
        return name;
    }

    // A name the server would refuse, or keep for the engine's own tables (which no program
    // lists); empty for a name it takes.
    static QString unfitServerName(const QString& name) {
        if (name.startsWith(QLatin1String("quelm_"), Qt::CaseInsensitive)) {
            return QStringLiteral("a name the engine keeps for its own tables");
        }
        if (name.endsWith(QLatin1Char(' '))) {
            return QStringLiteral("a name ending in a blank, which the server refuses");
        }
        if (std::any_of(name.begin(), name.end(), [](QChar c) { return c.isSurrogate(); })) {
            return QStringLiteral(
                "a name with a character beyond U+FFFF, which the server "
                "refuses in names");
        }
        return QString();
    }

    // Everything about a table that can refuse the copy, found before anything is written.
    TablePlan plan(const QString& name) {
        TablePlan table;
        table.from = name;
        table.to = targetName(name);
        const db::TableLocation location = session_.locateTable(to_, table.to);
        table.stored = aside_ ? location.sqlName : QFileInfo(location.filePath).fileName();
        table.fill = aside_ ? kFillPrefix + table.stored : table.to;
        if (const QString unfit = aside_ ? unfitServerName(table.stored) : QString();
            !unfit.isEmpty()) {
            throw Error(QStringLiteral("The table %1 of %2 would be the table \"%3\" of %4, %5; "
                                       "nothing was copied. Rename it.")
                            .arg(table.from, from_, table.stored, to_, unfit));
        }
        if (table.fill.size() > kLongestServerName) {
            throw Error(QStringLiteral("The table %1 of %2 has a name too long for %3 (at most %4 "
                                       "characters); nothing was copied.")
                            .arg(table.from, from_, to_)
                            .arg(kLongestServerName - kFillPrefix.size()));
        }
        {
            const TableFile source = openTable(session_, from_, name, TableFile::Access::Shared);
            table.definition =
                definitionOf(db::readTableSchema(source.connection(), source.sqlName()));
            refuseValuesTheTargetWouldChange(source, table.definition, aside_, name, from_);
        }
        db::TTable target(session_);
        target.SetDatabaseName(to_);
        target.SetTableName(table.to);
        table.exists = target.Exists();
        if (!table.exists) {
            return table;
        }
        const TableFile existing = openTable(session_, to_, table.to, TableFile::Access::Shared);
        if (countRows(existing) > 0 && !replace_) {
            throw Error(QStringLiteral("The table %1 of %2 already holds rows; nothing was copied. "
                                       "Copy with --replace to drop them.")
                            .arg(table.to, to_));
        }
        const QString difference = shapeDifference(
            table.definition,
            definitionOf(db::readTableSchema(existing.connection(), existing.sqlName())));
        if (!difference.isEmpty()) {
            throw Error(QStringLiteral("The table %1 of %2 %3 (unlike %4 of %5); nothing was "
                                       "copied. Remove it first.")
                            .arg(table.to, to_, difference, table.from, from_));
        }
        return table;
    }

    // On a server every table is made, empty and aside, before any is filled: the server's
    // own limits (the columns of a table, the size of a row, the names it takes) refuse the copy
    // before a row is written.
    void makeFillTables(const std::vector<TablePlan>& plans) const {
        for (const TablePlan& table : plans) {
            try {
                db::createTable(session_, to_, table.fill, table.definition);
            } catch (const db::EngineError& error) {
                throw Error(QStringLiteral("The table %1 of %2 cannot be made on %3 (%4); nothing "
                                           "was copied.")
                                .arg(table.from, from_, to_, error.text()));
            }
        }
    }

    CopiedTable copy(const TablePlan& table) {
        if (table.exists && !aside_) {
            TableFile existing = openTable(session_, to_, table.to, TableFile::Access::Exclusive);
            existing.connection().execute(QStringLiteral("DELETE FROM ") +
                                          quoteIdentifier(existing.sqlName()));
        } else if (!aside_) {
            db::createTable(session_, to_, table.fill, table.definition);
        }
        const QList<db::FieldDefinition>& fields = table.definition.fields;
        const TableFile source = openTable(session_, from_, table.from, TableFile::Access::Shared);
        const qint64 rows = countRows(source);
        db::TTable target(session_);
        target.SetDatabaseName(to_);
        target.SetTableName(table.fill);
        target.SetExclusive(true);
        target.Open();
        QList<QVariantList> batch;
        qint64 copied = 0;
        const auto flush = [&] {
            target.AppendRecords(batch);
            copied += batch.size();
            batch.clear();
            progress_(table.from, copied, rows);
        };
        progress_(table.from, 0, rows);
        const TableChecksum sent = readRows(source, fields, [&](const QVariantList& stored) {
            QVariantList typed;
            for (int column = 0; column < fields.size(); ++column) {
                typed.append(db::toTyped(fields[column].type, stored[column], fields[column].name));
            }
            batch.append(typed);
            if (batch.size() == kBatchRows) {
                flush();
            }
        });
        if (!batch.isEmpty()) {
            flush();
        }
        target.SaveChanges();
        target.Close();
        const TableFile written = openTable(session_, to_, table.fill, TableFile::Access::Shared);
        const TableChecksum received = readRows(written, fields, [](const QVariantList&) {});
        if (received.rows() != sent.rows() || received.hex() != sent.hex()) {
            throw Error(QStringLiteral("The copy of %1 differs from the source: %2 rows read, %3 "
                                       "rows on %4 (checksums %5 and %6).")
                            .arg(table.from)
                            .arg(sent.rows())
                            .arg(received.rows())
                            .arg(to_, QString::fromLatin1(sent.hex()),
                                 QString::fromLatin1(received.hex())));
        }
        return {table.from, table.to, sent.rows(), sent.hex()};
    }

    // The server's tables of these names with each prefix, when there are: what a copy that
    // stopped before its swap (or before dropping what it swapped out) left behind.
    void dropTables(const std::vector<TablePlan>& plans, const QStringList& prefixes) const {
        QStringList names;
        for (const TablePlan& table : plans) {
            for (const QString& prefix : prefixes) {
                names.append(quoteIdentifier(prefix + table.stored));
            }
        }
        if (!names.isEmpty()) {
            db::EngineConnection server = serverConnection();
            server.execute(QStringLiteral("DROP TABLE IF EXISTS ") +
                           names.join(QStringLiteral(", ")));
        }
    }

    // After a failure the server keeps its tables as they were: the filled ones go, when the
    // server still answers (a later copy drops them otherwise).
    void dropFilledTables(const std::vector<TablePlan>& plans) const noexcept {
        try {
            dropTables(plans, {kFillPrefix});
        } catch (...) {
            return;
        }
    }

    // Every filled table takes its target's name in one statement, so that a reader finds the
    // old tables or the new ones, never some of each; the old ones go once no reader holds them.
    // The target tables are held alone meanwhile, as other programs' opens expect.
    void swapIn(const std::vector<TablePlan>& plans) const {
        std::vector<TableFile> held;
        QStringList renames;
        for (const TablePlan& table : plans) {
            const QString target = quoteIdentifier(table.stored);
            if (table.exists) {
                held.push_back(openTable(session_, to_, table.to, TableFile::Access::Exclusive));
                renames.append(target + QStringLiteral(" TO ") +
                               quoteIdentifier(kOldPrefix + table.stored));
            }
            renames.append(quoteIdentifier(table.fill) + QStringLiteral(" TO ") + target);
        }
        if (renames.isEmpty()) {
            return;
        }
        serverConnection().execute(QStringLiteral("RENAME TABLE ") +
                                   renames.join(QStringLiteral(", ")));
        dropTables(plans, {kOldPrefix});
    }

    db::EngineConnection serverConnection() const {
        return db::serverConnection(*session_.serverDatabase(to_), QString());
    }

    db::Session& session_;
    MessageSeam& messages_;
    QString from_;
    QString to_;
    bool replace_;
    bool aside_;
    const CopyProgress& progress_;
};

}  // namespace

QList<CopiedTable> copyDatabase(db::Session& session, MessageSeam& messages, const QString& from,
                                const QString& to, bool replace, const CopyProgress& progress) {
    return DatabaseCopy(session, messages, from, to, replace, progress).run();
}

}  // namespace quelm::data
