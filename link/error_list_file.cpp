/*
 * Encodes each error as Windows-1252 followed by CR LF and hands the whole buffer to
 * saveFileContents, whose returned reason, when present, becomes the thrown Error's text.
 */
#include "link/error_list_file.h"

#include "common/checked_save_file.h"
#include "common/error.h"
#include "common/windows1252.h"

#include <QDir>

namespace quelm::link {

void saveErrorList(const QString& path, const QStringList& errors) {
    QByteArray bytes;
    for (const QString& error : errors) {
        bytes.append(toWindows1252(error));
        bytes.append("\r\n");
    }
    if (const std::optional<QString> cause = saveFileContents(path, bytes)) {
        throw Error(QStringLiteral("Cannot create file \"%1\". %2")
                        .arg(QDir::toNativeSeparators(path), *cause));
    }
}

}  // namespace quelm::link
