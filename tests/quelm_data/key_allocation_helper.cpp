// Usage: key_allocation_helper DATABASE TABLE COUNT
// DATABASE is a folder, an alias of QUELMDB.INI or a database on a server
// (tests/platform/db/database_address.h).
// Another program adding records: appends COUNT records to TABLE through the table component,
// each with a key from the folder's key table, and prints each record's key (field 0) on a line.
// Busy prompts are answered Retry.
#include "common/error.h"
#include "platform/db/database_aliases.h"
#include "platform/db/engine_error.h"
#include "platform/db/session.h"
#include "platform/ui/console_message_seam.h"
#include "quelm_data/ta_table.h"
#include "tests/platform/db/database_address.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4) {
        std::fputs("usage: key_allocation_helper DATABASE TABLE COUNT\n", stderr);
        return 2;
    }
    quelm::db::Session session;
    quelm::ConsoleMessageSeam messages;
    quelm::data::TTATable table(session, messages);
    try {
        quelm::db::addDatabaseAliases(session);
        table.SetDatabaseName(quelm::db::testing::addDatabaseOfAddress(session, arguments.at(1)));
        table.SetTableName(arguments.at(2));
        table.SetAutoIncDB(QStringLiteral("dbinc.db"));
        table.Open();
        const int count = arguments.at(3).toInt();
        for (int i = 0; i < count; ++i) {
            table.Append();
            table.Post();
            std::printf("%lld\n", static_cast<long long>(table.Fields(0).AsInteger()));
        }
    } catch (const quelm::db::EngineError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    } catch (const quelm::Error& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
