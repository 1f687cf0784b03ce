#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Modules/ModuleRegistration.h"

#include <gtest/gtest.h>

namespace
{
std::vector<int> gOrder;
void ClassesOfFirst(ClassRegistrationContext&) { gOrder.push_back(1); }
void ClassesOfSecond(ClassRegistrationContext&) { gOrder.push_back(2); }
} // namespace

TEST(ModuleRegistration, StaticModulesRegisterThemselvesWhenNoneWere)
{
    ResetModuleRegistrationForTesting();
    ClassRegistrationContext context;
    RegisterAllAvailableModuleClasses(context);
    EXPECT_EQ(7, GetAvailableModuleCount());
    RegisterAvailableModules();
    EXPECT_EQ(7, GetAvailableModuleCount()) << "registered once";

    BaseObjectManager::StaticInitialize();
    Object::InitializeAllClasses();
    // A placeholder class of each module (built classes need the player's lookup).
    for (int classID : {ClassID(NavMeshAgent), ClassID(Animator), ClassID(HingeJoint), ClassID(Tree),
                        ClassID(Rigidbody2D), ClassID(AudioSource), ClassID(Canvas)})
        EXPECT_NE(nullptr, Object::ClassIDToRTTI(classID)) << classID;
    EXPECT_TRUE(Object::ClassDerivesFrom(ClassID(AudioSource), ClassID(AudioBehaviour)));
    EXPECT_FALSE(Object::ClassDerivesFrom(ClassID(AudioSource), ClassID(Behaviour))) << "that base was never registered";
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
