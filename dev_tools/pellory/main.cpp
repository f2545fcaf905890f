// Pellory: tries a build of the link library with a hand-made payroll export file, calling its
// three entry points as the link's other callers do.

#include "common/format_settings.h"
#include "common/window_program_help.h"
#include "dev_tools/pellory/test_form.h"
#include "platform/ui/qt/environment_message_seam.h"

#include <QApplication>

namespace {

constexpr quelm::WindowProgramHelp kHelp{
    "Pellory", "",
    "Opens the window \"Test Vantrel\", for trying a build of the payroll link library Vantrel.so "
    "with a hand-made payroll export file: \"Pass to Sage\", \"Setup\" and \"About\" load the "
    "library for each click and call its entry point."};

}  // namespace

int main(int argc, char** argv) {
    if (const auto answered = quelm::answerHelpOrVersion(argc, argv, kHelp)) {
        return *answered;
    }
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
