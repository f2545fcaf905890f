/*
 * Wraps a name in double quotes and doubles any quotes inside: a"b becomes "a""b".
 */
#include "platform/sqlite/sql_identifier.h"

namespace quelm {

QString quoteIdentifier(const QString& name) {
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

}  // namespace quelm
