#pragma once
// Creating game objects and adding components on behalf of scripts. Adding
// never raises: a refusal is logged against the game object and gives null.
// Main thread.

#include <string>
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

namespace Tovix
{
class Component;
class GameObject;
}

// "New Game Object" for a null name; the new game object has its Transform only.
Tovix::GameObject& MonoCreateGameObject(const char* name);
// By engine class name (a leading "TovixEngine." ignored), else by the name
// of a registered script; the new component's wrapper or null.
MonoObject* MonoAddComponent(Tovix::GameObject& go, const char* className);
// By System.Type: a script class gets its script asset, made when it has
// none; an engine class is found by its name without namespace.
MonoObject* MonoAddComponentWithType(Tovix::GameObject& go, MonoObject* systemType);
// A script component of the class, whose script asset is made when it has none.
Tovix::Component* AddScriptComponentOfClass(Tovix::GameObject& go, MonoClass* klass, std::string* error);
