#include "cli/pass_command.h"

#include "cli/command_line.h"
#include "cli/pass_run.h"

namespace quelm::cli {

int runPassCommand(const QStringList& arguments) {
    CommandLine line(kPassUsage);
    line.addOption(QStringLiteral("save-errors"),
                   QStringLiteral("also save the refused lines in OUT, checked before posting"),
                   QStringLiteral("OUT"));
    line.addOption(QStringLiteral("json"),
                   QStringLiteral("print the summary and the refused lines as one JSON object"));
    if (!line.parse(arguments)) {
        return kDone;
    }
    const QString exportFile = line.onePositional(QStringLiteral("FILE"));
    if (line.isSet(QStringLiteral("save-errors")) &&
        line.value(QStringLiteral("save-errors")).isEmpty()) {
        line.refuse(QStringLiteral("--save-errors needs a file name"));
    }
    return runPass(exportFile,
                   {line.value(QStringLiteral("save-errors")), line.isSet(QStringLiteral("json"))})
        .exitStatus;
}

}  // namespace quelm::cli
