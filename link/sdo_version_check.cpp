#include "link/sdo_version_check.h"

#include "common/format_settings.h"
#include "platform/registry/registry.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>

namespace quelm::link {

namespace {

const QString kAppPathsKey =
    QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\PAYROLL.EXE");
const QString kLibraryName = QStringLiteral("PaySdo320.dll");
const QString kLibraryBuildTime = QStringLiteral("26/02/2026 06:12");
constexpr qint64 kLibrarySize = 287744;
constexpr qint64 kTimeToleranceSeconds = 2 * 60 * 60;

bool endsInSeparator(const QString& folder) {
    return folder.endsWith(QLatin1Char('\\')) || folder.endsWith(QLatin1Char('/'));
}

// The program's folder from its path, for an App Paths entry without a "Path" value.
QString folderOf(const QString& programPath) {
    const qsizetype last = std::max(programPath.lastIndexOf(QLatin1Char('\\')),
                                    programPath.lastIndexOf(QLatin1Char('/')));
    return last < 0 ? QString() : programPath.left(last + 1);
}

// File dates carry whole seconds in steps of two.
QDateTime fileDateTime(const QFileInfo& file) {
    QDateTime when = file.lastModified().toLocalTime();
    const QTime time = when.time();
    when.setTime(QTime(time.hour(), time.minute(), time.second() - time.second() % 2));
    return when;
}

}  // namespace

bool CheckSdoVersion(const Registry& registry) {
    const std::optional<RegistryKey> appPaths = registry.readKey(Hive::LocalMachine, kAppPathsKey);
    if (!appPaths) {
        return true;
    }
    const QString programPath = appPaths->readString(QString()).value_or(QString());
    QString folder = appPaths->readString(QStringLiteral("Path")).value_or(QString());
    if (programPath.isEmpty() || !QFileInfo(programPath).isFile()) {
        return true;
    }
    if (folder.isEmpty()) {
        folder = folderOf(programPath);
    }
    if (!folder.isEmpty() && !endsInSeparator(folder)) {
        folder += QDir::separator();
    }
    // Windows finds the library whatever the letter case of its name.
    const QFileInfoList found =
        QDir(folder.isEmpty() ? QStringLiteral(".") : folder)
            .entryInfoList({kLibraryName}, QDir::Files | QDir::Hidden | QDir::System);
    if (found.isEmpty()) {
        return true;
    }
    const QFileInfo& library = found.first();
    const qint64 apart = std::llabs(parseDateTime(kLibraryBuildTime).secsTo(fileDateTime(library)));
    return apart < kTimeToleranceSeconds && library.size() == kLibrarySize;
}

}  // namespace quelm::link
