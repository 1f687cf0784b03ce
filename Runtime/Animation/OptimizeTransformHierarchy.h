#pragma once
// Optimising a character: the Transform hierarchy below its avatar root goes
// away (the Animator keeps the pose in its skeleton, skinned meshes take their
// bone matrices from it); only Transforms carrying components and the exposed
// ones stay, as direct children of the root, written by the Animator.
// De-optimising builds the hierarchy back from the avatar's transform paths
// and default pose and gives skinned meshes their bones again. Each acts only
// on a character in the other form and otherwise changes nothing. Main thread.
#include <string>
#include <vector>

class Object;
class Transform;
struct HumanDescription;
namespace Tovix
{
class GameObject;
}

// How game objects are made and destroyed at once: the scene code above
// installs them (InstallGameObjectUtilityCalls, with the class registration).
// Unset, nothing is created or destroyed and the hierarchy calls log an error.
struct TransformHierarchyObjectCalls
{
    // A new active game object of that name with a Transform.
    Tovix::GameObject& (*createGameObject)(const std::string& name) = nullptr;
    // Destroys at once, with the subtree; may refuse (and log) while
    // destruction is disabled.
    void (*destroyObject)(Object* object) = nullptr;
};
void SetTransformHierarchyObjectCalls(const TransformHierarchyObjectCalls& calls);

// Keeps the Transforms named by the last component of each path.
void OptimizeTransformHierarchy(Tovix::GameObject& go, const std::string* exposedPaths, size_t count);
void DeoptimizeTransformHierarchy(Tovix::GameObject& go);

// Destroys every game object below `go` (its own included) that nothing needs:
// one is kept when it has a component besides its Transform, is a human bone
// or the root-motion bone of `description`, is one of the exposed names (as a
// path below go), is a bone of a skinned mesh with `keepSkinningBones`, or
// lies above a kept one.
void RemoveUnnecessaryTransforms(Tovix::GameObject& go, const HumanDescription* description,
                                 const std::string* exposedNames, size_t count, bool keepSkinningBones);
// Moves every descendant of `transform` under `root`, keeping its world pose,
// in depth-first order.
void FlattenHierarchyRecurse(Transform& root, Transform& transform);
