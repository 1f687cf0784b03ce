#pragma once
// Adding components with what they require, and the checks that refuse an add,
// a removal or a replacement. Refusals come back as false or null with a fixed
// message in the optional error string; nothing here logs. Main thread only.
//
// Script components (class 114) carry their script class: its kind is
// checked, and the types it requires are added before it.

#include <string>
#include <vector>
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class Object;
class MonoScript;
namespace Tovix
{
class GameObject;
class Component;
}

struct AddComponentData
{
    int classID;
    MonoClass* scriptClass = nullptr; // for class 114
};
typedef std::vector<AddComponentData> AddComponentList;

// Adds the class with every component it needs that the game object lacks, in
// dependency order; returns the requested component or null.
Tovix::Component* AddComponent(Tovix::GameObject& go, int classID, std::string* error = nullptr);
Tovix::Component* AddComponent(Tovix::GameObject& go, int classID, MonoClass* scriptClass, std::string* error);
// By class name, else by the name of a registered script; a leading
// "TovixEngine." is ignored.
Tovix::Component* AddComponent(Tovix::GameObject& go, const char* className, std::string* error = nullptr);

// The check and the collection of an add: `output` gets the classes to add in
// order, `pending` every class accepted so far.
bool CollectComponentsWithoutAdding(Tovix::GameObject& go, int classID, AddComponentList& output,
                                    AddComponentList& pending, std::string* error);
bool CollectComponentsWithoutAdding(Tovix::GameObject& go, int classID, MonoClass* scriptClass,
                                    AddComponentList& output, AddComponentList& pending, std::string* error);
// Produces, attaches and wakes one component without checking requirements;
// a script component gets the script, else the script class.
Tovix::Component* AddComponentUnchecked(Tovix::GameObject& go, int classID, std::string* error);
Tovix::Component* AddComponentUnchecked(Tovix::GameObject& go, int classID, MonoClass* scriptClass, MonoScript* script,
                                        std::string* error);
// False (handing out the disallowing class and the existing one's) when a
// script class that allows one instance is already on the game object.
bool CanAddScript(Tovix::GameObject& go, MonoClass* scriptClass, MonoClass*& disallowing, MonoClass*& existing);

bool CanAddComponent(Tovix::GameObject& go, int classID);
bool WillAddComponentChangeTransform(Tovix::GameObject& go, int classID);
// False (with the list of concrete classes to add instead) for an abstract class.
bool CheckForAbstractClass(Tovix::GameObject& go, int classID, std::string* error);
bool CanReplaceComponent(Tovix::Component& component, int replacementClassID, std::string* error);
bool CanRemoveComponent(Tovix::Component& component, std::string* error);

// Adds each name in turn (a null ends the list); failures are logged and the next is still added.
void AddComponents(Tovix::GameObject& go, const char* firstName, ...);
// A new active game object with the named components, added in order.
Tovix::GameObject& CreateGameObject(const std::string& name, const char* firstComponentName, ...);
Tovix::GameObject& CreateGameObjectWithHideFlags(const std::string& name, bool active, int hideFlags,
                                                 const char* firstComponentName, ...);
// The reset steps of creation applied to an existing game object.
void ActivateGameObject(Tovix::GameObject& go, const std::string& name);
void SetNameAndResetGameObject(Tovix::GameObject& go, const std::string& name);

// The first component of the game object whose class is, or derives from, a
// class that conflicts with classID; null when none.
Tovix::Component* FindConflictingComponentPtr(Tovix::GameObject& go, int classID);

// What the object model and the scene below ask of this code: the repairs of
// a game object's consistency check and the renderers' hidden identity
// transform. RegisterAllClasses installs them, before any object exists.
void InstallGameObjectUtilityCalls();
