#pragma once

#include <QString>

namespace quelm::payroll {

// The cost of a new user's hash. Every hash records its own count, so a company keeps the cost
// it was made with; tests make theirs cheap.
inline constexpr int kPasswordIterations = 100000;

// Users' passwords are kept only as a salted PBKDF2-HMAC-SHA256 hash in one self-describing text,
// "pbkdf2-sha256$<iterations>$<salt>$<hash>" (salt and hash in base64), so the cost can rise later
// without breaking stored companies.
QString hashPassword(const QString& password, int iterations = kPasswordIterations);

// Whether `password` matches `encoded`; false for a text that is not such a hash. A hash whose
// count is above kMostPbkdf2Iterations throws StoreFailure.
bool passwordMatches(const QString& password, const QString& encoded);

// A hash that no password matches, at the cost of `like` (a hash of the same company; the default
// cost when it is none): checked against when the user is unknown, so that a refusal takes as long
// whether the name or the password was wrong.
QString unmatchableHash(const QString& like);

}  // namespace quelm::payroll
