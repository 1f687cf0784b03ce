#include "Runtime/Utilities/LogAssert.h"

#include <gtest/gtest.h>

TEST(LogAssert, ModeClassification)
{
    struct Case { int mode; LogType type; };
    const Case cases[] = {
        {0x1, kLogTypeError},      {0x11, kLogTypeError},   {0x8011, kLogTypeError},
        {0x2, kLogTypeAssert},     {0x4, kLogTypeLog},      {0x200, kLogTypeWarning},
        {0x4200, kLogTypeWarning}, {0x4100, kLogTypeError}, {0x20104, kLogTypeException},
        {0x804, kLogTypeError},    {0x40084, kLogTypeWarning}, {0, kLogTypeLog},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.type, LogTypeFromMode(c.mode)) << "mode 0x" << std::hex << c.mode;
}
