#include "Runtime/Modules/DynamicLibrary.h"

#include <gtest/gtest.h>

namespace
{
struct CapturedLog
{
    CapturedLog() { testing::internal::CaptureStdout(); }
    std::string Stop() { return testing::internal::GetCapturedStdout(); }
};
} // namespace

TEST(DynamicLibrary, SamePathOpensOnceAndUnloadForgetsIt)
{
    void* first = LoadDynamicLibrary(TOVIX_TEST_MODULE_PATH);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, LoadDynamicLibrary(TOVIX_TEST_MODULE_PATH));
    EXPECT_NE(nullptr, LookupSymbol(first, "TestModuleFirst"));
    UnloadDynamicLibrary(first);
    UnloadDynamicLibrary(first); // no longer cached: nothing happens
    void* again = LoadDynamicLibrary(TOVIX_TEST_MODULE_PATH);
    ASSERT_NE(nullptr, again);
    UnloadDynamicLibrary(std::string(TOVIX_TEST_MODULE_PATH));
}

TEST(DynamicLibrary, FailedLoadsAreLoggedEveryTime)
{
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        CapturedLog log;
        EXPECT_EQ(nullptr, LoadDynamicLibrary("/nonexistent/TovixPlayer_Missing.so"));
        EXPECT_NE(std::string::npos, log.Stop().find("ERROR: LoadDynamicLibrary(): ")) << attempt;
    }
    EXPECT_EQ(nullptr, LookupSymbol(nullptr, "anything"));
}

TEST(DynamicLibrary, LookupSymbolsStopsAtTheFirstMissing)
{
    typedef int Function();
    Function* first = nullptr;
    Function* second = reinterpret_cast<Function*>(uintptr_t(1));
    Function* third = reinterpret_cast<Function*>(uintptr_t(3));
    CapturedLog log;
    const bool found = LoadAndLookupSymbols(TOVIX_TEST_MODULE_PATH, "TestModuleFirst", &first, "TestModuleSecond", &second,
                                            "TestModuleThird", &third, static_cast<const char*>(nullptr));
    EXPECT_NE(std::string::npos, log.Stop().find("Could not load symbol TestModuleSecond : "));
    EXPECT_FALSE(found);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(1, first());
    EXPECT_EQ(nullptr, second);
    EXPECT_EQ(reinterpret_cast<Function*>(uintptr_t(3)), third) << "left alone";
}

TEST(DynamicLibrary, ModuleBesideTheExecutableIsRegistered)
{
    RegisterModuleInDynamicLibrary("TestModule", "TestModule");
    int* registrations = static_cast<int*>(LoadAndLookupSymbol(TOVIX_TEST_MODULE_PATH, "gTestModuleRegistrations"));
    ASSERT_NE(nullptr, registrations);
    EXPECT_EQ(1, *registrations);
    EXPECT_EQ("lib.so", GetPathWithPlatformSpecificDllExtension("lib"));
}
