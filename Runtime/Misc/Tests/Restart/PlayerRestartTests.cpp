// The player's engine started and stopped twice in one process: the modules
// come with the start and go with the stop, in mirrored order, the interfaces
// they made are freed, and a restart costs no memory.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Misc/Player/Player.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Modules/ModuleRegistration.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// What the engine's heaps hold after a stop: bytes and blocks under each
// built-in label, and the heaps' own total.
struct MemoryInUse
{
    size_t bytes[kMemLabelCount];
    int blocks[kMemLabelCount];
    size_t total;
};

// Allocates nothing: it runs between the rounds it compares.
void MeasureMemoryInUse(MemoryInUse& out)
{
    MemoryManager& memory = GetMemoryManager();
    for (int label = 0; label < kMemLabelCount; ++label)
    {
        const MemLabelId id(static_cast<MemLabelIdentifier>(label));
        out.bytes[label] = memory.GetAllocatedMemory(id);
        out.blocks[label] = memory.GetAllocCount(id);
    }
    out.total = memory.GetTotalAllocatedMemory();
}

// The labels whose figures moved, one a line; empty when none did.
std::string DescribeGrowth(const MemoryInUse& before, const MemoryInUse& after)
{
    std::string text;
    for (int label = 0; label < kMemLabelCount; ++label)
        if (before.bytes[label] != after.bytes[label] || before.blocks[label] != after.blocks[label])
            text += std::string(MemLabelName[label]) + ": " + std::to_string(before.bytes[label]) + " bytes in " +
                    std::to_string(before.blocks[label]) + " blocks, then " + std::to_string(after.bytes[label]) +
                    " bytes in " + std::to_string(after.blocks[label]) + " blocks\n";
    if (before.total != after.total)
        text += "heaps in total: " + std::to_string(before.total) + " bytes, then " + std::to_string(after.total) + "\n";
    return text;
}

void StartAndStop(int round)
{
    SCOPED_TRACE(round == 0 ? "first start" : "second start");
    RegisterAvailableModules();
    EXPECT_EQ(7, GetAvailableModuleCount());
    RegisterAvailableModules();
    EXPECT_EQ(7, GetAvailableModuleCount()) << "registered once";
    const IAudio* audio = GetIAudio();
    ASSERT_NE(nullptr, audio);

    ASSERT_TRUE(InitializeEngineNoGraphics());
    for (int classID : {ClassID(Rigidbody), ClassID(TerrainCollider), ClassID(AudioSource), ClassID(NavMeshAgent),
                        ClassID(Animator), ClassID(TerrainData), ClassID(Rigidbody2D), ClassID(Canvas)})
        EXPECT_NE(nullptr, Object::ClassIDToRTTI(classID)) << "module class " << classID;
    EXPECT_NE(nullptr, GetIPhysics()) << "installed by the physics manager's class initialisation";

    ASSERT_TRUE(PlayerCleanup(true, true));
    EXPECT_EQ(0, GetAvailableModuleCount());
    EXPECT_EQ(nullptr, GetIAudio());
    EXPECT_EQ(nullptr, GetIPhysics());
}
} // namespace

// The first start leaves what the process keeps: the class registry's records
// and names (registered once, found again by the second start), the class
// derivation tables (rebuilt at each start in blocks of the same size), the
// loaded preferences and a few small records and hook lists (the font
// library's, the GUI's lasting state, device-recreate and animation-binding
// hooks, the profiler's spare queries). A second start and stop must leave
// exactly the same.
TEST(PlayerRestart, StartsAndStopsTwiceWithNothingLeftBehind)
{
    RuntimeInitialize();
    MemoryInUse afterStop[2];
    const Object::RTTI* classRecord[2] = {};
    for (int round = 0; round < 2; ++round)
    {
        StartAndStop(round);
        if (HasFatalFailure())
            return;
        MeasureMemoryInUse(afterStop[round]);
        classRecord[round] = Object::ClassIDToRTTI(ClassID(AudioSource));
    }
    EXPECT_NE(nullptr, classRecord[0]) << "the class records outlive the stop";
    EXPECT_EQ(classRecord[0], classRecord[1]) << "the second start finds the first one's class records";
    // A failed expectation keeps its message on the engine's heap (the test
    // framework allocates through the engine's operator new): that would be
    // the growth, so the figures are compared only after clean rounds.
    if (!HasFailure())
    {
        EXPECT_EQ("", DescribeGrowth(afterStop[0], afterStop[1])) << "the second round keeps what the first did not";
    }
}

// The started engine asks the GUI whether a modal window shows: keys go to it,
// not to the game, even with the script's eat-keys flag off.
TEST(PlayerRestart, AModalGUIWindowEatsKeyPresses)
{
    RuntimeInitialize();
    RegisterAvailableModules();
    ASSERT_TRUE(InitializeEngineNoGraphics());
    InputManager* input =
        static_cast<InputManager*>(Object::Produce(ClassID(InputManager), 0, kMemBaseObject, kCreateObjectDefault));
    input->SetEatKeyPressOnTextFieldFocus(false);
    ASSERT_NE(nullptr, GetGUIStatePtr());
    GUIState& gui = GetGUIState();
    EXPECT_FALSE(input->GetEatKeyPressOnTextFieldFocus()) << "no window shown yet";

    gui.m_Windows = new IMGUI::GUIWindowState();
    EXPECT_FALSE(input->GetEatKeyPressOnTextFieldFocus()) << "windows, none modal";
    gui.m_Windows->m_ModalWindow = new IMGUI::GUIWindow(7);
    EXPECT_TRUE(input->GetEatKeyPressOnTextFieldFocus());

    DestroySingleObject(input);
    ASSERT_TRUE(PlayerCleanup(true, true));
}
