/*
 * Keeps the audio interface in one plain global pointer; setting null uninstalls it.
 */
#include "Runtime/Interfaces/IAudio.h"

static IAudio* gAudio = nullptr;

IAudio* GetIAudio()
{
    return gAudio;
}

void SetIAudio(IAudio* value)
{
    gAudio = value;
}
