/*
 * Holds the state, field list and record buffers that tables and queries share. The browsed record
 * lives in current_, while edit, insert and key modes write into a separate buffer_ with one
 * modified flag per field, so the browsed values stay as they were while a buffer is filled.
 * fieldBuffer picks between the two by state, which lets a field read the right value without
 * knowing the mode. Derived classes drive the state and both buffers through the protected
 * setters.
 */
#include "platform/db/data_set.h"

#include "platform/db/engine_error.h"

namespace quelm::db {

DataSet::DataSet() = default;

DataSet::~DataSet() = default;

void DataSet::checkActive() const {
    if (!Active()) {
        throw EngineError(EngineErrorCode::InvalidState,
                          QStringLiteral("Cannot perform this operation on a closed data set."));
    }
}

// The range check turns a bad index into an EngineError instead of an unchecked access to fields_.
Field& DataSet::Fields(int index) {
    if (index < 0 || index >= FieldCount()) {
        throw EngineError(EngineErrorCode::FieldNotFound,
                          QStringLiteral("Field index %1 out of range.").arg(index));
    }
    return *fields_[static_cast<size_t>(index)];
}

// A linear search where the first match wins: of two names that differ only in case, the earlier
// field is returned.
Field* DataSet::FindField(const QString& name) {
    for (const auto& field : fields_) {
        if (field->FieldName().compare(name, Qt::CaseInsensitive) == 0) {
            return field.get();
        }
    }
    return nullptr;
}

Field& DataSet::FieldByName(const QString& name) {
    Field* field = FindField(name);
    if (field == nullptr) {
        throw EngineError(EngineErrorCode::FieldNotFound,
                          QStringLiteral("Field '%1' not found.").arg(name));
    }
    return *field;
}

// Not range-checked here: at() throws std::out_of_range for a bad index in the buffered states.
// Inactive, or Browse with no current record, yields a null QVariant.
QVariant DataSet::fieldBuffer(int index) const {
    const auto position = static_cast<size_t>(index);
    switch (state_) {
        case DataSetState::Edit:
        case DataSetState::Insert:
        case DataSetState::SetKey:
            return buffer_.at(position);
        case DataSetState::Browse:
            return hasCurrent_ ? current_.at(position) : QVariant();
        case DataSetState::Inactive:
            break;
    }
    return QVariant();
}

// Writing is refused while browsing or closed. at() throws std::out_of_range when index lies
// beyond the buffer that beginBuffer began.
void DataSet::setFieldBuffer(int index, const QVariant& stored) {
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert &&
        state_ != DataSetState::SetKey) {
        throw EngineError(EngineErrorCode::InvalidState,
                          QStringLiteral("The data set is not in edit or insert mode."));
    }
    const auto position = static_cast<size_t>(index);
    buffer_.at(position) = stored;
    modified_.at(position) = true;
    recordModified_ = true;
}

void DataSet::setFields(std::vector<std::unique_ptr<Field>> fields) {
    fields_ = std::move(fields);
}

// Sets both end flags back to true, as on a data set never opened, so Eof and Bof report no
// records.
void DataSet::clearFields() {
    fields_.clear();
    current_.clear();
    hasCurrent_ = false;
    buffer_.clear();
    modified_.clear();
    bof_ = true;
    eof_ = true;
}

void DataSet::setCurrentRecord(std::vector<QVariant> values) {
    current_ = std::move(values);
    hasCurrent_ = true;
}

void DataSet::clearCurrentRecord() {
    current_.clear();
    hasCurrent_ = false;
}

// The modified flags are sized to the new buffer, one per value, all false.
void DataSet::beginBuffer(std::vector<QVariant> values) {
    buffer_ = std::move(values);
    modified_.assign(buffer_.size(), false);
    recordModified_ = false;
}

}  // namespace quelm::db
