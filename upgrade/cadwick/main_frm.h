#pragma once

#include "upgrade/status_view.h"
#include "upgrade/upgrade_run.h"

#include <QStringList>
#include <QWidget>

class QFrame;
class QLabel;
class QTimer;

namespace quelm::upgrade {

// The upgrade program's only window: a small borderless status window that prepares the run
// when it is made and works through it once it shows, then closes.
class TMainFrm : public QWidget, public StatusView {
    Q_OBJECT

public:
    // `arguments` follow the program's name; `startAtOnce` lets the start timer fire without its
    // second's wait (console runs, where nobody watches the window).
    TMainFrm(MessageSeam& messages, const Registry& registry, ProgramStarter& starter,
             const QStringList& arguments, const QString& ownFolder, bool startAtOnce,
             QWidget* parent = nullptr);
    ~TMainFrm() override;

    const UpgradeRun& run() const { return run_; }

    void setStatus(const QString& text) override;
    void setCaption(const QString& text) override;
    void hideWindow() override;

signals:
    // The work is done and the window closed: the program ends.
    void runFinished();

private:
    void FormCreate(const QStringList& arguments);
    void Timer1Timer();

    UpgradeRun run_;
    QFrame* Bevel1;
    QFrame* Bevel2;
    QLabel* StatusLbl;
    QTimer* Timer1;
};

}  // namespace quelm::upgrade
