/*
 * Keeps a script asset's class identity (class name, namespace, assembly) and turns it into a
 * counted reference to the class's shared cache. Reading the asset and waking it both lead to
 * RebuildFromAwake, which asks the manager for the class by those three names, gives up the
 * reference held so far and acquires one for the result. A class that is not found is still passed
 * on, as null, so the script then refers to the cache for missing classes. The free functions at
 * the end convert between a class, its three names and the single text that joins them with
 * colons.
 */
#include "Runtime/Mono/MonoScript.h"

#include <vector>
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
// The class-identity fields are not edited by hand.
const int kNotEditableMask = 1 << 4;
const char kBuildLogicGraphDllFile[] = "Temp/StagingArea/Data/Managed/LogicGraphs.dll";

// Reached from the two Init overloads; a script filled by Transfer does not pass through here.
// Without a scripting manager the script stays unregistered.
void RegisterWithScriptManager(MonoScript& script)
{
    if (ScriptingManager* manager = GetScriptingManagerPtr())
        manager->GetMonoScriptManager().RegisterRuntimeScript(script);
}

// Old files named the engine's and the editor's assemblies by a tag.
void ConvertAssemblyIdentifier(std::string& assembly, std::string& nameSpace)
{
    // The two tags replace the namespace as well. Any other identifier, say "Foo", becomes
    // "Assembly - Foo.dll" and leaves the namespace as it was read.
    if (assembly == "Tovix Engine Special")
    {
        assembly = "TovixEngine.dll";
        nameSpace = "TovixEngine";
    }
    else if (assembly == "Tovix Editor Special")
    {
        assembly = "TovixEditor.dll";
        nameSpace = "TovixEditor";
    }
    else
        assembly = "Assembly - " + assembly + ".dll";
}
} // namespace

MonoScript::MonoScript(MemLabelId label, ObjectCreationMode mode) : TextAsset(label, mode) {}

MonoScript::~MonoScript()
{
    // Gives the cache reference back; if it was the last one, the cache is destroyed here.
    Release();
}

template<class TransferFunction>
void MonoScript::Transfer(TransferFunction& transfer)
{
    // The script text of the base is not part of the stored script asset.
    NamedObject::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", kNotEditableMask);
    transfer.Transfer(m_PropertiesHash, "m_PropertiesHash", kNotEditableMask);
    transfer.Transfer(m_ClassName, "m_ClassName", kNotEditableMask);
    transfer.Transfer(m_Namespace, "m_Namespace", kNotEditableMask);
    transfer.Transfer(m_AssemblyName, "m_AssemblyName", kNotEditableMask);
    transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", kHideInEditorMask);
    if (transfer.IsVersionSmallerOrEqual(1))
    {
        // The old field is read into the same member and converted in place. This has to precede
        // RebuildFromAwake, which looks the class up by the converted names.
        transfer.Transfer(m_AssemblyName, "m_AssemblyIdentifier");
        ConvertAssemblyIdentifier(m_AssemblyName, m_Namespace);
    }
    // A script component read in the same batch reaches its script before
    // the script's awake, so the class is known from the read on.
    if (transfer.IsReading())
        RebuildFromAwake();
}

void MonoScript::VirtualRedirectTransfer(StreamedBinaryWrite<false>& t) { Transfer(t); }
void MonoScript::VirtualRedirectTransfer(StreamedBinaryRead<false>& t) { ObjectStreamedReadRedirect(*this, t); }
// The fields this class adds are numbers, strings and a flag, with no object references to remap,
// so visiting the base is enough.
void MonoScript::VirtualRedirectTransfer(RemapPPtrTransfer& t) { NamedObject::Transfer(t); }
void MonoScript::VirtualRedirectTransfer(ProxyTransfer& t) { ObjectProxyTransferRedirect(*this, t); }
void MonoScript::VirtualRedirectTransfer(StreamedBinaryRead<true>& t) { ObjectStreamedReadRedirect(*this, t); }
void MonoScript::VirtualRedirectTransfer(SafeBinaryRead& t) { ObjectSafeBinaryReadRedirect(*this, t); }

// Sets the identity without resolving the class: an earlier cache reference stays in place until
// an awake or a Rebuild follows.
void MonoScript::Init(const std::string& script, const std::string& className, const std::string& nameSpace,
                      const std::string& assemblyName, bool isEditorScript)
{
    SetScript(script);
    m_ClassName = className;
    m_Namespace = nameSpace;
    m_AssemblyName = assemblyName;
    m_PropertiesHash = 0;
    m_IsEditorScript = isEditorScript;
    RegisterWithScriptManager(*this);
}

// The class pointer itself is not kept. The awake that follows finds the class again through the
// names stored here.
void MonoScript::Init(MonoClass* klass)
{
    m_ClassName = scripting_class_get_name(klass);
    m_Namespace = scripting_class_get_namespace(klass);
    // The lookup by assembly expects the file name, so "Game" is stored as "Game.dll".
    m_AssemblyName = AppendPathNameExtension(scripting_class_get_assemblyname(klass), "dll");
    SetScript(std::string());
    m_PropertiesHash = 0;
    m_IsEditorScript = false;
    RegisterWithScriptManager(*this);
}

ScriptingMethodMono MonoScript::FindMethod(const char* name) const
{
    // The leading :: is needed because this member hides the free function of the same name. Null
    // means either that no cache is held or that the class has no such method.
    return m_ScriptCache != nullptr ? ::FindMethod(*m_ScriptCache, name) : ScriptingMethodMono::Null;
}

std::string MonoScript::GetScriptFullClassName() const
{
    return m_Namespace.empty() ? m_ClassName : m_Namespace + "." + m_ClassName;
}

void MonoScript::RebuildFromAwake()
{
    // Without a manager the class counts as not found. GetClass then returns null, which is what
    // makes AwakeFromLoadThreaded try once more.
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* klass = manager != nullptr ? manager->GetMonoClassWithAssemblyName(m_ClassName.c_str(),
                                                                                  m_Namespace.c_str(),
                                                                                  m_AssemblyName.c_str())
                                          : nullptr;
    Rebuild(klass);
}

void MonoScript::Rebuild(MonoClass* klass)
{
    // Releasing first may destroy the old cache, so a pointer from GetScriptCache must not be kept
    // across a rebuild.
    Release();
    Renew(klass);
}

// Overwrites the pointer without releasing it: call this only while no reference is held, or the
// old one is lost. The script is passed along so that errors found during a build are tagged with
// its instance ID.
void MonoScript::Renew(MonoClass* klass)
{
    m_ScriptCache = AcquireMonoScriptCache(klass, m_IsEditorScript, this);
}

void MonoScript::Release()
{
    if (m_ScriptCache != nullptr)
        m_ScriptCache->Release();
    // Clearing the pointer makes a second Release, such as the destructor's, do nothing.
    m_ScriptCache = nullptr;
}

void MonoScript::AwakeFromLoad(AwakeFromLoadMode mode)
{
    TextAsset::AwakeFromLoad(mode);
    // Read on the loading thread: AwakeFromLoadThreaded resolved it there.
    if ((mode & kDidLoadThreaded) == 0)
        RebuildFromAwake();
}

void MonoScript::AwakeFromLoadThreaded()
{
    // The read has looked the class up unless the assemblies were missing then.
    if (GetClass() == nullptr)
        RebuildFromAwake();
}

MonoScript* CreateMonoScriptFromScriptingType(MonoClass* klass)
{
    MonoScript* script = static_cast<MonoScript*>(Object::Produce(ClassID(MonoScript), 0, kMemBaseObject, kCreateObjectDefault));
    script->Reset();
    // Init must come before the awake, which resolves the class from the names Init stores.
    script->Init(klass);
    script->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return script;
}

std::string BuildScriptClassId(const std::string& assembly, const std::string& nameSpace, const std::string& klass)
{
    // An empty namespace leaves two colons in a row, as in "Game::Door".
    return assembly + ":" + nameSpace + ":" + klass;
}

void GetScriptClassIdComponents(MonoClass* const& klass, std::string& assembly, std::string& nameSpace,
                                std::string& className)
{
    assembly = scripting_class_get_assemblyname(klass);
    nameSpace = scripting_class_get_namespace(klass);
    className = scripting_class_get_name(klass);
}

std::string BuildScriptClassId(MonoClass* const& klass)
{
    std::string assembly, nameSpace, className;
    GetScriptClassIdComponents(klass, assembly, nameSpace, className);
    return BuildScriptClassId(assembly, nameSpace, className);
}

void GetScriptClassIdComponents(const std::string& identity, std::string& assembly, std::string& nameSpace,
                                std::string& className)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= identity.size())
    {
        // The cap at the text's size ends the loop: on the last piece start becomes size + 1,
        // where an uncapped npos + 1 would wrap to 0 and start over. For "Game::Door" the empty
        // piece between the colons is skipped, leaving "Game" and "Door".
        const size_t colon = std::min(identity.find(':', start), identity.size());
        if (colon > start)
            pieces.push_back(identity.substr(start, colon - start));
        start = colon + 1;
    }
    // An empty text, or one of colons alone, leaves the caller's three strings untouched.
    if (pieces.empty())
        return;
    assembly = pieces[0];
    if (pieces.size() == 3)
    {
        nameSpace = pieces[1];
        className = pieces[2];
    }
    else if (pieces.size() == 2)
    {
        // Cleared because the caller's string may still hold an earlier value.
        nameSpace.clear();
        className = pieces[1];
    }
}

MonoClass* GetClassFromScriptClassId(const std::string& identity)
{
    if (identity.empty())
        return nullptr;
    std::string assembly, nameSpace, className;
    GetScriptClassIdComponents(identity, assembly, nameSpace, className);
    MonoManager* manager = GetMonoManagerPtr();
    if (assembly.empty() || manager == nullptr)
        return nullptr;
    // The identity carries the assembly without its extension, while the lookup wants the file
    // name, hence the added "dll".
    return manager->GetMonoClassWithAssemblyName(className.c_str(), nameSpace.c_str(),
                                                 AppendPathNameExtension(assembly, "dll").c_str());
}

std::string GetGeneratedLogicGraphsDllName()
{
    // Gives "LogicGraphs.dll", the last part of the path above.
    return GetLastPathNameComponent(kBuildLogicGraphDllFile);
}

IMPLEMENT_CLASS(MonoScript)
