/*
 * Reads a date option by trying DD/MM/YYYY, then YYYY-MM-DD, and refuses through the CommandLine
 * when neither gives a valid date.
 */
#include "cli/date_option.h"

#include "cli/command_line.h"

namespace quelm::cli {

QDate dateOption(const CommandLine& line, const QString& name) {
    const QString text = line.value(name);
    for (const QString& form : {QStringLiteral("dd/MM/yyyy"), QStringLiteral("yyyy-MM-dd")}) {
        // An impossible day such as 31/02/2024 fails both forms and is refused.
        const QDate date = QDate::fromString(text, form);
        if (date.isValid()) {
            return date;
        }
    }
    line.refuse(
        QStringLiteral("--%1 needs a date as DD/MM/YYYY or YYYY-MM-DD, not '%2'").arg(name, text));
}

}  // namespace quelm::cli
