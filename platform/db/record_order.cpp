/*
 * Runs a rowid query once and keeps the rowids in the order they come, together with a map from
 * each rowid to its 0-based position. This lets a record's place in that order be found without
 * another query.
 */
#include "platform/db/record_order.h"

#include "platform/db/engine_connection.h"

namespace quelm::db {

RecordOrder::RecordOrder(const EngineConnection& connection, const QString& selectRowids) {
    EngineStatement statement(connection, selectRowids);
    while (statement.step()) {
        const qint64 rowid = statement.value(0).toLongLong();
        // emplace keeps the first entry, so a rowid that comes twice keeps its first position in
        // the map, while rowids_ holds both copies.
        positions_.emplace(rowid, static_cast<qsizetype>(rowids_.size()));
        rowids_.push_back(rowid);
    }
}

std::optional<qsizetype> RecordOrder::position(qint64 rowid) const {
    const auto found = positions_.find(rowid);
    if (found == positions_.end()) {
        // A rowid the query did not return has no position.
        return std::nullopt;
    }
    return found->second;
}

}  // namespace quelm::db
