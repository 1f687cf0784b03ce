#pragma once
// The first level's terrain: a 129 x 129 heightmap behind the ground plane,
// flat in front and rising into hills at the back, textured by two splat
// layers (grass over everything, rock on the hills), trees and grass on the
// hills, drawn by the engine's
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
// engine's terrain class, built with the level) its data and places it, with
// trees of the prefab object's box (made here) and a grass layer on the hills;
// everything made goes into `made`, the assets also into `assets`.
bool AddSampleTerrain(Tovix::GameObject& go, Tovix::GameObject& treePrefab, std::vector<Object*>& made,
                      std::vector<Object*>& assets);

// The terrain's splat, detail and tree shaders, made from the project's texts
// and named, in the order they must be parsed; the caller destroys them.
std::vector<Shader*> MakeSampleTerrainShaders();
