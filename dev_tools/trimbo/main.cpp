// Trimbo: the link test console, built with the link's own code and run in its own process.

#include "common/format_settings.h"
#include "common/window_program_help.h"
#include "dev_tools/trimbo/test_units.h"
#include "platform/payroll_store/store_connection.h"
#include "platform/registry/registry.h"
#include "platform/ui/qt/environment_message_seam.h"

#include <QApplication>

namespace {

// Printed by answerHelpOrVersion when the command line asks for help.
constexpr quelm::WindowProgramHelp kHelp{
    "Trimbo", "",
    "Opens the link test console, for developers and support staff: the payroll link's steps "
    "(connect, read employees, check the payroll data objects, pass a payroll export file) one "
    "button at a time, each logged. Keeps its file name and window place in Vantrel.ini."};

}  // namespace

int main(int argc, char** argv) {
    // A help or version request ends the program with its exit code before any window exists.
    if (const auto answered = quelm::answerHelpOrVersion(argc, argv, kHelp)) {
        return *answered;
    }
    quelm::chooseWindowPlatformForMessages();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trimbo"));
    quelm::ApplyDateFormats();
    quelm::EnvironmentMessageSeam messages;
    quelm::Registry registry = quelm::Registry::fromEnvironment();
    // The seams are moved into the form, which keeps the registry reference and the connection
    // factory for every button.
    quelm::trimbo::TForm1 form({messages, registry, quelm::payroll::storeConnectionFactory()});
    // Parented only after the form exists, because the form takes the seam in its constructor.
    messages.setParent(&form);
    form.show();
    return QApplication::exec();
}
