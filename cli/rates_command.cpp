/*
 * Implements the rates command with two actions chosen by runAction: show prints the payroll code
 * of each Quelm rate and the zero-hours setting, and set changes them. Both first call LoadRates
 * and then read exporting::RateCodes and OutputZeroHours. set works on a copy and writes the whole
 * result back with StoreRates.
 */
#include "cli/rates_command.h"

#include "cli/command_line.h"
#include "common/error.h"
#include "export/rate_mapping.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace quelm::cli {

namespace {

using exporting::kRateCount;

int show(const QStringList& words) {
    CommandLine line(kRatesUsage);
    line.addOption(QStringLiteral("json"), QStringLiteral("print the rates as JSON"));
    if (!line.parse(words)) {
        return kDone;
    }
    line.refuseExtraWords();
    const bool json = line.isSet(QStringLiteral("json"));
    exporting::LoadRates();
    QTextStream out(stdout);
    if (json) {
        QJsonArray codes;
        QJsonArray unreadable;
        for (int rate = 1; rate <= kRateCount; ++rate) {
            // RateCodes is indexed from 0, while rates are numbered from 1 to kRateCount.
            const QString& code = exporting::RateCodes[static_cast<std::size_t>(rate - 1)];
            codes.append(code);
            if (!exporting::isRateNumber(code)) {
                // The rate number is listed, not its code; for example, 3 is listed when rate 3's
                // code fails isRateNumber.
                unreadable.append(rate);
            }
        }
        out << QJsonDocument(
                   QJsonObject{{QStringLiteral("codes"), codes},
                               {QStringLiteral("not_rate_numbers"), unreadable},
                               {QStringLiteral("zero_hours"), exporting::OutputZeroHours}})
                   .toJson(QJsonDocument::Indented);
        return kDone;
    }
    for (int rate = 1; rate <= kRateCount; ++rate) {
        const QString& code = exporting::RateCodes[static_cast<std::size_t>(rate - 1)];
        out << "Quelm rate " << rate << ": " << code;
        if (!exporting::isRateNumber(code)) {
            out << "  (not a rate number the link can read)";
        }
        out << '\n';
    }
    out << "output zero hours: " << (exporting::OutputZeroHours ? "on" : "off") << '\n';
    return kDone;
}

int set(const QStringList& words) {
    CommandLine line(kRatesUsage);
    line.addOption(QStringLiteral("rate"), QStringLiteral("the payroll code of Quelm rate N"),
                   QStringLiteral("N=CODE"));
    line.addOption(QStringLiteral("zero-hours"),
                   QStringLiteral("whether rates without hours are exported"),
                   QStringLiteral("on|off"));
    if (!line.parse(words)) {
        return kDone;
    }
    line.refuseExtraWords();
    exporting::LoadRates();
    // Copied so that rates not named keep their current codes; a rate named twice ends with the
    // last value given.
    std::array<QString, kRateCount> codes = exporting::RateCodes;
    bool zeroHours = exporting::OutputZeroHours;
    if (line.isSet(QStringLiteral("zero-hours"))) {
        // Left as stored when --zero-hours is absent.
        zeroHours = line.onOff(QStringLiteral("zero-hours"));
    }
    for (const QString& value : line.values(QStringLiteral("rate"))) {
        // For "3=12", equals is 1, the number is 3 and the code is "12". Text without '=' gives
        // equals -1 and is refused.
        const qsizetype equals = value.indexOf(QLatin1Char('='));
        bool isNumber = false;
        const int rate = value.left(equals).toInt(&isNumber);
        if (equals < 0 || !isNumber || rate < 1 || rate > kRateCount) {
            line.refuse(
                QStringLiteral("--rate takes N=CODE with N from 1 to 6, not '%1'").arg(value));
        }
        const QString code = value.mid(equals + 1);
        // The code must pass both rateCodeFault and isRateNumber before it replaces the copy's
        // entry.
        if (const auto fault = exporting::rateCodeFault(rate, code)) {
            line.refuse(*fault);
        }
        if (!exporting::isRateNumber(code)) {
            line.refuse(QStringLiteral("the payroll code of Quelm rate %1 must be a rate number of "
                                       "1 or 2 digits, which the link can read, not '%2'")
                            .arg(rate)
                            .arg(code));
        }
        codes[static_cast<std::size_t>(rate - 1)] = code;
    }
    // Every option was checked above; every key is written at once, as OK in the dialog writes
    // them all.
    exporting::StoreRates(codes, zeroHours);
    return kDone;
}

}  // namespace

int runRatesCommand(const QStringList& arguments) {
    // Any action other than show or set is left to runAction.
    return runAction(arguments, kRatesUsage, {{"show", show}, {"set", set}});
}

}  // namespace quelm::cli
