/*
 * Writes the export's wait and progress reports to a text stream. showProgress clears the title
 * and count, setProgressMaximum restarts the count, and each stepProgress moves the position
 * toward the maximum; on a terminal it redraws the line in place after a carriage return.
 * closeProgress ends the open terminal line, or off a terminal writes the single final line.
 */
#include "export/console_progress_view.h"

#include <QTextStream>

#include <unistd.h>

namespace quelm::exporting {

ConsoleProgressView::ConsoleProgressView(QTextStream& stream, bool terminal)
    : stream_(stream), terminal_(terminal) {}

bool ConsoleProgressView::standardErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

void ConsoleProgressView::showWait(const QString& message) {
    stream_ << kPleaseWaitPrefix << message << Qt::endl;
}

void ConsoleProgressView::closeWait() {}

void ConsoleProgressView::showProgress() {
    title_.clear();
    maximum_ = 0;
    position_ = 0;
}

void ConsoleProgressView::setProgressTitle(const QString& title) {
    title_ = title;
}

void ConsoleProgressView::setProgressMaximum(int maximum) {
    maximum_ = maximum;
    position_ = 0;
}

void ConsoleProgressView::stepProgress() {
    // The position stops at the maximum: with a maximum of 3, a fourth step still shows "3 of 3".
    if (position_ < maximum_) {
        ++position_;
    }
    if (terminal_) {
        writeProgressLine();
    }
}

void ConsoleProgressView::closeProgress() {
    if (terminal_) {
        if (lineOpen_) {
            stream_ << Qt::endl;
        }
    } else if (maximum_ > 0) {
        writeProgressLine();
        stream_ << Qt::endl;
    }
    lineOpen_ = false;
}

void ConsoleProgressView::writeProgressLine() {
    if (terminal_) {
        stream_ << '\r';
    }
    if (!title_.isEmpty()) {
        stream_ << title_ << ": ";
    }
    stream_ << position_ << " of " << maximum_;
    stream_.flush();
    lineOpen_ = true;
}

}  // namespace quelm::exporting
