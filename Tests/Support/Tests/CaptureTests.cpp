/*
 * Raises log entries and console prints while captures are alive and reads them back, to pin down
 * how captures nest, what happens when they end out of order, and that long lines survive.
 */
#include "Tests/Support/ConsoleLineCapture.h"
#include "Tests/Support/LogMessageCapture.h"

#include "Runtime/Utilities/LogAssert.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

TEST(LogMessageCapture, AnInnerCaptureTakesOverThenHandsBack)
{
    LogMessageCapture outer;
    DebugStringToFile("before", 0, "f", 1, kLogModeError);
    {
        LogMessageCapture inner;
        DebugStringToFile("inside", 0, "f", 1, kLogModeWarning);
        EXPECT_EQ(std::vector<std::string>{"inside"}, inner.Messages());
        // The same text is asked for under two types; it was raised as a warning, so only the
        // first may match.
        EXPECT_TRUE(inner.Contains("side", kLogTypeWarning));
        EXPECT_FALSE(inner.Contains("side", kLogTypeError));
    }
    DebugStringToFile("after", 0, "f", 1, kLogModeError);
    // "inside" is missing here because only the newest capture collects.
    EXPECT_EQ((std::vector<std::string>{"before", "after"}), outer.Messages());
    EXPECT_EQ("after", outer.Last());
}

TEST(LogMessageCapture, AnEarlierCaptureMayEndFirst)
{
    std::unique_ptr<LogMessageCapture> first(new LogMessageCapture);
    {
        LogMessageCapture second;
        // second still links to first at this point, so first has to take itself out of the chain.
        first.reset();
        DebugStringToFile("late", 0, "f", 1, kLogModeError);
        EXPECT_EQ(1u, second.Count());
    }
    // No capture is left: the entry goes to the console, not into freed memory.
    ConsoleLineCapture console;
    DebugStringToFile("after", 0, "f", 1, kLogModeError);
    EXPECT_TRUE(console.Contains("after"));
}

TEST(ConsoleLineCapture, LongLinesAreKeptWholeAndOffTheConsole)
{
    const std::string longText(20000, 'x');
    ConsoleLineCapture console;
    // Redirects standard output, so that a line leaking past the capture would show up in the
    // comparison.
    testing::internal::CaptureStdout();
    printf_console("%s|\n", longText.c_str());
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    // Fatal on purpose: without a line, Lines()[0] would read outside the vector.
    ASSERT_EQ(1u, console.Count());
    EXPECT_EQ(longText + "|\n", console.Lines()[0]);
}
