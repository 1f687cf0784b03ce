#pragma once
// The shared runtime of the script component tests: the engine assembly and
// the tests' scripts loaded through the script manager, the record the
// scripts write through Calls.Record, and scenes built in code.

#include <functional>
#include <map>
#include <string>
#include <vector>
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class DazuRavodorud;
class MonoScript;
class Transform;
namespace Tovix
{
class GameObject;
}

MonoClass* GetTestScriptClass(const char* name);

// "<instance ID of the script component> <what>", in call order.
std::vector<std::string>& ScriptCalls();
// The calls one component recorded, without its instance ID; by ID once the
// component may be gone.
std::vector<std::string> ScriptCallsOf(int instanceID);
std::vector<std::string> ScriptCallsOf(const DazuRavodorud& behaviour);

// What a script's `Calls.Act(this)` does, by the component's instance ID:
// a test's way to destroy or add things from inside an engine callback. An
// action runs once; `Calls.Act` records "act" first.
std::map<int, std::function<void()>>& ScriptActions();

// The registered script asset of a test class, made on first use.
MonoScript& ScriptFor(const char* className);
// A script component of the test class on the game object, awoken as
// created from code (the object model's AddComponent does the same).
DazuRavodorud& AddScript(Tovix::GameObject& go, const char* className, bool enabled = true);
// A script object without game object, created from code.
DazuRavodorud& NewScriptObject(const char* className);
