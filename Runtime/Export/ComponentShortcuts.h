#pragma once
// The component shortcuts that game objects and components both offer (a
// component's go through its game object): the property, the managed member,
// the class, and whether only exactly that class counts.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#define TOVIX_COMPONENT_SHORTCUTS(X)                                \
    X(Rigidbody, "get_rigidbody", Rigidbody, false)                 \
    X(Rigidbody2D, "get_rigidbody2D", Rigidbody2D, true)            \
    X(Camera, "get_camera", Camera, true)                           \
    X(Light, "get_light", Light, true)                              \
    X(Animation, "get_animation", Animation, true)                  \
    X(ConstantForce, "get_constantForce", ConstantForce, false)     \
    X(Renderer, "get_renderer", Renderer, false)                    \
    X(Audio, "get_audio", AudioSource, false)                       \
    X(GuiText, "get_guiText", GUIText, false)                       \
    X(NetworkView, "get_networkView", NetworkView, false)           \
    X(GuiElement, "get_guiElement", GUIElement, false)              \
    X(GuiTexture, "get_guiTexture", GUITexture, false)              \
    X(Collider, "get_collider", Collider, false)                    \
    X(Collider2D, "get_collider2D", Collider2D, false)              \
    X(HingeJoint, "get_hingeJoint", HingeJoint, false)              \
    X(ParticleEmitter, "get_particleEmitter", ParticleEmitter, false) \
    X(ParticleSystem, "get_particleSystem", ParticleSystem, false)

// The first component of the class (derived, or exactly that class), as its wrapper.
inline MonoObject* ShortcutComponentWrapper(Tovix::GameObject& go, int classID, bool exact)
{
    return Scripting::ScriptingWrapperFor(exact ? go.QueryComponentExactTypeImplementation(classID)
                                                : go.QueryComponentImplementation(classID));
}
