// Cadwick: brings a new release into a Quelm installation, or installs the payroll link files,
// as its one switch says. Exit status 1 when it showed an error box, 0 otherwise.

#include "common/window_program_help.h"
#include "platform/registry/registry.h"
#include "platform/ui/qt/environment_message_seam.h"
#include "upgrade/cadwick/main_frm.h"
#include "upgrade/error_counting_seam.h"
#include "upgrade/program_starter.h"

#include <QApplication>

namespace {

constexpr quelm::WindowProgramHelp kHelp{
    "Cadwick", "SWITCH [UPGRADE_FOLDER]",
    "Upgrades a Quelm installation from a release unpacked in UPGRADE_FOLDER (by default the "
    "folder the program lies in), or installs the payroll link files of a payroll version, as "
    "SWITCH says (/qmupg full upgrade, /E program files only, /Sv9 ... /Sv320 link files; see the "
    "upgrade documentation). Started by a release's installer; shows a status window while it "
    "works. Exit status 1 when it showed an error, 0 otherwise."};

}  // namespace

int main(int argc, char** argv) {
    // Help and version are answered before any application object exists, and the status they
    // return ends the program at once.
    if (const auto answered = quelm::answerHelpOrVersion(argc, argv, kHelp)) {
        return *answered;
    }
    quelm::chooseWindowPlatformForMessages();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Upgrade Program"));
    quelm::EnvironmentMessageSeam messages;
    // The form is given the counting seam, so every error box it shows is counted, and the exit
    // status is taken from that count.
    quelm::upgrade::ErrorCountingSeam counted(messages);
    const quelm::Registry registry = quelm::Registry::fromEnvironment();
    quelm::upgrade::DetachedProgramStarter starter;
    // The program's name is dropped from the arguments. The program's own folder is passed as the
    // default upgrade folder.
    quelm::upgrade::TMainFrm form(counted, registry, starter, QApplication::arguments().mid(1),
                                  QApplication::applicationDirPath(),
                                  quelm::EnvironmentMessageSeam::onConsole());
    messages.setParent(&form);
    // The queued connection delivers quit only after the handler that emitted runFinished has
    // returned to the running event loop.
    QObject::connect(&form, &quelm::upgrade::TMainFrm::runFinished, &application,
                     &QCoreApplication::quit, Qt::QueuedConnection);
    form.show();
    QApplication::exec();
    // The exit status is 1 as soon as at least one error box was shown.
    return counted.errorsShown() > 0 ? 1 : 0;
}
