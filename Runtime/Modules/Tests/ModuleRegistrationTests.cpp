#include "Runtime/Modules/ModuleRegistration.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<int> gOrder;
void ClassesOfFirst() { gOrder.push_back(1); }
void ClassesOfSecond() { gOrder.push_back(2); }
void ClassesOfThird() { gOrder.push_back(3); }
void ICallsOfSecond() { gOrder.push_back(20); }
} // namespace

TEST(ModuleRegistration, ClassRegistrationsRunInListOrder)
{
    ResetModuleRegistrationForTesting();
    ModuleRegistrationInfo first, second;
    first.registerClassesCallback = ClassesOfFirst;
    second.registerClassesCallback = ClassesOfSecond;
    RegisterModuleInfo(first);
    RegisterModuleInfo(ModuleRegistrationInfo()); // no functions: skipped
    RegisterModuleInfo(second);
    gOrder.clear();
    RegisterAllAvailableModuleClasses();
    RegisterAllAvailableModuleICalls();
    EXPECT_EQ((std::vector<int>{1, 2}), gOrder);
    EXPECT_EQ(3, GetAvailableModuleCount());
    ResetModuleRegistrationForTesting();
}

TEST(ModuleRegistration, NothingRegistersItselfWhenTheListIsEmpty)
{
    ResetModuleRegistrationForTesting();
    RegisterAllAvailableModuleClasses();
    RegisterAllAvailableModuleICalls();
    EXPECT_EQ(0, GetAvailableModuleCount());
}

TEST(ModuleRegistration, UnregisteringRemovesOnlyThatRecordAndKeepsTheOrder)
{
    ResetModuleRegistrationForTesting();
    RegisterModuleFunctions(&ClassesOfFirst, nullptr);
    RegisterModuleFunctions(&ClassesOfSecond, &ICallsOfSecond);
    RegisterModuleFunctions(&ClassesOfThird, nullptr);

    UnregisterModuleFunctions(&ClassesOfSecond, nullptr); // not the same record
    UnregisterModuleFunctions(&ClassesOfSecond, &ICallsOfSecond);
    EXPECT_EQ(2, GetAvailableModuleCount());
    gOrder.clear();
    RegisterAllAvailableModuleClasses();
    RegisterAllAvailableModuleICalls();
    EXPECT_EQ((std::vector<int>{1, 3}), gOrder);

    UnregisterModuleFunctions(&ClassesOfThird, nullptr);
    UnregisterModuleFunctions(&ClassesOfFirst, nullptr);
    UnregisterModuleFunctions(&ClassesOfFirst, nullptr); // already gone: nothing happens
    EXPECT_EQ(0, GetAvailableModuleCount());
}
