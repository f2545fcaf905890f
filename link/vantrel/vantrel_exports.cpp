// The link library's exported entry points. Each one copies its argument, sets up what it needs,
// and catches every failure at its boundary: nothing is thrown across an export.

#include "common/error.h"
#include "common/export_abi.h"
#include "common/format_settings.h"
#include "link/forms/about_box.h"
#include "link/forms/link_setup_form.h"
#include "link/forms/sage_progress_form.h"
#include "link/pass_to_sage.h"
#include "platform/payroll_store/store_connection.h"
#include "platform/registry/registry.h"
#include "platform/ui/qt/application_scope.h"
#include "platform/ui/qt/centre_on_screen.h"
#include "platform/ui/qt/environment_message_seam.h"

#include <QFile>

#include <exception>

namespace {

// The formats are forced as soon as the library is loaded.
[[maybe_unused]] const bool kFormatsApplied = [] {
    quelm::ApplyDateFormats();
    return true;
}();

template <typename Body>
void guarded(Body body) {
    try {
        const quelm::ApplicationScope application;
        quelm::EnvironmentMessageSeam messages;
        try {
            body(messages);
        } catch (const quelm::Error& error) {
            messages.error(error.text());
        } catch (const std::exception& error) {
            messages.error(QString::fromLocal8Bit(error.what()));
        }
    } catch (...) {
        // Nothing may cross the export, not even a failure to show the failure.
    }
}

}  // namespace

QUELM_EXPORT void QUELM_REGISTER_CALL PassHoursToSage(const char* dataFile) {
    const QString path = QFile::decodeName(quelm::readTextArgument(dataFile));
    guarded([&](quelm::EnvironmentMessageSeam& messages) {
        quelm::Registry registry = quelm::Registry::fromEnvironment();
        quelm::link::TSageProgressFrm window(messages);
        messages.setParent(&window);
        quelm::link::PassToSageRun run(
            {messages, window, quelm::payroll::storeConnectionFactory(), registry});
        window.attach(run);
        run.PassHoursToSage(path);
    });
}

QUELM_EXPORT void AboutLink() {
    guarded([](quelm::EnvironmentMessageSeam&) { quelm::link::showAboutBox(nullptr); });
}

QUELM_EXPORT void LinkSetup() {
    guarded([](quelm::EnvironmentMessageSeam& messages) {
        quelm::Registry registry = quelm::Registry::fromEnvironment();
        quelm::link::TLinkSetupFrm form(messages, registry);
        messages.setParent(&form);
        quelm::centreOnScreen(form);
        form.exec();
    });
}
