#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace quelm::upgrade {

enum class RunKind { Full, ProgramFiles, LinkOnly };

// Where a switch takes the data and program folders from.
enum class FolderSource { Nowhere, QuelmIni, ProductKey, OstravelFolders, LunvikFolders };

// How one payroll link file is put in place.
enum class Transfer { PlainMove, CopyWithBackup, MoveWithBackup };

// Our own libraries carry the platform's file names ("Plimsey.so"); the payroll vendor's files
// keep theirs.
struct LinkFile {
    QString name;
    Transfer transfer = Transfer::PlainMove;
    bool registered = false;
};

// The question a product link switch asks first.
struct SwitchQuestion {
    QString caption;
    QString text;
};

struct CommandSwitch {
    QString name;
    RunKind kind = RunKind::Full;
    FolderSource folders = FolderSource::Nowhere;
    int productKind = -1;  // the product registry key, for FolderSource::ProductKey
    bool clearsLunvik = false;
    std::optional<SwitchQuestion> question;
    // The payroll link files of a link-only run, in the order they are put in place.
    QList<LinkFile> linkFiles;
};

// The switch named exactly (letter case counts); nullopt for any other word.
std::optional<CommandSwitch> findSwitch(const QString& word);

}  // namespace quelm::upgrade
