/*
 * Handles "company create" and "company show". runCompanyCommand passes the words after the action
 * to runCreate or runShow, which read STORE and that action's options into CompanyArguments
 * through readArguments. create reads a size-bounded JSON form, parses it, refuses an existing
 * store without --force and writes the store, then moves the old posting journal aside. show reads
 * the store and prints it as text or as JSON. Mistakes on the command line become UsageError. Read
 * and parse failures become Error naming the file.
 */
#include "cli/company_command.h"

#include "cli/command_line.h"
#include "common/bounded_file.h"
#include "common/error.h"
#include "common/printable_text.h"
#include "link/posting_journal.h"
#include "platform/payroll_store/company_json.h"
#include "platform/payroll_store/company_store.h"

#include <QFile>
#include <QLocale>
#include <QTextStream>

#include <optional>

namespace quelm::cli {

namespace {

struct CompanyArguments {
    QString store;
    QString from;
    bool force = false;
    bool json = false;
};

// Fills the "which STORE?" refusal when no store is given.
const QString kStoreHelp = QStringLiteral("STORE");

// Reads STORE and the options that `action` allows; nullopt when help was asked for.
std::optional<CompanyArguments> readArguments(const QString& action, const QStringList& words) {
    // Both actions share one usage text, so their errors name "company" and show both forms.
    CommandLine line(kCompanyUsage);
    const bool creating = action == QLatin1String("create");
    if (creating) {
        line.addOption(QStringLiteral("from"), QStringLiteral("the company form to make it from"),
                       QStringLiteral("FILE.json"));
        line.addOption(QStringLiteral("force"), QStringLiteral("replace an existing STORE"));
    } else {
        line.addOption(QStringLiteral("json"), QStringLiteral("print the company form"));
    }
    if (!line.parse(words)) {
        return std::nullopt;
    }
    CompanyArguments arguments;
    arguments.store = line.onePositional(kStoreHelp);
    // Only show registers --json, so the !creating guard keeps json false for create.
    arguments.json = !creating && line.isSet(QStringLiteral("json"));
    if (creating) {
        arguments.from = line.value(QStringLiteral("from"));
        arguments.force = line.isSet(QStringLiteral("force"));
        // Catches both a missing --from and "--from=" with an empty value.
        if (arguments.from.isEmpty()) {
            line.refuse(QStringLiteral("create needs --from FILE.json"));
        }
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
        // The file's name is put before the parser's message so the user knows which file is at
        // fault.
        throw Error(arguments.from + QStringLiteral(": ") + error.text());
    }
    // The form is parsed before this check, so a bad form is reported even when STORE already
    // exists. With --force, createCompanyStore is told that it may replace the file.
    if (!arguments.force && QFile::exists(arguments.store)) {
        throw Error(
            QStringLiteral("%1 already exists; add --force to replace it").arg(arguments.store));
    }
    payroll::createCompanyStore(arguments.store, company, arguments.force);
    // Counts take the singular at one ("1 employee", "3 users"). When the new file lacks group
    // read permission, a chmod hint is added.
    QTextStream(stdout) << "company: created " << printableText(arguments.store) << " with "
                        << company.employees.size()
                        << (company.employees.size() == 1 ? " employee" : " employees") << " and "
                        << company.users.size() << (company.users.size() == 1 ? " user" : " users")
                        << (QFile::permissions(arguments.store) & QFileDevice::ReadGroup
                                ? ""
                                : "; only its owner may open it: chmod 660 shares it with its "
                                  "group")
                        << Qt::endl;
    // The runs of the company replaced stay readable, but are not the new company's.
    if (const QString aside = link::PostingJournal::keepAside(arguments.store); !aside.isEmpty()) {
        QTextStream(stderr) << "company: the posting journal of the company replaced is kept as "
                            << aside << Qt::endl;
    }
    return kDone;
}

// Every digit the stored number has, not the stream's six.
QString fullNumber(double value) {
    // Prints the shortest digits that read back as the same double: 12.345678 stays whole instead
    // of the stream's 12.3457.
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
        // Payment lines are numbered from 0 in the order they are stored.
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
        // The JSON form is written as companyJson returns it, with nothing added.
        out << payroll::companyJson(company);
    } else {
        printText(company, out);
    }
    return kDone;
}

int runCreate(const QStringList& words) {
    const std::optional<CompanyArguments> arguments =
        readArguments(QStringLiteral("create"), words);
    // An empty optional means help was printed, which counts as done.
    return arguments ? create(*arguments) : kDone;
}

int runShow(const QStringList& words) {
    const std::optional<CompanyArguments> arguments = readArguments(QStringLiteral("show"), words);
    return arguments ? show(*arguments) : kDone;
}

}  // namespace

int runCompanyCommand(const QStringList& arguments) {
    return runAction(arguments, kCompanyUsage, {{"create", runCreate}, {"show", runShow}});
}

}  // namespace quelm::cli
