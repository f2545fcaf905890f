// A stand-in for the link library, for the programs that load it by name: each entry point adds
// a line naming itself (and its argument) to the file that QUELM_STAND_IN_CALLS names. Built once
// with the three entry points and once with AboutLink only. Its pass lets pending window messages
// through, as the link's run does, so that a test can click and close while it works.

#include "common/export_abi.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace {

void note(const char* call, const char* argument) {
    const char* record = std::getenv("QUELM_STAND_IN_CALLS");
    if (record == nullptr) {
        return;
    }
    if (std::FILE* file = std::fopen(record, "a")) {
        std::fprintf(file, argument != nullptr ? "%s %s\n" : "%s\n", call, argument);
        std::fclose(file);
    }
}

}  // namespace

QUELM_EXPORT void AboutLink() {
    note("AboutLink", nullptr);
}

#ifndef QUELM_STAND_IN_ABOUT_ONLY
QUELM_EXPORT void QUELM_REGISTER_CALL PassHoursToSage(const char* dataFile) {
    note("PassHoursToSage", quelm::readTextArgument(dataFile).constData());
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::processEvents();
    }
}

QUELM_EXPORT void LinkSetup() {
    note("LinkSetup", nullptr);
}
#endif
