#pragma once

#include <QString>
#include <QStringList>

namespace quelm {

class Registry;

// The link's settings: which payroll database to open as whom, where the fields stand in a line
// of the payroll export file, and how hours are posted.
struct LinkSettings {
    QString dbFile;
    QString user;
    QString password;  // plain text, trimmed
    int empNoPos = 0;
    int hoursPos = 2;
    int ratePos = 1;
    bool debug = false;
    bool companyPay = false;
    bool defaultRates = true;
    int pathCount = 10;
    QStringList databases;
};

// The settings key below HKEY_CURRENT_USER (and, in older installations, HKEY_LOCAL_MACHINE).
inline constexpr char kLinkSettingsKey[] = "SOFTWARE\\Veltran\\Sage Payroll";

// Run side. Creates the key with the run's defaults when it is missing and returns true then
// (the run stops with its "Default settings added to registry..." message).
bool WriteDefaultSettings(Registry& registry);

// Run side: reads the settings with the run's defaults and the password unscrambled and
// trimmed. Throws quelm::Error with the failure's own text.
LinkSettings readRunSettings(const Registry& registry);

}  // namespace quelm
