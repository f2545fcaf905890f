#include "link/pass_to_sage.h"

#include "common/error.h"
#include "common/shared_file_mode.h"
#include "link/export_file_lines.h"
#include "link/journal_settle.h"
#include "link/link_settings.h"
#include "link/run_view.h"
#include "link/sdo_version_check.h"
#include "platform/registry/registry.h"
#include "platform/ui/message_seam.h"

#include <QFileInfo>

#include <exception>

namespace quelm::link {

namespace {

QString failureText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const Error& error) {
        return error.text();
    } catch (const std::exception& error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}

}  // namespace

// A line whose works number may stand for more than one employee, or for one only through a
// character the export file writes as '?', is not posted to any of them.
QString unsureMatchText(const QString& worksNumber,
                        const std::vector<const TSageEmployee*>& candidates) {
    QStringList named;
    for (const TSageEmployee* employee : candidates) {
        named.append(QStringLiteral("%1 (reference %2, %3 %4)")
                         .arg(employee->worksNumber)
                         .arg(employee->reference)
                         .arg(employee->forename, employee->surname));
    }
    const QString which = candidates.size() == 1
                              ? QStringLiteral(
                                    "only matches employee %1 through a character the export file "
                                    "cannot hold")
                              : QStringLiteral("matches more than one employee: %1");
    return QStringLiteral("Works number %1 %2; nothing posted, correct the works numbers")
        .arg(worksNumber, which.arg(named.join(QStringLiteral(", "))));
}

PassToSageRun::PassToSageRun(RunSeams seams)
    : seams_(std::move(seams)), payroll_(seams_.connectionFactory) {}

PassToSageRun::~PassToSageRun() = default;

RunOutcome PassToSageRun::PassHoursToSage(const QString& dataFile) {
    preview_ = false;
    return run(dataFile);
}

RunOutcome PassToSageRun::PreviewHours(const QString& dataFile) {
    preview_ = true;
    return run(dataFile);
}

RunOutcome PassToSageRun::run(const QString& dataFile) {
    outcome_ = {};
    try {
        FormCreate();
        std::exception_ptr failure;
        try {
            runSteps(dataFile);
        } catch (...) {
            failure = std::current_exception();
        }
        closeRunWindow();
        if (failure) {
            std::rethrow_exception(failure);
        }
    } catch (...) {
        showError(failureText(std::current_exception()));
    }
    DebugMessage(QStringLiteral("End of pass to payroll routine"));
    return outcome_;
}

void PassToSageRun::runSteps(const QString& dataFile) {
    if (!CheckSdoVersion(seams_.registry)) {
        showError(QStringLiteral("Incorrect SDO DLL version"));
        return;
    }
    dataFile_ = dataFile;
    started_ = QDateTime::currentDateTimeUtc();
    if (!ReadSettings()) {
        return;
    }
    // A FIFO, device or folder is named as such and never opened: opening a FIFO waits forever.
    const QFileInfo input(dataFile_);
    if (isHiddenByPermissions(dataFile_)) {
        showError(QStringLiteral("Input file cannot be reached.\r") + dataFile_ +
                  QStringLiteral("\r") + accessProblem(dataFile_));
        return;
    }
    if (!input.exists()) {
        showError(QStringLiteral("Input file does not exist.\r") + dataFile_);
        return;
    }
    if (!input.isFile()) {
        showError(QStringLiteral("Input file is not a regular file.\r") + dataFile_);
        return;
    }
    const QFileInfo database(databasePath_);
    if (isHiddenByPermissions(databasePath_)) {
        showError(QStringLiteral("Database cannot be reached.\r") + databasePath_ +
                  QStringLiteral("\r") + accessProblem(databasePath_));
        return;
    }
    if (!database.exists()) {
        showError(QStringLiteral("Database not found"));
        return;
    }
    if (!database.isFile()) {
        showError(QStringLiteral("Database is not a regular file.\r") + databasePath_);
        return;
    }
    // A bad line found half way would leave the payroll half posted: every line is read and
    // checked before anything is connected.
    readInputFile();
    noteInputFile();
    // A journal that cannot take the run stops it before the company is opened.
    journal_ = preview_ || !journalled_ ? PostingJournal::openIfPresent(databasePath_)
                                        : PostingJournal::open(databasePath_);

    seams_.view.showWindow();
    SetStatus(QStringLiteral("Connecting to Sage"));
    seams_.messages.processPendingMessages();
    Connect();
    DebugMessage(QStringLiteral("Connected to Sage"));
    postAndShutDown();
}

void PassToSageRun::postAndShutDown() {
    std::exception_ptr failure;
    try {
        bool post = !preview_;
        QStringList accepted;
        if (post && journalled_ && staleQuestion_ && questionWaits_) {
            // Asked before the company is taken for writing: no other clerk waits on the answer.
            planRun();
            post = userTakes(outcome_.staleWarnings, accepted);
        }
        while (post) {
            takeCompany();
            // Planned again under the run lock: another clerk may have posted meanwhile.
            planRun();
            if (!hasUnseen(outcome_.staleWarnings, accepted)) {
                break;
            }
            if (!questionWaits_) {
                post = userTakes(outcome_.staleWarnings, accepted);
                break;
            }
            payroll_.endRun();  // nothing was written: the company is not held over a question
            post = userTakes(outcome_.staleWarnings, accepted);
        }
        if (preview_) {
            planRun();
            outcome_.preview = previewOf(plan_);
        } else if (post) {
            recordRun(plan_);
            // Said once the answer is in: a question comes before any line is processed.
            SetStatus(QStringLiteral("Processing Employees"));
            seams_.view.setProgressMaximum(CountLines());
            ProcessFile();
            DebugMessage(QStringLiteral("Input file processed"));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    DebugMessage(QStringLiteral("About to shutdown"));
    Shutdown();
    DebugMessage(QStringLiteral("Shutdown complete"));
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void PassToSageRun::takeCompany() {
    // With Debug each step waits for the user: a run left waiting must not hold the company,
    // so every employee is then made durable on its own.
    if (debug_) {
        return;
    }
    try {
        payroll_.beginRun(
            [this] { SetStatus(QStringLiteral("Waiting for another program to finish posting")); });
    } catch (const Error& error) {
        throw Error(connectFailureText(error.text()));
    }
}

bool PassToSageRun::ReadSettings() {
    if (WriteDefaultSettings(seams_.registry)) {
        throw Error(QString::fromLatin1(kDefaultSettingsAddedText));
    }
    LinkSettings settings;
    try {
        settings = readRunSettings(seams_.registry);
    } catch (const Error& error) {
        // Going on with what was read would take field positions of 0 and post works numbers
        // as hours.
        showError(QString::fromLatin1(kRunReadFailurePrefix) + error.text());
        return false;
    }
    databasePath_ = settings.dbFile;
    userName_ = settings.user;
    password_ = settings.password;
    positions_ = {settings.empNoPos, settings.hoursPos, settings.ratePos};
    debug_ = settings.debug;
    companyPay_ = settings.companyPay;
    defaultRates_ = settings.defaultRates;
    return true;
}

void PassToSageRun::readInputFile() {
    lines_ = readExportFileLines(dataFile_);
    parsedLines_.clear();
    parsedLines_.reserve(lines_.size());
    outcome_.lineCount = static_cast<int>(lines_.size());
    for (const QString& line : std::as_const(lines_)) {
        outcome_.badLine = outcome_.linesChecked + 1;
        parsedLines_.push_back(ParseLine(line, positions_));
        ++outcome_.linesChecked;
    }
    outcome_.badLine = 0;
}

void PassToSageRun::Connect() {
    try {
        payroll_.createConnection();
        payroll_.ConnectToDB(databasePath_, userName_, password_);
    } catch (const Error& error) {
        throw Error(connectFailureText(error.text()));
    }
    // A run cut short earlier is settled before this one reads anything.
    if (!preview_ && journalled_) {
        settlePendingRuns(*journal_, payroll_);
    }
}

void PassToSageRun::BuildEmployeeList() {
    employees_ = std::make_unique<EmployeeList>();
    // A company without employees has no current employee to read.
    if (!payroll_.hasEmployees()) {
        return;
    }
    payroll_.FirstEmployee();
    do {
        auto employee = std::make_unique<TSageEmployee>();
        payroll_.GetCurrentEmployee(*employee);
        employees_->add(std::move(employee));
    } while (payroll_.NextEmployee());
}

int PassToSageRun::CountLines() {
    DebugMessage(QStringLiteral("About to count lines in ") + dataFile_);
    const auto count = static_cast<int>(lines_.size());
    DebugMessage(QString::number(count) + QStringLiteral(" lines found"));
    return count;
}

void PassToSageRun::ProcessFile() {
    errors_.clear();
    lineSetting_.clear();
    refusedAtPosting_.clear();
    try {
        DebugMessage(QStringLiteral("Opening Input File\r") + dataFile_);
        DebugMessage(QStringLiteral("File Assigned"));
        DebugMessage(QStringLiteral("File Reset"));
        seams_.view.setProgressPosition(0);
        for (qsizetype i = 0; i < lines_.size(); ++i) {
            DebugMessage(QStringLiteral("String Read from file\r") + lines_.at(i));
            const qsizetype refusedBefore = errors_.size();
            // A line the plan refused is refused as the journal has it, without a write.
            const TSageEmployee* employee = nullptr;
            if (!plan_.empty() &&
                plan_[static_cast<std::size_t>(i)].outcome == LineOutcome::Refused) {
                errors_.append(plan_[static_cast<std::size_t>(i)].refusal);
            } else {
                employee = postLine(parsedLines_[i]);
            }
            ++outcome_.linesProcessed;
            if (employee != nullptr && errors_.size() != refusedBefore) {
                refusedAtPosting_.insert(static_cast<int>(i) + 1, errors_.constLast());
            }
            if (employee != nullptr && errors_.size() == refusedBefore) {
                ++outcome_.linesPosted;
                noteSetting(*employee, parsedLines_[i], static_cast<int>(i) + 1);
            }
            seams_.view.stepProgress();
            seams_.messages.processPendingMessages();
            if (cancelled_) {
                outcome_.cancelled = i + 1 < lines_.size();
                break;
            }
        }
    } catch (...) {
        endPosting();
        throw;
    }
    endPosting();
}

void PassToSageRun::endPosting() {
    // What was posted, up to Cancel or a failure, is durable before the run reports anything.
    try {
        payroll_.endRun();
    } catch (...) {
        // The run's postings went together and none of them was stored.
        outcome_.linesPosted = 0;
        finishJournal(RunState::NotApplied);
        showErrorList();
        throw;
    }
    std::exception_ptr journalFailure;
    try {
        finishJournal(RunState::Applied);
    } catch (...) {
        journalFailure = std::current_exception();
    }
    showErrorList();
    if (journalFailure) {
        std::rethrow_exception(journalFailure);
    }
}

const TSageEmployee* PassToSageRun::postLine(const ParsedLine& line) {
    const EmployeeMatch match = employees_->match(line.worksNumber);
    if (!match.candidates.empty()) {
        errors_.append(unsureMatchText(line.worksNumber, match.candidates));
        return nullptr;
    }
    const TSageEmployee* employee = match.employee;
    if (employee == nullptr) {
        errors_.append(QStringLiteral("Unable to Find Employee ") + line.worksNumber);
        return nullptr;
    }
    if (companyPay_) {
        payroll_.AddEmployeePaymentCompany(*employee, line.rateNumber, defaultRates_, errors_,
                                           line.hours);
    } else {
        payroll_.AddEmployeePayment(*employee, std::int32_t{line.rateNumber} - 1, defaultRates_,
                                    errors_, line.hours);
    }
    return employee;
}

void PassToSageRun::noteSetting(const TSageEmployee& employee, const ParsedLine& line,
                                int lineNumber) {
    // The later line's hours replace the earlier's: two Quelm rates sent to one payroll rate lose
    // hours that way, so the user is told which lines met.
    int& earlier = lineSetting_[qMakePair(employee.index, line.rateNumber)];
    if (earlier != 0) {
        outcome_.warnings.append(
            QStringLiteral("Warning: line %1 sets rate %2 of employee %3 again after line %4; "
                           "the payroll keeps line %1's hours")
                .arg(lineNumber)
                .arg(line.rateNumber)
                .arg(employee.worksNumber)
                .arg(earlier));
    }
    earlier = lineNumber;
}

void PassToSageRun::Shutdown() {
    try {
        DebugMessage(QStringLiteral("Shutdown entered"));
        FreeEmployeeList();
        DebugMessage(QStringLiteral("Disconnecting SDO"));
        payroll_.DisconnectDB();
        DebugMessage(QStringLiteral("Component Disconnected"));
    } catch (...) {
        showError(QStringLiteral("Exception occurred shutting down\r") +
                  failureText(std::current_exception()));
    }
}

void PassToSageRun::FreeEmployeeList() {
    DebugMessage(QStringLiteral("About to free employee list"));
    if (employees_) {
        for (std::size_t i = 0; i < employees_->size(); ++i) {
            DebugMessage(QStringLiteral("Freeing Employee ") + employees_->entry(i).text);
            employees_->freeEmployee(i);
        }
    }
    DebugMessage(QStringLiteral("Freeing EmployeeList"));
    employees_.reset();
}

void PassToSageRun::FormClose() {
    try {
        DebugMessage(QStringLiteral("Form Close entered"));
        seams_.view.closeWindow();
        // A connect that failed half way leaves its references to go with the window.
        payroll_.DisconnectDB();
        employees_.reset();
        journal_.reset();
        plan_.clear();
        lines_.clear();
        parsedLines_.clear();
    } catch (...) {
        showError(QStringLiteral("Exception occurred closing form\r") +
                  failureText(std::current_exception()));
    }
}

}  // namespace quelm::link
