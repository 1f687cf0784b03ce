#pragma once
// Finding a component by class and, for script components, by script. The
// object model does not know scripts: the script component's class installs
// the question "is this component's script object of that script's class, or
// of a class derived from it?" at its initialisation. Without it, no script
// component is found.

class Object;
namespace Tovix
{
class Component;
class GameObject;
} // namespace Tovix

// For a class other than the script component's: the game object's first
// component of the class or a derived one, whatever `script` is. For the
// script component's class: the first script component whose script object
// is of `script`'s class or derives from it; null without a script.
Tovix::Component* GetComponentWithScript(const Tovix::GameObject& go, int classID, const Object* script);

typedef bool ComponentRunsScriptCall(const Tovix::Component& component, const Object* script);
void SetComponentRunsScriptCall(ComponentRunsScriptCall* call);
