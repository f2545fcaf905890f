#include "cli/rates_command.h"

#include "cli/commands.h"
#include "common/error.h"
#include "export/rate_mapping.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace quelm::cli {

namespace {

using exporting::kRateCount;

[[noreturn]] void refuseUsage(const QString& problem) {
    throw Error(QStringLiteral("rates: %1\nusage: quelm-payroll %2")
                    .arg(problem, QLatin1String(kRatesUsage)));
}

int show(const QStringList& words) {
    bool json = false;
    for (const QString& word : words) {
        if (word != QLatin1String("--json")) {
            refuseUsage(QStringLiteral("unexpected argument '%1'").arg(word));
        }
        json = true;
    }
    exporting::LoadRates();
    QTextStream out(stdout);
    if (json) {
        QJsonArray codes;
        for (const QString& code : exporting::RateCodes) {
            codes.append(code);
        }
        out << QJsonDocument(
                   QJsonObject{{QStringLiteral("codes"), codes},
                               {QStringLiteral("zero_hours"), exporting::OutputZeroHours}})
                   .toJson(QJsonDocument::Indented);
        return kDone;
    }
    for (int rate = 1; rate <= kRateCount; ++rate) {
        out << "Quelm rate " << rate << ": "
            << exporting::RateCodes[static_cast<std::size_t>(rate - 1)] << '\n';
    }
    out << "output zero hours: " << (exporting::OutputZeroHours ? "on" : "off") << '\n';
    return kDone;
}

bool onOff(const QString& value) {
    if (value == QLatin1String("on")) {
        return true;
    }
    if (value != QLatin1String("off")) {
        refuseUsage(QStringLiteral("--zero-hours takes on or off, not '%1'").arg(value));
    }
    return false;
}

int set(QStringList words) {
    exporting::LoadRates();
    std::array<QString, kRateCount> codes = exporting::RateCodes;
    bool zeroHours = exporting::OutputZeroHours;
    while (!words.isEmpty()) {
        const QString word = words.takeFirst();
        if (word != QLatin1String("--rate") && word != QLatin1String("--zero-hours")) {
            refuseUsage(QStringLiteral("unexpected argument '%1'").arg(word));
        }
        if (words.isEmpty()) {
            refuseUsage(QStringLiteral("%1 needs a value").arg(word));
        }
        const QString value = words.takeFirst();
        if (word == QLatin1String("--zero-hours")) {
            zeroHours = onOff(value);
            continue;
        }
        const qsizetype equals = value.indexOf(QLatin1Char('='));
        bool isNumber = false;
        const int rate = value.left(equals).toInt(&isNumber);
        if (equals < 0 || !isNumber || rate < 1 || rate > kRateCount) {
            refuseUsage(
                QStringLiteral("--rate takes N=CODE with N from 1 to 6, not '%1'").arg(value));
        }
        codes[static_cast<std::size_t>(rate - 1)] = value.mid(equals + 1);
    }
    // Every key is written, as OK in the dialog writes them all.
    exporting::StoreRates(codes, zeroHours);
    return kDone;
}

}  // namespace

int runRatesCommand(const QStringList& arguments) {
    const QString action = arguments.value(0);
    if (action == QLatin1String("show")) {
        return show(arguments.mid(1));
    }
    if (action == QLatin1String("set")) {
        return set(arguments.mid(1));
    }
    if (action == QLatin1String("--help")) {
        QTextStream(stdout) << "usage: quelm-payroll " << kRatesUsage << Qt::endl;
        return kDone;
    }
    refuseUsage(action.isEmpty() ? QStringLiteral("rates needs show or set")
                                 : QStringLiteral("unknown action '%1'").arg(action));
}

}  // namespace quelm::cli
