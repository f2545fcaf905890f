/*
 * Builds the fixed-size window that hands a payroll export file to a link library. The constructor
 * lays out the controls and then loads the library. If the library loads, the file edit, Link
 * Setup and OK are enabled. Each change of the file name checks again that it names an existing
 * file, and that check sets OK. OK calls the library's PassHoursToSage entry with the encoded file
 * name, one pass at a time, and Link Setup calls its LinkSetup entry.
 */
#include "remote_link/r_sage_ex.h"

#include "platform/library/deliverable_library.h"
#include "platform/library/export_call.h"
#include "platform/ui/message_seam.h"
#include "platform/ui/qt/file_name_edit.h"

#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace quelm::remote_link {

namespace {

// The window's outer size is 329 x 164; this is what is left inside a dialog frame and caption.
constexpr int kClientWidth = 321;
constexpr int kClientHeight = 137;

const QString kPresentText = QStringLiteral("Vantrel DLLs are  Present.");
const QString kAbsentText = QStringLiteral("Vantrel DLLs are NOT Present, check Installation.");

QPushButton* button(const char* name, const QString& text, QStyle::StandardPixmap glyph,
                    QWidget* parent) {
    // The icon comes from the parent's style, so it follows the platform theme; the object name
    // lets the button be found by name.
    auto* result = new QPushButton(parent->style()->standardIcon(glyph), text, parent);
    result->setObjectName(QLatin1String(name));
    return result;
}

FileDialogRequest dataFileRequest() {
    FileDialogRequest request;
    // Filters are written as description|pattern pairs; mustExist limits the dialog to files that
    // exist.
    request.filter = QStringLiteral("Quelm Data files (*.txt)|*.txt|All files (*.*)|*.*");
    request.mustExist = true;
    return request;
}

}  // namespace

TForm1::TForm1(MessageSeam& messages, const QString& libraryName, QWidget* parent)
    : OneRunDialog(parent), messages_(messages) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Quelm Remote Vantrel"));
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(12);
    setFont(arial);
    setFixedSize(kClientWidth, kClientHeight);
    // The controls must exist before FormCreate, which sets their text and whether they are
    // enabled.
    createControls();
    FormCreate(libraryName);
}

// The link library is freed with the window.
TForm1::~TForm1() = default;

void TForm1::createControls() {
    auto* Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel2->setLineWidth(2);
    Panel2->setGeometry(8, 8, 305, 84);

    auto* inner = new QFrame(Panel2);
    inner->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // The inner frame sits inside the panel's 2-pixel line on each side: 2 + 301 + 2 = 305.
    inner->setGeometry(2, 2, 301, 80);

    Label1 = new QLabel(inner);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(10, 8, 281, 16);

    FilenameEdit1 = new FileNameEdit("FilenameEdit1", messages_, dataFileRequest(), inner);
    FilenameEdit1->setAcceptsDroppedFiles(true);
    FilenameEdit1->setGeometry(10, 48, 281, 22);

    Label7 = new QLabel(QStringLiteral("Quelm Data &File :"), inner);
    Label7->setObjectName(QStringLiteral("Label7"));
    Label7->setGeometry(10, 30, 281, 16);
    // The buddy lets Alt+F move focus to the file edit.
    Label7->setBuddy(FilenameEdit1);

    OKBtn = button("OKBtn", QStringLiteral("&OK"), QStyle::SP_DialogOkButton, this);
    OKBtn->setGeometry(8, 102, 89, 27);
    OKBtn->setDefault(true);
    CancelBtn = button("CancelBtn", QStringLiteral("&Close"), QStyle::SP_DialogCloseButton, this);
    CancelBtn->setGeometry(116, 102, 89, 27);
    LinkBtn =
        button("LinkBtn", QStringLiteral("Link &Setup"), QStyle::SP_FileDialogDetailedView, this);
    // The buttons start at 8, 116 and 224, each 89 wide with 19 between them, so the last one ends
    // at 313, the panel's right edge.
    LinkBtn->setGeometry(224, 102, 89, 27);

    connect(FilenameEdit1, &FileNameEdit::textChanged, this, &TForm1::FilenameEdit1Change);
    connect(OKBtn, &QPushButton::clicked, this, &TForm1::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TForm1::CancelBtnClick);
    connect(LinkBtn, &QPushButton::clicked, this, &TForm1::LinkBtnClick);
}

void TForm1::FormCreate(const QString& libraryName) {
    library_ = std::make_unique<DeliverableLibrary>(libraryName);
    // A zero handle means the library could not be loaded, and then everything that uses it is
    // disabled.
    setLinkPresent(library_->handle() != 0);
    // Every start begins with an empty file name, and so with OK disabled.
    FilenameEdit1->setText(QString());
    // Called directly so that OK's state is settled now, whatever signal setting the text gives.
    FilenameEdit1Change();
}

void TForm1::setLinkPresent(bool present) {
    linkPresent_ = present;
    FilenameEdit1->setEnabled(present);
    LinkBtn->setEnabled(present);
    OKBtn->setEnabled(present);
    Label1->setText(present ? kPresentText : kAbsentText);
}

void TForm1::setFileValid(bool valid) {
    fileValid_ = valid;
    OKBtn->setEnabled(valid);
}

void TForm1::FilenameEdit1Change() {
    // isFile is false for an empty name, a folder or a missing path, so only an existing file
    // enables OK.
    setFileValid(QFileInfo(FilenameEdit1->text()).isFile());
}

void TForm1::OKBtnClick() {
    // The pass lets window messages through: a second OK (or Enter) meanwhile is ignored.
    oneRun_.run([this] {
        // The link reports every outcome of its pass itself; nothing was passed when the entry
        // point is missing, and then nothing is reported complete.
        if (callExport(*library_, "PassHoursToSage", QFile::encodeName(FilenameEdit1->text()),
                       messages_)) {
            messages_.information(QStringLiteral("Payroll Export to Sage Complete"));
        }
    });
}

void TForm1::LinkBtnClick() {
    // The result is not used; the link reports its own outcome.
    callExport(*library_, "LinkSetup", messages_);
}

void TForm1::CancelBtnClick() {
    close();
}

}  // namespace quelm::remote_link
