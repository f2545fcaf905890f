#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace quelm::cli {

struct PassOptions {
    QString saveErrorsTo;  // empty: the error list is not saved
    bool json = false;     // the summary as a JSON object on stdout, refused lines inside it
    // False: with json, nothing goes to stdout; the caller prints the result in its own JSON.
    bool printJson = true;
    // Works out what the run would do and prints it; nothing is stored.
    bool dryRun = false;
    // Posts a stale file without asking (a stale file is posted with a warning anyway when there
    // is no terminal to ask on).
    bool assumeYes = false;
    // The period and dates of the file, when the export that wrote it hands it over.
    QString filePeriod;
};

struct PassResult {
    int exitStatus = 0;  // kDone, kDoneWithRefusals or kStopped
    QString file;
    int lines = 0;
    int checked = 0;
    int posted = 0;
    int refused = 0;
    QStringList refusedLines;
    QStringList warnings;
    QStringList staleWarnings;
    bool cancelled = false;
    bool stopped = false;
    // Why the run stopped or was cancelled (the last error's text); empty when it ran through.
    QString reason;
};

// The summary `pass --json` prints, also the "pass" of `export --json`: the reason is null when
// the run ran through.
QJsonObject passJson(const PassResult& result);

// Posts a payroll export file as the link does, without windows, and prints what `pass` prints:
// status and progress on stderr, boxes as "error: ..." lines with the context a user needs after
// them, the refused lines on stdout (and in saveErrorsTo), then one summary line on stderr.
// Ctrl-C cancels after the line being posted. A saveErrorsTo that cannot or must not be written
// (the export file, the payroll company, a settings file of the system) is refused with an Error
// before anything is read or posted.
PassResult runPass(const QString& exportFile, const PassOptions& options);

// Refuses with an Error an error list `out` that must not or cannot be written (see
// checkOutputTarget), `exportFile` included: a list must be writable before a line is posted,
// as a list lost after posting cannot be made again.
void checkErrorListTarget(const QString& out, const QString& exportFile);

}  // namespace quelm::cli
