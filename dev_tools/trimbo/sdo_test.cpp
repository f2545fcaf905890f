/*
 * Builds the Test SDO log lines. It finds the payroll program through the registry, says whether
 * that file exists, and then compares the data objects library in its folder against the expected
 * size and build time, ending with a one-line verdict. packedFileDate puts the library's write
 * time in the 32-bit packed date form for one of the lines.
 */
#include "dev_tools/trimbo/sdo_test.h"

#include "common/format_settings.h"
#include "link/sdo_version_check.h"

#include <QDateTime>
#include <QFileInfo>

namespace quelm::trimbo {

namespace {

QString timestampText(const QDateTime& when) {
    const FormatSettings& formats = formatSettings();
    // Short date then long time, both from the shared format settings.
    return when.toString(formats.shortDateFormat + QLatin1Char(' ') + formats.longTimeFormat);
}

// The lines about the library found in the folder; whether it is the build's.
bool describeLibrary(const QString& folder, QStringList& lines) {
    const QString libraryName = QString::fromLatin1(link::kSdoLibraryName);
    const std::optional<QFileInfo> library = link::findSdoLibrary(folder);
    if (!library) {
        // Folder and file name are joined with no separator added, as findSdoLibrary gets the
        // folder.
        lines.append(QStringLiteral("  Unable to find ") + folder + libraryName);
        return false;
    }
    const QDateTime written = link::sdoFileDateTime(*library);
    lines.append(QStringLiteral("  Found ") + folder + libraryName);
    lines.append(QStringLiteral("  Timestamp: ") + timestampText(written));
    // The same write time in packed form; see packedFileDate.
    lines.append(QStringLiteral("           : ") + QString::number(packedFileDate(written)));
    lines.append(QStringLiteral("  File Size: ") + QString::number(library->size()));
    lines.append(QStringLiteral("  Exp. Size: ") + QString::number(link::kSdoLibrarySize));
    lines.append(QStringLiteral("  Exp. Date: ") +
                 timestampText(parseDateTime(QString::fromLatin1(link::kSdoLibraryBuildTime))));
    lines.append(QStringLiteral("  Year 2026/27"));
    // The verdict comes from isExpectedSdoLibrary, not from the values listed above.
    return link::isExpectedSdoLibrary(*library);
}

}  // namespace

// 2005-05-01 12:30:46 packs to 25<<25 | 5<<21 | 1<<16 | 12<<11 | 30<<5 | 23 = 849437655; seconds
// 46 and 47 pack the same.
quint32 packedFileDate(const QDateTime& when) {
    const QDate date = when.date();
    const QTime time = when.time();
    const auto field = [](int value, int shift) { return static_cast<quint32>(value) << shift; };
    return field(date.year() - 1980, 25) | field(date.month(), 21) | field(date.day(), 16) |
           field(time.hour(), 11) | field(time.minute(), 5) | field(time.second() / 2, 0);
}

QStringList testSdo(const Registry& registry) {
    QStringList lines{QStringLiteral("Checking PaySdo320.dll version...")};
    const link::PayrollProgram program = link::findPayrollProgram(registry);
    lines.append(QStringLiteral("  Program Name: ") + program.path);
    lines.append(QStringLiteral("  Program Path: ") + program.folder);
    bool valid = false;
    // An empty program path skips both checks, so the verdict is invalid.
    if (!program.path.isEmpty()) {
        const bool exists = QFileInfo(program.path).isFile();
        lines.append(
            QStringLiteral("  \"") + program.path +
            (exists ? QStringLiteral("\" Exists.") : QStringLiteral("\" DOES NOT exist.")));
        // The library is described only when the program file exists.
        valid = exists && describeLibrary(program.folder, lines);
    }
    lines.append(valid ? QStringLiteral("  PaySdo320.dll correct")
                       : QStringLiteral("  ***** Invalid PaySdo320.dll *****"));
    return lines;
}

}  // namespace quelm::trimbo
