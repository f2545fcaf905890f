// Usage: db_lock_helper DATABASE TABLE MODE [KEY]
// DATABASE is a folder or a database on a server (database_address.h).
// Another program holding a table: MODE "open" opens it shared, "exclusive" exclusively, "edit"
// also puts the record with KEY in the primary index into edit. Prints "ready" once it holds
// them; the input line "release" cancels the edit (and prints "released"); the end of the input
// ends the program.
#include "platform/db/engine_error.h"
#include "platform/db/session.h"
#include "platform/db/table.h"
#include "tests/platform/db/database_address.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 4) {
        std::fputs("usage: db_lock_helper DATABASE TABLE open|exclusive|edit [KEY]\n", stderr);
        return 2;
    }
    const QString mode = arguments.at(3);
    quelm::db::Session session;
    quelm::db::TTable table(session);
    try {
        table.SetDatabaseName(quelm::db::testing::addDatabaseOfAddress(session, arguments.at(1)));
        table.SetTableName(arguments.at(2));
        table.SetExclusive(mode == QLatin1String("exclusive"));
        table.Open();
        if (mode == QLatin1String("edit")) {
            if (arguments.size() < 5 || !table.FindKey({arguments.at(4)})) {
                std::fputs("no such key\n", stderr);
                return 2;
            }
            table.Edit();
        }
    } catch (const quelm::db::EngineError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "release") {
            table.Cancel();
            std::puts("released");
            std::fflush(stdout);
        }
    }
    return 0;
}
