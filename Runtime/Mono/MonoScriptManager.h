#pragma once
// The script assets known at run time: every script of "mainData" (the
// script manager's stored "m_Scripts") and those made from code. Searches
// drop entries whose asset is gone. Main thread.

#include <set>
#include <string>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class MonoScript;

struct PPtrInstanceIDLess
{
    template<class T> bool operator()(const PPtr<T>& a, const PPtr<T>& b) const
    {
        return a.GetInstanceID() < b.GetInstanceID();
    }
};

class MonoScriptManager
{
public:
    typedef std::set<PPtr<MonoScript>, PPtrInstanceIDLess> Scripts;

    void RegisterRuntimeScript(MonoScript& script);
    MonoScript* FindRuntimeScript(const std::string& className);
    MonoScript* FindRuntimeScript(const std::string& className, const std::string& nameSpace,
                                  const std::string& assemblyName);
    MonoScript* FindRuntimeScript(MonoClass* klass);
    std::set<MonoScript*> GetAllRuntimeScripts();

    Scripts m_RuntimeScripts;
};
