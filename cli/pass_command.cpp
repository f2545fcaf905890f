/*
 * Reads the arguments of the pass command into PassOptions and hands the export file to runPass,
 * whose exit status it returns. Option combinations that cannot work are refused here, before
 * runPass checks or reads anything.
 */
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
    line.addOption(QStringLiteral("dry-run"),
                   QStringLiteral("show what each line would change, storing nothing"));
    line.addOption(QStringLiteral("yes"),
                   QStringLiteral("post a file that was already posted, or is older than a later "
                                  "run's hours, without asking"));
    // A false parse ends the command with kDone, and no run is started.
    if (!line.parse(arguments)) {
        return kDone;
    }
    const QString exportFile = line.onePositional(QStringLiteral("FILE"));
    if (line.isSet(QStringLiteral("save-errors")) &&
        line.value(QStringLiteral("save-errors")).isEmpty()) {
        line.refuse(QStringLiteral("--save-errors needs a file name"));
    }
    PassOptions options;
    options.saveErrorsTo = line.value(QStringLiteral("save-errors"));
    options.json = line.isSet(QStringLiteral("json"));
    options.dryRun = line.isSet(QStringLiteral("dry-run"));
    options.assumeYes = line.isSet(QStringLiteral("yes"));
    // A dry run stores nothing, so asking it to save an error list is a contradiction; it is
    // refused rather than silently skipped.
    if (options.dryRun && !options.saveErrorsTo.isEmpty()) {
        line.refuse(QStringLiteral("--dry-run stores nothing, --save-errors included"));
    }
    return runPass(exportFile, options).exitStatus;
}

}  // namespace quelm::cli
