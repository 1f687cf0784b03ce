#pragma once
// The first level's terrain: a 129 x 129 heightmap behind the ground plane,
// flat in front and rising into hills at the back, textured by two splat
// layers (grass over everything, rock on the hills), drawn by the engine's
// terrain component on the "Terrain" game object. Its terrain data, splat
// textures and alpha texture are the level's assets.

#include <vector>

class Object;
class Shader;
namespace Tovix
{
class GameObject;
}

// Gives the game object's terrain component (a script component of the
// engine's terrain class, built with the level) its data and places it;
// everything made goes into `made`, the assets also into `assets`.
bool AddSampleTerrain(Tovix::GameObject& go, std::vector<Object*>& made, std::vector<Object*>& assets);

// The terrain's splat shaders, made from the project's texts and named; the
// caller destroys them.
std::vector<Shader*> MakeSampleTerrainShaders();
