/*
 * Runs the upgrade program's steps from the command line. UpgradeRun gets a console message seam
 * wrapped in an error counter, a status view that discards everything, the registry from the
 * environment and a detached program starter, with the application's folder as its base. prepare
 * takes the switches given and work carries out the upgrade. The exit code depends only on whether
 * the counter saw an error message.
 */
#include "cli/upgrade_command.h"

#include "cli/command_line.h"
#include "platform/registry/registry.h"
#include "platform/ui/console_message_seam.h"
#include "platform/ui/message_environment.h"
#include "upgrade/error_counting_seam.h"
#include "upgrade/program_starter.h"
#include "upgrade/status_view.h"
#include "upgrade/upgrade_run.h"

#include <QCoreApplication>

namespace quelm::cli {

namespace {

// Nobody watches a status line here; the boxes say what matters.
class NoStatusView : public upgrade::StatusView {
public:
    void setStatus(const QString&) override {}
    void setCaption(const QString&) override {}
    void hideWindow() override {}
};

}  // namespace

int runUpgradeCommand(const QStringList& arguments) {
    CommandLine line(kUpgradeUsage);
    if (!line.parse(arguments)) {
        return kDone;
    }
    const QStringList switches = line.positional();
    // Only an empty list is refused here; what the switches mean is left to prepare.
    if (switches.isEmpty()) {
        line.refuse(QStringLiteral("SWITCH is missing (the switches are in docs/upgrade.md)"));
    }
    ConsoleMessageSeam console;
    console.setAnswers(answersFromEnvironment());
    upgrade::ErrorCountingSeam messages(console);
    NoStatusView view;
    const Registry registry = Registry::fromEnvironment();
    upgrade::DetachedProgramStarter starter;
    upgrade::UpgradeRun run({messages, view, registry, starter},
                            QCoreApplication::applicationDirPath());
    run.prepare(switches);
    run.work();
    return messages.errorsShown() > 0 ? kStopped : kDone;
}

}  // namespace quelm::cli
