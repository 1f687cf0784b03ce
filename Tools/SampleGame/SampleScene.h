#pragma once
// The sample game's first level beyond its transforms and scripts: the
// camera with its GUI layer, the shadowed directional light, the textured
// lit cube on its ground, the sprite and the line of GUI text, the level's
// ambient light, the starting quality level's shadows, the object whose
// script builds the UI canvas, the spinner its Animator plays and its
// script drives, the humanoid walker, and the game played on it
// (SampleGameplay.h; SampleSceneLayout.h says where and how).

#include "Tools/DataFolderWriter/GameDataFolder.h"

class Shader;

// The level's game objects, in the order MakeSampleFirstLevelContent expects.
std::vector<GameObjectEntry> SampleFirstLevelObjects();

// `lit` (stored by the caller) is the shader of the cube's and the ground's
// materials, `diffuse` (stored too) the banner's.
FirstLevelContent MakeSampleFirstLevelContent(Shader* lit, Shader* diffuse);

// The sparks collide with the world and send their collision messages,
// falling back onto the ground (the chaos stage's game; off for the sample
// game, whose frames and session stay as they are). Before the content is made.
void SetSampleSparksCollide(bool collide);
