// Every --json output is one JSON document whose keys are written one way, lower case words
// joined by '_', so that a script reads every command alike. Run over a demonstration, on which
// every command has something to say.

#include "tests/support/program_run.h"
#include "tests/support/temp_folder.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace quelm::testing {
namespace {

// Keys of `value` and everything inside it that are not lower-case words joined by '_'.
void collectOddKeys(const QJsonValue& value, const QString& where, QStringList& odd) {
    static const QRegularExpression style(QStringLiteral("^[a-z][a-z0-9]*(_[a-z0-9]+)*$"));
    if (value.isArray()) {
        for (const QJsonValue& item : value.toArray()) {
            collectOddKeys(item, where + QStringLiteral("[]"), odd);
        }
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto key = object.begin(); key != object.end(); ++key) {
            if (!style.match(key.key()).hasMatch()) {
                odd.append(where + QLatin1Char('.') + key.key());
            }
            collectOddKeys(key.value(), where + QLatin1Char('.') + key.key(), odd);
        }
    }
}

using JsonStyleTest = TempFolderTest;

TEST_F(JsonStyleTest, EveryCommandWritesItsKeysOneWay) {
    const QString demo = path(QStringLiteral("demo"));
    ASSERT_EQ(runQuelmPayroll({"demo", demo, "--today", "2026-12-13"}).exitCode, 0);
    const QString data = demo + QStringLiteral("/quelm");
    const QString file = demo + QStringLiteral("/APAY.TXT");
    // In this order: the pass makes the run that history and undo show.
    const QList<QStringList> commands = {
        {"settings", "show", "--json"},
        {"rates", "show", "--json"},
        {"periods", "--data", data, "--group", "1", "--date", "2026-12-13", "--json"},
        {"data", "check", data, "--json"},
        {"doctor", "--json"},
        {"company", "show", demo + QStringLiteral("/payroll.mdb"), "--json"},
        {"pass", file, "--dry-run", "--json"},
        {"pass", file, "--json"},
        {"history", "--json"},
        {"history", "1", "--json"},
        {"undo", "--dry-run", "--json"},
        {"undo", "--yes", "--json"},
        {"export", "--data", data, "--groups", "1", "--from", "2026-12-07", "--to", "2026-12-13",
         "--out", path(QStringLiteral("out")), "--json"},
    };
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("out"))));
    for (const QStringList& command : commands) {
        SCOPED_TRACE(command.join(' ').toStdString());
        const ProgramRun run = runQuelmPayroll(command);
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(run.out.toUtf8(), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError)
            << run.out.toStdString() << run.err.toStdString();
        QStringList odd;
        collectOddKeys(
            document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object()),
            command.first(), odd);
        EXPECT_EQ(odd, QStringList());
    }
}

}  // namespace
}  // namespace quelm::testing
