// Input method composition and its commit, over the input manager.
#include "PlatformDependent/LinuxPlayer/Window/SDLTextInput.h"

#include "PlatformDependent/LinuxPlayer/Window/EventRouting.h"
#include "PlatformDependent/LinuxPlayer/Window/Tests/InputRecorder.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Input/InputManager.h"

#include <SDL2/SDL_events.h>
#include <cstring>
#include <gtest/gtest.h>

namespace
{
enum { kCompositionAuto = 0, kCompositionOn = 1, kCompositionOff = 2 };

SDL_Event Editing(const char* utf8)
{
    SDL_Event e = {};
    e.type = SDL_TEXTEDITING;
    strncpy(e.edit.text, utf8, sizeof(e.edit.text) - 1);
    return e;
}

SDL_Event Text(const char* utf8)
{
    SDL_Event e = {};
    e.type = SDL_TEXTINPUT;
    strncpy(e.text.text, utf8, sizeof(e.text.text) - 1);
    return e;
}

EventRoutingState Started()
{
    EventRoutingState state;
    state.didStart = true;
    return state;
}

class Composition : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        manager = static_cast<InputManager*>(Object::Produce(ClassID(InputManager), 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kInputManager, manager);
        ClearTextInputState();
    }
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
        DestroyAllObjectsForTests();
    }
    InputManager* manager = nullptr;
    InputRecorder input;
};
} // namespace

TEST_F(Composition, ComposingUpdatesTheCompositionStringAndCommitsArriveAsText)
{
    manager->SetIMECompositionMode(kCompositionOn);
    DidSendEvent(Editing("\xe3\x81\x8b"), Started());
    EXPECT_EQ("\xe3\x81\x8b", manager->GetCompositionString());
    EXPECT_TRUE(input.guiEvents.empty()) << "composing queues nothing";
    DidSendEvent(Editing("\xc3("), Started());
    EXPECT_EQ("\xe3\x81\x8b", manager->GetCompositionString()) << "ill-formed: dropped";
    DidSendEvent(Editing(""), Started());
    DidSendEvent(Text("\xe3\x81\x8b"), Started());
    EXPECT_EQ("", manager->GetCompositionString());
    EXPECT_EQ("(0,12363)", input.KeyQueue());
    EXPECT_EQ("\xe3\x81\x8b", input.typed);
}

TEST_F(Composition, ModeNeverOrAutomaticWithoutATextFieldDropsComposing)
{
    for (int mode : {kCompositionOff, kCompositionAuto})
    {
        manager->SetIMECompositionMode(mode);
        DidSendEvent(Editing("ka"), Started());
        EXPECT_EQ("", manager->GetCompositionString()) << mode;
    }
    manager->SetTextFieldInput(true);
    DidSendEvent(Editing("ka"), Started());
    EXPECT_EQ("ka", manager->GetCompositionString()) << "automatic, in a text field";
}

TEST_F(Composition, AResetCommitsTheCompositionAndDropsTheInputMethodsOwnCommit)
{
    manager->SetIMECompositionMode(kCompositionOn);
    DidSendEvent(Editing("ab"), Started());
    ResetUnicodeInput();
    EXPECT_EQ("", manager->GetCompositionString());
    EXPECT_EQ("(0,97)(0,98)", input.KeyQueue());
    DidSendEvent(Text("ab"), Started());
    EXPECT_EQ("(0,97)(0,98)", input.KeyQueue()) << "the same commit again is dropped";
    DidSendEvent(Text("ab"), Started());
    EXPECT_EQ("(0,97)(0,98)(0,97)(0,98)", input.KeyQueue()) << "only once";
}
