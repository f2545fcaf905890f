#include "quelm_data/table_name.h"

namespace quelm::data {

QString reducedTableName(const QString& name, int maxLength) {
    // Names may carry folders of either system, and a drive.
    qsizetype start = 0;
    for (const QChar separator : {QLatin1Char('\\'), QLatin1Char('/'), QLatin1Char(':')}) {
        start = std::max(start, name.lastIndexOf(separator) + 1);
    }
    QString reduced = name.mid(start).left(maxLength);
    const qsizetype dot = reduced.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        reduced.truncate(dot);
    }
    return reduced.toUpper();
}

}  // namespace quelm::data
