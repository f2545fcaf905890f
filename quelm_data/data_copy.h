#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace quelm {
class MessageSeam;
}

namespace quelm::db {
class Session;
}

namespace quelm::data {

// One table as copied: its name where it came from and where it went, its rows, and the
// checksum both sides agreed on.
struct CopiedTable {
    QString from;
    QString to;
    qint64 rows = 0;
    QByteArray checksum;  // hex
};

// How a copy goes on: a table's rows copied so far out of all of them.
using CopyProgress = std::function<void(const QString& table, qint64 copied, qint64 rows)>;

// Copies every table of one database to another: a data folder (made when missing) or a server
// database object of the session, either way. Each table is made on the target with its fields,
// primary key and indexes (on a server under the name the table component gives it there: lower
// case, without its first ".db" and first space), its rows are added in batches, and then the
// rows of both sides are counted and summed into a checksum that does not depend on their order;
// a difference is an Error naming the table. On a server the tables are filled under other names
// and swapped in together at the end, so that a reader finds all the old tables or all the new
// ones; in a folder each is filled in place.
//
// Refused before anything is written: a source and target that are the same data under two
// names (databaseIdentity), a source without tables, two source tables that would be one target
// table (names compare without regard to case), a name the server would refuse or keeps for the
// engine (too long, ending in a blank, a character beyond U+FFFF, starting "quelm_"), a value
// the target would not give back as it is (refuseValuesTheTargetWouldChange), and a target
// table that already holds rows unless `replace`; with `replace` a target table whose fields,
// primary key or indexes are not the source's. On a server every table is then made aside, empty,
// before the first row is sent, so that the server's own limits refuse the copy as early. A
// server's table copied into a folder is the file of its name and ".db". Engine failures are
// thrown as they come; a busy table's prompt goes to `messages`.
QList<CopiedTable> copyDatabase(db::Session& session, MessageSeam& messages, const QString& from,
                                const QString& to, bool replace, const CopyProgress& progress);

}  // namespace quelm::data
