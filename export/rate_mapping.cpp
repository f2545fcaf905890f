/*
 * Holds the process-wide mapping from Quelm's six rates to payroll rate codes. It loads the
 * mapping from, and stores it to, the Sage section of the rates ini file. It also checks codes
 * before they can reach an export record. Codes are cut to kRateCodeLength characters whenever
 * they are loaded, stored or checked.
 */
#include "export/rate_mapping.h"

#include "common/error.h"
#include "platform/profile/profile_file.h"

#include <algorithm>

namespace quelm::exporting {

namespace {

// Rate n maps to the text of n, "1" to "6", until LoadRates or StoreRates replaces it.
std::array<QString, kRateCount> defaultRateCodes() {
    std::array<QString, kRateCount> codes;
    for (int rate = 1; rate <= kRateCount; ++rate) {
        codes[static_cast<std::size_t>(rate - 1)] = QString::number(rate);
    }
    return codes;
}

QString rateKey(int rate) {
    return QStringLiteral("Rate") + QString::number(rate);
}

QString zeroHoursKey() {
    return QStringLiteral("ZeroHrs");
}

profile::ProfileFile ratesFile() {
    return profile::ProfileFile(QLatin1String(kRatesIniFile));
}

}  // namespace

// Filled with the defaults at static initialisation, before any ini file is read.
std::array<QString, kRateCount> RateCodes = defaultRateCodes();
bool OutputZeroHours = false;

QString cutRateCode(const QString& code) {
    return code.left(kRateCodeLength);
}

void LoadRates() {
    const profile::ProfileFile file = ratesFile();
    const QString section = QLatin1String(kRatesSection);
    for (int rate = 1; rate <= kRateCount; ++rate) {
        RateCodes[static_cast<std::size_t>(rate - 1)] =
            cutRateCode(file.readString(section, rateKey(rate), QString::number(rate)));
    }
    OutputZeroHours = file.readBool(section, zeroHoursKey(), false);
}

std::optional<QString> rateCodeFault(int rate, const QString& code) {
    const QString cut = cutRateCode(code);
    // Only the cut code is searched, so "1A," passes: its comma lies past the two characters that
    // are kept.
    for (const QChar character : cut) {
        if (character == QLatin1Char(',') || character == QLatin1Char('\r') ||
            character == QLatin1Char('\n')) {
            return QStringLiteral(
                       "The payroll rate code of Quelm rate %1 holds a comma, carriage "
                       "return or line feed, which would split its export record")
                .arg(rate);
        }
    }
    return std::nullopt;
}

void checkRateCodes(const std::array<QString, kRateCount>& codes) {
    for (int rate = 1; rate <= kRateCount; ++rate) {
        if (const auto fault = rateCodeFault(rate, codes[static_cast<std::size_t>(rate - 1)])) {
            throw Error(*fault);
        }
    }
}

bool isRateNumber(const QString& code) {
    // "7" and "12" are rate numbers; "1A" and "123" are not.
    if (code.isEmpty() || code.size() > kRateCodeLength) {
        return false;
    }
    return std::all_of(code.begin(), code.end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

void StoreRates(const std::array<QString, kRateCount>& codes, bool outputZeroHours) {
    // Checking first means a refused code leaves both the file and the in-memory mapping as they
    // were.
    checkRateCodes(codes);
    profile::ProfileFile file = ratesFile();
    const QString section = QLatin1String(kRatesSection);
    std::array<QString, kRateCount> cut;
    for (int rate = 1; rate <= kRateCount; ++rate) {
        const auto index = static_cast<std::size_t>(rate - 1);
        cut[index] = cutRateCode(codes[index]);
        file.writeString(section, rateKey(rate), cut[index]);
    }
    file.writeBool(section, zeroHoursKey(), outputZeroHours);
    // The in-memory mapping changes only after every key has been written, so a write that throws
    // leaves it unchanged.
    RateCodes = cut;
    OutputZeroHours = outputZeroHours;
}

}  // namespace quelm::exporting
