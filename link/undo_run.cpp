#include "link/undo_run.h"

#include "common/error.h"
#include "link/journal_session.h"
#include "link/payroll_access.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QPair>
#include <QSet>

#include <limits>

#include <pwd.h>
#include <unistd.h>

namespace quelm::link {

namespace {

QString number(double value) {
    return QString::number(value, 'g', 15);
}

JournalRun chooseRun(PostingJournal& journal, std::optional<std::int64_t> wanted) {
    if (!wanted) {
        for (const JournalRun& run : journal.runs()) {
            if (run.state == RunState::Applied) {
                return run;
            }
        }
        throw Error(QStringLiteral("The posting journal %1 holds no applied run to undo")
                        .arg(journal.path()));
    }
    const std::optional<JournalRun> run = journal.run(*wanted);
    if (!run) {
        throw Error(QStringLiteral("There is no run %1 in the posting journal %2; "
                                   "`quelm-payroll history` lists the runs")
                        .arg(*wanted)
                        .arg(journal.path()));
    }
    if (run->state == RunState::Undone) {
        throw Error(QStringLiteral("Run %1 was already undone; nothing changed").arg(*wanted));
    }
    if (run->state != RunState::Applied) {
        throw Error(
            QStringLiteral("Run %1 was not applied; there is nothing to undo").arg(*wanted));
    }
    return *run;
}

// Payment lines that runs applied after `run` set: theirs now, not the run's.
QHash<QPair<std::int32_t, std::int32_t>, std::int64_t> laterSettings(PostingJournal& journal,
                                                                     std::int64_t run) {
    QHash<QPair<std::int32_t, std::int32_t>, std::int64_t> later;
    for (const JournalRun& other : journal.runs()) {
        if (other.run <= run || other.state != RunState::Applied) {
            continue;
        }
        for (const LineEffect& effect :
             effectsOf(journal.changes(other.run), LineOutcome::Posted)) {
            later.insert(qMakePair(effect.employee, effect.position), other.run);
        }
    }
    return later;
}

QString systemUser() {
    const passwd* entry = ::getpwuid(::geteuid());
    return entry != nullptr ? QString::fromLocal8Bit(entry->pw_name) : QString::number(::geteuid());
}

}  // namespace

UndoResult undoRun(JournalSession& session, std::optional<std::int64_t> wanted, bool dryRun) {
    PostingJournal* journal = session.journal();
    if (journal == nullptr) {
        throw Error(QStringLiteral("The payroll company %1 has no posting journal: no run has "
                                   "posted to it, so there is nothing to undo")
                        .arg(session.company()));
    }
    const JournalRun target = chooseRun(*journal, wanted);
    const auto later = laterSettings(*journal, target.run);
    PayrollAccess& payroll = session.payroll();

    UndoResult result;
    result.undone = target.run;
    std::vector<JournalChange> changes;
    for (const LineEffect& effect : effectsOf(journal->changes(target.run), LineOutcome::Posted)) {
        UndoLine line{effect, 0, 0, {}};
        const std::optional<HeldValue> held = heldValue(payroll, effect);
        if (held) {
            line.hoursNow = held->hours;
            line.rateNow = held->rate;
            line.effect.employeeIndex = held->employeeIndex;
        }
        const auto laterRun = later.constFind(qMakePair(effect.employee, effect.position));
        if (!held) {
            line.refusal = QStringLiteral("the employee or the payment line is gone");
        } else if (laterRun != later.cend()) {
            line.refusal = QStringLiteral("set since by run %1; holds %2 hours at rate %3")
                               .arg(laterRun.value())
                               .arg(number(held->hours), number(held->rate));
        } else if (!effect.holdsAfter(held->hours, held->rate)) {
            line.refusal = QStringLiteral("changed since; holds %1 hours at rate %2")
                               .arg(number(held->hours), number(held->rate));
        }
        JournalChange change;
        change.line = effect.line;
        change.worksNumber = effect.worksNumber;
        change.employee = effect.employee;
        change.employeeIndex = line.effect.employeeIndex;
        change.employeeName = effect.employeeName;
        change.position = effect.position;
        change.paymentReference = effect.paymentReference;
        change.hoursBefore = line.hoursNow;
        change.rateBefore = line.rateNow;
        change.hoursAfter = line.refusal.isEmpty() ? effect.hoursBefore : line.hoursNow;
        change.rateAfter = line.refusal.isEmpty() ? effect.rateBefore : line.rateNow;
        change.outcome = line.refusal.isEmpty() ? LineOutcome::Pending : LineOutcome::Refused;
        change.refusal = line.refusal;
        changes.push_back(change);
        result.lines.push_back(line);
    }
    const bool anyToRestore = std::any_of(changes.cbegin(), changes.cend(), [](const auto& c) {
        return c.outcome == LineOutcome::Pending;
    });
    if (dryRun || !anyToRestore) {
        return result;
    }
    JournalRun undo;
    undo.undoes = target.run;
    undo.started = QDateTime::currentDateTimeUtc();
    undo.systemUser = systemUser();
    undo.payrollUser = session.payrollUser();
    undo.program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    undo.file = target.file;
    undo.fileSize = target.fileSize;
    undo.sha256 = target.sha256;
    result.undoRun = journal->recordPending(undo, changes);
    payroll.beginRun({});
    for (const JournalChange& change : changes) {
        if (change.outcome == LineOutcome::Pending) {
            payroll.writeLine(change.employeeIndex, change.position, change.hoursAfter,
                              change.rateAfter);
        }
    }
    payroll.endRun();
    journal->finish(result.undoRun, RunState::Applied, std::numeric_limits<int>::max(), {});
    return result;
}

}  // namespace quelm::link
