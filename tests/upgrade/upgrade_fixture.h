#pragma once

#include "platform/registry/registry.h"
#include "platform/ui/scripted_message_seam.h"
#include "tests/platform/db/data_folder_fixture.h"
#include "upgrade/program_starter.h"
#include "upgrade/status_view.h"
#include "upgrade/upgrade_run.h"

#include <QMap>

#include <sys/resource.h>

namespace quelm::upgrade::testing {

// Every status line and caption the run showed.
class RecordingView : public StatusView {
public:
    void setStatus(const QString& text) override { statuses.append(text); }
    void setCaption(const QString& text) override { captions.append(text); }
    void hideWindow() override { hidden = true; }

    QStringList statuses;
    QStringList captions;
    bool hidden = false;
};

// Records each program the run starts; starts nothing, and succeeds unless told otherwise.
class RecordingStarter : public ProgramStarter {
public:
    bool startDetached(const QString& program, const QStringList& arguments) override {
        calls.append(QStringList{program} + arguments);
        return succeeds;
    }

    QList<QStringList> calls;
    bool succeeds = true;
};

// Makes every write of this process past byte `bytes` of a file fail, as a disk that fills up
// right there would, until destruction.
class WriteLimit {
public:
    explicit WriteLimit(qint64 bytes);
    ~WriteLimit();
    WriteLimit(const WriteLimit&) = delete;
    WriteLimit& operator=(const WriteLimit&) = delete;

private:
    rlimit saved_{};
};

// An installation in a folder of its own: the data folder "data" (with the absence codes table),
// the program folder "programs" and the upgrade folder "new", named in Quelm.Ini.
class UpgradeTest : public db::testing::DataFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    QString programs() const { return path(QStringLiteral("programs")); }
    QString fresh() const { return path(QStringLiteral("new")); }
    // The absence codes table "abscodes" with the given codes.
    void makeAbsenceCodes(const QList<int>& codes);
    QList<int> absenceCodes(const QString& tableFile);
    void writeIni(const QString& section, const QString& key, const QString& value);
    // Makes a file that not even the superuser can delete (the immutable attribute), until the
    // test ends; false where the file system has no such attribute.
    bool makeUndeletable(const QString& file);

    // Prepares and works one run as the window would.
    void run(const QStringList& arguments, ProgramStarter* starter = nullptr);
    std::unique_ptr<UpgradeRun> prepared(const QStringList& arguments,
                                         ProgramStarter* starter = nullptr);

    // Name and bytes of every file directly in the folder.
    static QMap<QString, QByteArray> contents(const QString& folder);
    static QString logValue(const QString& logFile, const QString& section, const QString& key);

    ScriptedMessageSeam messages;
    RecordingView view;
    RecordingStarter starter;
    Registry registry{path(QStringLiteral("registry"))};

private:
    QStringList undeletable_;
};

}  // namespace quelm::upgrade::testing
