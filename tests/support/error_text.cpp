/*
 * Runs an action and gives back a thrown project Error's text, or kNoError when nothing is thrown.
 */
#include "tests/support/error_text.h"

#include "common/error.h"

namespace quelm::testing {

QString errorTextOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& error) {
        return error.text();
    }
    return QString::fromLatin1(kNoError);
}

}  // namespace quelm::testing
