#include "upgrade/system_check.h"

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

bool exclusiveCheck(const PreparedRun& run, data::TTATable& table, MessageSeam& messages) {
    run.log.write(QStringLiteral("DatabaseFiles"), QStringLiteral("Count"),
                  QString::number(run.tableList.size()));
    if (run.tableList.isEmpty()) {
        return false;
    }
    run.log.write(QStringLiteral("DatabaseFiles"), QStringLiteral("DBPath"), run.dataFolder);
    bool allOpened = true;
    for (const QString& name : run.tableList) {
        table.SetTableName(name);
        try {
            table.Open();
            table.Close();
            run.log.write(QStringLiteral("DatabaseFiles"), name, QStringLiteral("OK"));
        } catch (const std::exception&) {
            table.Close();
            run.log.write(QStringLiteral("DatabaseFiles"), name, QStringLiteral("FAILED"));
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
        bool passed = folderValid;
        std::optional<QString> cleanupFailure;
        if (folderValid) {
            try {
                cleanAbsenceCodes(table);
            } catch (const std::exception& failure) {
                passed = false;
                cleanupFailure = QString::fromUtf8(failure.what());
            }
        }
        if (!exclusiveCheckWithRetries(run, table, messages)) {
            passed = false;
        } else if (cleanupFailure) {
            // Every table opened, yet the run cannot go on: it says why instead of ending mute.
            messages.error(QStringLiteral("Unable to clean up the absence codes (") +
                           kAbsenceCodesTable + QStringLiteral("): ") + *cleanupFailure +
                           QStringLiteral(".  The Upgrade will now terminate."));
        }
        if (passed) {
            run.log.write(QStringLiteral("Results"), QStringLiteral("Install"),
                          QStringLiteral("OK"));
        }
        return passed;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace quelm::upgrade
