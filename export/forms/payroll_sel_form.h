#pragma once

#include "export/export_request.h"
#include "export/group.h"
#include "export/link_hand_off.h"
#include "export/payroll_selection.h"
#include "export/period_choice.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace quelm {
class MessageSeam;
}

namespace quelm::exporting {

// What the export dialog works with besides its data folder: the seam its boxes go to, the link
// library it hands the file to, and today's date for the groups' pay years.
struct PayrollSelSetup {
    MessageSeam& messages;
    QString linkLibrary = QLatin1String(kLinkLibrary);
    TGroup::TodayFunction today = &QDate::currentDate;
};

// "Sage Payroll Export": the payroll system year, the pay period kind, the period by number or by
// dates, the groups, the company identifier and the output directory. RunExport shows it, and on
// OK saves the choices, runs the export engine and hands the file to the link. The choosing is
// done by choosePeriod (export/period_choice.h), as for the command line; the dialog shows and
// forwards.
class TPayrollSel : public QDialog {
    Q_OBJECT
public:
    explicit TPayrollSel(PayrollSelSetup setup, QWidget* owner = nullptr);
    ~TPayrollSel() override;

    void setDataFolder(const QString& folder) { dataFolder_ = folder; }

    // The whole run; any failure it does not handle itself is "Payroll Creation Exception".
    void RunExport();

    void ReadIniSettings();
    void WriteIniSettings();
    qint32 ReadPayKind();
    void SelectPayKind(qint32 kind);
    void FillGroupList(bool shown);
    void ShowPeriodDates(qint32 number);
    void EnableDates(bool enabled);
    void EnablePeriodNumber(bool enabled);
    void SetCompanyId(QChar id);
    QList<TGroup*> CollectGroups() const;
    void FreeGroups();

    void WeekRBtnClick();
    void PerNumEditChange();
    void MDayCBoxChange();
    void YearEditChange();
    void CompIDEditExit();
    void SpecDatesCBoxClick();
    void sageratesbtnClick();
    void GrpLBoxClick();
    void sBitBtn1Click();
    void RemoteChkClick();
    void BitBtn1Click();

    qint32 payKind() const { return payKind_; }
    qint32 monthDay() const { return monthDay_; }
    qint32 highestPeriodNumber() const { return highestPeriodNumber_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void createControls();
    void layOutControls();
    void connectHandlers();
    void FormCreate();
    void readYearsAndGroups();
    // The period choice as the controls show it, for period `number` (wrapped into the pay year
    // when `wrap`).
    PeriodChoice currentChoice(qint32 number, bool wrap) const;
    void showChosen(const ChosenPeriod& chosen);
    void selectFirstKind();
    // Checks the identifier as leaving the field does; false after telling the user.
    bool checkCompanyId();
    TExportRequest exportRequest() const;
    void exportAndHandOff();
    // Runs a handler; a failure is shown as the application shows an unhandled one.
    template <typename Body>
    void handled(Body body);

    MessageSeam& messages_;
    QString linkLibrary_;
    TGroup::TodayFunction today_;

    QString dataFolder_;
    QString savedPeriodNumber_;
    PayrollYears years_;
    qint32 highestPeriodNumber_ = 1;
    GroupList groups_;
    bool datesSpecified_ = false;
    qint32 payKind_ = kNoPayKind;
    qint32 monthDay_ = 0;
    bool periodNumberEnabled_ = false;
    bool groupListShown_ = false;
    bool remote_ = false;
    QChar companyId_;
    QString outputDirectory_;

    QLabel* YearLbl;
    QSpinBox* YearEdit;
    QGroupBox* PeriodBox;
    std::array<QRadioButton*, 6> kindButtons_{};
    QRadioButton* WeekRBtn;
    QRadioButton* BiWeekRBtn;
    QRadioButton* MonthRBtn;
    QRadioButton* MonthLRBtn;
    QRadioButton* CalMonRBtn;
    QRadioButton* FourWeekRBtn;
    QWidget* MDayPanel;
    QLabel* MDayTxt;
    QComboBox* MDayCBox;
    QCheckBox* SpecDatesCBox;
    QWidget* NumPanel;
    QSpinBox* PerNumEdit;
    QWidget* DatePanel;
    QLineEdit* FromDateEdit;
    QLineEdit* ToDateEdit;
    QListWidget* GrpLBox;
    QLineEdit* CompIDEdit;
    QLineEdit* DirectoryEdit1;
    QToolButton* DirectoryEdit1Button;
    QLabel* FileTxt;
    QCheckBox* RemoteChk;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* sBitBtn1;
    QPushButton* sageratesbtn;
};

}  // namespace quelm::exporting
