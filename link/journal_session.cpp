/*
 * Prepares what history and undo work on, in order: read the run settings, open the company's
 * journal if there is one, connect as the settings' user, and only then settle pending runs, since
 * settling reads and can write payment lines.
 */
#include "link/journal_session.h"

#include "common/error.h"
#include "link/journal_settle.h"
#include "link/link_settings.h"

namespace quelm::link {

JournalSession::JournalSession(const Registry& registry, payroll::ConnectionFactory factory)
    : payroll_(std::move(factory)) {
    const LinkSettings settings = readRunSettings(registry);
    company_ = settings.dbFile;
    user_ = settings.user;
    journal_ = PostingJournal::openIfPresent(company_);
    try {
        payroll_.createConnection();
        payroll_.ConnectToDB(company_, settings.user, settings.password);
    } catch (const Error& error) {
        // Carriage returns become spaces so the failure reads as one line.
        throw Error(connectFailureText(error.text()).replace(QLatin1Char('\r'), QLatin1Char(' ')));
    }
    if (journal_) {
        settlePendingRuns(*journal_, payroll_);
    }
}

JournalSession::~JournalSession() {
    try {
        // Errors are swallowed so that the destructor never throws.
        payroll_.DisconnectDB();
    } catch (const Error&) {
        // Nothing was left to store: history reads, and undo ends its own run.
    }
}

}  // namespace quelm::link
