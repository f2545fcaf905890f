/*
 * Builds the fixed-size tester window: a path field and three buttons. Each button loads the link
 * library by name for that click alone, calls one named entry point and lets the library go when
 * the call returns. Only the pass gets the path, as an encoded file name, and it runs inside
 * oneRun_, which keeps the window from closing until the pass ends.
 */
#include "dev_tools/pellory/test_form.h"

#include "platform/library/deliverable_library.h"
#include "platform/library/export_call.h"
#include "platform/ui/message_seam.h"
#include "platform/ui/qt/centre_on_screen.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

namespace quelm::pellory {

namespace {

// Only the field's starting text; whatever is in the field at the click is used.
const QString kInitialPath = QStringLiteral("c:\\Apay.txt");

QPushButton* button(const char* name, const QString& text, QWidget* parent) {
    auto* result = new QPushButton(text, parent);
    result->setObjectName(QLatin1String(name));
    return result;
}

}  // namespace

TForm1::TForm1(MessageSeam& messages, QString libraryName, QWidget* parent)
    : OneRunDialog(parent), messages_(messages), libraryName_(std::move(libraryName)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Test Vantrel"));
    // Fixed size: the controls are placed by absolute geometry, not by a layout.
    setFixedSize(257, 111);
    createControls();
    // Without a place of its own the window would open wherever the system puts it: a corner.
    centreOnScreen(*this);
}

void TForm1::createControls() {
    PathEdit = new QLineEdit(kInitialPath, this);
    PathEdit->setObjectName(QStringLiteral("PathEdit"));
    PathEdit->setGeometry(8, 12, 241, 23);

    Button1 = button("Button1", QStringLiteral("Pass to Sage"), this);
    Button1->setGeometry(8, 46, 115, 25);
    // Default button, so Enter in the path field starts a pass.
    Button1->setDefault(true);
    Button3 = button("Button3", QStringLiteral("Setup"), this);
    Button3->setGeometry(134, 46, 115, 25);
    Button2 = button("Button2", QStringLiteral("About"), this);
    Button2->setGeometry(134, 78, 115, 25);

    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
}

void TForm1::withLinkLibrary(const std::function<void(const DeliverableLibrary&)>& call) {
    const DeliverableLibrary library(libraryName_);
    // A zero handle is taken as a failed load: the message is shown and no entry point is called.
    if (library.handle() == 0) {
        messages_.error(QStringLiteral("Error %1 Loading Vantrel DLL.").arg(library.handle()));
        return;
    }
    call(library);
}

void TForm1::Button1Click() {
    // Encoded with the local file name encoding before the run starts, so the pass gets the
    // field's text as it was at the click.
    const QByteArray path = QFile::encodeName(PathEdit->text());
    // The pass lets window messages through: a second click (or Enter) meanwhile is ignored.
    oneRun_.run([&] {
        withLinkLibrary([&](const DeliverableLibrary& library) {
            // The only entry point that gets the path besides the message seam.
            callExport(library, "PassHoursToSage", path, messages_);
        });
    });
}

void TForm1::Button2Click() {
    // The about and setup entry points get only the message seam, and they run outside oneRun_.
    withLinkLibrary(
        [&](const DeliverableLibrary& library) { callExport(library, "AboutLink", messages_); });
}

void TForm1::Button3Click() {
    withLinkLibrary(
        [&](const DeliverableLibrary& library) { callExport(library, "LinkSetup", messages_); });
}

}  // namespace quelm::pellory
