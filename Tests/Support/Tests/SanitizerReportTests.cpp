// The sanitizers' reports as the test tools find them in a player's output.
#include "Tests/Support/SanitizerReports.h"

#include <gtest/gtest.h>

TEST(SanitizerReports, TheFirstReportsLineIsNamed)
{
    // The rows cover an output without a report, a report followed by details, two reports of
    // which the earlier in the text wins although its mark is searched for last, and a report that
    // ends without a line break.
    const struct
    {
        const char* output;
        const char* report;
    } rows[] = {
        {"Loading level 1\nQuit\n", ""},
        {"==12==WARNING: ThreadSanitizer: data race (pid=12)\n  Write of size 8\n",
         "==12==WARNING: ThreadSanitizer: data race (pid=12)"},
        {"a\n../Runtime/A.cpp:3:7: runtime error: signed integer overflow\n==1==ERROR: AddressSanitizer: x\n",
         "../Runtime/A.cpp:3:7: runtime error: signed integer overflow"},
        {"==9==ERROR: LeakSanitizer: detected memory leaks", "==9==ERROR: LeakSanitizer: detected memory leaks"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.report, SanitizerReportIn(row.output)) << row.output;
}
