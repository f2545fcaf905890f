#pragma once

#include "platform/ui/qt/one_run_at_a_time.h"

#include <QDialog>

namespace quelm {

// A dialog whose pass-hours run goes through `oneRun_`: while the run is in progress the dialog
// stays, whether closed by its close box or by Escape, and it closes once the run has ended.
class OneRunDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

    OneRunAtATime oneRun_{*this};
};

}  // namespace quelm
