#include "cli/company_command.h"

#include "cli/commands.h"
#include "common/bounded_file.h"
#include "common/error.h"
#include "common/printable_text.h"
#include "platform/payroll_store/company_json.h"
#include "platform/payroll_store/company_store.h"

#include <QFile>
#include <QLocale>
#include <QTextStream>

namespace quelm::cli {

namespace {

struct CompanyArguments {
    QString store;
    QString from;
    bool force = false;
    bool json = false;
};

[[noreturn]] void refuseUsage(const QString& problem) {
    throw Error(QStringLiteral("company: %1\nusage: quelm-payroll %2")
                    .arg(problem, QLatin1String(kCompanyUsage)));
}

// Reads STORE and the options that `action` allows.
CompanyArguments readArguments(const QString& action, QStringList words) {
    CompanyArguments arguments;
    const bool creating = action == QLatin1String("create");
    while (!words.isEmpty()) {
        const QString word = words.takeFirst();
        if (creating && word == QLatin1String("--from")) {
            if (words.isEmpty()) {
                refuseUsage(QStringLiteral("--from needs a file"));
            }
            arguments.from = words.takeFirst();
        } else if (creating && word == QLatin1String("--force")) {
            arguments.force = true;
        } else if (!creating && word == QLatin1String("--json")) {
            arguments.json = true;
        } else if (word.startsWith(QLatin1String("--")) || !arguments.store.isEmpty()) {
            refuseUsage(QStringLiteral("unexpected '%1' for %2").arg(word, action));
        } else {
            arguments.store = word;
        }
    }
    if (arguments.store.isEmpty()) {
        refuseUsage(QStringLiteral("%1 needs a STORE").arg(action));
    }
    if (creating && arguments.from.isEmpty()) {
        refuseUsage(QStringLiteral("create needs --from FILE.json"));
    }
    return arguments;
}

int create(const CompanyArguments& arguments) {
    QString failure;
    const std::optional<QByteArray> json =
        readBoundedFile(arguments.from, payroll::kMostCompanyJsonBytes, failure);
    if (!json) {
        throw Error(QStringLiteral("Cannot read %1: %2").arg(arguments.from, failure));
    }
    payroll::CompanyData company;
    try {
        company = payroll::parseCompanyJson(*json);
    } catch (const Error& error) {
        throw Error(arguments.from + QStringLiteral(": ") + error.text());
    }
    if (!arguments.force && QFile::exists(arguments.store)) {
        throw Error(
            QStringLiteral("%1 already exists; add --force to replace it").arg(arguments.store));
    }
    payroll::createCompanyStore(arguments.store, company, arguments.force);
    return kDone;
}

// Every digit the stored number has, not the stream's six.
QString fullNumber(double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

void printText(const payroll::CompanyData& company, QTextStream& out) {
    QStringList users;
    for (const payroll::UserData& user : company.users) {
        users << user.name;
    }
    // Names come from the file: shown so that they cannot steer a terminal.
    out << "users: " << printableText(users.join(QStringLiteral(", "))) << '\n';
    for (const payroll::EmployeeData& employee : company.employees) {
        out << "employee " << employee.reference << ", works number "
            << printableText(employee.worksNumber) << ": "
            << printableText(employee.forename + u' ' + employee.surname + QStringLiteral(" (") +
                             employee.initials + u')')
            << '\n';
        for (std::size_t line = 0; line < employee.payments.size(); ++line) {
            const payroll::PaymentLineData& payment = employee.payments[line];
            out << "  line " << line << ": payment " << payment.reference << ", default rate "
                << fullNumber(payment.defaultRate) << ", rate " << fullNumber(payment.rate)
                << ", hours " << fullNumber(payment.hours) << '\n';
        }
    }
}

int show(const CompanyArguments& arguments) {
    const payroll::CompanyData company = payroll::readCompanyStore(arguments.store);
    QTextStream out(stdout);
    if (arguments.json) {
        out << payroll::companyJson(company);
    } else {
        printText(company, out);
    }
    return kDone;
}

}  // namespace

int runCompanyCommand(const QStringList& arguments) {
    const QString action = arguments.value(0);
    if (action == QLatin1String("create")) {
        return create(readArguments(action, arguments.mid(1)));
    }
    if (action == QLatin1String("show")) {
        return show(readArguments(action, arguments.mid(1)));
    }
    refuseUsage(action.isEmpty() ? QStringLiteral("create or show?")
                                 : QStringLiteral("unknown action '%1'").arg(action));
}

}  // namespace quelm::cli
