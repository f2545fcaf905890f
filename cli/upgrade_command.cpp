#include "cli/upgrade_command.h"

#include "cli/commands.h"
#include "platform/registry/registry.h"
#include "platform/ui/console_message_seam.h"
#include "platform/ui/message_environment.h"
#include "upgrade/error_counting_seam.h"
#include "upgrade/program_starter.h"
#include "upgrade/status_view.h"
#include "upgrade/upgrade_run.h"

#include <QCoreApplication>
#include <QTextStream>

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
    if (arguments.contains(QLatin1String("--help")) || arguments.isEmpty()) {
        QTextStream(arguments.isEmpty() ? stderr : stdout)
            << "usage: quelm-payroll " << kUpgradeUsage
            << "\nSWITCH as the upgrade program Cadwick takes it (docs/upgrade.md)." << Qt::endl;
        return arguments.isEmpty() ? kStopped : kDone;
    }
    ConsoleMessageSeam console;
    console.setAnswers(answersFromEnvironment());
    upgrade::ErrorCountingSeam messages(console);
    NoStatusView view;
    const Registry registry = Registry::fromEnvironment();
    upgrade::DetachedProgramStarter starter;
    upgrade::UpgradeRun run({messages, view, registry, starter},
                            QCoreApplication::applicationDirPath());
    run.prepare(arguments);
    run.work();
    return messages.errorsShown() > 0 ? kStopped : kDone;
}

}  // namespace quelm::cli
