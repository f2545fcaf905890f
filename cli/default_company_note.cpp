/*
 * Returns a hint about naming the company in the link settings when the text cites the built-in
 * default database path, matched without regard to case, and otherwise an empty string.
 */
#include "cli/default_company_note.h"

#include "link/link_settings.h"

namespace quelm::cli {

QString defaultCompanyNote(const QString& text) {
    const QString path = QLatin1String(kRunDefaultDatabase);
    if (!text.contains(path, Qt::CaseInsensitive)) {
        return {};
    }
    return QStringLiteral(
               "  '%1' is the default company of an empty set-up: no company is chosen in the "
               "link settings; choose it with quelm-payroll settings set --use-db PATH")
        .arg(path);
}

}  // namespace quelm::cli
