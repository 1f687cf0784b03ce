#pragma once
// The network view the two players of the sample game talk through: a scene
// view (the same ID in both players' copy of the level) that carries no state
// of its own, only the calls of the session script beside it.

#include <vector>

class Object;
namespace Tovix
{
class GameObject;
}

// The scene view number of the session's view; the level has no other view.
const unsigned kSampleSessionViewNumber = 1;

// Adds the session's view to the game object; made objects go into `made`.
bool AddSampleSessionView(Tovix::GameObject& go, std::vector<Object*>& made);
