#pragma once

#include "platform/db/engine_connection.h"
#include "platform/db/engine_error.h"
#include "platform/db/session.h"
#include "platform/db/table_definition.h"
#include "tests/support/temp_folder.h"

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace quelm::db::testing {

// The code of the engine error the action throws, or none when it throws nothing.
std::optional<EngineErrorCode> failureCodeOf(const std::function<void()>& action);

// Where a test's tables are: table files in its data folder, or a database of its own on the
// test server (the private server of scripts/mariadb-private, found through the environment).
enum class Backend { Folder, Server };
std::string backendName(const ::testing::TestParamInfo<Backend>& info);

// A test with a data folder of its own and a session to open its tables with.
class DataFolderTest : public quelm::testing::TempFolderTest {
protected:
    // Calls useServer when wantsServer; a test that derives its own SetUp returns when
    // IsSkipped() after it.
    // The server database is dropped with the fixture, once the test's tables are closed.
    ~DataFolderTest() override;
    void SetUp() override;
    virtual bool wantsServer() const { return false; }

    QString folder() const { return path(QStringLiteral("data")); }
    // The database name of the test's tables: the data folder, or after useServer the database
    // object "QSRV" of the session.
    QString database() const { return serverDatabase_.isEmpty() ? folder() : kServer; }
    bool onServer() const { return !serverDatabase_.isEmpty(); }
    // Puts the test's tables on the test server, in a new database dropped after the test; skips
    // the test when no test server is given.
    void useServer();
    // The database as a helper program takes it (database_address.h).
    QString databaseAddress() const;
    // Creates the table in the data folder, or in a database object of the session (on a server
    // under its physical name: lower case, without ".db"), and fills it with plain SQL, a row
    // per value list.
    QString makeTable(const QString& name, const TableDefinition& definition,
                      const QList<QVariantList>& rows = {}, const QString& database = {});
    // The year table "sysyear": Year (the key) and StartDate, with the years 2023 and 2024.
    void makeYearTable();
    // The key table "dbinc": Name (the key), Field and NextVal, a row per name with field 0 and
    // next value 1.
    void makeKeyTable(const QStringList& names);
    // Plain SQL on a table file of the data folder (or, on the server, on the server database),
    // as another program would run it.
    void execute(const QString& fileName, const QString& sql, const QVariantList& values = {});
    QList<QVariantList> select(const QString& fileName, const QString& sql);
    // On the server: ends every connection to the test's database but the asking one, as a
    // server that drops its connections would.
    void killServerConnections();
    // The table's name in the database: on a server its physical name (makeTable).
    QString tableNameIn(const QString& databaseName, const QString& name) const;

    Session session;

private:
    static inline const QString kServer = QStringLiteral("QSRV");
    EngineConnection connectionTo(const QString& fileName, EngineConnection::Mode mode) const;

    QString serverDatabase_;
};

// Makes a data folder test run once over each backend (with QUELM_ON_BOTH_BACKENDS).
template <typename Base>
class OnBothBackends : public Base, public ::testing::WithParamInterface<Backend> {
protected:
    bool wantsServer() const override { return this->GetParam() == Backend::Server; }
};

using BackendTest = OnBothBackends<DataFolderTest>;

#define QUELM_ON_BOTH_BACKENDS(suite)                                                  \
    INSTANTIATE_TEST_SUITE_P(Backends, suite,                                          \
                             ::testing::Values(::quelm::db::testing::Backend::Folder,  \
                                               ::quelm::db::testing::Backend::Server), \
                             ::quelm::db::testing::backendName)

// Another program holding a table of the folder, open, exclusive or with a record in edit.
class HeldTable {
public:
    // `folder` is a database address (database_address.h).
    HeldTable(const QString& folder, const QString& table, const QString& mode,
              const QString& key = {});
    ~HeldTable();
    HeldTable(const HeldTable&) = delete;
    HeldTable& operator=(const HeldTable&) = delete;

    // Whether the program holds what it was asked to; otherwise errorText says why not.
    bool isReady() const { return ready_; }
    QString errorText();
    // Cancels the program's edit and waits until it has.
    bool release();
    // Ends the program at once, without any clean-up of its own.
    void kill();

private:
    bool waitForLine(const QByteArray& line);

    QProcess process_;
    bool ready_ = false;
};

}  // namespace quelm::db::testing
