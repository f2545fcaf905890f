/*
 * Reads the link settings from the current user's registry and turns settings and employee records
 * into the console's log lines. The stored password is unscrambled with a key read from the same
 * registry and then trimmed, and it is only ever logged masked.
 */
#include "dev_tools/trimbo/console_settings.h"

#include "common/error.h"
#include "link/employee_list.h"
#include "link/link_settings.h"
#include "link/scramble.h"
#include "platform/registry/registry.h"

namespace quelm::trimbo {

namespace {

QString unscrambled(const QString& stored, const Registry& registry) {
    // Unscrambling starts by reading the seed digits as the hexadecimal number "$" + text.
    if (stored.isEmpty()) {
        // Thrown before scrambling, so ScrambleText is never given an empty stored text.
        throw Error(QStringLiteral("'$' is not a valid integer value"));
    }
    // Passes the mode "D", the stored text and the registry's scramble key; blanks are trimmed
    // from the result.
    return trimmedOfBlanks(ScrambleText(QStringLiteral("D"), stored, readScrambleKey(registry)));
}

}  // namespace

void ReadLinkSettings(const Registry& registry, ConsoleSettings& settings) {
    // With no key, each read below falls back to its default and nothing is created.
    const std::optional<RegistryKey> key =
        registry.readKey(Hive::CurrentUser, QString::fromLatin1(kLinkSettingsKey));
    settings.dbFile = readSettingText(key, "DBFile", QString::fromLatin1(kRunDefaultDatabase));
    settings.user = readSettingText(key, "User", QString::fromLatin1(kDefaultUser));
    // Read before the positions, so an unscrambling failure leaves the positions and the debug
    // switch with their old values.
    settings.password = unscrambled(readSettingText(key, "Password", QString()), registry);
    // Defaults when unset: employee number 0, rate 1, hours 2.
    settings.empNoPos = readSettingInteger(key, "EmpNoPos", 0);
    settings.hoursPos = readSettingInteger(key, "HoursPos", 2);
    settings.ratePos = readSettingInteger(key, "RatePos", 1);
    settings.debug = readSettingSwitch(key, "Debug", false);
}

QString maskedPassword(const QString& password) {
    // One asterisk per UTF-16 unit, so a character outside the basic plane shows as two.
    return QString(password.size(), QLatin1Char('*'));
}

QStringList settingsListing(const ConsoleSettings& settings) {
    return {
        QStringLiteral("Program Settings"),
        QStringLiteral("Database - ") + settings.dbFile,
        QStringLiteral("User - ") + settings.user,
        QStringLiteral("Password - ") + maskedPassword(settings.password),
        QStringLiteral("Employee Pos - ") + QString::number(settings.empNoPos),
        QStringLiteral("Hours Pos - ") + QString::number(settings.hoursPos),
        QStringLiteral("Rate  Pos - ") + QString::number(settings.ratePos),
        settings.debug ? QStringLiteral("Debug On") : QStringLiteral("Debug Off"),
    };
}

QStringList employeeListing(const link::TSageEmployee& employee) {
    return {
        QStringLiteral("Employee Ref: ") + QString::number(employee.reference),
        QStringLiteral("Surname: ") + employee.surname,
        QStringLiteral("Forename: ") + employee.forename,
        QStringLiteral("Employee Number: ") + employee.worksNumber,
        QStringLiteral("Index: ") + QString::number(employee.index),
    };
}

}  // namespace quelm::trimbo
