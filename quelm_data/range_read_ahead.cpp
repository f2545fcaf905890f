/*
 * Serves a table's key-range reads from batches fetched ahead, when the reads come in an order
 * announced beforehand. expect sets that order and starts over. read serves each matching read
 * from the current batch, fetching the next batch when the current one runs out. It passes any
 * other read, or any read on a table that is not on a server, straight to the table. readBatch
 * groups the batch's reads by their stored bounds and fetches each group in one call.
 */
#include "quelm_data/range_read_ahead.h"

#include "platform/db/field.h"

#include <QHash>

#include <algorithm>

namespace quelm::data {

void RangeReadAhead::expect(std::vector<KeyRange> reads) {
    expected_ = std::move(reads);
    next_ = 0;
    batchStart_ = 0;
    batch_.clear();
}

bool RangeReadAhead::isNextExpected(qint64 key, const QVariant& storedLow,
                                    const QVariant& storedHigh) const {
    if (next_ >= expected_.size()) {
        return false;
    }
    const KeyRange& expected = expected_[next_];
    return expected.key == key && expected.storedLow == storedLow &&
           expected.storedHigh == storedHigh;
}

void RangeReadAhead::read(qint64 key, const QVariant& storedLow, const QVariant& storedHigh,
                          const db::TTable::RangeVisitor& visit) {
    // A read out of the announced order leaves next_ where it is, so the next announced read can
    // still be served ahead.
    if (!table_.onServer() || !isNextExpected(key, storedLow, storedHigh)) {
        table_.ReadStoredKeyRange({key}, storedLow, storedHigh, visit);
        return;
    }
    if (next_ >= batchStart_ + batch_.size()) {
        readBatch();
    }
    // Handed over once, then let go, so that the batch shrinks as it is used.
    const Records records = std::move(batch_[next_ - batchStart_]);
    ++next_;
    for (const std::vector<QVariant>& record : records) {
        visit(record);
    }
}

void RangeReadAhead::readBatch() {
    const size_t start = next_;
    // With 10 reads announced and next_ at 4, 6 remain, so the batch covers at most those 6.
    const size_t count = std::min(expected_.size() - start, kKeysAtOnce);
    const int keyColumn = table_.IndexFields(0).Index();
    // Kept only once every range of the batch is read, so that a failure serves no part of it.
    std::vector<Records> batch(count);
    // The reads of the batch by range; most share one.
    std::vector<bool> done(count, false);
    for (size_t first = 0; first < count; ++first) {
        if (done[first]) {
            continue;
        }
        const KeyRange& range = expected_[start + first];
        QHash<qint64, std::vector<size_t>> readsOfKey;
        QVariantList keys;
        for (size_t index = first; index < count; ++index) {
            const KeyRange& read = expected_[start + index];
            if (done[index] || read.storedLow != range.storedLow ||
                read.storedHigh != range.storedHigh) {
                continue;
            }
            done[index] = true;
            // Reads (7, A, B), (9, A, B) and (7, A, B) make one call for keys 7 and 9, and each
            // record of key 7 goes to both of its reads.
            std::vector<size_t>& reads = readsOfKey[read.key];
            if (reads.empty()) {
                keys.append(read.key);
            }
            reads.push_back(index);
        }
        table_.ReadStoredKeyRanges(
            keys, range.storedLow, range.storedHigh, [&](const std::vector<QVariant>& stored) {
                // A record is matched to its reads by the value of the table's first index field.
                const auto reads =
                    readsOfKey.constFind(stored[static_cast<size_t>(keyColumn)].toLongLong());
                if (reads == readsOfKey.constEnd()) {
                    return;
                }
                for (const size_t index : *reads) {
                    batch[index].push_back(stored);
                }
            });
    }
    batch_ = std::move(batch);
    batchStart_ = start;
}

}  // namespace quelm::data
