#include "cli/demo_command.h"

#include "cli/command_line.h"
#include "cli/date_option.h"
#include "common/checked_save_file.h"
#include "common/error.h"
#include "common/windows1252.h"
#include "demo/demo_company.h"
#include "demo/demo_data_folder.h"
#include "link/link_settings.h"
#include "link/posting_journal.h"
#include "platform/payroll_store/company_store.h"
#include "platform/registry/registry.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTextStream>

namespace quelm::cli {

namespace {

// Works number, rate number, hours, as the export writes them; 9999 is no payroll employee.
const char kExportLines[] =
    "\"1001\",\"1\",\"37.50\"\r\n"
    "\"1001\",\"2\",\"4.00\"\r\n"
    "\"1002\",\"1\",\"40.00\"\r\n"
    "\"1003\",\"1\",\"22.75\"\r\n"
    "\"1003\",\"3\",\"2.50\"\r\n"
    "\"a17\",\"1\",\"16.00\"\r\n"
    "\"9999\",\"1\",\"8.00\"\r\n";

// A fresh password for every demonstration, so that none is built in.
QString randomPassword() {
    static const QString letters =
        QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghjkmnpqrstuvwxyz23456789");
    QString password;
    for (int i = 0; i < 16; ++i) {
        password.append(letters.at(QRandomGenerator::system()->bounded(letters.size())));
    }
    return password;
}

// As the setup dialog's OK does: the user, the password and the demonstration company checked
// as the active database, other listed databases kept.
void pointSettingsAt(const QString& store, const QString& password) {
    Registry registry = Registry::fromEnvironment();
    LinkSettings loaded;
    try {
        loaded = loadSetupSettings(registry);
    } catch (const Error&) {
        // Unreadable settings are replaced, as the dialog starts afresh from them.
    }
    SetupSettings settings = toSetupSettings(loaded);
    settings.user = QStringLiteral("MANAGER");
    settings.password = password;
    bool listed = false;
    for (DatabaseEntry& entry : settings.databases) {
        entry.checked = entry.path == store;
        listed = listed || entry.checked;
    }
    if (!listed) {
        settings.databases.append({store, true});
    }
    saveSetupSettings(registry, settings);
}

void writeExportFile(const QString& path) {
    const QByteArray bytes = toWindows1252(QString::fromLatin1(kExportLines));
    if (const std::optional<QString> cause = saveFileContents(path, bytes)) {
        throw Error(QStringLiteral("Cannot write %1: %2").arg(path, *cause));
    }
}

void removeJournalOf(const QString& store) {
    const QString journal = link::PostingJournal::pathFor(store);
    for (const QString& file : {journal, journal + QStringLiteral("-journal")}) {
        if (QFileInfo::exists(file) && !QFile::remove(file)) {
            throw Error(
                QStringLiteral("Cannot remove the demonstration's posting journal %1").arg(file));
        }
    }
}

}  // namespace

int runDemoCommand(const QStringList& arguments) {
    CommandLine line(kDemoUsage);
    line.addOption(QStringLiteral("today"),
                   QStringLiteral("the last day of the daily rates (default: today)"),
                   QLatin1String(kDateForms));
    if (!line.parse(arguments)) {
        return kDone;
    }
    const QDir folder(line.onePositional(QStringLiteral("DIR")));
    const QDate today = line.isSet(QStringLiteral("today"))
                            ? dateOption(line, QStringLiteral("today"))
                            : QDate::currentDate();
    // The demonstration rewrites the link settings: never those of a real installation.
    if (qEnvironmentVariableIsEmpty("QUELM_REGISTRY")) {
        throw Error(QStringLiteral(
            "demo: set QUELM_REGISTRY to the folder of the registry the demonstration may use"));
    }
    if (!QDir().mkpath(folder.path())) {
        throw Error(QStringLiteral("Cannot create folder %1").arg(folder.path()));
    }
    const QString store = folder.absoluteFilePath(QStringLiteral("payroll.mdb"));
    const QString exportFile = folder.absoluteFilePath(QStringLiteral("APAY.TXT"));
    const QString dataFolder = folder.absoluteFilePath(QStringLiteral("quelm"));
    const QString password = randomPassword();

    // A demonstration starts afresh: its company is new, and so is the company's journal.
    removeJournalOf(store);
    payroll::createCompanyStore(store, demo::demonstrationCompany(password), true);
    pointSettingsAt(store, password);
    writeExportFile(exportFile);
    demo::makeDemoDataFolder(dataFolder, today);

    QTextStream out(stdout);
    out << "payroll company:   " << store << '\n'
        << "link settings:     " << Registry::fromEnvironment().hiveFile(Hive::CurrentUser) << '\n'
        << "export file:       " << exportFile << '\n'
        << "Quelm data folder: " << dataFolder << " (daily rates up to "
        << today.toString(Qt::ISODate) << ")\n";
    return kDone;
}

}  // namespace quelm::cli
