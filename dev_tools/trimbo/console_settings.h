#pragma once

#include <QString>
#include <QStringList>

namespace quelm {
class Registry;
}

namespace quelm::link {
struct TSageEmployee;
}

namespace quelm::trimbo {

// The link settings as the test console last read them.
struct ConsoleSettings {
    QString dbFile;
    QString user;
    QString password;  // unscrambled and trimmed
    int empNoPos = 0;
    int hoursPos = 0;
    int ratePos = 0;
    bool debug = false;
};

// Reads the link settings value by value into `settings`, with the run's defaults; a missing key
// is not created. Throws quelm::Error at the first value that fails: the values read before it
// keep their new contents, the rest their old ones. An empty stored password (as a missing key
// gives) fails as the conversion of its text "$" does, so the positions are then not read.
void ReadLinkSettings(const Registry& registry, ConsoleSettings& settings);

// The settings listing of the log. The password shows as one asterisk per character.
QStringList settingsListing(const ConsoleSettings& settings);

// The employee listing of the log.
QStringList employeeListing(const link::TSageEmployee& employee);

// The password as the log shows it: one asterisk per character, never the text.
QString maskedPassword(const QString& password);

}  // namespace quelm::trimbo
