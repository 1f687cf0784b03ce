#pragma once
// A native record that scripts see through one managed object of their own
// (an animation state, say): the object's "m_Ptr" field points at the record,
// and the record keeps a weak handle to the object, so scripts asking twice
// get the same object while it lives. Destroying the record clears the
// object's pointer (its calls then raise) and frees the handle. Main thread.
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class TrackedReferenceBase
{
public:
    TrackedReferenceBase() = default;
    TrackedReferenceBase(const TrackedReferenceBase&) = delete;
    TrackedReferenceBase& operator=(const TrackedReferenceBase&) = delete;
    ~TrackedReferenceBase()
    {
        if (m_MonoObjectReference != 0)
            ReleaseScriptingObject();
    }

    // Detaches the managed object (its pointer becomes null) and frees the handle.
    void ReleaseScriptingObject();
    ScriptingGCHandle GetScriptingHandle() const { return m_MonoObjectReference; }
    void SetScriptingHandle(ScriptingGCHandle handle) { m_MonoObjectReference = handle; }

private:
    ScriptingGCHandle m_MonoObjectReference = 0;
};

namespace Scripting
{
// Null for null; the object the record's handle still holds; else a new
// object of the class (no constructor runs) whose pointer field is set to
// the record, kept through a new handle. Null when the class has no
// "m_Ptr" field (logged).
MonoObject* TrackedReferenceBaseToScriptingObjectImpl(TrackedReferenceBase* reference, MonoClass* klass);

template<class T>
MonoObject* TrackedReferenceBaseToScriptingObject(T* reference, MonoClass* klass)
{
    return TrackedReferenceBaseToScriptingObjectImpl(static_cast<TrackedReferenceBase*>(reference), klass);
}
} // namespace Scripting
