/*
 * Tests EmployeeList lookup by works number on six employees added in order with indexes 0 to 5,
 * so the index of a found employee shows which entry matched. The tests expect matching to ignore
 * case, including for non-ASCII letters, to return the first of several equal entries, and to use
 * the text exactly, with no trimming. Each entry also has a narrow text form, in which a character
 * outside Windows-1252 becomes '?'.
 */
#include "link/employee_list.h"

#include <gtest/gtest.h>

namespace quelm::link {
namespace {

std::unique_ptr<TSageEmployee> employee(const QString& worksNumber, std::int32_t index) {
    auto made = std::make_unique<TSageEmployee>();
    made->worksNumber = worksNumber;
    made->index = index;
    return made;
}

class EmployeeListTest : public ::testing::Test {
protected:
    void SetUp() override {
        list.add(employee("AB12", 0));
        list.add(employee("7", 1));
        list.add(employee("ab12", 2));
        // Index 3 has no works number, so an empty lookup has an entry of its own to find.
        list.add(employee("", 3));
        list.add(employee(QString::fromUtf8("Ärger"), 4));
        list.add(employee(QString::fromUtf8("Ω1"), 5));
    }

    std::int32_t found(const QString& worksNumber) const {
        const TSageEmployee* match = list.match(worksNumber).employee;
        // -1 marks no match; every index added is zero or more.
        return match == nullptr ? -1 : match->index;
    }

    EmployeeList list;
};

TEST_F(EmployeeListTest, FindsTheFirstEntryIgnoringCase) {
    EXPECT_EQ(found("ab12"), 0);
    EXPECT_EQ(found("AB12"), 0);
    EXPECT_EQ(found("Ab12"), 0);
    EXPECT_EQ(found(QString::fromUtf8("äRGER")), 4);
    EXPECT_EQ(found("7"), 1);
    EXPECT_EQ(found("8"), -1);
    EXPECT_EQ(found(" 7"), -1);
}

TEST_F(EmployeeListTest, AnEmptyWorksNumberFindsAnEmployeeWithout) {
    EXPECT_EQ(found(""), 3);
}

TEST_F(EmployeeListTest, EntriesKeepCursorOrderAndNarrowText) {
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list.entry(2).text, "ab12");
    // A character Windows-1252 lacks cannot stand in the export file either.
    EXPECT_EQ(list.entry(5).text, "?1");
}

TEST_F(EmployeeListTest, ANumberEqualOnlyAsNarrowTextIsNeverTakenForTheEmployee) {
    list.add(employee("?1", 6));
    list.add(employee(QString::fromUtf8("Ж1"), 7));
    // Ω1's narrow text and the added "?1" and "Ж1" all read "?1". The lookup therefore picks no
    // employee and lists indexes 5, 6 and 7 as candidates instead.
    const EmployeeMatch match = list.match("?1");
    EXPECT_EQ(match.employee, nullptr);
    std::vector<std::int32_t> candidates;
    for (const TSageEmployee* candidate : match.candidates) {
        candidates.push_back(candidate->index);
    }
    EXPECT_EQ(candidates, (std::vector<std::int32_t>{5, 6, 7}));
    // The number itself, as the payroll holds it, is still found.
    EXPECT_EQ(found(QString::fromUtf8("ω1")), 5);
}

}  // namespace
}  // namespace quelm::link
