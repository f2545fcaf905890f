#pragma once

#include "export/group.h"
#include "export/progress_view.h"
#include "export/t_payroll_lnk.h"
#include "platform/ui/scripted_message_seam.h"
#include "tests/platform/db/data_folder_fixture.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace quelm::exporting::testing {

// Texts from plain UTF-8 literals.
QStringList words(const std::vector<const char*>& texts);

// Records what the engine shows, one line per call ("wait Loading Data", "step", ...); a test
// may make a step fail.
class RecordingProgressView : public ProgressView {
public:
    void showWait(const QString& message) override {
        calls.append(QStringLiteral("wait ") + message);
    }
    void closeWait() override { calls.append(QStringLiteral("close wait")); }
    void showProgress() override { calls.append(QStringLiteral("progress")); }
    void setProgressTitle(const QString& title) override {
        calls.append(QStringLiteral("title ") + title);
    }
    void setProgressMaximum(int maximum) override {
        calls.append(QStringLiteral("maximum %1").arg(maximum));
    }
    void stepProgress() override {
        calls.append(QStringLiteral("step"));
        if (onStep) {
            onStep();
        }
    }
    void closeProgress() override { calls.append(QStringLiteral("close progress")); }

    QStringList calls;
    std::function<void()> onStep;
};

// A data folder of employees in groups 1-4 and 9 with their daily rates from 2 to 17 April 2024
// (weeks counted from Monday 1 April): group 1 straight per day, group 2 re-banded weekly,
// group 3 with short weeks made up, group 4 weekly without the weekend. Groups are made in
// code, as the export dialog hands them over loaded.
class ExportTest : public db::testing::DataFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A weekly-paid group whose pay year starts on Monday 1 April 2024, limits 39:00 for rate 1
    // and 99:59 for the others, no short-week steps.
    TGroup& addGroup(qint32 number);
    // The engine for 3 to 16 April 2024 writing APAY.TXT into the output folder.
    std::unique_ptr<TPayrollLnk> makeEngine(const QString& outputDirectory);
    bool runExport(const QList<qint32>& groupNumbers);
    TExportRequest request() const;
    QString outputFile() const { return path(QStringLiteral("out/APAY.TXT")); }
    static QByteArray expectedFile(const QString& name);
    // The group detail table with a record per map of field values; fields not named are 0,
    // PayStartDate is 1 April 2024 and the limits are 39:00 and 99:59.
    void makeGroupTable(const QList<QVariantMap>& groupFields);

    std::vector<std::unique_ptr<TGroup>> groups;
    ScriptedMessageSeam messages;
    RecordingProgressView view;
    std::unique_ptr<TPayrollLnk> engine;
};

}  // namespace quelm::exporting::testing
