#pragma once

#include "export/rate_mapping.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quelm {
class MessageSeam;
}

namespace quelm::exporting {

// "Sage Rates": the payroll rate code of each Quelm rate, and whether rates without hours are
// exported too. OK stores the mapping (table and ini file); Cancel changes neither.
class Tsageratesfrm : public QDialog {
    Q_OBJECT
public:
    // A failure to store is shown through the seam, which must outlive the dialog.
    explicit Tsageratesfrm(MessageSeam& messages, QWidget* owner = nullptr);

    // Fills the edits and the check box from the mapping and shows the dialog modally; returns
    // its result (accepted after OK).
    int ShowRates();
    // The edits' codes, cut to 2 characters, and the check box become the mapping and are
    // written to the ini file.
    void SaveRates();
    void BitBtn1Click();
    void BitBtn2Click();

private:
    MessageSeam& messages_;
    QGroupBox* GroupBox1;
    std::array<QLabel*, kRateCount> rateLabels_{};
    std::array<QLineEdit*, kRateCount> rateEdits_{};
    QCheckBox* ZeroHrsChkBx;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
};

}  // namespace quelm::exporting
