/*
 * Holds the table of every command switch the upgrade accepts and looks words up in it. Upgrade
 * switches give a run kind, a folder source and a product kind. Link switches list the payroll
 * files they install, each with its transfer and whether it is registered, and product link
 * switches also carry a yes/no question. findSwitch builds the list once on first use and returns
 * a copy of the first entry whose name equals the word exactly.
 */
#include "upgrade/command_switches.h"

#include "platform/library/deliverable_library.h"

#include <array>
#include <utility>

namespace quelm::upgrade {

namespace {

// The numbered link switches and the version of the payroll data objects each installs.
constexpr std::array<std::pair<const char*, int>, 40> kNumberedSwitches = {{
    {"/Sv15", 151},  {"/Sv152", 152}, {"/Sv160", 160},  {"/Sv161", 161},  {"/Sv170", 170},
    {"/Sv171", 171}, {"/Sv180", 180}, {"/Sv190", 190},  {"/Sv191", 191},  {"/Sv192", 192},
    {"/Sv200", 200}, {"/Sv201", 201}, {"/Sv202", 202},  {"/Sv210", 210},  {"/Sv211", 211},
    {"/Sv213", 213}, {"/Sv220", 220}, {"/Sv2203", 223}, {"/Sv2204", 224}, {"/Sv230", 230},
    {"/Sv240", 240}, {"/Sv241", 241}, {"/Sv251", 251},  {"/Sv252", 252},  {"/Sv253", 253},
    {"/Sv260", 260}, {"/Sv261", 261}, {"/Sv262", 262},  {"/Sv271", 271},  {"/Sv273", 273},
    {"/Sv274", 274}, {"/Sv280", 280}, {"/Sv281", 281},  {"/Sv282", 282},  {"/Sv300", 300},
    {"/Sv301", 301}, {"/Sv302", 302}, {"/Sv310", 310},  {"/Sv311", 311},  {"/Sv320", 320},
}};
// From this version on the payroll also needs its application contexts library.
constexpr int kFirstVersionWithContexts = 190;

// Files are unregistered unless the caller says otherwise.
LinkFile file(const char* name, Transfer transfer, bool registered = false) {
    return {QLatin1String(name), transfer, registered};
}

// Plimsey's file name comes from DeliverableLibrary::fileNameOf, and it is marked as registered.
LinkFile plimsey(Transfer transfer) {
    return {DeliverableLibrary::fileNameOf(QStringLiteral("Plimsey")), transfer, true};
}

QList<LinkFile> versionNine() {
    return {file("Paydbl.dll", Transfer::PlainMove)};
}

QList<LinkFile> versionEleven() {
    return {file("PaySDOUI110.dll", Transfer::PlainMove), plimsey(Transfer::PlainMove),
            file("PaySdo110.dll", Transfer::PlainMove, true)};
}

QList<LinkFile> versionTwelve() {
    return {file("Paydbl.dll", Transfer::PlainMove), plimsey(Transfer::CopyWithBackup),
            file("PaySDOUI121.dll", Transfer::CopyWithBackup),
            file("PaySdo121.dll", Transfer::CopyWithBackup, true)};
}

// "PAYSDOUI" + n + ".DLL", "PAYSDO" + n + ".DLL" (registered), Plimsey (registered).
QList<LinkFile> numberedVersion(int version) {
    // For example, 132 gives PAYSDOUI132.DLL, PAYSDO132.DLL and Plimsey. 190 adds the contexts
    // library as a fourth file, while 132 stays below 190 and gets three.
    const QString number = QString::number(version);
    QList<LinkFile> files = {
        {QStringLiteral("PAYSDOUI%1.DLL").arg(number), Transfer::MoveWithBackup, false},
        {QStringLiteral("PAYSDO%1.DLL").arg(number), Transfer::MoveWithBackup, true},
        plimsey(Transfer::MoveWithBackup)};
    if (version >= kFirstVersionWithContexts) {
        files.append(file("SagePayrollApplicationContexts.dll", Transfer::MoveWithBackup));
    }
    return files;
}

CommandSwitch upgradeSwitch(const char* name, RunKind kind, FolderSource folders,
                            int productKind = -1) {
    CommandSwitch found;
    found.name = QLatin1String(name);
    found.kind = kind;
    found.folders = folders;
    found.productKind = productKind;
    return found;
}

CommandSwitch linkSwitch(const QString& name, FolderSource folders, QList<LinkFile> files) {
    CommandSwitch found;
    found.name = name;
    found.kind = RunKind::LinkOnly;
    found.folders = folders;
    found.linkFiles = std::move(files);
    return found;
}

CommandSwitch productLinkSwitch(const char* name, FolderSource folders, const char* text,
                                QList<LinkFile> files) {
    CommandSwitch found = linkSwitch(QLatin1String(name), folders, std::move(files));
    // The question's first value depends only on the folder source: one fixed name for
    // OstravelFolders and the other for any other source.
    found.question =
        SwitchQuestion{folders == FolderSource::OstravelFolders ? QStringLiteral("Ostravel")
                                                                : QStringLiteral("Lunvik"),
                       QLatin1String(text)};
    return found;
}

QList<CommandSwitch> allSwitches() {
    constexpr char kAsk[] = "Do you wish to install the Vantrel?";
    // Order matters in two ways: findSwitch returns the first match, and the index used below
    // depends on the position of each entry.
    QList<CommandSwitch> switches = {
        upgradeSwitch("/R", RunKind::Full, FolderSource::Nowhere),
        upgradeSwitch("/qmupg", RunKind::Full, FolderSource::QuelmIni),
        upgradeSwitch("/E", RunKind::ProgramFiles, FolderSource::QuelmIni),
        upgradeSwitch("/osupg", RunKind::Full, FolderSource::ProductKey, 0),
        upgradeSwitch("/lvupg", RunKind::Full, FolderSource::ProductKey, 1),
        upgradeSwitch("/qnupg", RunKind::Full, FolderSource::ProductKey, 1),
        upgradeSwitch("/vkupg", RunKind::Full, FolderSource::ProductKey, 2),
        upgradeSwitch("/kbupg", RunKind::Full, FolderSource::ProductKey, 3),
        linkSwitch(QStringLiteral("/Sv9"), FolderSource::Nowhere, versionNine()),
        linkSwitch(QStringLiteral("/Sv10"), FolderSource::Nowhere, {}),
        linkSwitch(QStringLiteral("/Sv11"), FolderSource::Nowhere, versionEleven()),
        linkSwitch(QStringLiteral("/Sv12"), FolderSource::Nowhere, versionTwelve()),
        linkSwitch(QStringLiteral("/Sv13"), FolderSource::QuelmIni, numberedVersion(132)),
        linkSwitch(QStringLiteral("/Sv14"), FolderSource::QuelmIni, numberedVersion(141)),
        productLinkSwitch("/OS", FolderSource::OstravelFolders, kAsk, versionEleven()),
        productLinkSwitch("/OS12", FolderSource::OstravelFolders, kAsk, versionTwelve()),
        productLinkSwitch("/OS13", FolderSource::OstravelFolders,
                          "Do you wish to install the Vantrel v13?", numberedVersion(132)),
        productLinkSwitch("/OS14", FolderSource::OstravelFolders,
                          "Do you wish to install the Vantrel ?", numberedVersion(141)),
        productLinkSwitch("/LV12", FolderSource::LunvikFolders, kAsk, versionTwelve()),
        productLinkSwitch("/LV13", FolderSource::LunvikFolders, kAsk, numberedVersion(132)),
        productLinkSwitch("/LV14", FolderSource::LunvikFolders, kAsk, numberedVersion(141)),
    };
    // Index 5 is "/qnupg", counting from "/R" at 0, so inserting an entry above it would move this
    // flag onto a different switch.
    switches[5].clearsLunvik = true;
    // The numbered switches are appended after the fixed ones. The version they carry, not their
    // name, sets the file names, so "/Sv2203" installs PAYSDO223.DLL.
    for (const auto& [name, version] : kNumberedSwitches) {
        switches.append(
            linkSwitch(QLatin1String(name), FolderSource::QuelmIni, numberedVersion(version)));
    }
    return switches;
}

}  // namespace

std::optional<CommandSwitch> findSwitch(const QString& word) {
    // The function-local static is built on the first call, with its initialisation guaranteed to
    // happen once even across threads.
    static const QList<CommandSwitch> switches = allSwitches();
    for (const CommandSwitch& candidate : switches) {
        // QString equality is case sensitive, so "/QMUPG" finds nothing and the run stops with
        // kNoSwitches.
        if (candidate.name == word) {
            return candidate;
        }
    }
    return std::nullopt;
}

}  // namespace quelm::upgrade
