#pragma once

#include "platform/db/table.h"

#include <QVariant>
#include <QtGlobal>

#include <vector>

namespace quelm::data {

// Reads ranges of a table's index for a series of keys known in advance. On a database server,
// where every statement is a round trip, the ranges of the next keys are read together (one
// statement per distinct range for up to kKeysAtOnce keys) and each key's records are held until
// it is asked for, so that memory holds one batch and never the whole series. Elsewhere, and for
// a read that is not the next one expected, the range is read when asked, as ReadStoredKeyRange
// reads it.
class RangeReadAhead {
public:
    static constexpr size_t kKeysAtOnce = 500;

    // One read to come: the records whose first index field is `key` and whose second lies
    // between the stored values, both included.
    struct KeyRange {
        qint64 key = 0;
        QVariant storedLow;
        QVariant storedHigh;
    };

    // The table is read on its current index, which must have two fields or more.
    explicit RangeReadAhead(db::TTable& table) : table_(table) {}

    // The reads to come, in the order they will be asked; what was expected before is dropped.
    void expect(std::vector<KeyRange> reads);
    // The records of the key's range, in index order, as ReadStoredKeyRange gives them.
    void read(qint64 key, const QVariant& storedLow, const QVariant& storedHigh,
              const db::TTable::RangeVisitor& visit);

private:
    using Records = std::vector<std::vector<QVariant>>;

    bool isNextExpected(qint64 key, const QVariant& storedLow, const QVariant& storedHigh) const;
    // Reads the ranges of the expected reads from the next one on, a batch of them.
    void readBatch();

    db::TTable& table_;
    std::vector<KeyRange> expected_;
    size_t next_ = 0;  // the next expected read to be asked for
    // The records of the expected reads from batchStart_ on, as the last batch read them.
    size_t batchStart_ = 0;
    std::vector<Records> batch_;
};

}  // namespace quelm::data
