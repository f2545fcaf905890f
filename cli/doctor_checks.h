#pragma once

#include <QList>
#include <QString>

namespace quelm {
class Registry;
}  // namespace quelm

namespace quelm::cli {

// One line of the doctor's report.
struct DoctorCheck {
    enum class Outcome { Ok, Failing, NotSetUp };

    QString name;
    Outcome outcome = Outcome::Ok;
    QString detail;  // what was found; the cause when failing
    QString fix;     // what to do, when failing
};

// Checks an installation from the settings it finds, in the order a run meets them, changing
// nothing: the company is logged into and out of, lock files are opened as a run opens them.
QList<DoctorCheck> checkInstallation(const Registry& registry);

}  // namespace quelm::cli
