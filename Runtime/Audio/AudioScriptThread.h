#pragma once
// Attaching the kit's threads (mixer, stream) to the managed runtime for
// script callbacks. By default a kit thread attaches once, at its first
// callback, and detaches when it ends (the kit's shutdown); attaching for
// each call instead is kept for measuring the two against each other.

#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Threads/Thread.h"

class AudioScriptThreadScope
{
public:
    // The main thread is attached already; other threads attach to `domain`.
    explicit AudioScriptThreadScope(MonoDomain* domain);
    ~AudioScriptThreadScope();
    // False when the thread could not be attached: no managed code may run.
    bool CanRunScripts() const { return m_CanRun; }
    AudioScriptThreadScope(const AudioScriptThreadScope&) = delete;
    AudioScriptThreadScope& operator=(const AudioScriptThreadScope&) = delete;

private:
    Thread::ThreadID m_PerCall = 0;
    bool m_CanRun = false;
};

void SetAudioScriptThreadAttachPerCall(bool perCall);
