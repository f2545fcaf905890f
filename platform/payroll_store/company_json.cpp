/*
 * Reads and writes the company form in JSON. parseCompanyJson first lets Qt parse the whole text
 * and reports a syntax fault by line and column. It then scans the raw bytes for a name repeated
 * in one object, which Qt would collapse unseen. Only after that does it walk the document with
 * ObjectReader, which refuses unknown, missing or wrongly typed fields by a dotted, indexed place.
 * The first fault throws Error. companyJson builds the same shape from CompanyData but leaves out
 * passwords.
 */
#include "platform/payroll_store/company_json.h"

#include "common/error.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>
#include <vector>

namespace quelm::payroll {

namespace {

// Every check ends here, with the place, a colon, then the problem, e.g.
// "employees[2].works_number: missing".
[[noreturn]] void refuse(const QString& place, const QString& problem) {
    throw Error(place + QStringLiteral(": ") + problem);
}

// For example, "employees" and 2 give "employees[2]".
QString itemPlace(const QString& arrayPlace, qsizetype index) {
    return QStringLiteral("%1[%2]").arg(arrayPlace).arg(index);
}

// The fields of one JSON object, each checked for its kind; failures name the field's place.
class ObjectReader {
public:
    // Unknown fields are refused up front, even when every expected field is fine. The listed
    // fields are checked only when a getter reads them.
    ObjectReader(const QJsonValue& value, QString place, std::initializer_list<const char*> fields)
        : place_(std::move(place)) {
        if (!value.isObject()) {
            refuse(place_, QStringLiteral("must be an object"));
        }
        object_ = value.toObject();
        for (auto field = object_.constBegin(); field != object_.constEnd(); ++field) {
            if (std::none_of(fields.begin(), fields.end(), [&](const char* known) {
                    return field.key() == QLatin1String(known);
                })) {
                refuse(fieldPlace(field.key()), QStringLiteral("unknown field"));
            }
        }
    }

    QString fieldPlace(const QString& field) const {
        // The root object has an empty place, so its fields are named bare, as "users" rather than
        // ".users".
        return place_.isEmpty() ? field : place_ + QLatin1Char('.') + field;
    }

    QString text(const char* field) const {
        const QJsonValue value = present(field);
        if (!value.isString()) {
            refuse(fieldPlace(QLatin1String(field)), QStringLiteral("must be a string"));
        }
        QString text = value.toString();
        // Half of a surrogate pair is no character: stored, it would become "?".
        if (!text.isValidUtf16()) {
            refuse(fieldPlace(QLatin1String(field)),
                   QStringLiteral("holds half of a UTF-16 surrogate pair"));
        }
        return text;
    }

    double number(const char* field) const {
        const QJsonValue value = present(field);
        if (!value.isDouble()) {
            refuse(fieldPlace(QLatin1String(field)), QStringLiteral("must be a number"));
        }
        return value.toDouble();
    }

    std::int32_t integer(const char* field) const {
        const double value = number(field);
        using Limits = std::numeric_limits<std::int32_t>;
        // Fractions and values outside int32, such as 1.5 or 2147483648, are refused before the
        // cast, which would not be defined for out-of-range values.
        if (std::trunc(value) != value || value < Limits::min() || value > Limits::max()) {
            refuse(fieldPlace(QLatin1String(field)),
                   QStringLiteral("must be a whole number from %1 to %2")
                       .arg(Limits::min())
                       .arg(Limits::max()));
        }
        return static_cast<std::int32_t>(value);
    }

    QJsonArray array(const char* field) const {
        const QJsonValue value = present(field);
        if (!value.isArray()) {
            refuse(fieldPlace(QLatin1String(field)), QStringLiteral("must be an array"));
        }
        return value.toArray();
    }

private:
    QJsonValue present(const char* field) const {
        const QJsonValue value = object_.value(QLatin1String(field));
        // Only an absent field counts as missing. A JSON null is present and then fails the
        // caller's kind check.
        if (value.isUndefined()) {
            refuse(fieldPlace(QLatin1String(field)), QStringLiteral("missing"));
        }
        return value;
    }

    QString place_;
    QJsonObject object_;
};

QString badJson(const QByteArray& json, const QJsonParseError& error) {
    const QByteArray before = json.left(error.offset);
    const qsizetype line = before.count('\n') + 1;
    const qsizetype column = before.size() - (before.lastIndexOf('\n') + 1) + 1;
    return QStringLiteral("bad JSON at line %1, column %2: %3")
        .arg(line)
        .arg(column)
        .arg(error.errorString());
}

std::vector<UserData> readUsers(const ObjectReader& company) {
    const QString place = company.fieldPlace(QStringLiteral("users"));
    const QJsonArray users = company.array("users");
    if (users.isEmpty()) {
        refuse(place, QStringLiteral("at least one user is needed to open the company"));
    }
    std::vector<UserData> result;
    QHash<QString, qsizetype> firstByName;
    for (qsizetype i = 0; i < users.size(); ++i) {
        const ObjectReader user(users[i], itemPlace(place, i), {"name", "password"});
        UserData data{user.text("name"), user.text("password")};
        // Names are compared in lower case, so "Admin" after "admin" is refused. The message
        // points back to the first user holding the name.
        const QString key = data.name.toLower();
        if (firstByName.contains(key)) {
            refuse(user.fieldPlace(QStringLiteral("name")),
                   QStringLiteral("%1 is already the name of %2")
                       .arg(data.name, itemPlace(place, firstByName.value(key))));
        }
        firstByName.insert(key, i);
        result.push_back(std::move(data));
    }
    return result;
}

std::vector<PaymentLineData> readPayments(const ObjectReader& employee) {
    const QString place = employee.fieldPlace(QStringLiteral("payments"));
    const QJsonArray payments = employee.array("payments");
    std::vector<PaymentLineData> result;
    for (qsizetype i = 0; i < payments.size(); ++i) {
        const ObjectReader line(payments[i], itemPlace(place, i),
                                {"reference", "default_rate", "rate", "hours"});
        // Unlike employee references, line references are not checked for repeats.
        result.push_back({line.integer("reference"), line.number("default_rate"),
                          line.number("rate"), line.number("hours")});
    }
    return result;
}

std::vector<EmployeeData> readEmployees(const ObjectReader& company) {
    const QString place = company.fieldPlace(QStringLiteral("employees"));
    const QJsonArray employees = company.array("employees");
    std::vector<EmployeeData> result;
    QHash<std::int32_t, qsizetype> firstByReference;
    for (qsizetype i = 0; i < employees.size(); ++i) {
        const ObjectReader employee(
            employees[i], itemPlace(place, i),
            {"reference", "works_number", "forename", "surname", "initials", "payments"});
        EmployeeData data;
        data.reference = employee.integer("reference");
        // The reference is checked before the employee's other fields, so a duplicate is reported
        // ahead of faults found further into that employee.
        if (firstByReference.contains(data.reference)) {
            refuse(employee.fieldPlace(QStringLiteral("reference")),
                   QStringLiteral("%1 is already the reference of %2")
                       .arg(data.reference)
                       .arg(itemPlace(place, firstByReference.value(data.reference))));
        }
        firstByReference.insert(data.reference, i);
        data.worksNumber = employee.text("works_number");
        data.forename = employee.text("forename");
        data.surname = employee.text("surname");
        data.initials = employee.text("initials");
        data.payments = readPayments(employee);
        result.push_back(std::move(data));
    }
    return result;
}

// The first name an object of `json` (well-formed) has twice, where the second stands: Qt's
// reader keeps only the last, and what the first held would be lost unseen.
std::optional<QString> duplicateKey(const QByteArray& json) {
    // Each '{' or '[' pushes a level. Inside an object, a string counts as a name only right after
    // '{' or ','; values follow ':' and are skipped. Each object level keeps its own set of names,
    // so sibling and nested objects may reuse a name.
    struct Level {
        bool object = false;
        bool nameNext = false;
        QSet<QString> names;
    };
    std::vector<Level> levels;
    // The scan relies on the text being well-formed, which parseCompanyJson checks first. That
    // keeps pop_back off an empty stack and keeps the string loop below inside the bytes.
    for (qsizetype at = 0; at < json.size(); ++at) {
        const char character = json.at(at);
        if (character == '{' || character == '[') {
            levels.push_back({character == '{', character == '{', {}});
        } else if (character == '}' || character == ']') {
            levels.pop_back();
        } else if (character == ',' && !levels.empty() && levels.back().object) {
            levels.back().nameNext = true;
        } else if (character == '"') {
            const qsizetype start = at;
            // Steps past the character after each backslash, so an escaped quote does not end the
            // string.
            for (++at; json.at(at) != '"'; ++at) {
                at += json.at(at) == '\\' ? 1 : 0;
            }
            if (levels.empty() || !levels.back().nameNext) {
                continue;
            }
            levels.back().nameNext = false;
            // The name as Qt reads it, escapes and all.
            const QString name =
                QJsonDocument::fromJson('[' + json.mid(start, at + 1 - start) + ']')
                    .array()
                    .at(0)
                    .toString();
            if (levels.back().names.contains(name)) {
                const QByteArray before = json.left(start);
                return QStringLiteral(
                           "line %1, column %2: the name \"%3\" stands twice in one object")
                    .arg(before.count('\n') + 1)
                    .arg(start - before.lastIndexOf('\n'))
                    .arg(name);
            }
            levels.back().names.insert(name);
        }
    }
    return std::nullopt;
}

}  // namespace

CompanyData parseCompanyJson(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        throw Error(badJson(json, error));
    }
    // The scan runs only after the syntax check passes, because it assumes well-formed text.
    if (const std::optional<QString> duplicate = duplicateKey(json)) {
        throw Error(QStringLiteral("bad JSON at ") + *duplicate);
    }
    if (!document.isObject()) {
        throw Error(QStringLiteral("the company must be a JSON object"));
    }
    // users is read before employees, so a fault in users is reported even when employees also has
    // one.
    const ObjectReader company(document.object(), QString(), {"users", "employees"});
    CompanyData result;
    result.users = readUsers(company);
    result.employees = readEmployees(company);
    return result;
}

// Every number is written to JSON as a double. With passwords left out, parseCompanyJson would
// refuse this text at the first user's missing password.
QByteArray companyJson(const CompanyData& company) {
    QJsonArray users;
    for (const UserData& user : company.users) {
        users.append(QJsonObject{{QStringLiteral("name"), user.name}});
    }
    QJsonArray employees;
    for (const EmployeeData& employee : company.employees) {
        QJsonArray payments;
        for (const PaymentLineData& line : employee.payments) {
            payments.append(QJsonObject{{QStringLiteral("reference"), line.reference},
                                        {QStringLiteral("default_rate"), line.defaultRate},
                                        {QStringLiteral("rate"), line.rate},
                                        {QStringLiteral("hours"), line.hours}});
        }
        employees.append(QJsonObject{{QStringLiteral("reference"), employee.reference},
                                     {QStringLiteral("works_number"), employee.worksNumber},
                                     {QStringLiteral("forename"), employee.forename},
                                     {QStringLiteral("surname"), employee.surname},
                                     {QStringLiteral("initials"), employee.initials},
                                     {QStringLiteral("payments"), payments}});
    }
    // The output is indented, and its keys come out in Qt's sorted order rather than the order the
    // form lists them in.
    return QJsonDocument(QJsonObject{{QStringLiteral("users"), users},
                                     {QStringLiteral("employees"), employees}})
        .toJson(QJsonDocument::Indented);
}

}  // namespace quelm::payroll
