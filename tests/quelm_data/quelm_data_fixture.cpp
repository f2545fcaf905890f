/*
 * Prepares each test's data and components. SetUp first runs the data-folder base and then builds
 * the key table and the clocks table. openTable connects a TTATable to the fixture's session,
 * message seam, audit trail and manual clock, and opens it only after all of these are set.
 * nextValue and auditRows read results straight back from the tables with SQL.
 */
#include "tests/quelm_data/quelm_data_fixture.h"

#include "tests/platform/db/database_address.h"

namespace quelm::data::testing {

using db::FieldType;

// The base SetUp must run first; when it skips the test, nothing is created.
void QuelmDataTest::SetUp() {
    DataFolderTest::SetUp();
    if (IsSkipped()) {
        return;
    }
    // The audit trail has a session of its own: it knows the server database by the same name.
    db::testing::addDatabaseOfAddress(audit.session(), databaseAddress());
    // Only CLOCKS gets a key row, so a table of any other name receives no key.
    makeKeyTable({QStringLiteral("CLOCKS")});
    // ClockNo is field 0 and the primary index, which makes it the field that key allocation
    // fills.
    makeTable(QStringLiteral("clocks"), {{{QStringLiteral("ClockNo"), FieldType::Integer},
                                          {QStringLiteral("Name"), FieldType::String},
                                          {QStringLiteral("Active"), FieldType::Boolean}},
                                         {QStringLiteral("ClockNo")},
                                         {}});
    // Each pending-message point moves the manual clock forward one second, so a three-second busy
    // wait is over after three such points without any real waiting.
    messages.onProcessPendingMessages([this] { clock.advance(std::chrono::seconds(1)); });
}

// Every setting is applied before Open, which resolves the physical name against the database as
// it stands at that moment.
std::unique_ptr<TTATable> QuelmDataTest::openTable(const QString& name) {
    auto table = std::make_unique<TTATable>(session, messages);
    table->SetDatabaseName(database());
    table->SetTableName(name);
    table->SetAutoIncDB(QStringLiteral("dbinc.db"));
    table->setUserAudit(audit);
    table->setRetryClock(clock);
    table->Open();
    return table;
}

void QuelmDataTest::makeAuditTable() {
    makeTable(QStringLiteral("usraud"), {{{QStringLiteral("ChangedAt"), FieldType::DateTime},
                                          {QStringLiteral("UserNo"), FieldType::Integer},
                                          {QStringLiteral("Code"), FieldType::Integer},
                                          {QStringLiteral("RecordNo"), FieldType::Integer},
                                          {QStringLiteral("OldValue"), FieldType::String},
                                          {QStringLiteral("NewValue"), FieldType::String}},
                                         {},
                                         {}});
}

// Ordered by rowid, which is insertion order. ChangedAt is left out because its value depends on
// when the test runs.
QList<QVariantList> QuelmDataTest::auditRows() {
    return select(QStringLiteral("usraud.db"),
                  QStringLiteral("SELECT UserNo, Code, RecordNo, OldValue, NewValue FROM usraud "
                                 "ORDER BY rowid"));
}

// Returns -1 when dbinc has no row for keyName; the name is spliced into the SQL text unchanged.
qint64 QuelmDataTest::nextValue(const QString& keyName) {
    const QList<QVariantList> rows =
        select(QStringLiteral("dbinc.db"),
               QStringLiteral("SELECT NextVal FROM dbinc WHERE Name = '%1'").arg(keyName));
    return rows.isEmpty() ? -1 : rows.at(0).at(0).toLongLong();
}

}  // namespace quelm::data::testing
