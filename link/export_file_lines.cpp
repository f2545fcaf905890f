#include "link/export_file_lines.h"

#include "common/error.h"
#include "common/windows1252.h"

#include <QDir>
#include <QFile>

namespace quelm::link {

QStringList readExportFileLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Error(QStringLiteral("Cannot open file \"%1\". %2")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
    }
    const QString text = fromWindows1252(file.readAll());
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar character = text.at(i);
        if (character != QLatin1Char('\r') && character != QLatin1Char('\n')) {
            continue;
        }
        lines.append(text.mid(start, i - start));
        if (character == QLatin1Char('\r') && i + 1 < text.size() &&
            text.at(i + 1) == QLatin1Char('\n')) {
            ++i;
        }
        start = i + 1;
    }
    if (start < text.size()) {
        lines.append(text.mid(start));
    }
    return lines;
}

}  // namespace quelm::link
