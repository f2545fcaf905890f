#include "cli/pass_command.h"

#include "cli/commands.h"
#include "common/error.h"
#include "link/error_list_file.h"
#include "link/pass_to_sage.h"
#include "link/run_view.h"
#include "platform/payroll_store/store_connection.h"
#include "platform/registry/registry.h"
#include "platform/ui/console_message_seam.h"

#include <QTextStream>

#include <csignal>

#include <signal.h>
#include <unistd.h>

namespace quelm::cli {

namespace {

volatile std::sig_atomic_t interrupted = 0;

void onInterrupt(int) {
    interrupted = 1;
}

// Status lines and, on a terminal, a progress line on stderr; the error list on stdout.
class ConsoleRunView : public link::RunView {
public:
    ConsoleRunView() : err_(stderr), out_(stdout), showProgress_(isatty(STDERR_FILENO) == 1) {}

    void showWindow() override {}
    void setStatus(const QString& text) override {
        endProgressLine();
        err_ << text << Qt::endl;
    }
    void setProgressMaximum(int maximum) override { maximum_ = maximum; }
    void setProgressPosition(int position) override { position_ = position; }
    void stepProgress() override {
        ++position_;
        const int percent = maximum_ > 0 ? position_ * 100 / maximum_ : 100;
        if (showProgress_ && percent != shownPercent_) {
            err_ << '\r' << position_ << " of " << maximum_ << " lines" << Qt::flush;
            shownPercent_ = percent;
            progressLineOpen_ = true;
        }
    }
    void showErrors(const QStringList& errors) override {
        endProgressLine();
        for (const QString& error : errors) {
            out_ << error << '\n';
        }
        out_.flush();
    }
    void closeWindow() override { endProgressLine(); }

    // Whatever is printed next starts on a line of its own.
    void endProgressLine() {
        if (progressLineOpen_) {
            err_ << Qt::endl;
            progressLineOpen_ = false;
            shownPercent_ = -1;
        }
    }

private:
    QTextStream err_;
    QTextStream out_;
    bool showProgress_;
    bool progressLineOpen_ = false;
    int maximum_ = 0;
    int position_ = 0;
    int shownPercent_ = -1;
};

// Boxes as lines on stderr; an interrupt reaches the run where a window's Cancel click would.
class PassConsoleSeam : public ConsoleMessageSeam {
public:
    explicit PassConsoleSeam(ConsoleRunView& view) : view_(view) {}

    void setRun(link::PassToSageRun* run) { run_ = run; }

    MessageButton show(const Message& message) override {
        view_.endProgressLine();
        return ConsoleMessageSeam::show(message);
    }
    void processPendingMessages() override {
        ConsoleMessageSeam::processPendingMessages();
        if (interrupted != 0 && run_ != nullptr) {
            run_->CancelBtnClick();
        }
    }

private:
    ConsoleRunView& view_;
    link::PassToSageRun* run_ = nullptr;
};

// While this lives, Ctrl-C cancels the run at the next line; a second one ends the program at
// once.
class InterruptAsCancel {
public:
    InterruptAsCancel() {
        interrupted = 0;
        struct sigaction action = {};
        action.sa_handler = onInterrupt;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &previous_);
    }
    ~InterruptAsCancel() { sigaction(SIGINT, &previous_, nullptr); }
    InterruptAsCancel(const InterruptAsCancel&) = delete;
    InterruptAsCancel& operator=(const InterruptAsCancel&) = delete;

private:
    struct sigaction previous_ = {};
};

[[noreturn]] void refuseUsage() {
    throw Error(QStringLiteral("usage: quelm-payroll %1").arg(QLatin1String(kPassUsage)));
}

}  // namespace

int runPassCommand(const QStringList& arguments) {
    QString dataFile;
    QString saveErrorsTo;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--save-errors") && i + 1 < arguments.size()) {
            saveErrorsTo = arguments.at(++i);
        } else if (dataFile.isEmpty() && !argument.startsWith(QLatin1String("--"))) {
            dataFile = argument;
        } else {
            refuseUsage();
        }
    }
    if (dataFile.isEmpty()) {
        refuseUsage();
    }

    Registry registry = Registry::fromEnvironment();
    ConsoleRunView view;
    PassConsoleSeam messages(view);
    link::PassToSageRun run({messages, view, payroll::storeConnectionFactory(), registry});
    messages.setRun(&run);
    link::RunOutcome outcome;
    {
        InterruptAsCancel interruptAsCancel;
        outcome = run.PassHoursToSage(dataFile);
    }
    if (!saveErrorsTo.isEmpty()) {
        link::saveErrorList(saveErrorsTo, outcome.refusedLines);
    }
    if (outcome.stoppedByError || outcome.cancelled) {
        return kStopped;
    }
    return outcome.refusedLines.isEmpty() ? kDone : kDoneWithRefusals;
}

}  // namespace quelm::cli
