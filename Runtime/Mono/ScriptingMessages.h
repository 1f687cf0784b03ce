#pragma once
// Messages by name to scripts (SendMessage, SendMessageUpwards,
// BroadcastMessage) and the component queries of scripts (GetComponent and
// its family). Main thread. Called script code may change the hierarchy:
// sending re-reads the component list at every step, broadcasting walks a
// snapshot of child IDs, and each step resolves its references anew.

#include <string>
#include <vector>
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

namespace Tovix
{
class GameObject;
class Component;
} // namespace Tovix

namespace Scripting
{
// True when at least one method was called.
bool SendScriptingMessage(Tovix::GameObject& go, const char* name, MonoObject* argument);
bool SendScriptingMessageUpwards(Tovix::GameObject& go, const char* name, MonoObject* argument);
bool BroadcastScriptingMessage(Tovix::GameObject& go, const char* name, MonoObject* argument);
// The options do not change what is called.
bool SendScriptingMessage(Tovix::GameObject& go, const std::string& name, MonoObject* argument, int options);
bool SendScriptingMessageUpwards(Tovix::GameObject& go, const std::string& name, MonoObject* argument, int options);
bool BroadcastScriptingMessage(Tovix::GameObject& go, const std::string& name, MonoObject* argument, int options);

// The first matching component's wrapper on the game object itself, active or not.
MonoObject* ScriptingGetComponentOfType(Tovix::GameObject& go, MonoObject* typeObject, bool unused = false);
MonoObject* ScriptingGetComponentOfType(Tovix::GameObject& go, MonoClass* klass);
// Collects the matches; returns the element class of a result array.
MonoClass* ScriptingGetComponentsOfType(Tovix::GameObject& go, MonoClass* klass, bool typedResult, bool recursive,
                                        bool includeInactive, bool searchUpwards,
                                        std::vector<Tovix::Component*>& out);
MonoArray* ScriptingGetComponentsOfType(Tovix::GameObject& go, MonoObject* typeObject, bool typedResult,
                                        bool recursive, bool includeInactive, bool searchUpwards);
// Fills a managed List<T>: its tail past the count is nulled.
void ScriptingGetComponentsOfType(Tovix::GameObject& go, MonoObject* typeObject, MonoObject* elementTypeObject,
                                  bool recursive, bool includeInactive, bool searchUpwards, MonoObject* list);
// By engine class name, runtime script name or attached script's full class name.
MonoObject* GetScriptingWrapperOfComponentOfGameObject(Tovix::GameObject& go, const std::string& name);
} // namespace Scripting

// Where a generic List<T> keeps its backing array, size and version, found by
// field name once per list class; false (logged once) when a field is missing.
struct ScriptingListLayout
{
    int itemsOffset = -1;
    int sizeOffset = -1;
    int versionOffset = -1;
};
bool GetScriptingListLayout(MonoClass* listClass, ScriptingListLayout& layout);
