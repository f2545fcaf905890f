/*
 * Runs the doctor subcommand. It parses the optional --json flag, runs checkInstallation against
 * the registry the environment names, and prints either one text line per check or one compact
 * JSON object. The command passes when no check is failing; not-set-up checks do not count.
 * Passing maps to kDone and failing to kDoneWithRefusals.
 */
#include "cli/doctor_command.h"

#include "cli/command_line.h"
#include "cli/doctor_checks.h"
#include "platform/registry/registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <algorithm>

namespace quelm::cli {

namespace {

using Outcome = DoctorCheck::Outcome;

QString outcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::Ok:
            return QStringLiteral("ok");
        case Outcome::Failing:
            return QStringLiteral("failing");
        case Outcome::NotSetUp:
            return QStringLiteral("not set up");
    }
    // Reached only if the outcome holds a value outside the three enumerators.
    return {};
}

QString line(const DoctorCheck& check) {
    switch (check.outcome) {
        case Outcome::Ok:
            return check.name + QStringLiteral(": ok: ") + check.detail;
        case Outcome::Failing:
            // Only failing lines show a fix, after "; fix: ".
            return check.name + QStringLiteral(": FAILING: ") + check.detail +
                   QStringLiteral("; fix: ") + check.fix;
        case Outcome::NotSetUp:
            return check.name + QStringLiteral(": not set up: ") + check.detail;
    }
    return {};
}

QJsonObject asJson(const QList<DoctorCheck>& checks, bool passed) {
    QJsonArray entries;
    for (const DoctorCheck& check : checks) {
        QJsonObject entry{{QStringLiteral("name"), check.name},
                          {QStringLiteral("status"), outcomeName(check.outcome)},
                          {QStringLiteral("detail"), check.detail}};
        // The "fix" key appears only on failing entries, matching the text lines. "passed" holds
        // the same result as the exit code.
        if (check.outcome == Outcome::Failing) {
            entry.insert(QStringLiteral("fix"), check.fix);
        }
        entries.append(entry);
    }
    return {{QStringLiteral("checks"), entries}, {QStringLiteral("passed"), passed}};
}

}  // namespace

int runDoctorCommand(const QStringList& arguments) {
    CommandLine command(kDoctorUsage);
    command.addOption(QStringLiteral("json"), QStringLiteral("print the checks as JSON"));
    // When parsing returns false, the command ends with kDone and runs no check.
    if (!command.parse(arguments)) {
        return kDone;
    }
    command.refuseExtraWords();
    const QList<DoctorCheck> checks = checkInstallation(Registry::fromEnvironment());
    const bool passed = std::none_of(checks.begin(), checks.end(), [](const DoctorCheck& check) {
        return check.outcome == Outcome::Failing;
    });
    QTextStream out(stdout);
    if (command.isSet(QStringLiteral("json"))) {
        out << QJsonDocument(asJson(checks, passed)).toJson(QJsonDocument::Compact) << '\n';
    } else {
        for (const DoctorCheck& check : checks) {
            out << line(check) << '\n';
        }
    }
    out.flush();
    return passed ? kDone : kDoneWithRefusals;
}

}  // namespace quelm::cli
