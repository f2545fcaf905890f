#pragma once

#include "link/database_list.h"
#include "link/link_settings.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;

namespace quelm {
class MessageSeam;
class Registry;
}  // namespace quelm

namespace quelm::link {

// The link's setup dialog: the payroll user and password, the list of payroll databases with the
// active one checked, and the three switches. OK saves them to the link settings; Cancel writes
// nothing.
class TLinkSetupFrm : public QDialog {
    Q_OBJECT
public:
    TLinkSetupFrm(MessageSeam& messages, Registry& registry, QWidget* owner = nullptr);

    void AddBtnClick();
    void CheckListBoxClickCheck(QListWidgetItem* item);
    void CheckListBoxKeyDown(int key);
    void OKBtnClick();
    void Panel2Click();
    void ApplicationEvents1ShowHint(const QString& hint);
    void FormClose();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void layOutControls();
    void FormCreate();
    void LoadSettings();
    void SaveSettings();
    void DatabaseEditButtonClick();
    // The list as CheckListBox shows it, and back.
    DatabaseList checkListEntries() const;
    void showCheckListEntries(const DatabaseList& entries);
    // The hint of the dialog's control at or above `widget`, if it has one.
    QString hintOf(const QWidget* widget) const;

    MessageSeam& messages_;
    Registry& registry_;
    SetupSettings settings_;  // as read when the dialog opened

    QLineEdit* UserEdit;
    QLineEdit* PasswordEdit;
    QLineEdit* DatabaseEdit;
    QToolButton* DatabaseEditButton;
    QPushButton* AddBtn;
    QListWidget* CheckListBox;
    QCheckBox* DebugChk;
    QCheckBox* CompanyChk;
    QCheckBox* DefaultRatesChk;
    QPushButton* OKBtn;
    QPushButton* Button2;
    QLabel* Panel3;
    QLabel* Panel2;
};

}  // namespace quelm::link
