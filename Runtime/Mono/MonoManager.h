#pragma once
// The script manager object (stored in "mainData", context slot 5): owns the
// game's script assemblies. At its awake it loads the engine assembly and
// then every script assembly the data folder holds, once per process, and
// builds the class tables and the common scripting classes from them; later
// it answers class lookups by name, namespace and assembly. Main thread.
//
// Assembly 0 is always TovixEngine.dll, 1 is never loaded by the player,
// 2 and up are the game's. Names are plain file names inside "Managed".

#include <string>
#include <vector>
#include "Runtime/BaseClasses/DynamicBitset.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/ScriptingManager.h"

typedef struct MonoVTable MonoVTable;

extern const char kCorLibAssemblyName[];
extern const char kEngineAssemblyName[];
extern const char kCSharpAssemblyName[];
extern const char kEngineNameSpace[];

struct DomainReloadingData
{
    std::vector<int> scriptComponents;
    double startTime = 0;
};

class MonoManager : public ScriptingManager
{
    REGISTER_DERIVED_CLASS(MonoManager, ScriptingManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum ReloadResult
    {
        kEverythingLoaded = 0,
        kFailedLoadingScriptAssemblies = 1,
        kFailedLoadingEngineAssembly = 2
    };

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;

    int ReloadAssembly();
    int BeginReloadAssembly(DomainReloadingData& data);
    int EndReloadAssembly(const DomainReloadingData& data, const dynamic_bitset& mask);
    // True when an assembly failed to load.
    bool LoadAssemblies(const dynamic_bitset& mask);

    std::string GetAssemblyPath(int index) const;
    dynamic_bitset GetAvailableDllAssemblyMask() const;
    static dynamic_bitset GetSystemAssemblyMask(bool load);
    MonoAssembly* GetAssembly(int index) const;
    MonoImage* GetImage(int index) const;

    MonoClass* GetMonoClass(const char* className, const char* nameSpace = "") const;
    MonoClass* GetMonoClassCaseInsensitive(const char* className, const char* nameSpace = "") const;
    std::vector<MonoClass*> GetMonoClassesCaseInsensitive(const char* className) const;
    MonoClass* GetMonoClassWithAssemblyName(const char* className, const char* nameSpace,
                                            const char* assemblyName) const;
    int GetAssemblyIndexFromAssemblyName(const std::string& name) const;
    int GetAssemblyIndexFromImage(MonoImage* image) const;
    std::string GetAssemblyIdentifierFromImage(MonoImage* image) const;
    MonoClass* GetBuiltinMonoClass(const char* name, bool optional = false) const;
    MonoClass* GetBuiltinMonoClass(const char* name, const char* nameSpace, bool optional) const;
    bool IsThisFileAnAssemblyThatCouldChange(const std::string& path) const;

    void RebuildClassIDToScriptingClass() override;
    virtual void RebuildCommonMonoClasses();

    std::vector<std::string>& GetAssemblyNames() { return m_AssemblyNames; }

private:
    void CleanupClassIDMaps();
    void ReleaseGlobalTables();
    void CheckWrapperLayout();
    void PublishImages();

    std::vector<MonoImage*> m_ScriptImages;
    std::vector<std::string> m_AssemblyNames;
    std::vector<MonoVTable*> m_ClassIDToVTable;
};

MonoManager& GetMonoManager();
MonoManager* GetMonoManagerPtr();
// The live script manager that loaded the image as one of its assemblies (the
// context's first), or null; the corlib belongs to none.
MonoManager* MonoManagerThatLoaded(MonoImage* image);
// Points at the class vtable list's entries; null while it is empty.
extern MonoVTable** gClassIDToVTable;

// A class by assembly file name, namespace and name, through the script manager.
MonoClass* scripting_class_from_fullname(const char* assemblyName, const char* nameSpace, const char* className);
MonoClass* GetBuiltinScriptingClass(const char* name, bool optional = false);
// A name the script manager may load: a plain file name, no "/" or "..".
bool IsSafeAssemblyName(const std::string& name);
