// The export library's one entry point, called by the Quelm main program with its data folder.
// The argument is copied at entry, and nothing is thrown across the export.

#include "common/export_abi.h"
#include "common/format_settings.h"
#include "export/forms/payroll_sel_form.h"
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

}  // namespace

QUELM_EXPORT void QUELM_REGISTER_CALL DoPayroll(const char* dataFolder) {
    const QString folder = QFile::decodeName(quelm::readTextArgument(dataFolder));
    try {
        const quelm::ApplicationScope application;
        quelm::EnvironmentMessageSeam messages;
        try {
            quelm::exporting::TPayrollSel dialog({messages});
            messages.setParent(&dialog);
            quelm::centreOnScreen(dialog);
            dialog.setDataFolder(folder);
            dialog.RunExport();
        } catch (const std::exception&) {
            messages.setParent(nullptr);
            messages.error(QStringLiteral("Payroll Object Creation Failed"));
        }
    } catch (...) {
        // Nothing may cross the export, not even a failure to show the failure.
    }
}
