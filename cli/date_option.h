#pragma once

#include <QDate>
#include <QString>

namespace quelm::cli {

class CommandLine;

// How every date option is shown in a usage: either form is read.
inline constexpr char kDateForms[] = "DD/MM/YYYY|YYYY-MM-DD";

// The value of a date option, as DD/MM/YYYY (the dialog's form) or YYYY-MM-DD; anything else
// is refused naming the option and both forms.
QDate dateOption(const CommandLine& line, const QString& name);

}  // namespace quelm::cli
