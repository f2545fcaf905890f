#pragma once

#include "platform/db/field.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace quelm::db {

enum class DataSetState { Inactive, Browse, Edit, Insert, SetKey };

// What tables and queries share: open and close, the state, the fields and the record buffers
// that the fields read and write, and the end-of-data flags of navigation.
class DataSet {
public:
    DataSet();
    virtual ~DataSet();
    // Fields refer to their data set, so it stays where it was made.
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    bool Active() const { return state_ != DataSetState::Inactive; }
    virtual void SetActive(bool active) = 0;
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    DataSetState State() const { return state_; }

    virtual void First() = 0;
    virtual void Next() = 0;
    virtual void Prior() = 0;
    virtual void Last() = 0;
    // True after a move past the last record (or when there are none); Bof likewise.
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    bool IsEmpty() const { return !hasCurrent_; }
    // 1-based position of the current record; -1 when there is none.
    virtual int RecNo() = 0;
    virtual int RecordCount() = 0;

    int FieldCount() const { return static_cast<int>(fields_.size()); }
    Field& Fields(int index);
    Field& FieldByName(const QString& name);
    // Null when the data set has no field of that name; names compare without regard to case.
    Field* FindField(const QString& name);

    // The buffer the fields see in the present state.
    QVariant fieldBuffer(int index) const;
    void setFieldBuffer(int index, const QVariant& stored);

protected:
    void checkActive() const;
    void setState(DataSetState state) { state_ = state; }
    void setFields(std::vector<std::unique_ptr<Field>> fields);
    void clearFields();
    // The browsed record; without one the data set is empty.
    void setCurrentRecord(std::vector<QVariant> values);
    void clearCurrentRecord();
    const std::vector<QVariant>& currentRecord() const { return current_; }
    void setEndFlags(bool bof, bool eof) {
        bof_ = bof;
        eof_ = eof;
    }
    // Starts an edit, insert or key buffer from the given values; marks nothing modified.
    void beginBuffer(std::vector<QVariant> values);
    const std::vector<QVariant>& buffer() const { return buffer_; }
    const std::vector<bool>& modified() const { return modified_; }
    // Whether anything was assigned since the buffer began or since the last reset.
    bool recordModified() const { return recordModified_; }
    void resetRecordModified() { recordModified_ = false; }

private:
    DataSetState state_ = DataSetState::Inactive;
    std::vector<std::unique_ptr<Field>> fields_;
    std::vector<QVariant> current_;
    bool hasCurrent_ = false;
    std::vector<QVariant> buffer_;
    std::vector<bool> modified_;
    bool recordModified_ = false;
    bool bof_ = true;
    bool eof_ = true;
};

}  // namespace quelm::db
