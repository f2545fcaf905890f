/*
 * Reads and writes the export dialog's settings in the Payroll section of the ini file, and tells
 * which characters may be a company identifier. readPayrollSettings fills absent keys with
 * defaults. Both functions cut the directory to kMostDirectoryCharacters.
 */
#include "export/payroll_settings.h"

#include "platform/profile/profile_file.h"

namespace quelm::exporting {

PayrollSettings readPayrollSettings(const QString& dataFolder) {
    const profile::ProfileFile file{QLatin1String(kPayrollIniFile)};
    const QString section = QLatin1String(kPayrollSection);
    PayrollSettings settings;
    const QString id = file.readString(section, QStringLiteral("ID"), QStringLiteral("A"));
    // An empty ID gives a null QChar. Of a longer one only the first character is kept, so "AB"
    // gives 'A'.
    settings.companyId = id.isEmpty() ? QChar() : id.front();
    settings.outputDirectory =
        file.readString(section, QStringLiteral("Dir"), dataFolder).left(kMostDirectoryCharacters);
    settings.periodNumber = file.readString(section, QStringLiteral("PerNum"), QStringLiteral("1"));
    settings.remote = file.readBool(section, QStringLiteral("RemoteSage"), false);
    return settings;
}

void writePayrollSettings(QChar companyId, const QString& outputDirectory,
                          const QString& periodNumber, bool remote) {
    profile::ProfileFile file{QLatin1String(kPayrollIniFile)};
    const QString section = QLatin1String(kPayrollSection);
    file.writeString(section, QStringLiteral("ID"), QString(companyId));
    file.writeString(section, QStringLiteral("Dir"),
                     outputDirectory.left(kMostDirectoryCharacters));
    // Keys match without regard to case; this one has always been written so.
    file.writeString(section, QStringLiteral("Pernum"), periodNumber);
    file.writeBool(section, QStringLiteral("RemoteSage"), remote);
}

// Only the ASCII digits and letters pass, so 'é' or '_' is refused; the case is left as it is
// here.
bool isCompanyId(QChar character) {
    const char16_t code = character.unicode();
    return (code >= u'0' && code <= u'9') || (code >= u'A' && code <= u'Z') ||
           (code >= u'a' && code <= u'z');
}

}  // namespace quelm::exporting
