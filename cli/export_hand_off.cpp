#include "cli/export_hand_off.h"

#include "cli/commands.h"
#include "cli/pass_command.h"

#include <QFile>
#include <QTemporaryDir>

namespace quelm::cli {

namespace {

qsizetype nonEmptyLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    qsizetype lines = 0;
    while (!file.atEnd()) {
        if (!file.readLine().trimmed().isEmpty()) {
            ++lines;
        }
    }
    return lines;
}

}  // namespace

int handOffToLink(const QString& file, const QString& saveErrorsTo, PassCounts& counts) {
    // The refused lines are counted from the saved error list: a temporary one when none is asked
    // for.
    const QTemporaryDir scratch;
    const QString errorList =
        saveErrorsTo.isEmpty() ? scratch.filePath(QStringLiteral("errors.txt")) : saveErrorsTo;
    const int status = runPassCommand({file, QStringLiteral("--save-errors"), errorList});
    counts.refused = static_cast<int>(nonEmptyLines(errorList));
    counts.posted = status == kStopped ? 0 : static_cast<int>(nonEmptyLines(file)) - counts.refused;
    return status;
}

}  // namespace quelm::cli
