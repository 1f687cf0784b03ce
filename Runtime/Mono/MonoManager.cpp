/*
 * Loads the game's managed assemblies into the runtime and keeps the tables through which native
 * code finds managed classes. AwakeFromLoad starts the load: BeginReloadAssembly drops old
 * instances and wrappers and loads the engine assembly, then EndReloadAssembly loads the script
 * assemblies and rebuilds the class tables and hooks. Names and images share one index: slot 0 is
 * the engine assembly, slot 1 is never loaded, and scripts start at 2. Process-wide tables point
 * into the manager that rebuilt them last, and MainThreadCleanup takes them back.
 */
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/ScriptFieldCommands.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/mono-debug.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include "PlatformDependent/Linux/PlatformServices.h"
#include "PlatformDependent/Linux/TimeSinceStartup.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/File/File.h"
#include "Runtime/Misc/MiscCore/PreloadManager.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Scripting/ScriptingProfilerSamples.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Scripting/ScriptingWrapperFields.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

const char kCorLibAssemblyName[] = "mscorlib.dll";
const char kEngineAssemblyName[] = "TovixEngine.dll";
const char kCSharpAssemblyName[] = "Assembly-CSharp.dll";
const char kEngineNameSpace[] = "TovixEngine";

// Indexed by class ID. It points into the vector of one manager and owns nothing, so it has to be
// reset before that vector goes.
MonoVTable** gClassIDToVTable = nullptr;

namespace
{
// Absent files are not an error here: the callers report them their own way.
bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    return IsFileCreated(path) && ReadStringFromFile(&bytes, path);
}

// Brings paths to one form so that two spellings of the same file compare equal as strings.
std::string AbsoluteWithForwardSlashes(const std::string& path)
{
    std::string absolute = PathToAbsolutePath(path);
    std::replace(absolute.begin(), absolute.end(), '\\', '/');
    return absolute;
}

// Installed in the GUI state: run before every event it takes.
void MakeMasterEventCurrent()
{
    MonoManager* manager = GetMonoManagerPtr();
    // The hook may run while there is no manager or while the common classes are cleared; it then
    // does nothing.
    if (manager == nullptr || manager->GetCommonClasses().makeMasterEventCurrent.IsNull())
        return;
    ScriptingInvocation makeCurrent(manager->GetCommonClasses().makeMasterEventCurrent);
    makeCurrent.Invoke();
}
} // namespace

// Accepts a plain file name only: "Assembly-CSharp.dll" passes, while "sub/a.dll", "..\a.dll" and
// even "a..dll" are refused. LoadAssemblies asks this before it opens anything.
bool IsSafeAssemblyName(const std::string& name)
{
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}

namespace
{
// Every script manager alive: a class is the business of the one that loaded
// its image, whichever sits in the context slot (tools make others).
std::mutex gLiveManagersLock;
// The caller must hold gLiveManagersLock. The list is a local static, so it exists from the first
// use on, whatever the order of static initialisation.
std::vector<MonoManager*>& LiveManagers()
{
    static std::vector<MonoManager*> managers;
    return managers;
}
} // namespace

// The folder for native libraries is set before the loader that serves plug-ins is registered. The
// manager enters the live list last, with its class tables already emptied.
MonoManager::MonoManager(MemLabelId label, ObjectCreationMode mode) : ScriptingManager(label, mode)
{
    // The runtime has no plug-in finder hook: plug-ins come through the fallback loader.
    SetNativeLibsDir(GetApplicationNativeLibsPath());
    RegisterMonoFallbackLoader();
    CleanupClassIDMaps();
    std::lock_guard<std::mutex> lock(gLiveManagersLock);
    LiveManagers().push_back(this);
}

// Leaving the list under the lock keeps MonoManagerThatLoaded from meeting a manager that is being
// destroyed.
MonoManager::~MonoManager()
{
    std::lock_guard<std::mutex> lock(gLiveManagersLock);
    std::vector<MonoManager*>& managers = LiveManagers();
    managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
}

// Finds the manager whose slots hold this image. The one in the context is asked first and without
// the lock; the others are searched only when it does not know the image.
MonoManager* MonoManagerThatLoaded(MonoImage* image)
{
    // Null has to be turned away here: slots of assemblies that are not loaded hold null too, and
    // the search would match one of them.
    if (image == nullptr)
        return nullptr;
    MonoManager* current = GetMonoManagerPtr();
    if (current != nullptr && current->GetAssemblyIndexFromImage(image) != -1)
        return current;
    std::lock_guard<std::mutex> lock(gLiveManagersLock);
    for (MonoManager* manager : LiveManagers())
        if (manager->GetAssemblyIndexFromImage(image) != -1)
            return manager;
    return nullptr;
}

// Reads and writes the script list and the assembly names. Data of version 1 keeps further
// assemblies in a list of its own, which is merged into the names on reading.
template<class TransferFunction>
void MonoManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_MonoScriptManager.m_RuntimeScripts, "m_Scripts");
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
    if (transfer.IsVersionSmallerOrEqual(1))
    {
        std::set<std::string> customDlls;
        transfer.Transfer(customDlls, "m_CustomDlls");
        // Only the first two names are rewritten, so the indexes of the others hold. With
        // "Foo.dll" as a custom assembly, the names {a, b, Assembly-CSharp.dll} become
        // {TovixEngine.dll, empty, Assembly-CSharp.dll, Foo.dll}.
        if (m_AssemblyNames.size() >= 2)
        {
            m_AssemblyNames[0] = kEngineAssemblyName;
            m_AssemblyNames[1].clear();
        }
        // A name already listed is not added again, since an assembly must have a single index.
        for (const std::string& name : customDlls)
            if (std::find(m_AssemblyNames.begin(), m_AssemblyNames.end(), name) == m_AssemblyNames.end())
                m_AssemblyNames.push_back(name);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(MonoManager)

// The globals are the tables of the context's script manager only: another
// instance (a copy being read, a test's) never clears them.
void MonoManager::ReleaseGlobalTables()
{
    // Ownership is told by comparing addresses, so this must run while the vectors still have the
    // storage that was published.
    if (gClassIDToVTable != nullptr && gClassIDToVTable == m_ClassIDToVTable.data())
        gClassIDToVTable = nullptr;
    if (gClassIDToClass != nullptr && gClassIDToClass == m_ClassIDToMonoClass.data())
        gClassIDToClass = nullptr;
}

// The global pointers are withdrawn before the vectors are emptied, so native code never finds a
// published table whose entries are gone.
void MonoManager::CleanupClassIDMaps()
{
    ReleaseGlobalTables();
    m_ClassIDToMonoClass.clear();
    m_ClassIDToVTable.clear();
    ClearCommonScriptingClasses(m_CommonScriptingClasses);
}

void MonoManager::MainThreadCleanup()
{
    ReleaseGlobalTables();
    // A manager outside the context gives up only its own tables; the log, GUI and stack trace
    // hooks below serve the one in the context and must survive.
    if (GetMonoManagerPtr() != this)
    {
        Super::MainThreadCleanup();
        return;
    }
    RegisterLogPreprocessor(nullptr);
    SetMakeMasterEventCurrentCall(nullptr);
    // The scripts' event records are freed with the runtime.
    if (GUIState* state = GetGUIStatePtr())
        state->UseOwnEvent();
    // Empty methods and null images replace the ones in use, so that nothing looks into the
    // runtime's metadata after this point.
    SetStackTraceMethods(StackTraceMethods());
    SetEngineImage(nullptr);
    SetScriptingImages(nullptr, 0);
    Super::MainThreadCleanup();
}

// The result of the load is not looked at here: even after a failed one the object is awake and
// the log preprocessor is registered.
void MonoManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    ReloadAssembly();
    RegisterLogPreprocessor(ExtractMonoStacktrace);
}

// Runs the load in two halves and returns its status. If the engine assembly fails, the second
// half is skipped, because no script assembly can be used without it. Failed script assemblies are
// reported by the second half instead.
int MonoManager::ReloadAssembly()
{
    DomainReloadingData data;
    const int begin = BeginReloadAssembly(data);
    if (begin == kFailedLoadingEngineAssembly)
        return begin;
    const dynamic_bitset available = GetAvailableDllAssemblyMask();
    // An absent script assembly is not attempted; the game's own one, absent,
    // would otherwise only show as each of its scripts reported missing.
    for (size_t i = 2; i < m_AssemblyNames.size(); ++i)
        if (!available.test(i) && m_AssemblyNames[i] == kCSharpAssemblyName)
            printf_console("Could not load the script assembly '%s': there is no such file\n",
                           PathToAbsolutePath(GetAssemblyPath(int(i))).c_str());
    return EndReloadAssembly(data, available);
}

// Clears what refers to the old images and loads slot 0. The order matters: loading operations end
// first, then instances, wrappers and cached classes are dropped, and only then are the images
// replaced.
int MonoManager::BeginReloadAssembly(DomainReloadingData& data)
{
    printf_console("Begin MonoManager ReloadAssembly\n");
    // Waits for running loads so that none of them works on objects while the loops below strip
    // their managed parts.
    if (PreloadManager* preload = GetPreloadManagerPtr())
        preload->WaitForAllAsyncOperationsToComplete();
    StopPreloadManager();
    data.startTime = GetTimeSinceStartup();
    RemoveErrorWithIdentifierFromConsole(GetInstanceID());
    // This only reports the repeated load; the reload still goes on.
    if (!m_ScriptImages.empty())
        ErrorString("Reload Assembly may not be called multiple times in the player");

    // Script components keep no managed instance across the load, and no
    // engine object keeps its wrapper: both belong to the images replaced.
    Object::FindAllDerivedObjects(ClassID(DazuRavodorud), &data.scriptComponents, false);
    // The components were collected as IDs, so one that no longer exists resolves to null and is
    // skipped.
    for (int id : data.scriptComponents)
        if (Object* object = Object::IDToPointer(id))
            static_cast<DazuRavodorud*>(object)->ReleaseMonoInstance();
    std::vector<Object*> all;
    Object::FindObjectsOfType(ClassID(Object), &all, false);
    for (Object* object : all)
        if (object->GetCachedScriptingObject() != nullptr)
            object->SetCachedScriptingObject(nullptr);

    // These cached classes and methods point into the images that are about to be replaced.
    ClearCommonScriptingClasses(m_CommonScriptingClasses);
    // The profiler's per-method records name the methods of the old assemblies.
    CleanupMonoMethodSampleCache();
    SetupProfilerEvents();
    std::fill(m_ScriptImages.begin(), m_ScriptImages.end(), nullptr);
    SetSecurityMode();

    // Without a running runtime no load is attempted and the result counts as failed. An empty
    // name list does not fail here; EndReloadAssembly deals with it.
    const bool failed = !IsMonoInitialized() || LoadAssemblies(GetSystemAssemblyMask(true));
    // Collects the highest generation, and with it the younger ones, now that the instances and
    // wrappers above have been let go.
    if (IsMonoInitialized())
        mono_gc_collect(mono_gc_max_generation());
    if (failed)
    {
        // Leaves the system slots and the class tables empty, so later lookups find nothing
        // instead of half a set.
        for (size_t i = 0; i < 2 && i < m_ScriptImages.size(); ++i)
            m_ScriptImages[i] = nullptr;
        CleanupClassIDMaps();
        return kFailedLoadingEngineAssembly;
    }
    return kEverythingLoaded;
}

// Loads the assemblies chosen by the mask, then rebuilds in order of need: the class table from
// the images, the common classes, and last the hooks that call managed methods.
int MonoManager::EndReloadAssembly(const DomainReloadingData& data, const dynamic_bitset& mask)
{
    // Without assemblies there is no managed class to look up: say so once
    // instead of missing every one of them.
    if (m_AssemblyNames.empty())
    {
        printf_console("The game lists no script assemblies.\n");
        CleanupClassIDMaps();
        printf_console("- Completed reload, in %6.3f seconds\n", GetTimeSinceStartup() - data.startTime);
        return kEverythingLoaded;
    }
    // The result is kept until the end, because the engine's own classes must be available even
    // when a script assembly failed. Slot 0 is in the mask too, but LoadAssemblies passes over it
    // as already loaded.
    const bool failed = LoadAssemblies(mask);
    RebuildClassIDToScriptingClass();
    RebuildCommonMonoClasses();
    // The scripts' Event.current is the master event, whose record the GUI
    // state then fills for every pass; without this it stays null in OnGUI.
    SetMakeMasterEventCurrentCall(&MakeMasterEventCurrent);
    if (GetGUIStatePtr() != nullptr && !m_CommonScriptingClasses.makeMasterEventCurrent.IsNull())
    {
        // The pending event is copied by value before the managed call and written back through a
        // fresh GetCurrentEvent(), since the call can change which record is the current one.
        const InputEvent pending = GetGUIState().GetCurrentEvent();
        ScriptingInvocation makeCurrent(m_CommonScriptingClasses.makeMasterEventCurrent);
        makeCurrent.Invoke();
        GetGUIState().GetCurrentEvent() = pending;
    }
    // Script components and script assets made before the load would hold
    // classes of images that no longer exist.
    if (Object::FindAllDerivedObjects(ClassID(DazuRavodorud), nullptr, false) != 0)
        ErrorString("Object::FindAllDerivedObjects (ClassID(DazuRavodorud), NULL) != 0");
    // Like the check before it, this reports the leftover objects and lets the load finish.
    if (Object::FindAllDerivedObjects(ClassID(MonoScript), nullptr, false) != 0)
        ErrorString("Object::FindAllDerivedObjects (ClassID(MonoScript), NULL) != 0");
    // Caches keyed by managed classes (the animation binding tables) drop them.
    GlobalCallbacks::Get().scriptDomainReloaded.Invoke();
    printf_console("- Completed reload, in %6.3f seconds\n", GetTimeSinceStartup() - data.startTime);
    // A failure of the engine assembly never gets this far; ReloadAssembly has returned by then.
    return failed ? kFailedLoadingScriptAssemblies : kEverythingLoaded;
}

// Loads each assembly whose bit is set into the slot of the same index. A failure is logged with
// its cause, leaves that slot null and does not stop the others; the result is true if at least
// one failed.
bool MonoManager::LoadAssemblies(const dynamic_bitset& mask)
{
    if (m_AssemblyNames.empty())
        return false;
    bool anyFailed = false;
    bool engineLoaded = false;
    // The mask may be shorter than the name list. The system mask has two bits, so a call with it
    // leaves the script slots from 2 on untouched.
    for (size_t i = 0; i < mask.size() && i < m_AssemblyNames.size(); ++i)
    {
        if (!mask.test(i))
        {
            // An assembly left out of the mask must not keep an image from an earlier load.
            if (i < m_ScriptImages.size())
                m_ScriptImages[i] = nullptr;
            continue;
        }
        // The list grows so that a slot always has the index of its name, even when assemblies
        // before it were skipped.
        if (m_ScriptImages.size() < i + 1)
            m_ScriptImages.resize(i + 1, nullptr);
        // The engine assembly is never loaded twice.
        if (i < 2 && m_ScriptImages[i] != nullptr)
            continue;
        const std::string path = GetAssemblyPath(int(i));
        m_ScriptImages[i] = nullptr;
        // Set before the outcome is known, so the initialiser below also checks that slot 0 really
        // has an image.
        engineLoaded = engineLoaded || i < 2;

        bool loaded = false;
        std::string bytes;
        // Said after the failure's own line: that line alone does not tell why.
        std::string cause;
        const std::string absolute = PathToAbsolutePath(path);
        if (!IsSafeAssemblyName(m_AssemblyNames[i]))
            cause = m_AssemblyNames[i].empty() ? "it has no name" : "its name leads outside the assembly folder";
        else if (!IsFileCreated(absolute))
            cause = "there is no such file";
        else if (!ReadWholeFile(absolute, bytes))
            cause = "it cannot be read";
        else
        {
            MonoImageOpenStatus status = MONO_IMAGE_OK;
            // The 1 asks the runtime to copy the bytes, because the buffer dies at the end of this
            // pass. The absolute path becomes the image's name.
            MonoImage* image = mono_image_open_from_data_with_name(bytes.data(), uint32_t(bytes.size()), 1, &status,
                                                                   0, absolute.c_str());
            if (status != MONO_IMAGE_OK || image == nullptr)
            {
                printf_console("Failed loading assembly %s\n", path.c_str());
                cause = std::string("it is not an assembly (") + mono_image_strerror(status) + ")";
            }
            else
            {
                // Symbols are optional: without the file the assembly still loads, and only the
                // source lines in traces are lost.
                std::string symbols;
                if (ReadWholeFile(MdbFile(absolute), symbols))
                    mono_debug_open_image_from_memory(image, reinterpret_cast<const mono_byte*>(symbols.data()),
                                                      int(symbols.size()));
                printf_console("Loading %s into Tovix Child Domain\n", absolute.c_str());
                MonoAssembly* assembly = mono_assembly_load_from_full(image, absolute.c_str(), &status, 0);
                if (assembly == nullptr)
                {
                    // On this path the opened image still belongs to this function and would leak
                    // unless it is closed.
                    mono_image_close(image);
                    printf_console("Failed loading assembly '%s'\n", path.c_str());
                    cause = std::string("the runtime refused it (") + mono_image_strerror(status) + ")";
                }
                else
                {
                    // The slot takes the assembly's own image, because the lookups by image
                    // compare pointers. The reference from opening is then closed, as the loaded
                    // assembly holds its own.
                    m_ScriptImages[i] = mono_assembly_get_image(assembly);
                    mono_image_close(image);
                    loaded = true;
                }
            }
        }
        if (!loaded)
        {
            const std::string message = "Loading script assembly \"" + path + "\" failed!\nCould not load the script assembly '" +
                                        absolute + "': " + cause;
            DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kLogModeError, 0, GetInstanceID());
            anyFailed = true;
        }
    }
    // Must come before the initialiser below, which is looked up by assembly and class name among
    // the published images.
    PublishImages();
    // Runs the class library's start-up method only in the pass that loaded the engine assembly;
    // the later pass for the scripts finds engineLoaded false. A missing method is passed over.
    if (engineLoaded && m_ScriptImages[0] != nullptr)
    {
        ScriptingInvocation init(kEngineAssemblyName, kEngineNameSpace, "ClassLibraryInitializer", "Init");
        if (!init.method.IsNull())
            init.Invoke();
    }
    return anyFailed;
}

void MonoManager::PublishImages()
{
    // Static calls by class name and the exception logging search these.
    std::vector<MonoImage*> loaded;
    // Empty slots are left out, so positions in the published list are not assembly indexes.
    for (MonoImage* image : m_ScriptImages)
        if (image != nullptr)
            loaded.push_back(image);
    SetScriptingImages(loaded.data(), int(loaded.size()));
    SetEngineImage(GetImage(0));
}

// Gives a relative path, such as "Managed/Assembly-CSharp.dll" for that name. The index is not
// checked and must be within the name list.
std::string MonoManager::GetAssemblyPath(int index) const
{
    return AppendPathName("Managed", m_AssemblyNames[index]);
}

// Says which assemblies the second half of the load should try. With the names {TovixEngine.dll,
// empty, Assembly-CSharp.dll, Foo.dll} and no file for the last, the bits are 1, 0, 1, 0.
dynamic_bitset MonoManager::GetAvailableDllAssemblyMask() const
{
    dynamic_bitset mask;
    mask.resize(m_AssemblyNames.size());
    if (m_AssemblyNames.empty())
        return mask;
    // Set without looking for the file: a missing engine assembly has to fail as an error, not be
    // passed over.
    mask.set(0);
    for (size_t i = 2; i < m_AssemblyNames.size(); ++i)
        mask.set(i, IsFileCreated(GetAssemblyPath(int(i))));
    return mask;
}

// Covers the two system slots only, and of these only slot 0 can be asked for.
dynamic_bitset MonoManager::GetSystemAssemblyMask(bool load)
{
    dynamic_bitset mask;
    mask.resize(2);
    mask.set(0, load);
    return mask;
}

// Any index is accepted, including the -1 of a failed search. Null means out of range or not
// loaded.
MonoImage* MonoManager::GetImage(int index) const
{
    return index >= 0 && index < int(m_ScriptImages.size()) ? m_ScriptImages[index] : nullptr;
}

MonoAssembly* MonoManager::GetAssembly(int index) const
{
    MonoImage* image = GetImage(index);
    return image != nullptr ? mono_image_get_assembly(image) : nullptr;
}

// Searches the core library first and then the slots in order, so when two assemblies have a class
// of the same full name, the first one found wins.
MonoClass* MonoManager::GetMonoClass(const char* className, const char* nameSpace) const
{
    if (MonoClass* klass = scripting_class_from_name(mono_get_corlib(), nameSpace, className))
        return klass;
    for (MonoImage* image : m_ScriptImages)
        if (MonoClass* klass = scripting_class_from_name(image, nameSpace, className))
            return klass;
    return nullptr;
}

// Unlike GetMonoClass, this does not search the core library.
MonoClass* MonoManager::GetMonoClassCaseInsensitive(const char* className, const char* nameSpace) const
{
    for (MonoImage* image : m_ScriptImages)
        if (image != nullptr)
            if (MonoClass* klass = mono_class_from_name_case(image, nameSpace, className))
                return klass;
    return nullptr;
}

// Looks in the global namespace only and adds at most one class per image, so the result shows in
// how many assemblies the name occurs.
std::vector<MonoClass*> MonoManager::GetMonoClassesCaseInsensitive(const char* className) const
{
    std::vector<MonoClass*> found;
    for (MonoImage* image : m_ScriptImages)
        if (image != nullptr)
            if (MonoClass* klass = mono_class_from_name_case(image, "", className))
                found.push_back(klass);
    return found;
}

// Looks in one assembly only: the core library, a listed assembly, or another one that the runtime
// has already loaded. The result is null when the assembly or the class is not there.
MonoClass* MonoManager::GetMonoClassWithAssemblyName(const char* className, const char* nameSpace,
                                                     const char* assemblyName) const
{
    MonoImage* image = nullptr;
    if (std::strcmp(assemblyName, kCorLibAssemblyName) == 0)
        image = mono_get_corlib();
    else
    {
        const int index = GetAssemblyIndexFromAssemblyName(assemblyName);
        // A listed assembly that is not loaded gives a null image, and so no class.
        if (index != -1 && index < int(m_ScriptImages.size()))
            image = m_ScriptImages[index];
        else
        {
            // The runtime's assembly names carry no file extension. Only "dll" is cut:
            // "System.Core.dll" becomes "System.Core", while "System.Core" keeps its last part.
            const std::string plain = GetPathNameExtension(assemblyName) == "dll" ? DeletePathNameExtension(assemblyName)
                                                                                 : std::string(assemblyName);
            MonoAssemblyName* name = mono_assembly_name_new(plain.c_str());
            // This finds assemblies that are already loaded and loads none itself.
            MonoAssembly* assembly = name != nullptr ? mono_assembly_loaded(name) : nullptr;
            if (name != nullptr)
                mono_assembly_name_free(name);
            image = assembly != nullptr ? mono_assembly_get_image(assembly) : nullptr;
        }
    }
    return image != nullptr ? mono_class_from_name(image, nameSpace, className) : nullptr;
}

// The name has to match exactly, with case and extension: "Assembly-CSharp" does not find
// "Assembly-CSharp.dll".
int MonoManager::GetAssemblyIndexFromAssemblyName(const std::string& name) const
{
    auto found = std::find(m_AssemblyNames.begin(), m_AssemblyNames.end(), name);
    return found != m_AssemblyNames.end() ? int(found - m_AssemblyNames.begin()) : -1;
}

int MonoManager::GetAssemblyIndexFromImage(MonoImage* image) const
{
    auto found = std::find(m_ScriptImages.begin(), m_ScriptImages.end(), image);
    return found != m_ScriptImages.end() ? int(found - m_ScriptImages.begin()) : -1;
}

// Works because names and images share their indexes. An image from outside this manager gives an
// empty string.
std::string MonoManager::GetAssemblyIdentifierFromImage(MonoImage* image) const
{
    const int index = GetAssemblyIndexFromImage(image);
    return index != -1 && index < int(m_AssemblyNames.size()) ? m_AssemblyNames[index] : std::string();
}

MonoClass* MonoManager::GetBuiltinMonoClass(const char* name, bool optional) const
{
    return GetBuiltinMonoClass(name, kEngineNameSpace, optional);
}

// Searches the engine image alone. A class that is missing and not optional is reported, but the
// caller still gets null and has to cope with it.
MonoClass* MonoManager::GetBuiltinMonoClass(const char* name, const char* nameSpace, bool optional) const
{
    MonoClass* klass = scripting_class_from_name(GetImage(0), nameSpace, name);
    if (klass == nullptr && !optional)
    {
        char message[512];
        snprintf(message, sizeof(message),
                 "Mono Class %s couldn't be found! This might lead to random crashes later on!", name);
        ErrorString(message);
    }
    return klass;
}

// The two system slots are left out, so the engine assembly never counts as one that could change.
bool MonoManager::IsThisFileAnAssemblyThatCouldChange(const std::string& path) const
{
    const std::string asked = AbsoluteWithForwardSlashes(path);
    for (size_t i = 2; i < m_AssemblyNames.size(); ++i)
        if (asked == AbsoluteWithForwardSlashes(GetAssemblyPath(int(i))))
            return true;
    return false;
}

// The base class fills the class table, and a table of the same size, indexed alike by class ID,
// is built beside it. An ID without a managed class keeps a null entry in both.
void MonoManager::RebuildClassIDToScriptingClass()
{
    Super::RebuildClassIDToScriptingClass();
    // The vector gets its final size before its address is published; the loop below only writes
    // entries, so the global pointer stays valid.
    m_ClassIDToVTable.assign(m_ClassIDToMonoClass.size(), nullptr);
    gClassIDToVTable = m_ClassIDToVTable.data();
    for (size_t id = 0; id < m_ClassIDToMonoClass.size(); ++id)
        if (m_ClassIDToMonoClass[id] != nullptr)
            m_ClassIDToVTable[id] = mono_class_vtable(mono_domain_get(), m_ClassIDToMonoClass[id]);
}

void MonoManager::CheckWrapperLayout()
{
    // Wrappers are read by offset from native code: the fields must be where it expects.
    MonoClass* object = m_CommonScriptingClasses.engineObject;
    if (object == nullptr)
        return;
    MonoClassField* instanceID = scripting_class_get_field_from_name(object, "m_InstanceID");
    MonoClassField* cachedPtr = scripting_class_get_field_from_name(object, "m_CachedPtr");
    // Both the presence and the offset of each field are checked. A mismatch is only reported, and
    // loading goes on.
    if (instanceID == nullptr || cachedPtr == nullptr ||
        scripting_field_get_offset(instanceID) != kScriptingWrapperInstanceIDOffset ||
        scripting_field_get_offset(cachedPtr) != kScriptingWrapperCachedPtrOffset)
        ErrorString("TovixEngine.Object does not start with m_InstanceID and m_CachedPtr");
}

// Looks up the well-known classes again after a load and hands on what other parts need from them.
// The checks come straight after the filling, before the calls below use the classes.
void MonoManager::RebuildCommonMonoClasses()
{
    FillCommonScriptingClasses(m_CommonScriptingClasses);
    CheckWrapperLayout();
    CheckManagedValueLayouts(m_CommonScriptingClasses);
    StackTraceMethods methods;
    methods.extractStringFromException = m_CommonScriptingClasses.extractStringFromException.monoMethod;
    methods.extractStackTrace = m_CommonScriptingClasses.extractStackTrace.monoMethod;
    methods.postprocessStacktrace = m_CommonScriptingClasses.postprocessStacktrace.monoMethod;
    SetStackTraceMethods(methods);

    // Without this method there is nobody to tell the folder to; the rest has been set up by now.
    if (m_CommonScriptingClasses.setProjectFolder.IsNull())
        return;
    // The managed side gets the folder with a separator at its end: "/opt/game" is passed as
    // "/opt/game/".
    std::string folder = File::GetCurrentDirectory() + "/";
    ConvertSeparatorsToPlatform(folder);
    ScriptingInvocation invocation(m_CommonScriptingClasses.setProjectFolder);
    invocation.arguments.AddString(folder.c_str());
    invocation.Invoke();
}

IMPLEMENT_CLASS(MonoManager)

MonoManager& GetMonoManager()
{
    return static_cast<MonoManager&>(GetManagerFromContext(ManagerContext::kMonoManager));
}

// For callers that may run without a script manager, such as hooks and lookups; they have to test
// for null.
MonoManager* GetMonoManagerPtr()
{
    return static_cast<MonoManager*>(GetManagerPtrFromContext(ManagerContext::kMonoManager));
}

// Gives null both when there is no manager and when the class is not found; only the second case
// is reported, and only if the class is not optional.
MonoClass* GetBuiltinScriptingClass(const char* name, bool optional)
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->GetBuiltinMonoClass(name, optional) : nullptr;
}
