#pragma once

#include "legacy_com/data_object_classes.h"

#include <QStringList>

#include <memory>

namespace quelm::legacy::testing {

// Wraps the classes of a payroll data objects component so that every call to its objects, and
// every object created, is logged as "<interface>.<operation>" ("new Connection" for creations)
// in the order made.
class CallLog {
public:
    explicit CallLog(DataObjectClasses inner);

    DataObjectClasses classes();
    const QStringList& calls() const { return *calls_; }
    void clear() { calls_->clear(); }

private:
    DataObjectClasses inner_;
    std::shared_ptr<QStringList> calls_ = std::make_shared<QStringList>();
};

}  // namespace quelm::legacy::testing
