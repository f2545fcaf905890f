#include "platform/library/deliverable_library.h"
#include "platform/registry/registry.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include <sys/stat.h>

namespace quelm::legacy {
namespace {

const QString kServerKey =
    QStringLiteral("CLSID\\{7CE61A7A-9480-4E74-B22F-23CBAAEEB295}\\InprocServer32");

struct Outcome {
    int exitCode = -1;
    QString stderrText;
};

// `quelm-payroll register` as the upgrade program starts it, with the test's own registry.
class RegisterCommandTest : public quelm::testing::TempFolderTest {
protected:
    static QString builtLibrary(const QString& name) {
        return quelm::testing::builtProgram(DeliverableLibrary::fileNameOf(name));
    }

    Outcome run(const QStringList& arguments) const {
        QProcess process;
        process.start(quelm::testing::builtProgram(QStringLiteral("quelm-payroll")),
                      QStringList{QStringLiteral("register")} + arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
    }

    std::optional<QString> registeredPath() const {
        return registry.readString(Hive::ClassesRoot, kServerKey, {});
    }

    Registry registry{path(QStringLiteral("registry"))};
};

TEST_F(RegisterCommandTest, RegistersAndUnregistersTheLibraryAtItsPath) {
    const QString plimsey = builtLibrary(QStringLiteral("Plimsey"));
    const Outcome registered = run({plimsey});
    EXPECT_EQ(registered.exitCode, 0) << registered.stderrText.toStdString();
    EXPECT_EQ(registered.stderrText,
              QStringLiteral("information: DllRegisterServer in %1 succeeded.\n").arg(plimsey));
    EXPECT_EQ(registeredPath(), plimsey);

    const Outcome unregistered = run({QStringLiteral("--unregister"), plimsey});
    EXPECT_EQ(unregistered.exitCode, 0) << unregistered.stderrText.toStdString();
    EXPECT_EQ(unregistered.stderrText,
              QStringLiteral("information: DllUnregisterServer in %1 succeeded.\n").arg(plimsey));
    EXPECT_FALSE(registry.keyExists(Hive::ClassesRoot, QStringLiteral("Plimsey.PayrollSDO")));
}

TEST_F(RegisterCommandTest, WhatCannotBeRegisteredIsAnError) {
    const QString plimsey = builtLibrary(QStringLiteral("Plimsey"));
    const QString withoutEntryPoints = builtLibrary(QStringLiteral("SampleDeliverable"));
    const QString missing = path(QStringLiteral("Missing.so"));
    const QString notALibrary = writeFile(QStringLiteral("Text.so"), "text");
    const QString fifo = path(QStringLiteral("Fifo.so"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = path(QStringLiteral("Folder.so"));
    QDir().mkpath(folder);
    const struct {
        const char* name;
        QStringList arguments;
        QString error;
    } kCases[] = {
        {"no entry point",
         {withoutEntryPoints},
         withoutEntryPoints + QStringLiteral(" has no entry point DllRegisterServer")},
        {"no unregistration entry point",
         {QStringLiteral("--unregister"), withoutEntryPoints},
         withoutEntryPoints + QStringLiteral(" has no entry point DllUnregisterServer")},
        {"missing file", {missing}, missing + QStringLiteral(" does not exist")},
        {"device",
         {QStringLiteral("/dev/zero")},
         QStringLiteral("/dev/zero is not a regular file")},
        {"fifo", {fifo}, fifo + QStringLiteral(" is not a regular file")},
        {"folder", {folder}, folder + QStringLiteral(" is not a regular file")},
        {"no library", {notALibrary}, QStringLiteral("Cannot load ") + notALibrary},
        {"no LIBRARY", {}, QStringLiteral("register: which LIBRARY?")},
        {"two libraries", {plimsey, plimsey}, QStringLiteral("register: unexpected")},
    };
    for (const auto& refused : kCases) {
        SCOPED_TRACE(refused.name);
        const Outcome outcome = run(refused.arguments);
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_TRUE(outcome.stderrText.startsWith(QStringLiteral("error: ") + refused.error))
            << outcome.stderrText.toStdString();
    }
    EXPECT_FALSE(QFile::exists(registry.hiveFile(Hive::ClassesRoot)));
}

TEST_F(RegisterCommandTest, AFailingRegistrationReportsItsStatus) {
    const QString plimsey = builtLibrary(QStringLiteral("Plimsey"));
    writeFile(QStringLiteral("registry/HKEY_CLASSES_ROOT.reg"), "not a hive");
    const Outcome outcome = run({plimsey});
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_EQ(outcome.stderrText,
              QStringLiteral("error: DllRegisterServer in %1 failed with status 0x80040201\n")
                  .arg(plimsey));
}

}  // namespace
}  // namespace quelm::legacy
