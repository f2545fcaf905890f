#pragma once

#include <QString>
#include <QStringList>

namespace quelm::upgrade {

// Starts an outside program without waiting for it: the data updater and the registration tool.
class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    // False when the program could not be started.
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;
};

// The real one: a separate process that outlives the upgrade.
class DetachedProgramStarter : public ProgramStarter {
public:
    bool startDetached(const QString& program, const QStringList& arguments) override;
};

}  // namespace quelm::upgrade
