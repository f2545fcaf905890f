#pragma once

#include "export/progress_view.h"

class QTextStream;

namespace quelm::exporting {

// The command line's wait and progress windows: the wait message as a line, and a progress line
// "title: n of max" that rewrites itself in place on a terminal. When the stream is not a
// terminal, the progress comes as one plain line once the file is written.
class ConsoleProgressView : public ProgressView {
public:
    // The stream (standard error in the program) must outlive the view.
    ConsoleProgressView(QTextStream& stream, bool terminal);
    // Whether standard error is a terminal, for the program's view.
    static bool standardErrorIsTerminal();

    void showWait(const QString& message) override;
    void closeWait() override;
    void showProgress() override;
    void setProgressTitle(const QString& title) override;
    void setProgressMaximum(int maximum) override;
    void stepProgress() override;
    void closeProgress() override;

private:
    void writeProgressLine();

    QTextStream& stream_;
    bool terminal_;
    bool lineOpen_ = false;
    QString title_;
    int maximum_ = 0;
    int position_ = 0;
};

}  // namespace quelm::exporting
