// The player's engine started and stopped twice in one process: the modules
// come with the start and go with the stop, in mirrored order, and the
// interfaces they made are freed.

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

TEST(PlayerRestart, StartsAndStopsTwiceWithNothingLeftBehind)
{
    RuntimeInitialize();
    for (int round = 0; round < 2; ++round)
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
