#pragma once

#include <QDate>
#include <QDateTime>

namespace quelm {

// The date system counts days from 30 December 1899 (day 0); a time of day is the fraction of a
// day after the whole number.
QDate dayZero();
int dayNumber(const QDate& date);
QDate dateFromDayNumber(int day);
double dateTimeNumber(const QDateTime& when);
// Invalid for a number whose whole days are beyond a day number.
QDateTime dateTimeFromNumber(double number);

}  // namespace quelm
