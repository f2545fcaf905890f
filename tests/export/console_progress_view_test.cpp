/*
 * Drives a ConsoleProgressView through the calls an export makes and compares the exact text
 * written. On a terminal the progress line is redrawn after a carriage return at every step and
 * ended with one line feed; elsewhere only the final count is printed, once.
 */
#include "export/console_progress_view.h"

#include <gtest/gtest.h>

#include <QTextStream>

namespace quelm::exporting {
namespace {

// The engine's calls for an export of `employees`, with `steps` steps.
QString drive(bool terminal, int employees, int steps) {
    // The view writes into a string through a stream, so the whole output can be compared at once.
    QString text;
    QTextStream stream(&text);
    ConsoleProgressView view(stream, terminal);
    view.showWait(QLatin1String(kLoadingDataMessage));
    view.closeWait();
    view.showProgress();
    view.setProgressMaximum(employees);
    view.setProgressTitle(QLatin1String(kExportProgressTitle));
    for (int i = 0; i < steps; ++i) {
        view.stepProgress();
    }
    view.closeProgress();
    // The stream buffers, so it is flushed before the string is read.
    stream.flush();
    return text;
}

// Each case holds the terminal flag, the employee count, the number of steps and the exact
// expected text.
TEST(ConsoleProgressViewTest, ATerminalSeesOneLineRewrittenOtherwiseOnePlainLine) {
    const struct {
        bool terminal;
        int employees;
        int steps;
        const char* text;
    } cases[] = {
        {false, 3, 3, "Please Wait ... Loading Data\nPayroll Export Progress: 3 of 3\n"},
        {true, 2, 2,
         "Please Wait ... Loading Data\n\rPayroll Export Progress: 1 of 2"
         "\rPayroll Export Progress: 2 of 2\n"},
        // Stepping past the maximum leaves the bar full.
        {true, 1, 3,
         "Please Wait ... Loading Data\n\rPayroll Export Progress: 1 of 1"
         "\rPayroll Export Progress: 1 of 1\rPayroll Export Progress: 1 of 1\n"},
        {false, 1, 3, "Please Wait ... Loading Data\nPayroll Export Progress: 1 of 1\n"},
        // Nobody to export: no progress line at all.
        {false, 0, 0, "Please Wait ... Loading Data\n"},
        {true, 0, 0, "Please Wait ... Loading Data\n"},
    };
    // The failure message names the case, since several cases share the same employee count.
    for (const auto& c : cases) {
        EXPECT_EQ(drive(c.terminal, c.employees, c.steps), QLatin1String(c.text))
            << "terminal " << c.terminal << ", " << c.employees << " employees, " << c.steps
            << " steps";
    }
}

}  // namespace
}  // namespace quelm::exporting
