#pragma once

#include <QString>
#include <QVariantList>

#include <optional>
#include <unordered_map>
#include <vector>

namespace quelm::db {

class EngineConnection;

// The rowids of a table in the order of its current index, read once when a cursor first needs
// to step or count positions; searches go to the file and only look their result up here.
class RecordOrder {
public:
    RecordOrder(const EngineConnection& connection, const QString& selectRowids);

    qsizetype size() const { return static_cast<qsizetype>(rowids_.size()); }
    qint64 at(qsizetype position) const { return rowids_.at(static_cast<size_t>(position)); }
    std::optional<qsizetype> position(qint64 rowid) const;

private:
    std::vector<qint64> rowids_;
    std::unordered_map<qint64, qsizetype> positions_;
};

}  // namespace quelm::db
