#pragma once
// Frames of 1/64 s (exact in binary: 32 frames are exactly half a second),
// with each script record noted with the frame it came in.

#include <string>
#include <utility>
#include <vector>
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/Tests/ScriptComponentFixture.h"

class CoroutineTest : public ScriptComponentTest
{
protected:
    void Frames(int count)
    {
        NoteNewCalls();
        for (int i = 0; i < count; ++i)
        {
            m_Clock.Advance(1.0 / 64.0);
            // Rendering on: the end-of-frame pass runs after it.
            PlayerLoop(true, true, nullptr);
            ++m_Frame;
            NoteNewCalls();
        }
    }

    // The next frame run is frame 1.
    void RestartFrameCount()
    {
        NoteNewCalls();
        m_Frame = 0;
    }

    // "<what>@<frame>" of one component's records, in order.
    std::vector<std::string> TimelineOf(const DazuRavodorud& behaviour)
    {
        NoteNewCalls();
        const std::string prefix = std::to_string(behaviour.GetInstanceID()) + " ";
        std::vector<std::string> own;
        for (const auto& entry : m_Timeline)
            if (entry.first.compare(0, prefix.size(), prefix) == 0)
                own.push_back(entry.first.substr(prefix.size()) + "@" + std::to_string(entry.second));
        return own;
    }

private:
    // Records made between frames count for the frame before.
    void NoteNewCalls()
    {
        const std::vector<std::string>& calls = ScriptCalls();
        if (calls.size() < m_Seen)
            m_Seen = 0;
        for (size_t i = m_Seen; i < calls.size(); ++i)
            m_Timeline.emplace_back(calls[i], m_Frame);
        m_Seen = calls.size();
    }

    int m_Frame = 0;
    size_t m_Seen = 0;
    std::vector<std::pair<std::string, int>> m_Timeline;
};
