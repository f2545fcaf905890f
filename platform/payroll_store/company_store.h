#pragma once

#include "platform/payroll_store/company_data.h"
#include "platform/payroll_store/password_hash.h"

#include <QByteArray>
#include <QString>

namespace quelm::payroll {

// Makes the company file at `storePath` from `company`: users with hashed passwords, employees in
// the given order, each payment line with its pay period 0 values. The file is built beside the
// target under a temporary name and renamed into place at the end, so a failure leaves nothing
// behind. An existing file is replaced only with `replaceExisting`, and never while a program has
// it open. Users' passwords are hashed at `hashIterations`. Failures throw quelm::Error.
void createCompanyStore(const QString& storePath, const CompanyData& company,
                        bool replaceExisting = false, int hashIterations = kPasswordIterations);

// The company in the file at `storePath`, users by name only. Failures throw quelm::Error.
CompanyData readCompanyStore(const QString& storePath);

// The same through the JSON company form (company_json.h).
void createCompanyStoreFromJson(const QString& storePath, const QByteArray& json,
                                bool replaceExisting = false,
                                int hashIterations = kPasswordIterations);
QByteArray companyStoreJson(const QString& storePath);

}  // namespace quelm::payroll
