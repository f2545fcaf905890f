/*
 * Runs the quelm-payroll program's register subcommand in a child process against built libraries,
 * using a registry kept under the temp folder. A successful run is checked through the information
 * line on stderr and the library path stored under the class's InprocServer32 key; unregistering
 * must remove the key named Plimsey.PayrollSDO. Each refused input must exit with status 2, print
 * an error beginning with the expected text, and leave no classes-root hive file behind. A corrupt
 * hive file shows how a failing DllRegisterServer status is reported in hex.
 */
#include "platform/library/deliverable_library.h"
#include "platform/registry/registry.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace quelm::legacy {
namespace {

using quelm::testing::ProgramRun;

// The braces hold the same class identifier the library test passes to DllGetClassObject, written
// in registry text form.
const QString kServerKey =
    QStringLiteral("CLSID\\{7CE61A7A-9480-4E74-B22F-23CBAAEEB295}\\InprocServer32");

// `quelm-payroll register` as the upgrade program starts it, with the test's own registry.
class RegisterCommandTest : public quelm::testing::TempFolderTest {
protected:
    // fileNameOf turns the bare name into the platform's library file name before it is located
    // among the built programs.
    static QString builtLibrary(const QString& name) {
        return quelm::testing::builtProgram(DeliverableLibrary::fileNameOf(name));
    }

    static ProgramRun run(const QStringList& arguments) {
        return quelm::testing::runQuelmPayroll(QStringList{QStringLiteral("register")} + arguments);
    }

    // Returns std::optional, so a value that was never written compares unequal to any path.
    std::optional<QString> registeredPath() const {
        return registry.readString(Hive::ClassesRoot, kServerKey, {});
    }

    // Rooted in the temp folder's registry subfolder, which is where the failing-registration test
    // plants a corrupt hive.
    Registry registry{path(QStringLiteral("registry"))};
};

TEST_F(RegisterCommandTest, RegistersAndUnregistersTheLibraryAtItsPath) {
    const QString plimsey = builtLibrary(QStringLiteral("Plimsey"));
    const ProgramRun registered = run({plimsey});
    EXPECT_EQ(registered.exitCode, 0) << registered.err.toStdString();
    EXPECT_EQ(registered.err,
              QStringLiteral("information: DllRegisterServer in %1 succeeded.\n").arg(plimsey));
    EXPECT_EQ(registeredPath(), plimsey);

    const ProgramRun unregistered = run({QStringLiteral("--unregister"), plimsey});
    EXPECT_EQ(unregistered.exitCode, 0) << unregistered.err.toStdString();
    EXPECT_EQ(unregistered.err,
              QStringLiteral("information: DllUnregisterServer in %1 succeeded.\n").arg(plimsey));
    EXPECT_FALSE(registry.keyExists(Hive::ClassesRoot, QStringLiteral("Plimsey.PayrollSDO")));
}

TEST_F(RegisterCommandTest, WhatCannotBeRegisteredIsAnError) {
    const QString plimsey = builtLibrary(QStringLiteral("Plimsey"));
    const QString withoutEntryPoints = builtLibrary(QStringLiteral("SampleDeliverable"));
    const QString missing = path(QStringLiteral("Missing.so"));
    const QString notALibrary = writeFile(QStringLiteral("Text.so"), "text");
    const QString fifo = path(QStringLiteral("Fifo.so"));
    // A FIFO, /dev/zero and a folder all exist but are not regular files, so each one must be
    // refused before any load is attempted.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = path(QStringLiteral("Folder.so"));
    QDir().mkpath(folder);
    // Each case gives an argument list and the text the stderr output must begin with after
    // "error: ".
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
    // SCOPED_TRACE puts the case name into every failure message raised inside the loop.
    for (const auto& refused : kCases) {
        SCOPED_TRACE(refused.name);
        const ProgramRun outcome = run(refused.arguments);
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_TRUE(outcome.err.startsWith(QStringLiteral("error: ") + refused.error))
            << outcome.err.toStdString();
    }
    // No refused run may have created the classes-root hive, which shows that nothing was written
    // to the registry.
    EXPECT_FALSE(QFile::exists(registry.hiveFile(Hive::ClassesRoot)));
}

TEST_F(RegisterCommandTest, AFailingRegistrationReportsItsStatus) {
    const QString plimsey = builtLibrary(QStringLiteral("Plimsey"));
    // A hive file with unparseable content makes DllRegisterServer fail, and the command reports
    // that status in hex with exit code 2.
    writeFile(QStringLiteral("registry/HKEY_CLASSES_ROOT.reg"), "not a hive");
    const ProgramRun outcome = run({plimsey});
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_EQ(outcome.err,
              QStringLiteral("error: DllRegisterServer in %1 failed with status 0x80040201\n")
                  .arg(plimsey));
}

}  // namespace
}  // namespace quelm::legacy
