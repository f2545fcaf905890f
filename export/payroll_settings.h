#pragma once

#include <QChar>
#include <QString>

namespace quelm::exporting {

// The ini file and section that keep the export dialog's choices.
inline constexpr char kPayrollIniFile[] = "QUELM.INI";
inline constexpr char kPayrollSection[] = "Payroll";
// The output directory is kept in at most this many characters.
inline constexpr int kMostDirectoryCharacters = 128;

// The export dialog's settings as it reads them when it starts.
struct PayrollSettings {
    QChar companyId;          // "ID": its first character ("A" when absent; none when empty)
    QString outputDirectory;  // "Dir", cut to 128 characters; the data folder when absent
    QString periodNumber;     // "PerNum"; "1" when absent
    bool remote = false;      // "RemoteSage"
};

PayrollSettings readPayrollSettings(const QString& dataFolder);
// Saves the dialog's choices as its OK does: the identifier, the directory (cut to 128
// characters), the period number as shown and the remote switch. A failed write is an Error.
void writePayrollSettings(QChar companyId, const QString& outputDirectory,
                          const QString& periodNumber, bool remote);

// A company identifier is one letter or digit; the file name carries it in upper case.
bool isCompanyId(QChar character);

}  // namespace quelm::exporting
