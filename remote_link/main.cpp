// Ferrobin: passes a payroll export file carried over to the payroll PC to the link library.

#include "common/window_program_help.h"
#include "platform/ui/qt/environment_message_seam.h"
#include "remote_link/r_sage_ex.h"

#include <QApplication>

namespace {

constexpr quelm::WindowProgramHelp kHelp{
    "Ferrobin", "",
    "Opens the window \"Quelm Remote Vantrel\", which passes a payroll export file carried over "
    "from the Quelm PC to the payroll link library Vantrel.so (loaded from the program's own "
    "folder, else the system's library path) and opens the link's setup dialog."};

}  // namespace

int main(int argc, char** argv) {
    if (const auto answered = quelm::answerHelpOrVersion(argc, argv, kHelp)) {
        return *answered;
    }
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
