/*
 * Loads a test library through DeliverableLibrary by its bare name and calls one of its exports. A
 * missing library gives handle 0, a non-empty lastError and no entry points.
 */
#include "platform/library/deliverable_library.h"
#include "common/export_abi.h"

#include <gtest/gtest.h>

namespace quelm {
namespace {

using TextLength = int(QUELM_REGISTER_CALL*)(const char*);

TEST(DeliverableLibraryTest, LoadsByBareNameFromTheProgramFolder) {
    const DeliverableLibrary library(QStringLiteral("SampleDeliverable"));
    ASSERT_NE(library.handle(), 0u) << library.lastError().toStdString();
    // entryPoint returns an untyped address, which is cast to the export's signature and calling
    // convention before use.
    auto textLength = reinterpret_cast<TextLength>(library.entryPoint("TextLength"));
    ASSERT_NE(textLength, nullptr);
    const LongStringArgument argument("APAY.TXT");
    // The export counts the text it reads through readTextArgument: "APAY.TXT" has 8 characters,
    // and a null argument counts as 0.
    EXPECT_EQ(textLength(argument.pointer()), 8);
    EXPECT_EQ(textLength(nullptr), 0);
    EXPECT_EQ(library.entryPoint("NoSuchExport"), nullptr);
}

TEST(DeliverableLibraryTest, AMissingLibraryIsHandleZero) {
    const DeliverableLibrary library(QStringLiteral("NoSuchDeliverable"));
    EXPECT_EQ(library.handle(), 0u);
    EXPECT_EQ(library.entryPoint("TextLength"), nullptr);
    EXPECT_FALSE(library.lastError().isEmpty());
}

}  // namespace
}  // namespace quelm
