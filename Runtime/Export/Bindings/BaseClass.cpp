// Internal calls of the small base classes: layer names, system information,
// coroutine release, the resources folder, the profiler and the reproduction
// log's screenshots.
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "PlatformDependent/Linux/HostSystemInfo.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/ManagedAsyncOperation.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Export/BindingSupport/ScriptingObjectOfType.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsDevicesDB.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Input/MobileInputStubs.h"
#include "Runtime/Misc/MiscCore/BuiltinResourceManager.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Misc/MiscCore/ReproductionLog.h"
#include "Runtime/Misc/MiscCore/ResourceManager.h"
#include "Runtime/Misc/MiscCore/SystemInfo.h"
#include "Runtime/Misc/UnloadUnusedAssetsOperation.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/ScriptableObjectCreation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingMessages.h"
#include "Runtime/Misc/ScriptObjectDestruction.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Profiler/PerThreadProfiler.h"
#include "Runtime/Profiler/ProfilerStatsCollection.h"
#include "Runtime/Profiler/ProfilerTime.h"
#include "Runtime/Profiler/TovixProfiler.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"

namespace
{
// Used as an index into supportsRenderTextureFormat, so it has to stay below
// kGraphicsCapsRenderTextureFormatCount.
const int kDepthRenderTextureFormat = 1;

// Up to the first zero byte, as the device's strings are read.
MonoString* NewCString(const char* text)
{
    // A null pointer is replaced by empty text, so a device string that could not be read does not
    // reach the string constructor as null.
    return scripting_string_new(text != nullptr ? text : "");
}

// The platform can cast shadows where it can render depth into a texture,
// which the capability record already says.
bool CheckPlatformSupportsShadows()
{
    return gGraphicsCaps.hasRenderToTexture && gGraphicsCaps.supportsRenderTextureFormat[kDepthRenderTextureFormat];
}

// Null while there is no scripting manager. LoadAll then returns null, as it cannot name an array
// element class, and LoadAsync passes on a null request class.
const CommonScriptingClasses* CommonClasses()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

ResourceManager* ResourcesIfLoaded()
{
    // The cast is unchecked and relies on the kResourceManager slot holding a ResourceManager.
    // Callers test for null: Load then finds nothing and LoadAll gives an empty array.
    return static_cast<ResourceManager*>(GetManagerPtrFromContext(ManagerContext::kResourceManager));
}

// The entry's object, read when stored and not in memory, with what it needs.
Object* ReadResourceEntry(ResourceManager& resources, int instanceID)
{
    // ID 0 is a null reference, so neither the object map nor the stored files are asked about it.
    if (instanceID == 0)
        return nullptr;
    // Memory is asked first, so a stored object is read only on a miss and an entry loaded earlier
    // keeps its one native object.
    Object* object = Object::IDToPointer(instanceID);
    if (object == nullptr)
        object = ReadObjectFromPersistentManager(instanceID);
    if (object == nullptr)
        return nullptr;
    // Runs for an object that was already in memory too, not just for one read here.
    resources.PreloadDependencies(instanceID);
    return object;
}

// The object's wrapper when it is of the class, else a game object's
// component of the class; null for neither.
MonoObject* ResourceAsClass(Object& object, MonoClass* klass)
{
    MonoObject* wrapper = Scripting::ScriptingWrapperFor(&object);
    if (wrapper == nullptr)
        return nullptr;
    // The object itself is tried before its components. Asking for the game object class on a
    // stored game object returns that object, while asking for a component class falls through to
    // the search below.
    if (scripting_class_is_subclass_of(scripting_object_get_class(wrapper), klass))
        return wrapper;
    // This test is what makes the static_cast valid; an object of another kind has no components
    // to search and ends as null.
    if (object.IsDerivedFrom(ClassID(GameObject)))
        return Scripting::ScriptingGetComponentOfType(static_cast<Tovix::GameObject&>(object), klass);
    return nullptr;
}

// ---- LayerMask

MonoString* LayerMask_CUSTOM_LayerToName(int layer)
{
    TOVIX_BINDING_MAIN_THREAD("LayerToName");
    // No range check is made here. A negative layer arrives as a large unsigned number, -1 as
    // 4294967295, so one upper bound is enough to refuse it.
    return scripting_string_new(LayerToString(UInt32(layer)));
}

int LayerMask_CUSTOM_NameToLayer(ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("NameToLayer");
    return StringToLayer(name.AsUTF8());
}

// ---- SystemInfo

#define TOVIX_SYSTEMINFO_GETTER(type, property, expression) \
    type SystemInfo_Get_Custom_Prop_##property()            \
    {                                                        \
        TOVIX_BINDING_MAIN_THREAD("get_" #property);         \
        return expression;                                   \
    }

// Each use expands to a whole function, so operatingSystem becomes
// SystemInfo_Get_Custom_Prop_operatingSystem with its own thread check under the name
// get_operatingSystem. A new property also needs a TOVIX_SI entry in the list at the end, or it is
// never registered. The getters for shadows, render textures, cubemap rendering, image effects and
// target count all ask RenderTexture::IsEnabled() first: with render textures disabled they answer
// false, or 0 for the count, whatever the device can do.
TOVIX_SYSTEMINFO_GETTER(MonoString*, operatingSystem, scripting_string_new(systeminfo::GetOperatingSystem()))
TOVIX_SYSTEMINFO_GETTER(MonoString*, processorType, scripting_string_new(systeminfo::GetProcessorType()))
TOVIX_SYSTEMINFO_GETTER(int, processorCount, systeminfo::GetProcessorCount())
TOVIX_SYSTEMINFO_GETTER(int, systemMemorySize, systeminfo::GetPhysicalMemoryMB())
TOVIX_SYSTEMINFO_GETTER(int, graphicsMemorySize, int(gGraphicsCaps.videoMemoryMB))
TOVIX_SYSTEMINFO_GETTER(MonoString*, graphicsDeviceName, NewCString(gGraphicsCaps.rendererName.c_str()))
TOVIX_SYSTEMINFO_GETTER(MonoString*, graphicsDeviceVendor, NewCString(gGraphicsCaps.vendorName.c_str()))
TOVIX_SYSTEMINFO_GETTER(int, graphicsDeviceID, int(gGraphicsCaps.deviceID))
TOVIX_SYSTEMINFO_GETTER(int, graphicsDeviceVendorID, int(gGraphicsCaps.vendorID))
TOVIX_SYSTEMINFO_GETTER(MonoString*, graphicsDeviceVersion, NewCString(gGraphicsCaps.versionText.c_str()))
TOVIX_SYSTEMINFO_GETTER(int, graphicsShaderLevel, gGraphicsCaps.shaderLevel)
TOVIX_SYSTEMINFO_GETTER(int, graphicsPixelFillrate,
                        GetGraphicsPixelFillrate(int(gGraphicsCaps.vendorID), int(gGraphicsCaps.deviceID)))
TOVIX_SYSTEMINFO_GETTER(ScriptingBool, supportsShadows,
                        RenderTexture::IsEnabled() &&
                            gGraphicsCaps.supportsRenderTextureFormat[kDepthRenderTextureFormat] &&
                            CheckPlatformSupportsShadows())
TOVIX_SYSTEMINFO_GETTER(ScriptingBool, supportsRenderTextures, RenderTexture::IsEnabled())
TOVIX_SYSTEMINFO_GETTER(ScriptingBool, supportsRenderToCubemap,
                        RenderTexture::IsEnabled() && gGraphicsCaps.hasRenderToCubemap)
TOVIX_SYSTEMINFO_GETTER(ScriptingBool, supportsImageEffects, RenderTexture::IsEnabled() && gGraphicsCaps.npotRT > 0)
TOVIX_SYSTEMINFO_GETTER(ScriptingBool, supports3DTextures, gGraphicsCaps.has3DTexture)
TOVIX_SYSTEMINFO_GETTER(ScriptingBool, supportsComputeShaders, gGraphicsCaps.hasComputeShaders)
TOVIX_SYSTEMINFO_GETTER(ScriptingBool, supportsInstancing, gGraphicsCaps.hasInstancing)
TOVIX_SYSTEMINFO_GETTER(ScriptingBool, supportsSparseTextures, gGraphicsCaps.hasSparseTextures != 0)
TOVIX_SYSTEMINFO_GETTER(int, supportedRenderTargetCount, RenderTexture::IsEnabled() ? gGraphicsCaps.maxMRTs : 0)
TOVIX_SYSTEMINFO_GETTER(ScriptingBool, supportsStencil, gGraphicsCaps.hasStencil)
TOVIX_SYSTEMINFO_GETTER(ScriptingBool, supportsVertexPrograms, true)
TOVIX_SYSTEMINFO_GETTER(int, npotSupport, gGraphicsCaps.npot)
TOVIX_SYSTEMINFO_GETTER(MonoString*, deviceUniqueIdentifier, NewCString(systeminfo::GetDeviceUniqueIdentifier()))
TOVIX_SYSTEMINFO_GETTER(MonoString*, deviceName, NewCString(systeminfo::GetDeviceName()))
TOVIX_SYSTEMINFO_GETTER(MonoString*, deviceModel, NewCString(systeminfo::GetDeviceModel()))
TOVIX_SYSTEMINFO_GETTER(ScriptingBool, supportsAccelerometer, systeminfo::SupportsAccelerometer())
TOVIX_SYSTEMINFO_GETTER(ScriptingBool, supportsGyroscope, IsGyroAvailable())
TOVIX_SYSTEMINFO_GETTER(ScriptingBool, supportsLocationService, systeminfo::SupportsLocationService())
TOVIX_SYSTEMINFO_GETTER(ScriptingBool, supportsVibration, systeminfo::SupportsVibration())
TOVIX_SYSTEMINFO_GETTER(int, deviceType, systeminfo::GetDeviceType())
TOVIX_SYSTEMINFO_GETTER(int, maxTextureSize, gGraphicsCaps.maxTextureSize)

ScriptingBool SystemInfo_CUSTOM_SupportsRenderTextureFormat(int format)
{
    TOVIX_BINDING_MAIN_THREAD("SupportsRenderTextureFormat");
    // The unsigned comparison refuses negative values as well: -1 becomes 4294967295, far above
    // the count. It has to come before the array is indexed below.
    if (unsigned(format) >= unsigned(kGraphicsCapsRenderTextureFormatCount))
        Scripting::RaiseArgumentException("Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat");
    // A valid format still answers false while render textures are disabled, in line with
    // supportsRenderTextures.
    return RenderTexture::IsEnabled() && gGraphicsCaps.supportsRenderTextureFormat[format];
}

// ---- Coroutine

// The managed finaliser's call, on the collector's finaliser thread: the
// coroutine may be in use on the main thread, which does the release.
void Coroutine_CUSTOM_ReleaseCoroutine(ScriptingObjectWithIntPtrField<Coroutine> self)
{
    // There is no main-thread check, since this call is expected on another thread and the check
    // would raise there. GetPtr is used rather than GetRef for the same reason: a cleared field is
    // passed on as null and raises nothing.
    Coroutine::QueueReleaseFromFinalizer(self.GetPtr());
}

// ---- ScriptableObject

// Runs inside the managed constructor, which the loading thread runs too: the
// creation applies its own thread rule.
void ScriptableObject_CUSTOM_Internal_CreateScriptableObject(ScriptingObjectOfType<DazuRavodorud> self)
{
    // Takes the raw managed reference, because the wrapper is still being constructed and
    // resolving it to a native object cannot be relied on yet.
    Scripting::CreateEngineScriptableObject(self.GetScriptingObject());
}

void ScriptableObject_CUSTOM_INTERNAL_CALL_SetDirty(ReadOnlyScriptingObjectOfType<DazuRavodorud> self)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_SetDirty");
    // Resolved only for the raise: a destroyed object gives NullReferenceException, and for a live
    // one the returned reference is not used.
    GetRefOrRaise(self);
}

MonoObject* ScriptableObject_CUSTOM_CreateInstance(ICallString className)
{
    TOVIX_BINDING_MAIN_THREAD("CreateInstance");
    MonoObject* created = nullptr;
    {
        created = Scripting::CreateScriptableObject(className.AsUTF8());
    }
    return created;
}

MonoObject* ScriptableObject_CUSTOM_CreateInstanceFromType(MonoObject* type)
{
    TOVIX_BINDING_MAIN_THREAD("CreateInstanceFromType");
    return Scripting::CreateScriptableObjectWithType(type);
}

// ---- Resources

MonoArray* Resources_CUSTOM_FindObjectsOfTypeAll(MonoObject* type)
{
    TOVIX_BINDING_MAIN_THREAD("FindObjectsOfTypeAll");
    return Scripting::FindObjectsOfType(type, Scripting::kFindAnything);
}

MonoObject* Resources_CUSTOM_Load(ICallString path, MonoObject* type)
{
    TOVIX_BINDING_MAIN_THREAD("Load");
    // Done before the path is converted, so a null type raises while no string is alive.
    Scripting::RaiseIfNull(type);
    MonoClass* klass = scripting_class_from_systemtypeinstance(type);
    ResourceManager* resources = ResourcesIfLoaded();
    // Neither case is an error for the script: without a resource manager, or for a type without a
    // class, the answer is null, the same as for a path that is not found.
    if (resources == nullptr || klass == nullptr)
        return nullptr;
    MonoObject* found = nullptr;
    {
        // Lookup is done in lower case, so "UI/Icon" and "ui/icon" ask for the same entries. The
        // string lives in this block and is destroyed before the call returns to the script.
        const std::string lowered = ToLower(path.AsUTF8());
        // Several entries can share one path, so the range is walked until one fits the type. With
        // a texture and a text asset both stored under "ui/icon", asking for the text asset passes
        // over the texture. An entry passed over has still been read into memory, and when more
        // than one fits, the first in range order wins.
        const ResourceManager::Range range = resources->GetPathRange(lowered);
        for (ResourceManager::Container::const_iterator i = range.first; i != range.second && found == nullptr; ++i)
            if (Object* object = ReadResourceEntry(*resources, i->second.GetInstanceID()))
                found = ResourceAsClass(*object, klass);
    }
    return found;
}

// A request that keeps the path and type for the script side, beside the operation.
MonoObject* Resources_CUSTOM_LoadAsync(ICallString path, MonoObject* type)
{
    TOVIX_BINDING_MAIN_THREAD("LoadAsync");
    const CommonScriptingClasses* common = CommonClasses();
    PreloadLevelOperation* operation = nullptr;
    {
        // The operation is created in a block of its own so that the UTF-8 path is gone before the
        // managed request is made.
        operation = PreloadLevelOperation::LoadResource(path.AsUTF8());
    }
    // Native operation and managed request are made in that order, because the request is built
    // around the operation. A null request means there is no object to store the path and type in.
    MonoObject* request = CreateManagedAsyncOperation(common != nullptr ? common->resourceRequest : nullptr, operation);
    if (request == nullptr)
        return nullptr;
    MonoClass* klass = scripting_object_get_class(request);
    // Looked up by name, and skipped without an error when absent: renaming the managed field
    // would leave it unset with no message. The managed string itself is stored, not the converted
    // text.
    if (MonoClassField* field = mono_class_get_field_from_name(klass, "m_Path"))
        mono_field_set_value(request, field, path.GetScriptingString());
    // The type is kept only for the script side; nothing here compares it with what the operation
    // loads.
    if (MonoClassField* field = mono_class_get_field_from_name(klass, "m_Type"))
        mono_field_set_value(request, field, type);
    return request;
}

MonoArray* Resources_CUSTOM_LoadAll(ICallString path, MonoObject* type)
{
    TOVIX_BINDING_MAIN_THREAD("LoadAll");
    Scripting::RaiseIfNull(type);
    MonoClass* klass = scripting_class_from_systemtypeinstance(type);
    const CommonScriptingClasses* common = CommonClasses();
    // Without the element class no array can be made, so the result is null. Other misses, such as
    // an unknown path or a type without a class, give an empty array.
    if (common == nullptr || common->engineObject == nullptr)
        return nullptr;
    // Declared after the type check above, because that raise would skip the vector's destructor.
    std::vector<PPtr<Object>> found;
    {
        ResourceManager* resources = ResourcesIfLoaded();
        const std::string lowered = ToLower(path.AsUTF8());
        if (resources != nullptr && klass != nullptr)
        {
            // Walks the whole container and not one range, as a folder path covers many different
            // keys. The cost therefore grows with the number of resources stored, not with the
            // number found.
            for (const ResourceManager::Container::value_type& entry : resources->GetAll())
            {
                // Tested before the entry is read, so resources outside the path are not loaded
                // just to be turned down. Both sides have to be in the same case, which is why the
                // path was lowered.
                if (!StartsWithPath(entry.first, lowered))
                    continue;
                Object* object = ReadResourceEntry(*resources, entry.second.GetInstanceID());
                if (object == nullptr)
                    continue;
                // The ID is taken from the match and not from the entry: for a game object
                // searched by component type, the match is the component, with an ID of its own.
                // IDs are kept instead of wrappers because the garbage collector does not scan a
                // std::vector's memory, so wrappers stored there would not be kept alive by it.
                if (MonoObject* match = ResourceAsClass(*object, klass))
                    found.push_back(PPtr<Object>(scripting_detail::WrapperInstanceID(match)));
            }
        }
    }
    // Allocated once the number of matches is known, so each slot has a reference and the fill
    // leaves no tail. The element class is engineObject whatever type was asked for.
    MonoArray* array = scripting_array_new(common->engineObject, sizeof(MonoObject*), found.size());
    FillScriptingArrayFromTovixObjects(array, found, 0);
    return array;
}

MonoObject* Resources_CUSTOM_GetBuiltinResource(MonoObject* type, ICallString path)
{
    TOVIX_BINDING_MAIN_THREAD("GetBuiltinResource");
    Scripting::RaiseIfNull(type);
    MonoClass* klass = scripting_class_from_systemtypeinstance(type);
    // -1 stands for a type with no engine class; the lookup below is then skipped and the script
    // gets null.
    const int classID = klass != nullptr ? Scripting::GetClassIDFromScriptingClass(klass) : -1;
    Object* object = nullptr;
    // Carries the result of the check out of the block, so that the exception for an empty path is
    // raised after the name string is destroyed. Raising inside the block would leak it.
    bool emptyName;
    {
        const std::string name = path.AsUTF8();
        emptyName = name.empty();
        if (!emptyName && classID != -1)
            object = GetBuiltinResourceOfClass(classID, name);
    }
    // An empty path is an error, while a name that matches no resource gives null. A null type has
    // already raised further up, so it is reported first when both are wrong.
    if (emptyName)
        Scripting::RaiseArgumentException("Invalid path");
    // A script type shares its engine class with every other script type:
    // only the asked type, or one derived from it, answers.
    MonoObject* wrapper = Scripting::ScriptingWrapperFor(object);
    if (wrapper == nullptr)
        return nullptr;
    MonoClass* own = scripting_object_get_class(wrapper);
    // The conditional applies to the whole "or": the wrapper is returned when either test holds,
    // and null when both fail.
    return own == klass || scripting_class_is_subclass_of(own, klass) ? wrapper : nullptr;
}

// The player has no asset database to load from.
MonoObject* Resources_CUSTOM_LoadAssetAtPath(ICallString, MonoObject*)
{
    // The thread rule applies here as well, so a call from another thread raises instead of
    // quietly getting null.
    TOVIX_BINDING_MAIN_THREAD("LoadAssetAtPath");
    return nullptr;
}

void Resources_CUSTOM_UnloadAsset(ReadOnlyScriptingObjectOfType<Object> asset)
{
    TOVIX_BINDING_MAIN_THREAD("UnloadAsset");
    // Uses GetPtr and not GetRefOrRaise, so a null or destroyed asset raises nothing at this point
    // and is passed on as null.
    Scripting::UnloadAssetFromScripting(asset.GetPtr());
}

MonoObject* Resources_CUSTOM_UnloadUnusedAssets()
{
    TOVIX_BINDING_MAIN_THREAD("UnloadUnusedAssets");
    return CreateManagedAsyncOperation(UnloadUnusedAssetsOperation::UnloadUnusedAssets());
}

// ---- Profiler

TovixProfilerPerThread* RecordingProfiler()
{
    TovixProfilerPerThread* recorder = TovixProfilerPerThread::GetCurrent();
    // A recorder that exists but is not recording also gives null, so the sample calls need a
    // single test.
    return recorder != nullptr && recorder->IsRecording() ? recorder : nullptr;
}

ScriptingBool Profiler_Get_Custom_PropSupported()
{
    TOVIX_BINDING_MAIN_THREAD("get_supported");
    return true;
}

MonoString* Profiler_Get_Custom_PropLogFile()
{
    TOVIX_BINDING_MAIN_THREAD("get_logFile");
    TovixProfiler* profiler = TovixProfiler::GetPtr();
    // Without a profiler the script reads an empty path.
    return scripting_string_new(profiler != nullptr ? profiler->GetLogPath() : std::string());
}

void Profiler_Set_Custom_PropLogFile(ICallString path)
{
    TOVIX_BINDING_MAIN_THREAD("set_logFile");
    // Comes before the conversion, while no string is alive that a raise would leak, and applies
    // even when there is no profiler to take the path.
    RequireNoNul("Profiler.logFile", path);
    // Without a profiler the new path is dropped without a message, and the getter goes on
    // returning empty text. The other profiler setters treat their values the same way.
    if (TovixProfiler* profiler = TovixProfiler::GetPtr())
        profiler->SetLogPath(path.AsUTF8());
}

ScriptingBool Profiler_Get_Custom_PropEnableBinaryLog()
{
    TOVIX_BINDING_MAIN_THREAD("get_enableBinaryLog");
    TovixProfiler* profiler = TovixProfiler::GetPtr();
    // A missing profiler reads as false, so scripts can ask without knowing whether one exists.
    // The enabled getter follows the same rule.
    return profiler != nullptr && profiler->GetBinaryLog();
}

void Profiler_Set_Custom_PropEnableBinaryLog(ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_enableBinaryLog");
    // Any byte other than zero counts as true, so the value is compared and not passed on as a
    // number.
    if (TovixProfiler* profiler = TovixProfiler::GetPtr())
        profiler->SetBinaryLog(value != 0);
}

ScriptingBool Profiler_Get_Custom_PropEnabled()
{
    TOVIX_BINDING_MAIN_THREAD("get_enabled");
    TovixProfiler* profiler = TovixProfiler::GetPtr();
    return profiler != nullptr && profiler->GetEnabled();
}

void Profiler_Set_Custom_PropEnabled(ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_enabled");
    if (TovixProfiler* profiler = TovixProfiler::GetPtr())
        profiler->SetEnabled(value != 0);
}

void Profiler_CUSTOM_AddFramesFromFile(ICallString path)
{
    TOVIX_BINDING_MAIN_THREAD("AddFramesFromFile");
    RequireNoNul("Profiler.AddFramesFromFile", path);
    // A null or empty path is logged and the call returns normally; unlike a path refused by an
    // exception, it does not interrupt the script.
    if (path.IsNull() || path.Length() == 0)
    {
        ErrorString("AddFramesFromFile: Invalid empty path");
        return;
    }
    TovixProfiler::AddFramesFromFile(path.AsUTF8());
}

void Profiler_CUSTOM_BeginSample(ICallString name, ReadOnlyScriptingObjectOfType<Object> target)
{
    TOVIX_BINDING_MAIN_THREAD("BeginSample");
    // The name is converted only when something records, so samples left in a script cost little
    // otherwise. The c_str() pointer is valid only until this statement ends. The target may be
    // null, which is passed on and does not raise.
    if (TovixProfilerPerThread* recorder = RecordingProfiler())
        recorder->BeginSampleDynamic(name.AsUTF8().c_str(), target.GetPtr());
}

void Profiler_CUSTOM_BeginSampleOnly(ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("BeginSampleOnly");
    // The same as BeginSample with no object attached to the sample; EndSample closes either kind.
    if (TovixProfilerPerThread* recorder = RecordingProfiler())
        recorder->BeginSampleDynamic(name.AsUTF8().c_str(), nullptr);
}

void Profiler_CUSTOM_EndSample()
{
    TOVIX_BINDING_MAIN_THREAD("EndSample");
    // The time is read inside the test, so no clock is read when nothing records.
    if (TovixProfilerPerThread* recorder = RecordingProfiler())
        recorder->EndSample(GetProfilerTicks());
}

unsigned int Profiler_Get_Custom_PropUsedHeapSize()
{
    TOVIX_BINDING_MAIN_THREAD("get_usedHeapSize");
    return unsigned(GetUsedHeapSize());
}

int Profiler_CUSTOM_GetRuntimeMemorySize(ReadOnlyScriptingObjectOfType<Object> object)
{
    TOVIX_BINDING_MAIN_THREAD("GetRuntimeMemorySize");
    // The size is asked of the object itself, so a null or destroyed one raises, where BeginSample
    // accepts it.
    return GetRefOrRaise(object).GetRuntimeMemorySize();
}

unsigned int Profiler_CUSTOM_GetMonoHeapSize()
{
    TOVIX_BINDING_MAIN_THREAD("GetMonoHeapSize");
    // Asked of the managed collector, as is the used size below; the three totals after them come
    // from the engine's own memory manager and describe different memory.
    return unsigned(scripting_gc_get_heap_size());
}

unsigned int Profiler_CUSTOM_GetMonoUsedSize()
{
    TOVIX_BINDING_MAIN_THREAD("GetMonoUsedSize");
    return unsigned(scripting_gc_get_used_size());
}

unsigned int Profiler_CUSTOM_GetTotalAllocatedMemory()
{
    TOVIX_BINDING_MAIN_THREAD("GetTotalAllocatedMemory");
    return unsigned(GetMemoryManager().GetTotalAllocatedMemory());
}

unsigned int Profiler_CUSTOM_GetTotalUnusedReservedMemory()
{
    TOVIX_BINDING_MAIN_THREAD("GetTotalUnusedReservedMemory");
    return unsigned(GetMemoryManager().GetTotalUnusedReservedMemory());
}

unsigned int Profiler_CUSTOM_GetTotalReservedMemory()
{
    TOVIX_BINDING_MAIN_THREAD("GetTotalReservedMemory");
    return unsigned(GetMemoryManager().GetTotalReservedMemory());
}

// ---- Reproduction

void Reproduction_CUSTOM_CaptureScreenshot()
{
    TOVIX_BINDING_MAIN_THREAD("CaptureScreenshot");
    CaptureScreenshotReproduction(true);
}

// Builds the managed name and the function name from one token, so the two cannot drift apart:
// deviceName gives "TovixEngine.SystemInfo::get_deviceName" and
// SystemInfo_Get_Custom_Prop_deviceName.
#define TOVIX_SI(X, property) X("TovixEngine.SystemInfo::get_" #property, SystemInfo_Get_Custom_Prop_##property)
// The one list of the calls this file registers. It is expanded three times, with X standing for
// the name, the function and the parameter count in turn, so position i means the same call in all
// three arrays. Entries have no commas between them because each X macro adds its own. The order
// here is the order of registration.
#define TOVIX_BASECLASS_ICALLS(X)                                                                           \
    X("TovixEngine.LayerMask::LayerToName", LayerMask_CUSTOM_LayerToName)                                  \
    X("TovixEngine.LayerMask::NameToLayer", LayerMask_CUSTOM_NameToLayer)                                  \
    TOVIX_SI(X, operatingSystem) TOVIX_SI(X, processorType) TOVIX_SI(X, processorCount) TOVIX_SI(X, systemMemorySize)  \
    TOVIX_SI(X, graphicsMemorySize) TOVIX_SI(X, graphicsDeviceName) TOVIX_SI(X, graphicsDeviceVendor)               \
    TOVIX_SI(X, graphicsDeviceID) TOVIX_SI(X, graphicsDeviceVendorID) TOVIX_SI(X, graphicsDeviceVersion)            \
    TOVIX_SI(X, graphicsShaderLevel) TOVIX_SI(X, graphicsPixelFillrate) TOVIX_SI(X, supportsShadows)                \
    TOVIX_SI(X, supportsRenderTextures) TOVIX_SI(X, supportsRenderToCubemap) TOVIX_SI(X, supportsImageEffects)      \
    TOVIX_SI(X, supports3DTextures) TOVIX_SI(X, supportsComputeShaders) TOVIX_SI(X, supportsInstancing)             \
    TOVIX_SI(X, supportsSparseTextures) TOVIX_SI(X, supportedRenderTargetCount) TOVIX_SI(X, supportsStencil)        \
    TOVIX_SI(X, supportsVertexPrograms)                                                                        \
    X("TovixEngine.SystemInfo::SupportsRenderTextureFormat", SystemInfo_CUSTOM_SupportsRenderTextureFormat) \
    TOVIX_SI(X, npotSupport) TOVIX_SI(X, deviceUniqueIdentifier) TOVIX_SI(X, deviceName) TOVIX_SI(X, deviceModel)      \
    TOVIX_SI(X, supportsAccelerometer) TOVIX_SI(X, supportsGyroscope) TOVIX_SI(X, supportsLocationService)          \
    TOVIX_SI(X, supportsVibration) TOVIX_SI(X, deviceType) TOVIX_SI(X, maxTextureSize)                              \
    X("TovixEngine.Coroutine::ReleaseCoroutine", Coroutine_CUSTOM_ReleaseCoroutine)                        \
    X("TovixEngine.ScriptableObject::Internal_CreateScriptableObject",                                     \
      ScriptableObject_CUSTOM_Internal_CreateScriptableObject)                                             \
    X("TovixEngine.ScriptableObject::INTERNAL_CALL_SetDirty", ScriptableObject_CUSTOM_INTERNAL_CALL_SetDirty) \
    X("TovixEngine.ScriptableObject::CreateInstance", ScriptableObject_CUSTOM_CreateInstance)              \
    X("TovixEngine.ScriptableObject::CreateInstanceFromType", ScriptableObject_CUSTOM_CreateInstanceFromType) \
    X("TovixEngine.Resources::FindObjectsOfTypeAll", Resources_CUSTOM_FindObjectsOfTypeAll)                \
    X("TovixEngine.Resources::Load", Resources_CUSTOM_Load)                                                \
    X("TovixEngine.Resources::LoadAsync", Resources_CUSTOM_LoadAsync)                                      \
    X("TovixEngine.Resources::LoadAll", Resources_CUSTOM_LoadAll)                                          \
    X("TovixEngine.Resources::GetBuiltinResource", Resources_CUSTOM_GetBuiltinResource)                    \
    X("TovixEngine.Resources::LoadAssetAtPath", Resources_CUSTOM_LoadAssetAtPath)                          \
    X("TovixEngine.Resources::UnloadAsset", Resources_CUSTOM_UnloadAsset)                                  \
    X("TovixEngine.Resources::UnloadUnusedAssets", Resources_CUSTOM_UnloadUnusedAssets)                    \
    X("TovixEngine.Profiler::get_supported", Profiler_Get_Custom_PropSupported)                            \
    X("TovixEngine.Profiler::get_logFile", Profiler_Get_Custom_PropLogFile)                                \
    X("TovixEngine.Profiler::set_logFile", Profiler_Set_Custom_PropLogFile)                                \
    X("TovixEngine.Profiler::get_enableBinaryLog", Profiler_Get_Custom_PropEnableBinaryLog)                \
    X("TovixEngine.Profiler::set_enableBinaryLog", Profiler_Set_Custom_PropEnableBinaryLog)                \
    X("TovixEngine.Profiler::get_enabled", Profiler_Get_Custom_PropEnabled)                                \
    X("TovixEngine.Profiler::set_enabled", Profiler_Set_Custom_PropEnabled)                                \
    X("TovixEngine.Profiler::AddFramesFromFile", Profiler_CUSTOM_AddFramesFromFile)                        \
    X("TovixEngine.Profiler::BeginSample", Profiler_CUSTOM_BeginSample)                                    \
    X("TovixEngine.Profiler::BeginSampleOnly", Profiler_CUSTOM_BeginSampleOnly)                            \
    X("TovixEngine.Profiler::EndSample", Profiler_CUSTOM_EndSample)                                        \
    X("TovixEngine.Profiler::get_usedHeapSize", Profiler_Get_Custom_PropUsedHeapSize)                      \
    X("TovixEngine.Profiler::GetRuntimeMemorySize", Profiler_CUSTOM_GetRuntimeMemorySize)                  \
    X("TovixEngine.Profiler::GetMonoHeapSize", Profiler_CUSTOM_GetMonoHeapSize)                            \
    X("TovixEngine.Profiler::GetMonoUsedSize", Profiler_CUSTOM_GetMonoUsedSize)                            \
    X("TovixEngine.Profiler::GetTotalAllocatedMemory", Profiler_CUSTOM_GetTotalAllocatedMemory)            \
    X("TovixEngine.Profiler::GetTotalUnusedReservedMemory", Profiler_CUSTOM_GetTotalUnusedReservedMemory)  \
    X("TovixEngine.Profiler::GetTotalReservedMemory", Profiler_CUSTOM_GetTotalReservedMemory)              \
    X("TovixEngineInternal.Reproduction::CaptureScreenshot", Reproduction_CUSTOM_CaptureScreenshot)

// Expands to the three arrays and to RegisterBaseClassTable. The null name that closes the first
// array ends the registration loop, so the closing entries of the other two are not read. Counts
// are worked out at compile time from the function types: Resources_CUSTOM_Load gives 2, for path
// and type.
TOVIX_ICALL_TABLES(BaseClass, TOVIX_BASECLASS_ICALLS)
} // namespace

// The only function here with external linkage; the bindings themselves are reached through the
// registered table. It has to run before a script first uses one of these calls, since Mono looks
// them up by name at that point.
void ExportBaseClass()
{
    RegisterBaseClassTable();
}
