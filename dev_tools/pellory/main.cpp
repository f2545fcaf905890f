// Pellory: tries a build of the link library with a hand-made payroll export file, calling its
// three entry points as the link's other callers do.

#include "common/format_settings.h"
#include "dev_tools/pellory/test_form.h"
#include "platform/ui/qt/environment_message_seam.h"

#include <QApplication>

int main(int argc, char** argv) {
    quelm::chooseWindowPlatformForMessages();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pellory"));
    quelm::ApplyDateFormats();
    quelm::EnvironmentMessageSeam messages;
    quelm::pellory::TForm1 form(messages);
    messages.setParent(&form);
    // The program ends when its window closes, whichever way it is closed.
    QObject::connect(&form, &QDialog::finished, &application, &QCoreApplication::quit);
    form.show();
    return QApplication::exec();
}
