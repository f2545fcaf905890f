#pragma once

#include <QStringList>

namespace quelm::cli {

inline constexpr char kDoctorUsage[] = "doctor [--json]";

// quelm-payroll doctor: checks the installation as this user's runs would meet it, one line per
// check ("NAME: ok: ...", "NAME: FAILING: cause; fix: ...", "NAME: not set up: ..."), changing
// nothing. Exit 0 when none fails, 1 when any does; a subject not set up yet does not fail.
int runDoctorCommand(const QStringList& arguments);

}  // namespace quelm::cli
