#pragma once

#include <QString>

namespace quelm::exporting {

// The hours field of the payroll export file for a total in seconds: whole hours with at least
// three digits, a full stop and hundredths of an hour ("037.33"), the remaining seconds rounded
// to the nearest minute first; 10000 hours and more without a fraction; "--.--" below zero.
// Fails for a total whose text would be longer than the field's 10 characters.
QString HoursText(double seconds);

}  // namespace quelm::exporting
