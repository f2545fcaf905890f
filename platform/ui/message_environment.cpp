/*
 * Reads the QUELM_MESSAGES and QUELM_ANSWERS variables and maps button words onto MessageButton
 * values through a fixed table of seven lowercase names.
 */
#include "platform/ui/message_environment.h"

#include <array>
#include <utility>

namespace quelm {

namespace {

constexpr std::array<std::pair<const char*, MessageButton>, 7> kButtonNames = {{
    {"ok", MessageButton::Ok},
    {"cancel", MessageButton::Cancel},
    {"yes", MessageButton::Yes},
    {"no", MessageButton::No},
    {"retry", MessageButton::Retry},
    {"abort", MessageButton::Abort},
    {"ignore", MessageButton::Ignore},
}};

}  // namespace

bool consoleMessagesChosen() {
    // The match is exact and case-sensitive; any other value, or none at all, returns false.
    return qEnvironmentVariable("QUELM_MESSAGES") == QLatin1String("console");
}

MessageButton buttonNamed(const QString& name) {
    // The name is trimmed and lowercased, so " Retry " matches "retry".
    const QString wanted = name.trimmed().toLower();
    for (const auto& [text, button] : kButtonNames) {
        if (wanted == QLatin1String(text)) {
            return button;
        }
    }
    return MessageButton::None;
}

QList<MessageButton> answersFromEnvironment() {
    QList<MessageButton> answers;
    const QString list = qEnvironmentVariable("QUELM_ANSWERS");
    if (list.trimmed().isEmpty()) {
        return answers;
    }
    // Empty pieces stay: "retry,,cancel" yields Retry, None, Cancel, so each position still stands
    // for one box.
    for (const QString& name : list.split(QLatin1Char(','))) {
        answers.append(buttonNamed(name));
    }
    return answers;
}

}  // namespace quelm
