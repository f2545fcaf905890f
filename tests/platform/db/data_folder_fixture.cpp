#include "tests/platform/db/data_folder_fixture.h"

#include "platform/db/engine_connection.h"
#include "platform/sqlite/sql_identifier.h"

#include <QDir>

namespace quelm::db::testing {

namespace {
constexpr int kProcessWaitMilliseconds = 60000;
}

std::optional<EngineErrorCode> failureCodeOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EngineError& error) {
        return error.code();
    }
    return std::nullopt;
}

void DataFolderTest::SetUp() {
    TempFolderTest::SetUp();
    ASSERT_TRUE(QDir().mkpath(folder()));
}

QString DataFolderTest::makeTable(const QString& name, const TableDefinition& definition,
                                  const QList<QVariantList>& rows, const QString& database) {
    const QString databaseName = database.isEmpty() ? folder() : database;
    const QString file = createTable(session, databaseName, name, definition);
    const QString table = quoteIdentifier(session.locateTable(databaseName, name).sqlName);
    EngineConnection connection(file, EngineConnection::Mode::ReadWrite);
    for (const QVariantList& row : rows) {
        QStringList marks;
        for (qsizetype i = 0; i < row.size(); ++i) {
            marks.append(QStringLiteral("?"));
        }
        connection.execute(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" VALUES (") +
                               marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
                           row);
    }
    return file;
}

void DataFolderTest::makeYearTable() {
    makeTable(QStringLiteral("sysyear"),
              {{{QStringLiteral("Year"), FieldType::Integer},
                {QStringLiteral("StartDate"), FieldType::Date}},
               {QStringLiteral("Year")},
               {}},
              {{2023, QStringLiteral("2023-01-01")}, {2024, QStringLiteral("2024-01-01")}});
}

void DataFolderTest::makeKeyTable(const QStringList& names) {
    QList<QVariantList> rows;
    for (const QString& name : names) {
        rows.append({name, 0, 1});
    }
    makeTable(QStringLiteral("dbinc"),
              {{{QStringLiteral("Name"), FieldType::String},
                {QStringLiteral("Field"), FieldType::Integer},
                {QStringLiteral("NextVal"), FieldType::Integer}},
               {QStringLiteral("Name")},
               {}},
              rows);
}

void DataFolderTest::execute(const QString& fileName, const QString& sql,
                             const QVariantList& values) {
    EngineConnection connection(QDir(folder()).filePath(fileName),
                                EngineConnection::Mode::ReadWrite);
    connection.execute(sql, values);
}

QList<QVariantList> DataFolderTest::select(const QString& fileName, const QString& sql) {
    const EngineConnection connection(QDir(folder()).filePath(fileName),
                                      EngineConnection::Mode::ReadOnly);
    EngineStatement statement(connection, sql);
    QList<QVariantList> rows;
    while (statement.step()) {
        QVariantList row;
        for (int column = 0; column < statement.columnCount(); ++column) {
            row.append(statement.value(column));
        }
        rows.append(row);
    }
    return rows;
}

HeldTable::HeldTable(const QString& folder, const QString& table, const QString& mode,
                     const QString& key) {
    QStringList arguments{folder, table, mode};
    if (!key.isEmpty()) {
        arguments.append(key);
    }
    process_.start(quelm::testing::builtProgram(QStringLiteral("db_lock_helper")), arguments);
    process_.waitForStarted(kProcessWaitMilliseconds);
    ready_ = waitForLine("ready");
}

HeldTable::~HeldTable() {
    if (process_.state() != QProcess::NotRunning) {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(kProcessWaitMilliseconds)) {
            process_.kill();
            process_.waitForFinished();
        }
    }
}

QString HeldTable::errorText() {
    process_.waitForFinished(kProcessWaitMilliseconds);
    return QString::fromLocal8Bit(process_.readAllStandardError());
}

bool HeldTable::waitForLine(const QByteArray& line) {
    while (true) {
        while (process_.canReadLine()) {
            if (process_.readLine().trimmed() == line) {
                return true;
            }
        }
        if (process_.state() == QProcess::NotRunning ||
            !process_.waitForReadyRead(kProcessWaitMilliseconds)) {
            return false;
        }
    }
}

bool HeldTable::release() {
    process_.write("release\n");
    return waitForLine("released");
}

void HeldTable::kill() {
    process_.kill();
    process_.waitForFinished(kProcessWaitMilliseconds);
}

}  // namespace quelm::db::testing
