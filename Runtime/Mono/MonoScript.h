#pragma once
// The asset that names one managed script class by class name, namespace and
// assembly. At its awake it resolves the class and takes a reference to the
// class's shared script cache: on the loading thread when it was read there
// (AwakeFromLoadThreaded), else on the main thread.

#include <string>
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/BaseClasses/TextAsset.h"

class MonoScript : public TextAsset
{
    REGISTER_DERIVED_CLASS(MonoScript, TextAsset)
    DECLARE_OBJECT_SERIALIZE()
public:
    void Init(const std::string& script, const std::string& className, const std::string& nameSpace,
              const std::string& assemblyName, bool isEditorScript);
    void Init(MonoClass* klass);

    MonoClass* GetClass() const { return m_ScriptCache != nullptr ? m_ScriptCache->klass : nullptr; }
    int GetScriptType() const { return m_ScriptCache != nullptr ? int(m_ScriptCache->scriptType) : -1; }
    ScriptingMethodMono FindMethod(const char* name) const;
    const MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }

    const std::string& GetScriptClassName() const override { return m_ClassName; }
    std::string GetScriptFullClassName() const;
    const std::string& GetNameSpace() const { return m_Namespace; }
    const std::string& GetAssemblyName() const { return m_AssemblyName; }
    bool IsEditorScript() const { return m_IsEditorScript; }
    unsigned GetPropertiesHash() const { return m_PropertiesHash; }
    // The build tool's side (stored with the script), and tests.
    void SetPropertiesHash(unsigned hash) { m_PropertiesHash = hash; }
    int GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(int order) { m_ExecutionOrder = order; }

    void RebuildFromAwake();
    void Rebuild(MonoClass* klass);
    void Renew(MonoClass* klass);
    void Release();
    void CleanupScriptCache() { Release(); }

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override;
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }

private:
    int m_ExecutionOrder = 0;
    unsigned m_PropertiesHash = 0;
    const MonoScriptCache* m_ScriptCache = nullptr;
    std::string m_ClassName;
    std::string m_Namespace;
    std::string m_AssemblyName;
    bool m_IsEditorScript = false;
};

// A script asset for a managed class that has none (adding a component by type).
MonoScript* CreateMonoScriptFromScriptingType(MonoClass* klass);

// "assembly:namespace:class", the assembly as the runtime names it.
std::string BuildScriptClassId(MonoClass* const& klass);
std::string BuildScriptClassId(const std::string& assembly, const std::string& nameSpace, const std::string& klass);
void GetScriptClassIdComponents(MonoClass* const& klass, std::string& assembly, std::string& nameSpace,
                                std::string& className);
// Pieces split at ":" (empty ones dropped): three give all parts, two give
// assembly and class; otherwise only the assembly is set.
void GetScriptClassIdComponents(const std::string& identity, std::string& assembly, std::string& nameSpace,
                                std::string& className);
MonoClass* GetClassFromScriptClassId(const std::string& identity);
std::string GetGeneratedLogicGraphsDllName();
