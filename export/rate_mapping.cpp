#include "export/rate_mapping.h"

#include "platform/profile/profile_file.h"

namespace quelm::exporting {

namespace {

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

void StoreRates(const std::array<QString, kRateCount>& codes, bool outputZeroHours) {
    profile::ProfileFile file = ratesFile();
    const QString section = QLatin1String(kRatesSection);
    std::array<QString, kRateCount> cut;
    for (int rate = 1; rate <= kRateCount; ++rate) {
        const auto index = static_cast<std::size_t>(rate - 1);
        cut[index] = cutRateCode(codes[index]);
        file.writeString(section, rateKey(rate), cut[index]);
    }
    file.writeBool(section, zeroHoursKey(), outputZeroHours);
    RateCodes = cut;
    OutputZeroHours = outputZeroHours;
}

}  // namespace quelm::exporting
