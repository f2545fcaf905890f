#pragma once

#include "platform/ui/scripted_message_seam.h"
#include "quelm_data/retry_clock.h"
#include "quelm_data/ta_table.h"
#include "quelm_data/ta_usr_aud.h"
#include "tests/platform/db/data_folder_fixture.h"

#include <chrono>
#include <memory>

namespace quelm::data::testing {

// A clock that moves only when told to.
class ManualClock : public RetryClock {
public:
    std::chrono::steady_clock::time_point now() const override { return now_; }
    void advance(std::chrono::milliseconds by) { now_ += by; }

private:
    std::chrono::steady_clock::time_point now_{};
};

// A data folder with the key table "dbinc" (one row, for CLOCKS: field 0, next key 1) and the
// table "clocks"; tables get a scripted message seam, an audit trail of the test's own and a
// clock that moves a second each time pending messages are let through, so that busy prompts
// come without waiting.
class QuelmDataTest : public db::testing::DataFolderTest {
protected:
    void SetUp() override;

    std::unique_ptr<TTATable> openTable(const QString& name);
    // The audit table "usraud" with its six fields.
    void makeAuditTable();
    // The audit rows written so far: user, code, record number, old and new value.
    QList<QVariantList> auditRows();
    qint64 nextValue(const QString& keyName);

    ScriptedMessageSeam messages;
    ManualClock clock;
    TTAUserAudit audit;
};

// The same, run once over each backend (QUELM_ON_BOTH_BACKENDS).
using QuelmDataBackendTest = db::testing::OnBothBackends<QuelmDataTest>;

}  // namespace quelm::data::testing
