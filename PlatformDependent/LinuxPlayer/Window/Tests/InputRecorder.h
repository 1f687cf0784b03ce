#pragma once
// Stands in for the input manager and the GUI queue: records what reaches them.
#include "PlatformDependent/LinuxPlayer/Window/PlayerInput.h"
#include "Runtime/Input/InputEvent.h"

#include <map>
#include <string>
#include <vector>

class InputRecorder : public IPlayerInput, public IGUIEventQueue
{
public:
    std::map<int, bool> keys;     // last state set per key code
    std::vector<std::string> log; // "key 323 down", "move 3 -2", "scroll 0 1"
    std::string typed;
    std::vector<InputEvent> guiEvents; // as queued, kIgnore left out
    bool textField = false, eat = false;

    InputRecorder()
    {
        SetPlayerInput(this);
        SetGUIEventQueue(this);
    }
    ~InputRecorder() override
    {
        SetPlayerInput(nullptr);
        SetGUIEventQueue(nullptr);
    }

    void SetKeyState(int key, bool down) override
    {
        keys[key] = down;
        log.push_back("key " + std::to_string(key) + (down ? " down" : " up"));
    }
    void ProcessMouseMove(float dx, float dy) override
    {
        log.push_back("move " + std::to_string(int(dx)) + " " + std::to_string(int(dy)));
    }
    void AddScrollDelta(float x, float y) override
    {
        log.push_back("scroll " + std::to_string(int(x)) + " " + std::to_string(int(y)));
    }
    void AppendTypedText(const std::string& text) override { typed += text; }
    bool GetTextFieldInput() const override { return textField; }
    bool GetEatKeyPressOnTextFieldFocus() const override { return eat; }
    void QueueEvent(const InputEvent& event) override
    {
        if (event.type != InputEvent::kIgnore)
            guiEvents.push_back(event);
    }

    // "(97,0)" for a key press, "(0,97)" for a typed character, "(97 up)" for a release.
    std::string KeyQueue() const
    {
        std::string out;
        for (const InputEvent& e : guiEvents)
        {
            if (e.type == InputEvent::kKeyUp)
                out += "(" + std::to_string(e.keyCode) + " up)";
            else if (e.type == InputEvent::kKeyDown)
                out += "(" + std::to_string(e.keyCode) + "," + std::to_string(e.character) + ")";
        }
        return out;
    }
};
