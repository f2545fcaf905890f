#pragma once

#include "link/pass_to_sage.h"
#include "link/run_view.h"
#include "platform/payroll_store/company_data.h"
#include "platform/payroll_store/store_faults.h"
#include "platform/registry/registry.h"
#include "platform/ui/scripted_message_seam.h"
#include "tests/support/temp_folder.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace quelm::link::testing {

// Records what a run shows, in one list with the boxes of the message seam.
class RecordingRunView : public RunView {
public:
    explicit RecordingRunView(QStringList& events) : events_(events) {}

    void showWindow() override { events_.append("show window"); }
    void setStatus(const QString& text) override { events_.append("status " + text); }
    void setProgressMaximum(int maximum) override {
        events_.append("maximum " + QString::number(maximum));
    }
    void setProgressPosition(int position) override { position_ = position; }
    void stepProgress() override { ++position_; }
    void showErrors(const QStringList& errors) override {
        events_.append("error list");
        shownErrors_.append(errors);
    }
    void closeWindow() override { events_.append("close window"); }

    int position() const { return position_; }
    const QList<QStringList>& shownErrors() const { return shownErrors_; }

private:
    QStringList& events_;
    int position_ = 0;
    QList<QStringList> shownErrors_;
};

// The settings value names and texts a case writes over the standard settings.
using SettingValues = std::vector<std::pair<const char*, const char*>>;

// A pass-hours run against a real company store in the test's own folder: user MANAGER with
// password "secret", five employees (two share works number AB12 in different case, one has a
// single payment line; tests/fixtures/standard_company.json), link settings pointing at the store.
class RunTest : public quelm::testing::TempFolderTest {
public:
    static payroll::CompanyData standardCompany();

protected:
    void SetUp() override;

    QString storePath() const { return path("payroll.mdb"); }
    void writeSettings(const SettingValues& values);
    // Writes the file as APAY.TXT and runs on it.
    RunOutcome pass(const QByteArray& file);
    RunOutcome passPath(const QString& dataFile);
    payroll::CompanyData stored() const;
    // Replaces the company by one of `count` employees with works numbers from "1000" on, each
    // with these payment lines.
    void makeCompanyOf(int count, const std::vector<payroll::PaymentLineData>& payments);
    QStringList boxes(MessageKind kind) const { return messages.texts(kind); }

    Registry registry{path("registry")};
    ScriptedMessageSeam messages;
    QStringList events;
    RecordingRunView view{events};
    std::shared_ptr<payroll::StoreFaults> faults = std::make_shared<payroll::StoreFaults>();
    std::unique_ptr<PassToSageRun> run;
    // Called while each box is up, after it is recorded: lets a test act as the user would.
    std::function<void(const Message&)> whileBoxIsUp;
    QString dataFile = path("APAY.TXT");
};

}  // namespace quelm::link::testing
