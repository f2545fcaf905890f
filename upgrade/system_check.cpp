#include "upgrade/system_check.h"

#include "common/shared_file_mode.h"
#include "platform/db/engine_error.h"
#include "platform/ui/message_seam.h"
#include "quelm_data/ta_table.h"
#include "upgrade/prepared_run.h"

#include <QFileInfo>

#include <optional>

namespace quelm::upgrade {

namespace {

const QString kAbsenceCodesTable = QStringLiteral("abscodes.db");

const QString kAnotherApplication = QStringLiteral(
    "Another application appears to be accessing the data files.  Please close down all copies "
    "of Quelm/Pelvane.  Click Retry to check system again or Cancel to stop the installation.");

const QString kTerminate = QStringLiteral(".  The Upgrade will now terminate.");

// A data folder missing or closed to this user is no other program's doing: the run ends saying
// so instead of asking to close the others.
std::optional<QString> dataFolderProblem(const QString& folder) {
    if (folder.isEmpty()) {
        return QStringLiteral("No Quelm data folder is set") + kTerminate;
    }
    const QFileInfo info(folder);
    if (!info.isDir()) {
        return QStringLiteral("The Quelm data folder %1 does not exist").arg(folder) + kTerminate;
    }
    if (!info.isReadable() || !info.isExecutable()) {
        return QStringLiteral("This user may not read the Quelm data folder: ") +
               accessProblem(folder) + kTerminate;
    }
    return std::nullopt;
}

// Only another program's open or edit is worth a retry.
bool heldByAnother(const db::EngineError& failure) {
    return failure.code() == db::EngineErrorCode::TableBusy ||
           failure.code() == db::EngineErrorCode::RecordLocked;
}

void cleanAbsenceCodes(data::TTATable& table) {
    table.SetTableName(kAbsenceCodesTable);
    table.SetReadOnly(false);
    table.SetExclusive(true);
    try {
        table.Open();
        table.First();
        while (!table.Eof()) {
            if (table.FieldByName(QStringLiteral("CodeNo")).AsInteger() >= 16) {
                table.Delete();
            } else {
                table.Next();
            }
        }
        table.Close();
    } catch (...) {
        table.Close();
        throw;
    }
}

// False when a table is held by another program; throws the failure of a table that cannot be
// opened for any other reason.
bool exclusiveCheck(const PreparedRun& run, data::TTATable& table, MessageSeam& messages) {
    run.log.write(QStringLiteral("DatabaseFiles"), QStringLiteral("Count"),
                  QString::number(run.tableList.size()));
    run.log.write(QStringLiteral("DatabaseFiles"), QStringLiteral("DBPath"), run.dataFolder);
    bool allOpened = true;
    for (const QString& name : run.tableList) {
        table.SetTableName(name);
        try {
            table.Open();
            table.Close();
            run.log.write(QStringLiteral("DatabaseFiles"), name, QStringLiteral("OK"));
        } catch (const db::EngineError& failure) {
            table.Close();
            run.log.write(QStringLiteral("DatabaseFiles"), name, QStringLiteral("FAILED"));
            if (!heldByAnother(failure)) {
                throw;
            }
            allOpened = false;
        }
        messages.processPendingMessages();
    }
    return allOpened;
}

// Opens every table until all open or nobody asks to retry.
bool exclusiveCheckWithRetries(const PreparedRun& run, data::TTATable& table,
                               MessageSeam& messages) {
    for (;;) {
        if (exclusiveCheck(run, table, messages)) {
            run.log.write(QStringLiteral("Debug"), QStringLiteral("CheckPoint12"),
                          QStringLiteral("OK"));
            return true;
        }
        // Cancel is the default, so that a run nobody answers ends instead of looping.
        const Message box{MessageKind::Error,
                          kAnotherApplication,
                          {},
                          MessageButton::Retry | MessageButton::Cancel,
                          MessageButton::Cancel};
        if (messages.show(box) != MessageButton::Retry) {
            return false;
        }
    }
}

}  // namespace

bool systemCheck(const PreparedRun& run, data::TTATable& table, MessageSeam& messages) {
    try {
        const bool folderValid = !run.dataFolder.isEmpty() && QFileInfo(run.dataFolder).isDir();
        run.log.write(
            QStringLiteral("IniFile"), QStringLiteral("DBPath"),
            (folderValid ? QStringLiteral("OK ") : QStringLiteral("INVALID ")) + run.dataFolder);
        // Without a data folder the engine would look in the working folder instead.
        if (const std::optional<QString> problem = dataFolderProblem(run.dataFolder)) {
            messages.error(*problem);
            return false;
        }
        if (run.tableList.isEmpty()) {
            messages.error(
                QStringLiteral("The Quelm data folder %1 holds no tables").arg(run.dataFolder) +
                kTerminate);
            return false;
        }
        std::optional<QString> cleanupFailure;
        try {
            cleanAbsenceCodes(table);
        } catch (const std::exception& failure) {
            cleanupFailure = QString::fromUtf8(failure.what());
        }
        try {
            if (!exclusiveCheckWithRetries(run, table, messages)) {
                return false;
            }
        } catch (const db::EngineError& failure) {
            messages.error(QStringLiteral("Unable to open the data files: ") + failure.text() +
                           kTerminate);
            return false;
        }
        if (cleanupFailure) {
            // Every table opened, yet the run cannot go on: it says why instead of ending mute.
            messages.error(QStringLiteral("Unable to clean up the absence codes (") +
                           kAbsenceCodesTable + QStringLiteral("): ") + *cleanupFailure +
                           kTerminate);
            return false;
        }
        run.log.write(QStringLiteral("Results"), QStringLiteral("Install"), QStringLiteral("OK"));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace quelm::upgrade
