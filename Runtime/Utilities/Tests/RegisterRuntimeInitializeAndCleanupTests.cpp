/*
 * These tests check the order in which a table of paired callbacks runs its initialisers and
 * clean-ups, and what it does when it is empty, growing or full. The callbacks write tags to one
 * global journal, so a single string comparison shows both which of them ran and in what order.
 */
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
// Each callback appends its tag to the journal: "i<n>" for initialise,
// "c<n>" for clean-up.
std::string gJournal;

// The callbacks take no arguments, so the number is built into the function itself: each N gives a
// separate function with its own tag.
template<int N> void Initialize() { gJournal += "i" + std::to_string(N) + " "; }
template<int N> void Cleanup() { gJournal += "c" + std::to_string(N) + " "; }

class OrderedCallbackTableTest : public testing::Test
{
protected:
    void SetUp() override { gJournal.clear(); }
    OrderedCallbackTable m_Table;
};

// Lets RegisterAnother, which takes no arguments, reach the table under test.
OrderedCallbackTable* gGrowingTable = nullptr;
void RegisterAnother() { gGrowingTable->Add(&Initialize<9>, nullptr, 0); }
} // namespace

// Orders 5, -1, 5 and 0 run as callbacks 2, 4, 1, 3. Clean-up reverses ties as well, so 3 goes
// before 1.
TEST_F(OrderedCallbackTableTest, InitialisesByOrderThenCleansUpInExactReverse)
{
    m_Table.Add(&Initialize<1>, &Cleanup<1>, 5);
    m_Table.Add(&Initialize<2>, &Cleanup<2>, -1);
    m_Table.Add(&Initialize<3>, &Cleanup<3>, 5);
    m_Table.Add(&Initialize<4>, &Cleanup<4>, 0);
    m_Table.ExecuteInitializations();
    // Equal orders keep their registration order.
    EXPECT_EQ("i2 i4 i1 i3 ", gJournal);
    gJournal.clear();
    m_Table.ExecuteCleanup();
    EXPECT_EQ("c3 c1 c4 c2 ", gJournal);
}

TEST_F(OrderedCallbackTableTest, NullHalvesAreSkipped)
{
    m_Table.Add(nullptr, &Cleanup<1>, 0);
    m_Table.Add(&Initialize<2>, nullptr, 0);
    m_Table.ExecuteInitializations();
    m_Table.ExecuteCleanup();
    EXPECT_EQ("i2 c1 ", gJournal);
}

TEST_F(OrderedCallbackTableTest, EmptyTableDoesNothing)
{
    m_Table.ExecuteInitializations();
    m_Table.ExecuteCleanup();
    EXPECT_EQ("", gJournal);
}

TEST_F(OrderedCallbackTableTest, RegistrationDuringInitialisationRunsToo)
{
    gGrowingTable = &m_Table;
    m_Table.Add(&RegisterAnother, nullptr, 0);
    m_Table.ExecuteInitializations();
    // The entry added in mid-run is called in the same pass, so the table must cope with growing
    // while it is being walked.
    EXPECT_EQ("i9 ", gJournal);
    EXPECT_EQ(2, m_Table.GetCount());
}

TEST_F(OrderedCallbackTableTest, FullTableRefusesMore)
{
    // Fills the table exactly, using entries without a clean-up. In the child only the refused
    // entry could write to the journal, so an empty journal proves it was not stored. The exit
    // check matches standard error, which is why the child sends its standard output there.
    for (int i = 0; i < OrderedCallbackTable::kMaxCallbacks; ++i)
        ASSERT_TRUE(m_Table.Add(&Initialize<1>, nullptr, 0));
    // The refusal is logged to standard output: check it in a child process.
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            bool refused = !m_Table.Add(&Initialize<2>, &Cleanup<2>, 0);
            std::fflush(stdout);
            m_Table.ExecuteCleanup(); // the refused clean-up must not be there
            bool ok = refused && m_Table.GetCount() == OrderedCallbackTable::kMaxCallbacks && gJournal.empty();
            std::_Exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "Too many runtime initialize and cleanup callbacks \\(at most 40\\)");
}
