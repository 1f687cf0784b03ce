#pragma once
// The sample game's win level (level 2, "Assets/Scenes/Win.scene"), loaded
// additively over the game level once every coin is taken: one object whose
// script (WinScreen.cs) shows "You win" and the play time on a canvas of its
// own, and quits on Escape as the other levels do.

#include "Tools/DataFolderWriter/GameDataFolder.h"

GameLevelDescription MakeSampleWinLevel();
