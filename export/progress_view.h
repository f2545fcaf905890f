#pragma once

#include <QString>

namespace quelm::exporting {

// The caption of the wait window is this followed by its message.
inline constexpr char kPleaseWaitPrefix[] = "Please Wait ... ";
// What the engine shows while it loads, and while it writes the file.
inline constexpr char kLoadingDataMessage[] = "Loading Data";
inline constexpr char kExportProgressTitle[] = "Payroll Export Progress";

// What an export shows while it works: the wait window while employees and hours load, and the
// progress window while the payroll export file is written; or their console counterparts. The
// engine drives it; each change is painted at once (pending window messages run).
class ProgressView {
public:
    virtual ~ProgressView() = default;

    // The wait window appears with "Please Wait ... " and the message, painted at once.
    virtual void showWait(const QString& message) = 0;
    // The wait window goes away.
    virtual void closeWait() = 0;

    // The progress window appears: no caption, an empty title, the bar at 0.
    virtual void showProgress() = 0;
    // The title line above the bar.
    virtual void setProgressTitle(const QString& title) = 0;
    // The bar's maximum; the position goes back to 0.
    virtual void setProgressMaximum(int maximum) = 0;
    // One step further, never past the maximum.
    virtual void stepProgress() = 0;
    // The progress window goes away.
    virtual void closeProgress() = 0;
};

}  // namespace quelm::exporting
