#pragma once
// The sample game's levels by build index, and how a tool that runs the
// player in its own process shows one of them from the start: after the
// player's start-up (which loads the title, level 0) the level is loaded in
// its place before the first frame and time starts again, so that the tool's
// frame N is the level's frame N as the player shows it when it starts there.
// The title's scripts have been woken, but none has started.

#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/MiscCore/PreloadManager.h"

const int kSampleTitleLevel = 0; // "Assets/Scenes/Title.scene"
const int kSampleGameLevel = 1;  // "Assets/Scenes/Game.scene"
const int kSampleWinLevel = 2;   // "Assets/Scenes/Win.scene", loaded over the game level

// False, with the error logged, when the game has no such level.
inline bool LoadSampleLevelAtStart(int index)
{
    if (index == kSampleTitleLevel)
        return true;
    if (!PlayerLoadLevel(index))
        return false;
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    if (TimeManager* time = GetTimeManagerPtr())
        time->ResetTime();
    return PlayerGetLoadedLevel() == index;
}
