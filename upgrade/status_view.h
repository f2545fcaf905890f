#pragma once

#include <QString>

namespace quelm::upgrade {

// What the run shows while it works: the status window, or nothing on a console.
class StatusView {
public:
    virtual ~StatusView() = default;

    // The status line ("Upgrading Files ...").
    virtual void setStatus(const QString& text) = 0;
    // The window's caption ("Installing /*.exe Files - Quelm.exe").
    virtual void setCaption(const QString& text) = 0;
    // Before a stopping message: the window goes, the box stays.
    virtual void hideWindow() = 0;
};

}  // namespace quelm::upgrade
