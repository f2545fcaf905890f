// Trimbo: the link test console, built with the link's own code and run in its own process.

#include "common/format_settings.h"
#include "dev_tools/trimbo/test_units.h"
#include "platform/payroll_store/store_connection.h"
#include "platform/registry/registry.h"
#include "platform/ui/qt/environment_message_seam.h"

#include <QApplication>

int main(int argc, char** argv) {
    quelm::chooseWindowPlatformForMessages();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trimbo"));
    quelm::ApplyDateFormats();
    quelm::EnvironmentMessageSeam messages;
    quelm::Registry registry = quelm::Registry::fromEnvironment();
    quelm::trimbo::TForm1 form({messages, registry, quelm::payroll::storeConnectionFactory()});
    messages.setParent(&form);
    form.show();
    return QApplication::exec();
}
