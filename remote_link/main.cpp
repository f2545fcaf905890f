// Ferrobin: passes a payroll export file carried over to the payroll PC to the link library.

#include "platform/ui/qt/environment_message_seam.h"
#include "remote_link/r_sage_ex.h"

#include <QApplication>

int main(int argc, char** argv) {
    quelm::chooseWindowPlatformForMessages();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ferrobin"));
    quelm::EnvironmentMessageSeam messages;
    quelm::remote_link::TForm1 form(messages);
    messages.setParent(&form);
    // The program ends when its window closes, whichever way it is closed.
    QObject::connect(&form, &QDialog::finished, &application, &QCoreApplication::quit);
    form.show();
    return QApplication::exec();
}
