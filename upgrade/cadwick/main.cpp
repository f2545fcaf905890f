// Cadwick: brings a new release into a Quelm installation, or installs the payroll link files,
// as its one switch says. Exit status 1 when it showed an error box, 0 otherwise.

#include "platform/registry/registry.h"
#include "platform/ui/qt/environment_message_seam.h"
#include "upgrade/cadwick/main_frm.h"
#include "upgrade/error_counting_seam.h"
#include "upgrade/program_starter.h"

#include <QApplication>

int main(int argc, char** argv) {
    quelm::chooseWindowPlatformForMessages();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Upgrade Program"));
    quelm::EnvironmentMessageSeam messages;
    quelm::upgrade::ErrorCountingSeam counted(messages);
    const quelm::Registry registry = quelm::Registry::fromEnvironment();
    quelm::upgrade::DetachedProgramStarter starter;
    quelm::upgrade::TMainFrm form(counted, registry, starter, QApplication::arguments().mid(1),
                                  QApplication::applicationDirPath(),
                                  quelm::EnvironmentMessageSeam::onConsole());
    messages.setParent(&form);
    QObject::connect(&form, &quelm::upgrade::TMainFrm::runFinished, &application,
                     &QCoreApplication::quit, Qt::QueuedConnection);
    form.show();
    QApplication::exec();
    return counted.errorsShown() > 0 ? 1 : 0;
}
