#pragma once
// Level files written from hierarchies made in code, for tests that load
// them back through the player's level loading.

#include <string>
#include <vector>

class Object;
namespace Tovix
{
class GameObject;
}

// The game object, its components, then each child hierarchy.
void CollectHierarchy(Tovix::GameObject& go, std::vector<Object*>& out);

// Writes the hierarchies (plus `extra` objects first) as one file and
// destroys what was made for it.
bool WriteScene(const std::string& path, const std::vector<Tovix::GameObject*>& roots, const std::vector<Object*>& extra = {});

// A fresh one of every global manager, the build settings naming `levels`,
// for a "mainData" file.
std::vector<Object*> NewGlobalManagers(const std::vector<std::string>& levels);

// The first loaded game object of that name, or null.
Tovix::GameObject* FindGameObject(const std::string& name);
