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

// Copies every table of one database to another: a data folder or a server database object of
// the session, either way. Each table is made on the target with its fields, primary key and
// indexes (on a server under the name the table component gives it there: lower case, without
// its first ".db" and first space), its rows are added in batches, and then the rows of both
// sides are counted and summed into a checksum that does not depend on their order; a difference
// is an Error naming the table. A target table that already holds rows is refused before
// anything is written, unless `replace`: then its rows are dropped first, provided its fields and
// primary key are the source's. Engine failures are thrown as they come; a busy table's
// prompt goes to `messages`.
QList<CopiedTable> copyDatabase(db::Session& session, MessageSeam& messages, const QString& from,
                                const QString& to, bool replace, const CopyProgress& progress);

}  // namespace quelm::data
