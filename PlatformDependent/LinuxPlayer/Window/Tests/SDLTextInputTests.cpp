// Input method composition and its commit, over the input manager.
#include "PlatformDependent/LinuxPlayer/Window/SDLTextInput.h"

#include "PlatformDependent/LinuxPlayer/Window/EventRouting.h"
#include "PlatformDependent/LinuxPlayer/Window/Tests/InputRecorder.h"
#include "Runtime/Input/Tests/InputTestSupport.h"

#include <SDL2/SDL_events.h>
#include <cstring>
#include <gtest/gtest.h>

namespace
{
enum { kCompositionAuto = 0, kCompositionOn = 1, kCompositionOff = 2 };

// The event starts zeroed and the copy stops one byte short of the buffer, so the text stays
// terminated even when it is cut.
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

class Composition : public InputFixture
{
protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        // A reset can leave a commit waiting to be dropped, so each test starts by clearing what
        // an earlier one left.
        ClearTextInputState();
    }
    InputRecorder recorder;
};
} // namespace

TEST_F(Composition, ComposingUpdatesTheCompositionStringAndCommitsArriveAsText)
{
    input->SetIMECompositionMode(kCompositionOn);
    DidSendEvent(Editing("\xe3\x81\x8b"), Started());
    EXPECT_EQ("\xe3\x81\x8b", input->GetCompositionString());
    EXPECT_TRUE(recorder.guiEvents.empty()) << "composing queues nothing";
    // 0xC3 opens a two-byte sequence, but "(" is no continuation byte. The composition from before
    // must survive.
    DidSendEvent(Editing("\xc3("), Started());
    EXPECT_EQ("\xe3\x81\x8b", input->GetCompositionString()) << "ill-formed: dropped";
    // The empty edit ends the composition, and the commit then arrives as an event of its own.
    DidSendEvent(Editing(""), Started());
    DidSendEvent(Text("\xe3\x81\x8b"), Started());
    EXPECT_EQ("", input->GetCompositionString());
    // The three bytes decode to one character, U+304B, which is 12363. It is queued with key code
    // 0.
    EXPECT_EQ("(0,12363)", recorder.KeyQueue());
    EXPECT_EQ("\xe3\x81\x8b", recorder.typed);
}

TEST_F(Composition, ModeNeverOrAutomaticWithoutATextFieldDropsComposing)
{
    for (int mode : {kCompositionOff, kCompositionAuto})
    {
        input->SetIMECompositionMode(mode);
        DidSendEvent(Editing("ka"), Started());
        EXPECT_EQ("", input->GetCompositionString()) << mode;
    }
    // The loop ended on the automatic mode, so the text field is the only thing that changes here.
    input->SetTextFieldInput(true);
    DidSendEvent(Editing("ka"), Started());
    EXPECT_EQ("ka", input->GetCompositionString()) << "automatic, in a text field";
}

TEST_F(Composition, AResetCommitsTheCompositionAndDropsTheInputMethodsOwnCommit)
{
    input->SetIMECompositionMode(kCompositionOn);
    DidSendEvent(Editing("ab"), Started());
    // The reset itself types what was being composed: 'a' is 97 and 'b' is 98.
    ResetUnicodeInput();
    EXPECT_EQ("", input->GetCompositionString());
    EXPECT_EQ("(0,97)(0,98)", recorder.KeyQueue());
    DidSendEvent(Text("ab"), Started());
    EXPECT_EQ("(0,97)(0,98)", recorder.KeyQueue()) << "the same commit again is dropped";
    // The drop is used up by one matching commit. The same text typed again is real input and must
    // get through.
    DidSendEvent(Text("ab"), Started());
    EXPECT_EQ("(0,97)(0,98)(0,97)(0,98)", recorder.KeyQueue()) << "only once";
}
