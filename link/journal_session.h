#pragma once

#include "link/payroll_access.h"
#include "link/posting_journal.h"
#include "platform/payroll_objects/connection_factory.h"

#include <memory>

namespace quelm {
class Registry;
}

namespace quelm::link {

// The company of the link settings, connected as its user, with its posting journal opened and
// its pending runs settled: what history and undo work on. Failures throw quelm::Error.
class JournalSession {
public:
    JournalSession(const Registry& registry, payroll::ConnectionFactory factory);
    ~JournalSession();
    JournalSession(const JournalSession&) = delete;
    JournalSession& operator=(const JournalSession&) = delete;

    // Null when no run has posted to the company yet.
    PostingJournal* journal() { return journal_.get(); }
    PayrollAccess& payroll() { return payroll_; }
    const QString& company() const { return company_; }
    const QString& payrollUser() const { return user_; }

private:
    PayrollAccess payroll_;
    QString company_;
    QString user_;
    std::unique_ptr<PostingJournal> journal_;
};

}  // namespace quelm::link
