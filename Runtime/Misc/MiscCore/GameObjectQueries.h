#pragma once
// Searches over game objects and their hierarchies, tag searches, the
// broadcast to every active game object, and display names. Main thread only.

#include "Runtime/Interfaces/ObjectCoreServices.h"
#include <string>
#include <vector>

class Object;
struct MessageIdentifier;
struct MessageData;
namespace Tovix
{
class GameObject;
class Component;
}

// Pre-order: the game object's matching components (when includeInactive or
// the game object is active), then each child hierarchy in child order.
void GetComponentsInChildren(const Tovix::GameObject& go, bool includeInactive, int classID,
                             std::vector<Tovix::Component*>& out);
// The same walk without an active test; kExact matches the class ID exactly.
template<bool kExact>
void GetComponentsInChildrenImpl(const Tovix::GameObject& go, int classID, std::vector<Tovix::Component*>& out);
// The first component of the class on the game object or its nearest ancestor.
Tovix::Component* FindAncestorComponentImpl(const Tovix::GameObject& go, int classID);
Tovix::Component* FindAncestorComponentExactTypeImpl(const Tovix::GameObject& go, int classID);

Tovix::GameObject* FindGameObjectWithTag(UInt32 tag);
void FindGameObjectsWithTag(UInt32 tag, std::vector<Tovix::GameObject*>& out);
// The first active "MainCamera"-tagged game object whose camera is enabled.
Object* FindMainCamera();

// Every active game object, in ascending instance ID; objects made, destroyed
// or deactivated by earlier receivers are not reached.
void SendMessageToEveryone(const MessageIdentifier& message, MessageData& data);

// The class names of a script component's script (short, or with its
// namespace): the script host sits above and installs the call during static
// initialisation (DazuRavodorud.cpp). Unset, a script component is named by
// its engine class.
typedef std::string ScriptClassNameCall(const Object& scriptComponent, bool fullName);
void SetScriptClassNameCall(ScriptClassNameCall* call);

// A script component names its script class, with " (Script)".
std::string GetComponentOrScriptName(const Tovix::Component& component);
// "null", or "<name> (TovixEngine.<class>)"; a script component shows its
// script's full class name instead.
std::string TovixObjectToString(const Object* obj);
void SmartResetObject(Object& obj);
