#pragma once
// Finding a component by class and, for script components, by script. The
// object model does not know scripts: the script component's class installs
// the question "does this component run that script?" at its initialisation.
// Without it, a script is never matched.

class Object;
namespace Tovix
{
class Component;
class GameObject;
} // namespace Tovix

// The game object's first component of the class or a derived one; when
// `script` is not null, the first such component that runs that script.
Tovix::Component* GetComponentWithScript(const Tovix::GameObject& go, int classID, const Object* script);

typedef bool ComponentRunsScriptCall(const Tovix::Component& component, const Object* script);
void SetComponentRunsScriptCall(ComponentRunsScriptCall* call);
