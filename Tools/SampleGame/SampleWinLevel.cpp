/*
 * Describes a level of one parentless object with two scripts.
 */
#include "Tools/SampleGame/SampleWinLevel.h"

GameLevelDescription MakeSampleWinLevel()
{
    return {"Assets/Scenes/Win.scene", {{"Win Screen", -1, {{"WinScreen", {}}, {"QuitOnEscape", {}}}}}};
}
