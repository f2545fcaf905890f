/*
 * Makes a QApplication only when the process has none, and owns it for the scope's life.
 */
#include "platform/ui/qt/application_scope.h"

#include <QApplication>

namespace quelm {

namespace {
// QApplication keeps references to these, so they must outlive it.
int argumentCount = 1;
char programName[] = "quelm";
char* arguments[] = {programName, nullptr};
}  // namespace

ApplicationScope::ApplicationScope() {
    if (QCoreApplication::instance() == nullptr) {
        owned_ = std::make_unique<QApplication>(argumentCount, arguments);
    }
}

ApplicationScope::~ApplicationScope() = default;

}  // namespace quelm
