// Internal calls of TovixEngine.AssetBundle and its two requests: bundles
// made from memory or from a bundle file, and loads by name, all, main asset
// and in the background, matched against the managed type asked for.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/ManagedAsyncOperation.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Export/BindingSupport/ScriptingObjectOfType.h"
#include "Runtime/Misc/AssetBundleLoading.h"
#include "Runtime/Misc/AssetBundleUtility.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingMessages.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <vector>

namespace
{
typedef ReadOnlyScriptingObjectOfType<AssetBundle> AssetBundleArg;
// An operation's managed object carries the native pointer in its first field, so there is no
// instance ID to look up; GetRef raises when that field is zero.
typedef ScriptingObjectWithIntPtrField<AsyncOperation> OperationArg;

// The managed type or a subclass of it; a game object answers with its
// first component of the type.
class ScriptTypeMatch : public AssetBundleTypeMatch
{
public:
    explicit ScriptTypeMatch(MonoClass* klass) : m_Class(klass) {}
    bool IsOfType(Object& object) override
    {
        // The test is on the managed class, not the engine's class ID, so two script types over
        // one native class are told apart. An object without a wrapper counts as no match.
        MonoObject* wrapper = Scripting::ScriptingWrapperFor(&object);
        return wrapper != nullptr && scripting_class_is_subclass_of(scripting_object_get_class(wrapper), m_Class);
    }
    Object* ComponentOfType(Tovix::GameObject& gameObject) override
    {
        MonoObject* component = Scripting::ScriptingGetComponentOfType(gameObject, m_Class);
        // The search answers with a managed component; its instance ID leads back to the native
        // object. IDToPointer looks only among objects in memory and loads nothing.
        return component != nullptr ? Object::IDToPointer(scripting_detail::WrapperInstanceID(component)) : nullptr;
    }

private:
    // Must not be null: both callers test the class before they build a matcher.
    MonoClass* m_Class;
};

// Null while there is no scripting manager. The async calls then pass on a null request class, and
// LoadAll returns null.
const CommonScriptingClasses* CommonClasses()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

const std::uint8_t* BytesOf(MonoArray* array, size_t& length)
{
    length = scripting_array_length_safe(array);
    // The pointer leads into the managed array itself, not to a copy. An empty array has no
    // element 0 to address, so it gives null with length 0.
    return length != 0 ? static_cast<const std::uint8_t*>(scripting_array_element_ptr(array, 0, 1)) : nullptr;
}

// A null type raises, but a type without a class still comes back as null, so callers have to test
// the result.
MonoClass* ClassOfType(MonoObject* type)
{
    Scripting::RaiseIfNull(type);
    return scripting_class_from_systemtypeinstance(type);
}

MonoObject* AssetBundle_CUSTOM_CreateFromMemory(MonoArray* binary)
{
    TOVIX_BINDING_MAIN_THREAD("CreateFromMemory");
    size_t length = 0;
    const std::uint8_t* bytes = BytesOf(binary, length);
    const CommonScriptingClasses* common = CommonClasses();
    return CreateManagedAsyncOperation(common != nullptr ? common->assetBundleCreateRequest : nullptr,
                                       new AssetBundleCreateRequest(bytes, length));
}

MonoObject* AssetBundle_CUSTOM_CreateFromMemoryImmediate(MonoArray* binary)
{
    TOVIX_BINDING_MAIN_THREAD("CreateFromMemoryImmediate");
    size_t length = 0;
    const std::uint8_t* bytes = BytesOf(binary, length);
    // The bundle is extracted within this call and its wrapper returned, where CreateFromMemory
    // returns a request that is asked for the bundle later through get_assetBundle.
    return Scripting::ScriptingWrapperFor(ExtractAssetBundle(bytes, length, true));
}

MonoObject* AssetBundle_CUSTOM_Internal_CreateFromFile(ICallString path, std::int64_t offset)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_CreateFromFile");
    // Checked before the path is converted, while no std::string is alive that a raise would leak.
    RequireNoNul("AssetBundle.CreateFromFile", path);
    // A negative offset reads as one past any file: refused as too small.
    return Scripting::ScriptingWrapperFor(ExtractAssetBundle(path.AsUTF8(), std::uint64_t(offset)));
}

MonoObject* AssetBundle_Get_Custom_PropMainAsset(AssetBundleArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_mainAsset");
    return Scripting::ScriptingWrapperFor(LoadMainObjectFromAssetBundle(GetRefOrRaise(self)));
}

ScriptingBool AssetBundle_CUSTOM_Contains(AssetBundleArg self, ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("Contains");
    // The object expression is evaluated before its argument, so a bundle that is gone raises
    // before the UTF-8 string exists. Equal ends of the range mean that no entry has the name;
    // nothing is loaded to find out.
    const AssetBundle::Range range = GetRefOrRaise(self).GetPathRange(name.AsUTF8());
    return range.first != range.second;
}

MonoObject* AssetBundle_CUSTOM_Load(AssetBundleArg self, ICallString name, MonoObject* type)
{
    TOVIX_BINDING_MAIN_THREAD("Load");
    // Resolved in a statement of its own, as is the type below, so both raises happen before the
    // name is converted.
    AssetBundle& bundle = GetRefOrRaise(self);
    MonoClass* klass = ClassOfType(type);
    if (klass == nullptr)
        return nullptr;
    ScriptTypeMatch match(klass);
    return Scripting::ScriptingWrapperFor(LoadNamedObjectFromAssetBundle(bundle, name.AsUTF8(), match));
}

MonoObject* AssetBundle_CUSTOM_LoadAsync(AssetBundleArg self, ICallString name, MonoObject* type)
{
    TOVIX_BINDING_MAIN_THREAD("LoadAsync");
    AssetBundle& bundle = GetRefOrRaise(self);
    const CommonScriptingClasses* common = CommonClasses();
    MonoObject* request = CreateManagedAsyncOperation(common != nullptr ? common->assetBundleRequest : nullptr,
                                                      PreloadLevelOperation::LoadAssetBundle(bundle, name.AsUTF8()));
    if (request == nullptr)
        return nullptr;
    MonoClass* klass = scripting_object_get_class(request);
    // The fields are found by name and a missing one is skipped without an error, so these three
    // names must stay equal to those in the managed class. The stored reference also keeps the
    // bundle's wrapper reachable for as long as the request is.
    if (MonoClassField* field = mono_class_get_field_from_name(klass, "m_AssetBundle"))
        mono_field_set_value(request, field, self.GetScriptingObject());
    // For a field of reference type Mono takes the object pointer itself as the value, not the
    // address of a variable that holds it.
    if (MonoClassField* field = mono_class_get_field_from_name(klass, "m_Path"))
        mono_field_set_value(request, field, name.GetScriptingString());
    if (MonoClassField* field = mono_class_get_field_from_name(klass, "m_Type"))
        mono_field_set_value(request, field, type);
    return request;
}

MonoArray* AssetBundle_CUSTOM_LoadAll(AssetBundleArg self, MonoObject* type)
{
    TOVIX_BINDING_MAIN_THREAD("LoadAll");
    AssetBundle& bundle = GetRefOrRaise(self);
    MonoClass* klass = ClassOfType(type);
    const CommonScriptingClasses* common = CommonClasses();
    if (common == nullptr || common->engineObject == nullptr)
        return nullptr;
    // The raises for a gone bundle and a null type come before this line, since a raise would skip
    // the vector's destructor.
    std::vector<PPtr<Object>> found;
    // A type without a class leaves the list empty, so the script gets an array of length 0, where
    // Load gives null.
    if (klass != nullptr)
    {
        ScriptTypeMatch match(klass);
        std::vector<Object*> objects;
        LoadAllFromAssetBundle(bundle, match, objects);
        for (Object* object : objects)
            found.push_back(PPtr<Object>(object->GetInstanceID()));
    }
    // Sized to the matches, so the fill from index 0 leaves no tail: three matches give three
    // slots. The element class is engineObject whatever type was asked for.
    MonoArray* array = scripting_array_new(common->engineObject, sizeof(MonoObject*), found.size());
    FillScriptingArrayFromTovixObjects(array, found, 0);
    return array;
}

void AssetBundle_CUSTOM_Unload(AssetBundleArg self, ScriptingBool unloadAllLoadedObjects)
{
    TOVIX_BINDING_MAIN_THREAD("Unload");
    UnloadAssetBundle(GetRefOrRaise(self), unloadAllLoadedObjects != 0);
}

// The managed request is made only over an AssetBundleCreateRequest.
AssetBundleCreateRequest& CreateRequestOf(OperationArg self)
{
    return static_cast<AssetBundleCreateRequest&>(self.GetRef());
}

MonoObject* AssetBundleCreateRequest_Get_Custom_PropAssetBundle(OperationArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_assetBundle");
    return Scripting::ScriptingWrapperFor(CreateRequestOf(self).GetAssetBundle());
}

void AssetBundleCreateRequest_CUSTOM_DisableCompatibilityChecks(OperationArg self)
{
    TOVIX_BINDING_MAIN_THREAD("DisableCompatibilityChecks");
    CreateRequestOf(self).DisableCompatibilityChecks();
}
} // namespace

// The strings must match the managed declarations exactly, as Mono finds a call by name. Parameter
// counts are deduced from the function pointers: Load is recorded with 3, for self, name and type.
void ExportAssetBundleBindings()
{
    RegisterInternalCall("TovixEngine.AssetBundle::CreateFromMemory", &AssetBundle_CUSTOM_CreateFromMemory);
    RegisterInternalCall("TovixEngine.AssetBundle::CreateFromMemoryImmediate", &AssetBundle_CUSTOM_CreateFromMemoryImmediate);
    RegisterInternalCall("TovixEngine.AssetBundle::Internal_CreateFromFile", &AssetBundle_CUSTOM_Internal_CreateFromFile);
    RegisterInternalCall("TovixEngine.AssetBundle::get_mainAsset", &AssetBundle_Get_Custom_PropMainAsset);
    RegisterInternalCall("TovixEngine.AssetBundle::Contains", &AssetBundle_CUSTOM_Contains);
    RegisterInternalCall("TovixEngine.AssetBundle::Load", &AssetBundle_CUSTOM_Load);
    RegisterInternalCall("TovixEngine.AssetBundle::LoadAsync", &AssetBundle_CUSTOM_LoadAsync);
    RegisterInternalCall("TovixEngine.AssetBundle::LoadAll", &AssetBundle_CUSTOM_LoadAll);
    RegisterInternalCall("TovixEngine.AssetBundle::Unload", &AssetBundle_CUSTOM_Unload);
    RegisterInternalCall("TovixEngine.AssetBundleCreateRequest::get_assetBundle",
                         &AssetBundleCreateRequest_Get_Custom_PropAssetBundle);
    RegisterInternalCall("TovixEngine.AssetBundleCreateRequest::DisableCompatibilityChecks",
                         &AssetBundleCreateRequest_CUSTOM_DisableCompatibilityChecks);
}
