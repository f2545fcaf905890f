#pragma once

#include "platform/db/engine_error.h"
#include "platform/db/session.h"
#include "platform/db/table_definition.h"
#include "tests/support/temp_folder.h"

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

namespace quelm::db::testing {

// The code of the engine error the action throws, or none when it throws nothing.
std::optional<EngineErrorCode> failureCodeOf(const std::function<void()>& action);

// A test with a data folder of its own and a session to open its tables with.
class DataFolderTest : public quelm::testing::TempFolderTest {
protected:
    void SetUp() override;

    QString folder() const { return path(QStringLiteral("data")); }
    // Creates the table in the data folder, or in a database object of the session, and fills
    // it with plain SQL, a row per value list.
    QString makeTable(const QString& name, const TableDefinition& definition,
                      const QList<QVariantList>& rows = {}, const QString& database = {});
    // The year table "sysyear": Year (the key) and StartDate, with the years 2023 and 2024.
    void makeYearTable();
    // The key table "dbinc": Name (the key), Field and NextVal, a row per name with field 0 and
    // next value 1.
    void makeKeyTable(const QStringList& names);
    // Plain SQL on a table file of the data folder, as another program would run it.
    void execute(const QString& fileName, const QString& sql, const QVariantList& values = {});
    QList<QVariantList> select(const QString& fileName, const QString& sql);

    Session session;
};

// Another program holding a table of the folder, open, exclusive or with a record in edit.
class HeldTable {
public:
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
