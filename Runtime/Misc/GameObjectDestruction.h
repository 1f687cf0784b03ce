#pragma once
// Destroying objects the way the scene expects: refusals that would break it
// are logged and destroy nothing; a game object takes its whole hierarchy with
// it. Order for a hierarchy: deactivation notices (children before parents),
// then the pre-destroy notices parent first, then deletion children first and
// each game object's components before the game object, in one batch.
// Main thread only.

class Object;
class Transform;
namespace Tovix
{
class GameObject;
}

// Null does nothing. `force` skips the removal check of components.
void DestroyObjectHighLevel(Object* obj, bool force = false);
// While a camera culls and renders, its cull results point at renderers (and
// lights): destroying one at once, from a script callback of the cull or the
// render, would leave them pointing at freed memory. Between Begin and End a
// DestroyObjectHighLevel of a renderer or light, or of a game object whose
// hierarchy holds one, is queued instead; the outermost End performs the
// queued destructions in the order asked (objects gone meanwhile are
// skipped). Every owner of a camera's cull results brackets them so. A
// bracket may also hold one object of its own (the camera that culls and
// renders, which its callbacks may destroy): until the bracket ends, that
// object, and a game object whose hierarchy holds it, wait as well. Calls
// nest. Main thread only.
void BeginDelayingCulledObjectDestruction(int heldInstanceID = 0);
void EndDelayingCulledObjectDestruction();
bool IsDelayingCulledObjectDestruction();

class CulledObjectDestructionDelay
{
public:
    explicit CulledObjectDestructionDelay(int heldInstanceID = 0) { BeginDelayingCulledObjectDestruction(heldInstanceID); }
    ~CulledObjectDestructionDelay() { EndDelayingCulledObjectDestruction(); }
    CulledObjectDestructionDelay(const CulledObjectDestructionDelay&) = delete;
    CulledObjectDestructionDelay& operator=(const CulledObjectDestructionDelay&) = delete;
};

// Destroys the object at the first delayed-call pass of mode 1 or 2 after `delay` seconds.
void DestroyObjectDelayed(Object* obj, float delay = 0.0f);
void DestroyGameObjectHierarchy(Tovix::GameObject& go);
// Destroys every child hierarchy of the transform and detaches the transform itself.
void DestroyTransformComponentAndChildHierarchy(Transform& transform);

// Deletes the hierarchy without notifications, children first, loading
// components that are not loaded yet; nothing is made unpersistent.
void UnloadGameObjectHierarchy(Tovix::GameObject& go);
// Deletes the loaded components, then the game object; children stay.
void UnloadGameObjectAndComponents(Tovix::GameObject& go);
