/*
 * Implements the link test console window: a row of buttons, each running one link step against
 * the payroll, with every step logged to Memo1, and an export file field with Pass Hours.
 * Construction builds the controls, restores the stored file name and window place from
 * Vantrel.ini, then FormCreate reads the settings, logs a date check and the settings, and
 * prepares payroll_, the connection wrapper that Connect, Disconnect and the employee buttons
 * share. A pass drops that wrapper and uses its own. A close is refused while a pass runs, and
 * otherwise saves the storage; destruction disconnects.
 */
#include "dev_tools/trimbo/test_units.h"

#include "common/day_numbers.h"
#include "common/error.h"
#include "common/format_settings.h"
#include "dev_tools/trimbo/sdo_test.h"
#include "link/employee_list.h"
#include "link/forms/link_setup_form.h"
#include "link/forms/sage_progress_form.h"
#include "link/pass_to_sage.h"
#include "link/payroll_version.h"
#include "platform/profile/profile_file.h"
#include "platform/ui/message_seam.h"
#include "platform/ui/qt/centre_on_screen.h"
#include "platform/ui/qt/file_name_edit.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace quelm::trimbo {

namespace {

const QString kStorageFile = QStringLiteral("Vantrel.ini");
const QString kStorageSection = QStringLiteral("MainForm");
const QString kEdit1TextKey = QStringLiteral("Edit1_Text");
// The window states as they are stored: normal, minimised, maximised.
enum StoredState { Normal = 0, Minimised = 1, Maximised = 2 };

// None of the console's buttons becomes a default button that Enter would press.
QPushButton* button(const char* name, const QString& text, QWidget* parent) {
    auto* result = new QPushButton(text, parent);
    result->setObjectName(QLatin1String(name));
    result->setAutoDefault(false);
    return result;
}

// Text files only in the browse dialog, opening in the given folder.
FileDialogRequest exportFileRequest() {
    FileDialogRequest request;
    request.filter = QStringLiteral("Text File|*.txt");
    request.directory = QStringLiteral("c:\\quelm");
    return request;
}

}  // namespace

// payroll_ is initialised from seams_ after the move, so seams_ must stay declared before payroll_
// in the class.
TForm1::TForm1(ConsoleSeams seams, QWidget* parent)
    : QWidget(parent), seams_(std::move(seams)), payroll_(seams_.connectionFactory) {
    setObjectName(QStringLiteral("Form1"));
    resize(640, 440);
    createControls();
    // Restored before FormCreate, so the stored file name is in the field by the time the window
    // is titled and logged.
    restoreFormStorage();
    FormCreate();
}

TForm1::~TForm1() {
    FormDestroy();
}

void TForm1::createControls() {
    ConnectBtn = button("ConnectBtn", QStringLiteral("Connect"), this);
    DisconnectBtn = button("DisconnectBtn", QStringLiteral("Disconnect"), this);
    FirstEmpBtn = button("FirstEmpBtn", QStringLiteral("First Employee"), this);
    NextEmpBtn = button("NextEmpBtn", QStringLiteral("Next Employee"), this);
    SetupBtn = button("SetupBtn", QStringLiteral("Setup"), this);
    TestBtn = button("TestBtn", QStringLiteral("Test SDO"), this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    QPalette white = Memo1->palette();
    white.setColor(QPalette::Base, Qt::white);
    Memo1->setPalette(white);
    Edit1 = new FileNameEdit("Edit1", seams_.messages, exportFileRequest(), this);
    PassHoursBtn = button("PassHoursBtn", QStringLiteral("Pass Hours"), this);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* each :
         {ConnectBtn, DisconnectBtn, FirstEmpBtn, NextEmpBtn, SetupBtn, TestBtn}) {
        buttons->addWidget(each);
    }
    buttons->addStretch();
    auto* pass = new QHBoxLayout;
    pass->addWidget(Edit1, 1);
    pass->addWidget(PassHoursBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(Memo1, 1);
    layout->addLayout(pass);

    connect(ConnectBtn, &QPushButton::clicked, this, &TForm1::ConnectBtnClick);
    connect(DisconnectBtn, &QPushButton::clicked, this, &TForm1::DisconnectBtnClick);
    connect(FirstEmpBtn, &QPushButton::clicked, this, &TForm1::FirstEmpBtnClick);
    connect(NextEmpBtn, &QPushButton::clicked, this, &TForm1::NextEmpBtnClick);
    connect(SetupBtn, &QPushButton::clicked, this, &TForm1::SetupBtnClick);
    connect(TestBtn, &QPushButton::clicked, this, &TForm1::TestBtnClick);
    connect(PassHoursBtn, &QPushButton::clicked, this, &TForm1::PassHoursBtnClick);
}

void TForm1::FormCreate() {
    setWindowTitle(QStringLiteral("Vantrel Test Module 2026/27 (V%1)").arg(link::kPayrollVersion));
    Memo1->clear();
    ReadLinkSettings();
    // A check that dates are read in the forced format: 1 May 2005 is day 38473.
    const double firstOfMay = dateTimeNumber(parseDateTime(QStringLiteral("01/05/2005")));
    // The shortest form prints a whole day number with no decimals: 38473.
    addLine(QString::number(firstOfMay, 'g', QLocale::FloatingPointShortest));
    addLine(QStringLiteral("Program Start"));
    addLines(settingsListing(settings_));
    // Only prepares the wrapper; nothing connects until Connect is pressed.
    payroll_.createConnection();
}

void TForm1::FormDestroy() {
    // A failure at destruction is shown, never thrown out of the destructor.
    try {
        payroll_.DisconnectDB();
    } catch (const Error& error) {
        seams_.messages.plain(error.text());
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    // mayClose is false while a pass runs: the close is ignored and nothing is saved.
    if (!oneRun_.mayClose()) {
        event->ignore();
        return;
    }
    saveFormStorage();
    QWidget::closeEvent(event);
}

void TForm1::ReadLinkSettings() {
    try {
        // On failure the values read before the error are kept and the console carries on with
        // them.
        trimbo::ReadLinkSettings(seams_.registry, settings_);
    } catch (const Error& error) {
        seams_.messages.error(QStringLiteral("Error reading preferences\r") + error.text());
    }
}

void TForm1::addLine(const QString& line) {
    Memo1->appendPlainText(line);
}

void TForm1::addLines(const QStringList& lines) {
    for (const QString& line : lines) {
        addLine(line);
    }
}

void TForm1::ConnectBtnClick() {
    addLines({QString(), QStringLiteral("Connecting to Sage"),
              QStringLiteral("User = ") + settings_.user,
              QStringLiteral("Password = ") + maskedPassword(settings_.password),
              QStringLiteral("Database = ") + settings_.dbFile});
    try {
        // On failure the error is logged, the wrapper is disconnected and a new one is prepared.
        payroll_.ConnectToDB(settings_.dbFile, settings_.user, settings_.password);
    } catch (const Error& error) {
        addLine(link::connectFailureText(error.text()));
        payroll_.DisconnectDB();
        // The next press connects through a fresh wrapper.
        payroll_.createConnection();
    }
}

void TForm1::DisconnectBtnClick() {
    addLines({QString(), QStringLiteral("Disconnected DB")});
    try {
        payroll_.DisconnectDB();
        addLine(QStringLiteral("Database Disconnected"));
    } catch (const Error& error) {
        addLine(QStringLiteral("Error:") + error.text());
    }
}

void TForm1::addCurrentEmployee() {
    link::TSageEmployee employee;
    // Fills the record from the wrapper's current position in its employee list.
    payroll_.GetCurrentEmployee(employee);
    addLines(employeeListing(employee));
}

void TForm1::FirstEmpBtnClick() {
    addLines({QString(), QStringLiteral("First Employee")});
    try {
        // A failure leaves the log with the error and no record.
        payroll_.FirstEmployee();
        addCurrentEmployee();
    } catch (const Error& error) {
        addLine(QStringLiteral("Error: ") + error.text());
    }
}

void TForm1::NextEmpBtnClick() {
    addLines({QString(), QStringLiteral("Next Employee")});
    try {
        // False once the list is past its last employee.
        if (payroll_.NextEmployee()) {
            addCurrentEmployee();
        } else {
            addLine(QStringLiteral("End Of Employees"));
        }
    } catch (const Error& error) {
        addLine(QStringLiteral("Error: ") + error.text());
    }
}

void TForm1::SetupBtnClick() {
    addLines({QString(), QStringLiteral("Setup")});
    {
        // Scoped so the dialog is gone before the settings it may have changed are read back.
        link::TLinkSetupFrm form(seams_.messages, seams_.registry, this);
        centreOnScreen(form);
        form.exec();
    }
    // Re-reads the registry so the log and later connects use what the setup stored.
    ReadLinkSettings();
    addLines(settingsListing(settings_));
}

void TForm1::TestBtnClick() {
    addLines(testSdo(seams_.registry));
}

void TForm1::PassHoursBtnClick() {
    // The run connects through a wrapper of its own in place of the console's and releases it at
    // its end: afterwards the console holds none until a Connect prepares a new one.
    oneRun_.run([this] {
        // The console's own connection is released before the run opens its own.
        payroll_.DisconnectDB();
        link::TSageProgressFrm window(seams_.messages, this);
        link::PassToSageRun run(
            {seams_.messages, window, seams_.connectionFactory, seams_.registry});
        // Attached before the pass starts, so the window follows the run from its first step.
        window.attach(run);
        run.PassHoursToSage(Edit1->text());
    });
}

void TForm1::restoreFormStorage() {
    // A storage file that cannot be read leaves the console as on a first start.
    try {
        // Any read failure jumps to the message, leaving the remaining values unread.
        const profile::ProfileFile storage(kStorageFile);
        Edit1->setText(storage.readString(kStorageSection, kEdit1TextKey, QString()));
        // A first start keeps the place the system gives the window.
        const int storedWidth = storage.readInteger(kStorageSection, QStringLiteral("Width"), 0);
        const int storedHeight = storage.readInteger(kStorageSection, QStringLiteral("Height"), 0);
        // A stored size of 0 or less counts as a first start.
        if (storedWidth > 0 && storedHeight > 0) {
            setGeometry(storage.readInteger(kStorageSection, QStringLiteral("Left"), 0),
                        storage.readInteger(kStorageSection, QStringLiteral("Top"), 0), storedWidth,
                        storedHeight);
            // Applied only to a restored place.
            keepOnScreen(*this);
        }
        // Only Maximised is restored; a stored Minimised opens as normal.
        if (storage.readInteger(kStorageSection, QStringLiteral("State"), Normal) == Maximised) {
            setWindowState(Qt::WindowMaximized);
        }
    } catch (const Error& failure) {
        seams_.messages.error(failure.text());
    }
}

void TForm1::saveFormStorage() {
    try {
        profile::ProfileFile storage(kStorageFile);
        storage.writeString(kStorageSection, kEdit1TextKey, Edit1->text());
        // While maximised or minimised the normal place is saved, so the next start opens at the
        // normal size.
        const QRect place = isMaximized() || isMinimized() ? normalGeometry() : geometry();
        storage.writeInteger(kStorageSection, QStringLiteral("Left"), place.x());
        storage.writeInteger(kStorageSection, QStringLiteral("Top"), place.y());
        storage.writeInteger(kStorageSection, QStringLiteral("Width"), place.width());
        storage.writeInteger(kStorageSection, QStringLiteral("Height"), place.height());
        // State is saved as 2, 1 or 0 (maximised, minimised, normal), the values the restore reads
        // back.
        storage.writeInteger(kStorageSection, QStringLiteral("State"),
                             isMaximized() ? Maximised : (isMinimized() ? Minimised : Normal));
    } catch (const Error& error) {
        // A failed save is reported, and the window still closes.
        seams_.messages.error(error.text());
    }
}

}  // namespace quelm::trimbo
