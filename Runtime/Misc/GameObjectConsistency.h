#pragma once
// Repairs of a game object: exactly one transform, first in the component
// list, and a component list whose entries exist, belong to it and carry their
// components' real classes. Messages are errors with the game object's ID.
// Main thread only.

class Transform;
namespace Tovix
{
class GameObject;
void MergeTransformComponents(Transform& target, Transform& source, bool withValues);
}

// Adds a missing transform, merges surplus ones, moves the kept one to the
// front. Two of the same kind keep the earlier; of different kinds the
// RectTransform is kept unless a plain Transform was just added. A persistent
// game object is left alone unless repairPersistent.
void EnsureUniqueTransform(Tovix::GameObject& go, bool addedPlainTransform, bool repairPersistent);

// The consistency hook of a game object: drops missing and foreign entries,
// re-links components with an empty link, corrects stored class IDs, breaks
// cycles of parent links, then EnsureUniqueTransform(false, false).
void CheckGameObjectConsistency(Tovix::GameObject& go);
