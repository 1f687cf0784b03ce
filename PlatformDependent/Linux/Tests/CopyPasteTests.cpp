#include "PlatformDependent/Linux/CopyPaste.h"

#include <gtest/gtest.h>
#include <cstdlib>

// The headless video driver keeps the clipboard inside the process, so the
// test neither needs nor disturbs a desktop's clipboard.
TEST(CopyPaste, TextRoundTripsUpToTheFirstZeroByte)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const struct
    {
        std::string set;
        std::string got;
    } cases[] = {
        {"plain", "plain"},
        {"gr\xC3\xBC\xC3\x9F \xF0\x9F\x98\x80", "gr\xC3\xBC\xC3\x9F \xF0\x9F\x98\x80"},
        {std::string("ab\0cd", 5), "ab"},
        {"", ""},
    };
    for (const auto& c : cases)
    {
        SetCopyBuffer(c.set);
        EXPECT_EQ(GetCopyBuffer(), c.got);
    }
}
