/*
 * Reads a bounded export file, decodes it from Windows-1252 and splits the text into lines by
 * hand, so a lone CR also ends a line.
 */
#include "link/export_file_lines.h"

#include "common/bounded_file.h"
#include "common/error.h"
#include "common/windows1252.h"

#include <QDir>

namespace quelm::link {

QStringList readExportFileLines(const QString& path) {
    QString failure;
    const std::optional<QByteArray> bytes = readBoundedFile(path, kMostExportFileBytes, failure);
    if (!bytes) {
        // The reason follows a sentence in the message, so its first letter is raised.
        failure[0] = failure.at(0).toUpper();
        throw Error(QStringLiteral("Cannot open file \"%1\". %2")
                        .arg(QDir::toNativeSeparators(path), failure));
    }
    const QString text = fromWindows1252(*bytes);
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar character = text.at(i);
        if (character != QLatin1Char('\r') && character != QLatin1Char('\n')) {
            continue;
        }
        lines.append(text.mid(start, i - start));
        // CR LF is one line end: "a\r\nb" gives two lines, "a\n\nb" three.
        if (character == QLatin1Char('\r') && i + 1 < text.size() &&
            text.at(i + 1) == QLatin1Char('\n')) {
            ++i;
        }
        start = i + 1;
    }
    // Text that ends in a line end adds no empty last line.
    if (start < text.size()) {
        lines.append(text.mid(start));
    }
    return lines;
}

}  // namespace quelm::link
