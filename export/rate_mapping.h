#pragma once

#include <QString>

#include <array>
#include <optional>

namespace quelm::exporting {

// How many Quelm rates there are, and so how many payroll rate codes.
inline constexpr int kRateCount = 6;
// A payroll rate code keeps at most this many characters.
inline constexpr int kRateCodeLength = 2;

// The ini file and section that hold the mapping ("Rate1".."Rate6", "ZeroHrs").
inline constexpr char kRatesIniFile[] = "quelm.ini";
inline constexpr char kRatesSection[] = "Sage";

// The process-wide rate mapping: entry n-1 is the payroll rate code written for Quelm rate n.
// It lives as long as the program or library; LoadRates refreshes it at the start of every export.
extern std::array<QString, kRateCount> RateCodes;
// Also write records for rates whose total is not above 0.
extern bool OutputZeroHours;

// Reads the six codes (cut to 2 characters; the rate's own number when absent) and "ZeroHrs"
// (false when absent) from quelm.ini, section "Sage".
void LoadRates();
// Makes the given codes (each cut to 2 characters) and switch the process-wide mapping and writes
// them to quelm.ini, section "Sage". Every code is checked first: one that rateCodeFault refuses
// is an Error naming its rate, and nothing is written. A failed write is an Error; the table is
// changed only after the file has been written.
void StoreRates(const std::array<QString, kRateCount>& codes, bool outputZeroHours);
// The first 2 characters of a code as typed or stored.
QString cutRateCode(const QString& code);

// Why the code of Quelm rate `rate` cannot go into the export file: a comma, carriage return or
// line feed would split or end its record, so that hours land on another rate or employee. None
// for any other code.
std::optional<QString> rateCodeFault(int rate, const QString& code);
// Throws the first fault of the codes (the process-wide mapping before an export writes it).
void checkRateCodes(const std::array<QString, kRateCount>& codes);
// Whether the link reads the code as a payroll rate number: one or two digits.
bool isRateNumber(const QString& code);

}  // namespace quelm::exporting
