#include "Runtime/Mono/TrackedReference.h"

#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>
#include <string>

namespace
{
// Offset of the pointer field of the last class asked for; the field is
// found by name, never assumed to be at a fixed place.
int PointerFieldOffset(MonoClass* klass)
{
    static MonoClass* cachedClass = nullptr;
    static int cachedOffset = -1;
    if (klass != cachedClass)
    {
        MonoClassField* field = scripting_class_get_field_from_name(klass, "m_Ptr");
        cachedOffset = field != nullptr ? scripting_field_get_offset(field) : -1;
        cachedClass = klass;
        if (field == nullptr)
            ErrorString(std::string("The managed class ").append(scripting_class_get_name(klass)).append(" has no field m_Ptr").c_str());
    }
    return cachedOffset;
}

void SetPointerField(MonoObject* object, void* value)
{
    const int offset = PointerFieldOffset(scripting_object_get_class(object));
    if (offset >= 0)
        std::memcpy(reinterpret_cast<char*>(object) + offset, &value, sizeof(value));
}
} // namespace

void TrackedReferenceBase::ReleaseScriptingObject()
{
    const ScriptingGCHandle handle = m_MonoObjectReference;
    m_MonoObjectReference = 0;
    // After the runtime is gone no object is left to detach.
    if (handle == 0 || !IsMonoInitialized())
        return;
    if (MonoObject* object = scripting_gchandle_get_target(handle))
        SetPointerField(object, nullptr);
    scripting_gchandle_free(handle);
}

namespace Scripting
{
MonoObject* TrackedReferenceBaseToScriptingObjectImpl(TrackedReferenceBase* reference, MonoClass* klass)
{
    if (reference == nullptr || klass == nullptr)
        return nullptr;
    if (const ScriptingGCHandle handle = reference->GetScriptingHandle())
    {
        if (MonoObject* object = scripting_gchandle_get_target(handle))
            return object;
        // The old object was collected: its handle is of no more use.
        scripting_gchandle_free(handle);
        reference->SetScriptingHandle(0);
    }
    if (PointerFieldOffset(klass) < 0)
        return nullptr;
    MonoObject* object = scripting_object_new(klass);
    if (object == nullptr)
        return nullptr;
    SetPointerField(object, reference);
    reference->SetScriptingHandle(scripting_gchandle_weak_new(object));
    return object;
}
} // namespace Scripting
