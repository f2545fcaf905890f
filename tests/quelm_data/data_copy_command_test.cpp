#include "platform/db/table.h"
#include "tests/platform/db/data_folder_fixture.h"
#include "tests/support/program_run.h"
#include "tests/support/test_server.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quelm::db {
namespace {

using quelm::testing::ProgramRun;
using quelm::testing::runQuelmPayroll;

// quelm-payroll data copy, run as a script would run it, on a folder with a key table, a table
// of every field type with NULLs and an index, and a table whose name has a space.
class DataCopyCommandTest : public testing::DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        makeKeyTable({QStringLiteral("CLOCKS"), QStringLiteral("EMDETAIL")});
        makeTable(QStringLiteral("dlyrates"),
                  {{{QStringLiteral("EmployeeRef"), FieldType::Integer},
                    {QStringLiteral("Day"), FieldType::Date},
                    {QStringLiteral("Hours"), FieldType::Float},
                    {QStringLiteral("Code"), FieldType::String},
                    {QStringLiteral("Paid"), FieldType::Boolean},
                    {QStringLiteral("Stamp"), FieldType::DateTime}},
                   {QStringLiteral("EmployeeRef"), QStringLiteral("Day")},
                   {{QStringLiteral("ByCode"), {QStringLiteral("Code"), QStringLiteral("Day")}}}},
                  {{7, QStringLiteral("2024-04-03"), 7.25, QStringLiteral("Bäcker, \"day\""), 1,
                    QStringLiteral("2024-04-03 17:30:00")},
                   {7, QStringLiteral("2024-04-04"), 0.1, QVariant(), 0, QVariant()},
                   {9, QStringLiteral("2024-04-03"), -1.0 / 3.0, QStringLiteral(""), QVariant(),
                    QStringLiteral("2024-04-03 08:00:00")}});
        makeTable(QStringLiteral("Group Det.db"),
                  {{{QStringLiteral("GroupNo"), FieldType::Integer}}, {}, {}}, {{1}, {1}, {2}});
    }

    ProgramRun copy(const QString& from, const QString& to, const QStringList& extra = {}) {
        return runQuelmPayroll(QStringList{QStringLiteral("data"), QStringLiteral("copy"),
                                           QStringLiteral("--from"), from, QStringLiteral("--to"),
                                           to} +
                               extra);
    }

    // Every row of a table file, in a fixed order.
    QList<QVariantList> rowsOf(const QString& file, const QString& table) {
        return select(file, QStringLiteral("SELECT * FROM \"%1\" ORDER BY 1, 2").arg(table));
    }
};

TEST_F(DataCopyCommandTest, AFolderCopiedAndCopiedBackHoldsTheSameTables) {
    const QString copied = path(QStringLiteral("copied"));
    ProgramRun result = copy(folder(), copied, {QStringLiteral("--json")});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QJsonArray tables = QJsonDocument::fromJson(result.out.toUtf8())
                                  .object()
                                  .value(QStringLiteral("tables"))
                                  .toArray();
    ASSERT_EQ(tables.size(), 3);
    EXPECT_EQ(tables.at(1).toObject().value(QStringLiteral("from")), QStringLiteral("dlyrates.db"));
    EXPECT_EQ(tables.at(1).toObject().value(QStringLiteral("rows")), 3);
    EXPECT_TRUE(result.err.contains(QLatin1String("dlyrates.db: 3 of 3 rows")))
        << result.err.toStdString();
    for (const char* file : {"dbinc.db", "dlyrates.db"}) {
        const QString name = QString::fromLatin1(file).chopped(3);
        EXPECT_EQ(rowsOf(QDir(copied).filePath(QLatin1String(file)), name),
                  rowsOf(QLatin1String(file), name))
            << file;
    }
    // The index came along: the copy browses in its order.
    TTable rates(session);
    rates.SetDatabaseName(copied);
    rates.SetTableName(QStringLiteral("dlyrates"));
    rates.SetIndexName(QStringLiteral("ByCode"));
    rates.Open();
    EXPECT_TRUE(rates.FieldByName(QStringLiteral("Code")).IsNull());
    rates.Close();

    // Back over the original, whose rows --replace drops first: the checksums agree.
    execute(QStringLiteral("dlyrates.db"), QStringLiteral("DELETE FROM dlyrates WHERE Paid = 0"));
    result = copy(copied, folder(), {QStringLiteral("--replace"), QStringLiteral("--json")});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QJsonArray back = QJsonDocument::fromJson(result.out.toUtf8())
                                .object()
                                .value(QStringLiteral("tables"))
                                .toArray();
    for (qsizetype i = 0; i < tables.size(); ++i) {
        EXPECT_EQ(back.at(i).toObject().value(QStringLiteral("checksum")),
                  tables.at(i).toObject().value(QStringLiteral("checksum")));
    }
    EXPECT_EQ(rowsOf(QStringLiteral("dlyrates.db"), QStringLiteral("dlyrates")).size(), 3);
}

TEST_F(DataCopyCommandTest, ATargetThatHoldsRowsIsRefusedWithoutReplace) {
    const QString copied = path(QStringLiteral("copied"));
    ASSERT_EQ(copy(folder(), copied).exitCode, 0);
    execute(QStringLiteral("dbinc.db"), QStringLiteral("UPDATE dbinc SET NextVal = 50"));
    const ProgramRun result = copy(folder(), copied);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.err.startsWith(QStringLiteral("error: The table dbinc.db of %1 already "
                                                     "holds rows; nothing was copied.")
                                          .arg(copied)))
        << result.err.toStdString();
    EXPECT_EQ(select(QDir(copied).filePath(QStringLiteral("dbinc.db")),
                     QStringLiteral("SELECT NextVal FROM dbinc ORDER BY Name")),
              (QList<QVariantList>{{1}, {1}}));
}

TEST_F(DataCopyCommandTest, ReplaceKeepsATableOfAnotherShape) {
    const QString other = path(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(other));
    makeTable(QStringLiteral("dbinc"), {{{QStringLiteral("Name"), FieldType::String}}, {}, {}},
              {{QStringLiteral("KEEP")}}, other);
    const ProgramRun result = copy(folder(), other, {QStringLiteral("--replace")});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.err.contains(QLatin1String("has other fields or another primary key")))
        << result.err.toStdString();
    EXPECT_EQ(select(QDir(other).filePath(QStringLiteral("dbinc.db")),
                     QStringLiteral("SELECT Name FROM dbinc")),
              (QList<QVariantList>{{QStringLiteral("KEEP")}}));
}

// Folder to server and back: the same tables, and nothing of them written as files on the way.
TEST_F(DataCopyCommandTest, AFolderCopiedToAServerAndBackHoldsTheSameTables) {
    const auto login = quelm::testing::testServerLogin();
    if (!login) {
        GTEST_SKIP() << "no test server";
    }
    const quelm::testing::TestServerDatabase server(*login);
    ASSERT_TRUE(server.ready());
    writeFile(QStringLiteral("windows/QUELMDB.INI"),
              quelm::testing::aliasSection(QStringLiteral("QSRV"), *login, server.name()));
    ProgramRun result = copy(folder(), QStringLiteral("QSRV"), {QStringLiteral("--json")});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QJsonArray there = QJsonDocument::fromJson(result.out.toUtf8())
                                 .object()
                                 .value(QStringLiteral("tables"))
                                 .toArray();
    ASSERT_EQ(there.size(), 3);
    EXPECT_EQ(there.at(2).toObject().value(QStringLiteral("to")), QStringLiteral("groupdet"));
    EXPECT_TRUE(QDir(root()).entryList({QStringLiteral("*.db")}, QDir::Files).isEmpty());
    // Into a server database that holds them already: refused, then replaced.
    EXPECT_EQ(copy(folder(), QStringLiteral("QSRV")).exitCode, 2);
    EXPECT_EQ(copy(folder(), QStringLiteral("QSRV"), {QStringLiteral("--replace")}).exitCode, 0);

    const QString back = path(QStringLiteral("back"));
    result = copy(QStringLiteral("QSRV"), back, {QStringLiteral("--json")});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QJsonArray returned = QJsonDocument::fromJson(result.out.toUtf8())
                                    .object()
                                    .value(QStringLiteral("tables"))
                                    .toArray();
    ASSERT_EQ(returned.size(), 3);
    for (qsizetype i = 0; i < 3; ++i) {
        EXPECT_EQ(returned.at(i).toObject().value(QStringLiteral("checksum")),
                  there.at(i).toObject().value(QStringLiteral("checksum")));
    }
    for (const char* table : {"dbinc", "dlyrates"}) {
        const QString file = QLatin1String(table) + QStringLiteral(".db");
        EXPECT_EQ(rowsOf(QDir(back).filePath(file), QLatin1String(table)),
                  rowsOf(file, QLatin1String(table)))
            << table;
    }
}

TEST_F(DataCopyCommandTest, AWrongCommandLineStops) {
    const struct {
        QStringList arguments;
        const char* says;
    } cases[] = {
        {{QStringLiteral("--from"), QStringLiteral("FOLDER")}, "data copy needs --from and --to"},
        {{QStringLiteral("--from"), QStringLiteral("MISSING"), QStringLiteral("--to"),
          QStringLiteral("FOLDER")},
         "does not exist"},
        {{QStringLiteral("--from"), QStringLiteral("FOLDER"), QStringLiteral("--to"),
          QStringLiteral("FOLDER")},
         "another --to than --from"},
    };
    for (const auto& c : cases) {
        QStringList arguments{QStringLiteral("data"), QStringLiteral("copy")};
        for (const QString& word : c.arguments) {
            arguments.append(word == QLatin1String("FOLDER")    ? folder()
                             : word == QLatin1String("MISSING") ? path(QStringLiteral("missing"))
                                                                : word);
        }
        const ProgramRun result = runQuelmPayroll(arguments);
        EXPECT_EQ(result.exitCode, 2) << c.says;
        EXPECT_TRUE(result.err.contains(QLatin1String(c.says))) << result.err.toStdString();
    }
}

}  // namespace
}  // namespace quelm::db
