#pragma once

#include "dev_tools/trimbo/console_settings.h"
#include "link/payroll_access.h"
#include "platform/payroll_objects/connection_factory.h"
#include "platform/ui/qt/one_run_at_a_time.h"

#include <QWidget>

class QCloseEvent;
class QPlainTextEdit;
class QPushButton;

namespace quelm {
class FileNameEdit;
class MessageSeam;
class Registry;
}  // namespace quelm

namespace quelm::trimbo {

// What the console is given by its creator: where it speaks to the user, the registry the link
// settings live in, and how it reaches the payroll data objects.
struct ConsoleSeams {
    MessageSeam& messages;
    Registry& registry;
    payroll::ConnectionFactory connectionFactory;
};

// The link test console: steps through the link's operations in this process, one button each,
// and logs every step in the memo. Its payroll access (connection wrapper, company, employee
// cursor) is the one a pass started from the console replaces.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(ConsoleSeams seams, QWidget* parent = nullptr);
    ~TForm1() override;

    void ConnectBtnClick();
    void DisconnectBtnClick();
    void FirstEmpBtnClick();
    void NextEmpBtnClick();
    void SetupBtnClick();
    void TestBtnClick();
    void PassHoursBtnClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void FormCreate();
    void FormDestroy();
    void ReadLinkSettings();
    void addLine(const QString& line);
    void addLines(const QStringList& lines);
    void addCurrentEmployee();
    // The form storage: the file name field and the window's place, in "Vantrel.ini".
    void restoreFormStorage();
    void saveFormStorage();

    ConsoleSeams seams_;
    ConsoleSettings settings_;
    link::PayrollAccess payroll_;
    // A pass lets window messages through: no second pass inside it, no close cutting it short.
    OneRunAtATime oneRun_{*this};

    QPushButton* ConnectBtn;
    QPushButton* DisconnectBtn;
    QPushButton* FirstEmpBtn;
    QPushButton* NextEmpBtn;
    QPushButton* SetupBtn;
    QPushButton* TestBtn;
    QPlainTextEdit* Memo1;
    FileNameEdit* Edit1;
    QPushButton* PassHoursBtn;
};

}  // namespace quelm::trimbo
