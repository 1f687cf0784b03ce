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
