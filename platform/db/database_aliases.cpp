/*
 * Parses the alias file into named sets of server-database parameters and hands them to a session.
 * AliasReader walks the trimmed lines once and keeps one open section in current_. A section is
 * validated and moved into aliases_ only when the next header starts or the input ends, so every
 * whole-section check runs in finishSection. The first problem throws an Error naming the file and
 * line, and reading stops there. addDatabaseAliases and isDatabaseAlias reread the file on each
 * call.
 */
#include "platform/db/database_aliases.h"

#include "common/error.h"
#include "platform/db/server_connection.h"
#include "platform/db/session.h"
#include "platform/profile/profile_file.h"

#include <algorithm>
#include <array>
#include <optional>

namespace quelm::db {

namespace {

// The accepted keys, spelled as they are stored and passed to SetParam. A key in the file matches
// without regard to case, so "host" is stored as "Host".
constexpr std::array<const char*, 9> kKeys = {"DBTYPE", "DBOwner",      "Socket",
                                              "Host",   "Port",         "Database",
                                              "User",   "PasswordFile", "ReadTimeout"};

// The engine's spelling of a known key; nullopt for any other.
std::optional<QString> knownKey(const QString& key) {
    for (const char* known : kKeys) {
        if (key.compare(QLatin1String(known), Qt::CaseInsensitive) == 0) {
            return QLatin1String(known);
        }
    }
    return std::nullopt;
}

// A key that would hold a password itself: the password belongs in the password file only.
bool looksLikePassword(const QString& key) {
    // Uppercasing first makes the test case-blind: "Pwd", "db_password" and "Client_Secret" all
    // match, while "Passport" does not, since "PASS" must match exactly.
    const QString upper = key.toUpper();
    return upper.contains(QLatin1String("PASSW")) || upper.contains(QLatin1String("PWD")) ||
           upper == QLatin1String("PASS") || upper.contains(QLatin1String("SECRET"));
}

// Accepts whole numbers from 1 to kLongestReadTimeoutSeconds; "0" and "30s" are refused.
bool isReadTimeout(const QString& value) {
    bool isNumber = false;
    const int seconds = value.toInt(&isNumber);
    return isNumber && seconds >= 1 && seconds <= kLongestReadTimeoutSeconds;
}

// Strips one pair of surrounding double quotes, so "\"abc\"" becomes abc. A lone quote of size 1
// is kept, and inner quotes are left alone.
QString unquoted(const QString& value) {
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) &&
        value.endsWith(QLatin1Char('"'))) {
        return value.mid(1, value.size() - 2);
    }
    return value;
}

class AliasReader {
public:
    explicit AliasReader(QString path) : path_(std::move(path)) {}

    std::vector<DatabaseAlias> read(const QStringList& lines) {
        // Line numbers are 1-based for the messages, and each line is trimmed first, so
        // indentation is ignored.
        for (qsizetype index = 0; index < lines.size(); ++index) {
            readLine(lines[index].trimmed(), static_cast<int>(index + 1));
        }
        // The last section has no following header to close it, so it is validated here.
        finishSection();
        // aliases_ is moved out, leaving the reader without its list after the call.
        return std::move(aliases_);
    }

private:
    // Always throws. The code after each call uses current_ and known as if the check had passed,
    // which holds only because control never returns.
    [[noreturn]] void refuse(int line, const QString& why) const {
        throw Error(QStringLiteral("The alias file %1, line %2: %3").arg(path_).arg(line).arg(why));
    }

    void readLine(const QString& line, int number) {
        // Blank lines and lines starting with ';' are comments.
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) {
            return;
        }
        if (line.startsWith(QLatin1Char('['))) {
            startSection(line, number);
            return;
        }
        // Splits at the first '=', so a value may itself hold '=': "Database=a=b" gives the value
        // "a=b".
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0) {
            refuse(number, QStringLiteral("the line is neither an [alias] nor a key=value"));
        }
        const QString key = line.left(equals).trimmed();
        if (!current_) {
            refuse(number, QStringLiteral("the key \"%1\" stands before any [alias]").arg(key));
        }
        const std::optional<QString> known = knownKey(key);
        // Known keys are tested first, so PasswordFile, which contains "PASSW", is accepted.
        if (!known && looksLikePassword(key)) {
            refuse(number, QStringLiteral("a password has no place in the alias file; alias %1 "
                                          "names the file that holds it with PasswordFile")
                               .arg(current_->name));
        }
        if (!known) {
            refuse(number, QStringLiteral("alias %1 has the unknown key \"%2\"; the keys are %3")
                               .arg(current_->name, key, keyList()));
        }
        // Keys are compared in their stored spelling, so "host" followed by "Host" counts as a
        // repeat.
        const bool repeated =
            std::any_of(current_->params.begin(), current_->params.end(),
                        [&known](const auto& param) { return param.first == *known; });
        if (repeated) {
            refuse(number, QStringLiteral("alias %1 gives %2 twice").arg(current_->name, *known));
        }
        // An empty value is stored as given, and finishSection then treats it as missing.
        current_->params.append({*known, unquoted(line.mid(equals + 1).trimmed())});
    }

    void startSection(const QString& line, int number) {
        // The previous section is checked before the new header is read, so an error in it points
        // at its own header line, not this one.
        finishSection();
        const qsizetype close = line.indexOf(QLatin1Char(']'));
        // The name is the text between '[' and the first ']', trimmed, and anything after the ']'
        // is ignored: "[ Payroll ] x" gives "Payroll".
        const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
        if (close < 0 || name.isEmpty()) {
            refuse(number, QStringLiteral("an alias is a name in square brackets"));
        }
        // Alias names repeat without regard to case, as isDatabaseAlias compares them.
        const bool repeated =
            std::any_of(aliases_.begin(), aliases_.end(), [&name](const auto& alias) {
                return alias.name.compare(name, Qt::CaseInsensitive) == 0;
            });
        if (repeated) {
            refuse(number, QStringLiteral("the alias %1 is given twice").arg(name));
        }
        current_ = DatabaseAlias{name, {}};
        // Kept so that errors about the whole section point at its header line.
        sectionLine_ = number;
    }

    // Returns empty for a key not given, so an absent key and an empty value are treated alike.
    QString value(const QString& key) const {
        for (const auto& param : current_->params) {
            if (param.first == key) {
                return param.second;
            }
        }
        return QString();
    }

    void finishSection() {
        if (!current_) {
            return;
        }
        const QString& name = current_->name;
        // Each of these must be present and non-empty.
        for (const char* required : {"DBTYPE", "Database", "User"}) {
            if (value(QLatin1String(required)).isEmpty()) {
                refuse(sectionLine_,
                       QStringLiteral("alias %1 lacks %2").arg(name, QLatin1String(required)));
            }
        }
        // Compared exactly, so "mysql" is refused.
        if (value(QStringLiteral("DBTYPE")) != QLatin1String("MYSQL")) {
            refuse(sectionLine_, QStringLiteral("alias %1 has a DBTYPE other than MYSQL, the only "
                                                "server kind an alias can name")
                                     .arg(name));
        }
        const bool socket = !value(QStringLiteral("Socket")).isEmpty();
        const bool host = !value(QStringLiteral("Host")).isEmpty();
        const QString port = value(QStringLiteral("Port"));
        // Exactly one of Socket and Host must be set.
        if (socket == host) {
            refuse(sectionLine_,
                   QStringLiteral("alias %1 needs either a Socket or a Host, not %2")
                       .arg(name, socket ? QStringLiteral("both") : QStringLiteral("neither")));
        }
        bool isNumber = false;
        const int portNumber = port.toInt(&isNumber);
        // The port is checked only with a host. With a socket, a Port is stored but not validated.
        // With a Host, "Port=0" or "Port=70000" is refused.
        if (host && (!isNumber || portNumber < 1 || portNumber > 65535)) {
            refuse(sectionLine_,
                   QStringLiteral("alias %1 needs a Port from 1 to 65535 with its Host").arg(name));
        }
        // The server's client library takes the host "localhost" for its default socket and
        // ignores the port: the alias would reach whichever server listens there.
        if (value(QStringLiteral("Host")) == QLatin1String("localhost")) {
            refuse(sectionLine_,
                   QStringLiteral("alias %1 names the Host localhost, which reaches the server's "
                                  "default socket whatever the Port says; give Host=127.0.0.1 "
                                  "for the port, or Socket= for a socket")
                       .arg(name));
        }
        // ReadTimeout is optional, and only a value that is given is range-checked.
        const QString timeout = value(QStringLiteral("ReadTimeout"));
        if (!timeout.isEmpty() && !isReadTimeout(timeout)) {
            refuse(sectionLine_, QStringLiteral("alias %1 needs a ReadTimeout of 1 to %2 seconds")
                                     .arg(name)
                                     .arg(kLongestReadTimeoutSeconds));
        }
        // The section joins the list only after every check has passed.
        aliases_.push_back(std::move(*current_));
        current_.reset();
    }

    static QString keyList() {
        QStringList names;
        for (const char* key : kKeys) {
            names.append(QLatin1String(key));
        }
        return names.join(QStringLiteral(", "));
    }

    QString path_;
    std::vector<DatabaseAlias> aliases_;
    std::optional<DatabaseAlias> current_;
    int sectionLine_ = 0;
};

}  // namespace

// When readProfileLines gives no text, no aliases are returned and nothing is thrown.
std::vector<DatabaseAlias> readDatabaseAliases(const QString& path) {
    const std::optional<profile::ProfileText> text = profile::readProfileLines(path);
    if (!text) {
        return {};
    }
    return AliasReader(path).read(text->lines());
}

namespace {

std::vector<DatabaseAlias> readIniFolderAliases() {
    return readDatabaseAliases(profile::profileFilePath(QLatin1String(kAliasFileName)));
}

}  // namespace

// Each alias becomes a database named by it, with its parameters set in file order. Any Error from
// reading is thrown before a single database is added, because the whole file is parsed first.
void addDatabaseAliases(Session& session) {
    for (const DatabaseAlias& alias : readIniFolderAliases()) {
        Database& database = session.AddDatabase(alias.name);
        for (const auto& [key, value] : alias.params) {
            database.SetParam(key, value);
        }
    }
}

// Rereads and parses the whole file on every call.
bool isDatabaseAlias(const QString& name) {
    const std::vector<DatabaseAlias> aliases = readIniFolderAliases();
    return std::any_of(aliases.begin(), aliases.end(), [&name](const DatabaseAlias& alias) {
        return alias.name.compare(name, Qt::CaseInsensitive) == 0;
    });
}

}  // namespace quelm::db
