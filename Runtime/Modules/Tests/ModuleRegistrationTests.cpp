#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Modules/ModuleRegistration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<int> gOrder;
void ClassesOfFirst(ClassRegistrationContext&) { gOrder.push_back(1); }
void ClassesOfSecond(ClassRegistrationContext&) { gOrder.push_back(2); }

// Built modules live in libraries above this one: the player installs their
// lookup. This one stands in for each of them with a record of no classes.
std::vector<std::string> gBuiltModulesAsked;
void RegisterStandInModule() { RegisterModuleInfo(ModuleRegistrationInfo()); }
ModuleRegistrationFunction* StandInBuiltModule(const char* name)
{
    gBuiltModulesAsked.push_back(name);
    return &RegisterStandInModule;
}
} // namespace

TEST(ModuleRegistration, StaticModulesRegisterThemselvesWhenNoneWere)
{
    ResetModuleRegistrationForTesting();
    SetBuiltModuleLookup(&StandInBuiltModule);
    ClassRegistrationContext context;
    RegisterAllAvailableModuleClasses(context);
    EXPECT_EQ(7, GetAvailableModuleCount());
    RegisterAvailableModules();
    EXPECT_EQ(7, GetAvailableModuleCount()) << "registered once";
    EXPECT_EQ((std::vector<std::string>{"Navigation", "Animation", "Physics", "Physics2D", "Audio", "UI"}), gBuiltModulesAsked)
        << "the built modules, by name";
    SetBuiltModuleLookup(nullptr);

    BaseObjectManager::StaticInitialize();
    Object::InitializeAllClasses();
    // The module not built yet registers its rows; its built classes come
    // only through the player's lookup, which is not installed here.
    EXPECT_EQ(nullptr, Object::ClassIDToRTTI(ClassID(TerrainData)));
    EXPECT_EQ(nullptr, Object::ClassIDToRTTI(ClassID(Camera))) << "core classes come from RegisterAllClasses";
}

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
    ClassRegistrationContext context;
    RegisterAllAvailableModuleClasses(context);
    RegisterAllAvailableModuleICalls();
    EXPECT_EQ((std::vector<int>{1, 2}), gOrder);
    EXPECT_EQ(3, GetAvailableModuleCount());
}
