// Internal calls of the legacy animation classes: AnimationEvent,
// AnimationClip, AnimationCurve, Animation, AnimationState and
// GameObject.SampleAnimation. The animation module compiles and registers
// them.
//
// Everything runs on the main thread and checks it, except the curve calls
// and the creation and destruction of event records, which touch only the
// object's own record (finalisers call them on the runtime's own thread).
//
// Managed records find their native pointer through a field looked up by
// name once: AnimationEvent {m_Ptr, m_Source}, AnimationCurve {m_Ptr},
// AnimationState {m_Ptr}. A raise unwinds into the script without running
// destructors, so every call raises before it converts strings.
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationClipKeyRepair.h"
#include "Runtime/Animation/AnimationCurveUtility.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/AnimationSampling.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/AnimationValueLimits.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/TrackedReference.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
typedef KeyframeTpl<float> Key;
// AssignKeys and GetKeys copy whole arrays with one memcpy at this stride, so a native key of
// another size would misplace the elements after the first.
static_assert(sizeof(Key) == 16, "a managed Keyframe is copied as 16 raw bytes");
// The bounds getters write a whole AABB through a pointer to the script's struct; a larger native
// box would write past its end.
static_assert(sizeof(AABB) == 24, "a managed Bounds is six floats");

// ---- Managed fields found by name ------------------------------------------

// The offset of one field of one sealed managed class, looked up on first
// use from the object's class; -1 (logged) when the class lacks it. Any
// thread may ask: the lookup gives the same answer on every thread.
class NamedField
{
public:
    // Keeps the pointer and not a copy of the text, so the name must outlive the object; the
    // instances below pass string literals.
    explicit NamedField(const char* name) : m_Name(name) {}
    // The object must not be null, since its class is read on the first call. The cache holds one
    // offset and does not remember the class it came from, so one NamedField must serve one
    // managed class. Two threads that both find the offset unknown both look it up and store the
    // same number, which needs no lock.
    int OffsetIn(MonoObject* object)
    {
        int offset = m_Offset.load(std::memory_order_acquire);
        // A missing field is cached too, as -1, so later calls skip both the lookup and the error
        // log.
        if (offset == kUnknown)
        {
            MonoClass* klass = scripting_object_get_class(object);
            MonoClassField* field = scripting_class_get_field_from_name(klass, m_Name);
            offset = field != nullptr ? scripting_field_get_offset(field) : kMissing;
            if (field == nullptr)
                ErrorString(std::string("The managed class ").append(scripting_class_get_name(klass))
                                .append(" has no field ").append(m_Name).c_str());
            // Stored after the lookup and the log are done; the release pairs with the acquire
            // load at the top of the method.
            m_Offset.store(offset, std::memory_order_release);
        }
        return offset;
    }

private:
    // Two negative marks keep "not looked up yet" (-2) apart from "looked up and absent" (-1).
    // Callers treat an offset of 0 or more as real, so neither mark can be taken for a position.
    static constexpr int kUnknown = -2;
    static constexpr int kMissing = -1;
    const char* m_Name;
    std::atomic<int> m_Offset{kUnknown};
};

// Three of these share the text m_Ptr but stay separate objects, because each caches the offset
// for its own managed class. A shared one would apply the offset found in the first class asked
// about to the other two.
NamedField gEventPointer("m_Ptr");
NamedField gEventSource("m_Source");
NamedField gCurvePointer("m_Ptr");
NamedField gStatePointer("m_Ptr");

// Turns a managed object into the address of its pointer field. The offset counts bytes from the
// start of the object itself, hence the char arithmetic. A null object and a class without the
// field both give a null slot, which the two helpers below turn into a null pointer.
void** PointerSlot(MonoObject* object, NamedField& field)
{
    const int offset = object != nullptr ? field.OffsetIn(object) : -1;
    return offset >= 0 ? reinterpret_cast<void**>(reinterpret_cast<char*>(object) + offset) : nullptr;
}

// Null can mean three things here: no managed object, no such field, or a field already cleared by
// a destroy call. The raising helpers further down treat them alike. The cast from void* is
// unchecked, so T must be the type that was stored through the same field.
template<class T>
T* PointerIn(MonoObject* object, NamedField& field)
{
    void** slot = PointerSlot(object, field);
    // The acquire load pairs with the exchange in ExchangePointer, so a thread that sees a new
    // pointer also sees the record it points to fully built.
    return slot != nullptr ? static_cast<T*>(__atomic_load_n(slot, __ATOMIC_ACQUIRE)) : nullptr;
}

// Swaps the pointer atomically: a dispose and the finaliser free a record once.
void* ExchangePointer(MonoObject* object, NamedField& field, void* value)
{
    void** slot = PointerSlot(object, field);
    // The previous pointer is handed to the caller, who then owns it. When two threads clear the
    // same field at once, one gets the record and the other gets null, and deleting null does
    // nothing.
    return slot != nullptr ? __atomic_exchange_n(slot, value, __ATOMIC_ACQ_REL) : nullptr;
}

const CommonScriptingClasses& Common()
{
    return GetScriptingManager().GetCommonClasses();
}

// States go out to scripts as tracked references of the managed AnimationState class, while clips
// go out through ScriptingWrapperFor. The calls that return a state, from events as well as from
// the Animation component, share this one path.
MonoObject* StateObject(AnimationState* state)
{
    return Scripting::TrackedReferenceBaseToScriptingObject(state, Common().animationState);
}

// ---- AnimationEvent ----------------------------------------------------------

const char kReadOnlyEvent[] = "AnimationEvents sent by an Animation Event callback may not modify the AnimationEvent data";

// The event a call reads; a record gone out of scope raises.
AnimationEvent& EventOrRaise(MonoObject* self)
{
    // Reading needs no look at m_Source, so an event handed to a callback can still be read in
    // full while setters refuse it. The raise does not return, which is why the dereference below
    // needs no further test.
    AnimationEvent* event = PointerIn<AnimationEvent>(self, gEventPointer);
    if (event == nullptr)
        Scripting::RaiseNullException("Animation Event is out of scope");
    return *event;
}

// The event a setter writes: the read-only marker is tested first.
AnimationEvent& WritableEventOrRaise(MonoObject* self)
{
    // The source stays 0 when the object is null or the class lacks the field, and 0 is refused
    // below. A null self passed to a setter therefore raises the read-only message and not the
    // out-of-scope one.
    const int offset = self != nullptr ? gEventSource.OffsetIn(self) : -1;
    int source = 0;
    if (offset >= 0)
        std::memcpy(&source, reinterpret_cast<const char*>(self) + offset, sizeof(source));
    // The test is for exactly 1, so a zeroed marker is refused just as one with some other number
    // is. Only after it passes is the native pointer looked at, where a cleared record raises its
    // own error.
    if (source != 1)
        Scripting::RaiseMonoException("%s", kReadOnlyEvent);
    return EventOrRaise(self);
}

void AnimationEvent_CUSTOM_Create(MonoObject* self)
{
    if (self == nullptr)
        return;
    // The new record is complete before the exchange makes it visible. Whatever pointer the field
    // held before comes back and is freed, so running Create twice on one object keeps the second
    // record and frees the first; on a new object the old value is null and the delete does
    // nothing.
    delete static_cast<AnimationEvent*>(ExchangePointer(self, gEventPointer, new AnimationEvent()));
}

// The field is cleared with the free, so a second call or a resurrected
// object finds nothing to free.
void AnimationEvent_CUSTOM_Destroy(MonoObject* self)
{
    if (self == nullptr)
        return;
    // Works on a record in either state: the first call gets the pointer and frees it, a second
    // one gets null. No main-thread check stands here, because a finaliser may be the caller.
    delete static_cast<AnimationEvent*>(ExchangePointer(self, gEventPointer, nullptr));
}

MonoString* AnimationEvent_Get_Custom_PropData(MonoObject* self)
{
    // Where a call checks its thread, the check comes first, before the record is touched. The
    // text is the script-side member name, the same as the part after the :: in the registration
    // table.
    TOVIX_BINDING_MAIN_THREAD("get_data");
    return scripting_string_new(EventOrRaise(self).data);
}

void AnimationEvent_Set_Custom_PropData(MonoObject* self, ICallString value)
{
    TOVIX_BINDING_MAIN_THREAD("set_data");
    WritableEventOrRaise(self).data = value.AsUTF8();
}

MonoString* AnimationEvent_Get_Custom_PropStringParameter(MonoObject* self)
{
    TOVIX_BINDING_MAIN_THREAD("get_stringParameter");
    // Reads the same native field as get_data: the two script properties are two names for one
    // string. After set_stringParameter stores "jump", get_data returns "jump" as well.
    return scripting_string_new(EventOrRaise(self).data);
}

void AnimationEvent_Set_Custom_PropStringParameter(MonoObject* self, ICallString value)
{
    TOVIX_BINDING_MAIN_THREAD("set_stringParameter");
    // Overwrites what set_data stored, because both setters write the field data.
    WritableEventOrRaise(self).data = value.AsUTF8();
}

float AnimationEvent_Get_Custom_PropFloatParameter(MonoObject* self)
{
    TOVIX_BINDING_MAIN_THREAD("get_floatParameter");
    return EventOrRaise(self).floatParameter;
}

void AnimationEvent_Set_Custom_PropFloatParameter(MonoObject* self, float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_floatParameter");
    // Handed on to the receiving script's method when the event fires.
    RequireFinite("AnimationEvent.floatParameter", value);
    WritableEventOrRaise(self).floatParameter = value;
}

int AnimationEvent_Get_Custom_PropIntParameter(MonoObject* self)
{
    TOVIX_BINDING_MAIN_THREAD("get_intParameter");
    return EventOrRaise(self).intParameter;
}

void AnimationEvent_Set_Custom_PropIntParameter(MonoObject* self, int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_intParameter");
    WritableEventOrRaise(self).intParameter = value;
}

MonoObject* AnimationEvent_Get_Custom_PropObjectReferenceParameter(MonoObject* self)
{
    TOVIX_BINDING_MAIN_THREAD("get_objectReferenceParameter");
    // The event holds an instance ID and not a pointer, so the wrapper is looked up from the ID on
    // each read.
    return Scripting::GetScriptingWrapperForInstanceID(EventOrRaise(self).objectReferenceParameter.GetInstanceID());
}

void AnimationEvent_Set_Custom_PropObjectReferenceParameter(MonoObject* self, ReadOnlyScriptingObjectOfType<Object> value)
{
    TOVIX_BINDING_MAIN_THREAD("set_objectReferenceParameter");
    // Fetched first, so a read-only or cleared event is refused before the argument is looked at.
    AnimationEvent& event = WritableEventOrRaise(self);
    Object* object = value.GetPtr();
    // A null object is stored as ID 0, which clears the reference. Otherwise just the ID is kept,
    // so the event does not own the object.
    event.objectReferenceParameter = PPtr<Object>(object != nullptr ? object->GetInstanceID() : 0);
}

MonoString* AnimationEvent_Get_Custom_PropFunctionName(MonoObject* self)
{
    TOVIX_BINDING_MAIN_THREAD("get_functionName");
    return scripting_string_new(EventOrRaise(self).functionName);
}

void AnimationEvent_Set_Custom_PropFunctionName(MonoObject* self, ICallString value)
{
    TOVIX_BINDING_MAIN_THREAD("set_functionName");
    WritableEventOrRaise(self).functionName = value.AsUTF8();
}

float AnimationEvent_Get_Custom_PropTime(MonoObject* self)
{
    TOVIX_BINDING_MAIN_THREAD("get_time");
    return EventOrRaise(self).time;
}

void AnimationEvent_Set_Custom_PropTime(MonoObject* self, float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_time");
    // A NaN time compares false with every frame and the event never fires
    // nor sorts among the clip's others.
    RequireFinite("AnimationEvent.time", value);
    // Changes the time in this record alone. Nothing here re-sorts a clip's events, as the call
    // knows of no clip.
    WritableEventOrRaise(self).time = value;
}

int AnimationEvent_Get_Custom_PropMessageOptions(MonoObject* self)
{
    TOVIX_BINDING_MAIN_THREAD("get_messageOptions");
    return EventOrRaise(self).messageOptions;
}

void AnimationEvent_Set_Custom_PropMessageOptions(MonoObject* self, int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_messageOptions");
    WritableEventOrRaise(self).messageOptions = value;
}

MonoObject* AnimationEvent_Get_Custom_PropAnimationState(MonoObject* self)
{
    TOVIX_BINDING_MAIN_THREAD("get_animationState");
    // The table has a getter for this property and no setter: scripts can ask which state an event
    // carries but cannot assign one.
    return StateObject(EventOrRaise(self).animationState);
}

// ---- AnimationClip -----------------------------------------------------------

typedef ReadOnlyScriptingObjectOfType<AnimationClip> ClipArg;

void AnimationClip_CUSTOM_Internal_CreateAnimationClip(ScriptingObjectOfType<AnimationClip> self)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_CreateAnimationClip");
    // Makes the native clip behind a script object that is still being constructed; self has no
    // native side to fetch yet, so there is no GetRefOrRaise here.
    AnimationClip* clip =
        static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip), 0, kMemBaseObject, kCreateObjectDefault));
    // The order of these three steps matters: the fields get their defaults, then the script
    // object is tied to the clip, and then the clip is awakened. Awakening thus finds both the
    // default values and the wrapper in place.
    clip->Reset();
    Scripting::ConnectScriptingWrapperToObject(self.GetScriptingObject(), clip);
    clip->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

float AnimationClip_Get_Custom_PropLength(ClipArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_length");
    return GetRefOrRaise(self).GetLength();
}

float AnimationClip_Get_Custom_PropStartTime(ClipArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_startTime");
    // Start and stop are the two ends of one pair from GetRange; this getter keeps the first and
    // get_stopTime the second.
    return GetRefOrRaise(self).GetRange().first;
}

float AnimationClip_Get_Custom_PropStopTime(ClipArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_stopTime");
    return GetRefOrRaise(self).GetRange().second;
}

float AnimationClip_Get_Custom_PropFrameRate(ClipArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_frameRate");
    return GetRefOrRaise(self).GetSampleRate();
}

void AnimationClip_Set_Custom_PropFrameRate(ClipArg self, float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_frameRate");
    // The rate is tested before the clip is fetched, so a refused value raises the argument error
    // even when the clip is gone, and a refused rate leaves the clip as it was.
    if (!AnimationClip::IsUsableSampleRate(value))
        Scripting::RaiseArgumentException("AnimationClip.frameRate: the rate must be positive and finite");
    GetRefOrRaise(self).SetSampleRate(value);
}

// What a read clip keeps of its keys (a +inf slope is a stepped key): the
// clip's curves are sampled into Transforms and members.
void RequireSampleableKeys(const char* member, const AnimationCurve& curve)
{
    using namespace AnimationKeyRepair;
    // An empty curve passes, since there is nothing to test. The limits are tighter than those for
    // building a curve: RequireKeyTime asks for finite numbers, while here they must also stay
    // within the kMaxKey limits. A key that AddKey accepted can therefore still be refused when
    // its curve is given to a clip.
    for (int i = 0; i < curve.GetKeyCount(); ++i)
    {
        const AnimationCurve::Keyframe& key = curve.GetKey(i);
        RequireFiniteInRange(member, key.time, -kMaxKeyTime, kMaxKeyTime);
        RequireFiniteWithin(member, key.value, kMaxKeyValue);
        // Positive infinity alone skips the range test. Negative infinity and NaN both compare
        // unequal to it, so they reach RequireFiniteWithin and are refused. For example, slopes
        // {+inf, 2} have just the 2 measured against kMaxKeySlope.
        for (float slope : {key.inSlope, key.outSlope})
            if (slope != std::numeric_limits<float>::infinity())
                RequireFiniteWithin(member, slope, kMaxKeySlope);
    }
}

// Binds a curve to one property of one component type below the clip's root. The managed type
// becomes a class ID, and for script classes a MonoScript as well; the curve argument is read
// through its native pointer. The checks that can raise come before the two strings are converted.
void AnimationClip_CUSTOM_SetCurve(ClipArg self, ICallString relativePath, MonoObject* type, ICallString propertyName,
                                   MonoObject* curve)
{
    TOVIX_BINDING_MAIN_THREAD("SetCurve");
    Scripting::RaiseIfNull(type);
    MonoClass* klass = scripting_class_from_systemtypeinstance(type);
    const int classID = Scripting::GetClassIDFromScriptingClass(klass);
    MonoScript* script = nullptr;
    // Script classes share this one class ID, so the ID cannot tell two of them apart. The
    // MonoScript found from the managed class goes along to say which one is meant; for built-in
    // types script stays null.
    if (classID == ClassID(DazuRavodorud))
    {
        script = GetScriptingManager().GetMonoScriptManager().FindRuntimeScript(klass);
        if (script == nullptr)
        {
            // An unknown script class is logged and the call ends without raising, so the script
            // carries on and the clip keeps its curves.
            ErrorString("The script class couldn't be found");
            return;
        }
    }
    AnimationClip& clip = GetRefOrRaise(self);
    // A null argument and a curve object whose native pointer was cleared look the same from here
    // on: both give a null native curve, skip the key check and are passed to the clip as null.
    const AnimationCurve* native = curve != nullptr ? PointerIn<AnimationCurve>(curve, gCurvePointer) : nullptr;
    if (native != nullptr)
        RequireSampleableKeys("AnimationClip.SetCurve", *native);
    // The strings are converted at this point and not earlier: a raise runs no destructors, so
    // text converted before the checks above would be lost with the frame.
    clip.SetCurve(relativePath.AsUTF8(), classID, script,
                  propertyName.AsUTF8(), native);
}

void AnimationClip_CUSTOM_INTERNAL_CALL_EnsureQuaternionContinuity(ClipArg self)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_EnsureQuaternionContinuity");
    GetRefOrRaise(self).EnsureQuaternionContinuity();
}

void AnimationClip_CUSTOM_INTERNAL_CALL_ClearCurves(ClipArg self)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_ClearCurves");
    GetRefOrRaise(self).ClearCurves();
}

int AnimationClip_Get_Custom_PropWrapMode(ClipArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_wrapMode");
    return GetRefOrRaise(self).GetWrapMode();
}

void AnimationClip_Set_Custom_PropWrapMode(ClipArg self, int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_wrapMode");
    GetRefOrRaise(self).SetWrapMode(value);
}

void AnimationClip_CUSTOM_AddEvent(ClipArg self, MonoObject* event)
{
    TOVIX_BINDING_MAIN_THREAD("AddEvent");
    // The event is only read, so m_Source is not tested: one received in a callback can be added
    // to a clip too. A null event and one whose record was freed both give a null record, which
    // the next line refuses.
    const AnimationEvent* record = PointerIn<AnimationEvent>(event, gEventPointer);
    Scripting::RaiseIfNull(record);
    GetRefOrRaise(self).AddRuntimeEvent(*record);
}

void AnimationClip_CUSTOM_INTERNAL_get_localBounds(ClipArg self, AABB* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_localBounds");
    *value = GetRefOrRaise(self).GetBounds();
}

void AnimationClip_CUSTOM_INTERNAL_set_localBounds(ClipArg self, const AABB* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_localBounds");
    // The clip's bounds become its renderers' culling box: centre and extent must be finite.
    RequireFinite("AnimationClip.localBounds", value->m_Center);
    // Centre and extent are tested one after the other and the box is stored after both pass, so a
    // refused extent does not leave a new centre behind.
    RequireFinite("AnimationClip.localBounds", value->m_Extent);
    GetRefOrRaise(self).SetBounds(*value);
}

// ---- AnimationCurve ----------------------------------------------------------

AnimationCurve& CurveOrRaise(MonoObject* self)
{
    // Stands at the head of the curve calls that work on an existing curve. It makes no thread
    // check, as curves may be used off the main thread. A null object, and a curve after Cleanup,
    // both raise here.
    AnimationCurve* curve = PointerIn<AnimationCurve>(self, gCurvePointer);
    if (curve == nullptr)
        Scripting::RaiseNullException("GetRef");
    return *curve;
}

void CheckKeyIndex(const AnimationCurve& curve, int index, const char* name)
{
    // Valid indices run from 0 to the key count less one: with three keys 0, 1 and 2 pass, while
    // -1 and 3 raise. An empty curve has no valid index. The name is passed as an argument to
    // "%s", so it is not read as a format string.
    if (index < 0 || index >= curve.GetKeyCount())
        Scripting::RaiseOutOfRangeException("%s", name);
}

// Keys are kept in time order: a NaN or infinite time has no place in it.
// A value or slope that is not finite makes the curve NaN around the key;
// only +inf is a slope, a stepped key.
void RequireKeyTime(const char* member, const Key& key)
{
    // Despite the name, all four numbers of the key are checked: time and value must be finite,
    // and each slope must be finite or +inf. A slope of -inf or NaN fails the comparison below and
    // is refused.
    RequireFinite(member, key.time);
    RequireFinite(member, key.value);
    for (float slope : {key.inSlope, key.outSlope})
        if (slope != std::numeric_limits<float>::infinity())
            RequireFinite(member, slope);
}

// Keys from a managed array, sorted by time; keys at one time keep the
// array's order (a stable sort), so the outcome does not depend on the sort.
// Checked before anything is copied: the refusal leaves this frame at once.
void AssignKeys(AnimationCurve& curve, MonoArray* keys)
{
    const uintptr_t count = scripting_array_length_safe(keys);
    // A pass of its own over the array, with one key on the stack at a time. If the vector below
    // existed already, a raise would skip its destructor and leak its memory. A bad key anywhere
    // in the array also leaves the curve's present keys untouched.
    for (uintptr_t i = 0; i < count; ++i)
    {
        Key key;
        std::memcpy(&key, scripting_array_element_ptr(keys, int(i), int(sizeof(Key))), sizeof(Key));
        RequireKeyTime("AnimationCurve.keys", key);
    }
    std::vector<Key> sorted;
    // With no elements there is no first element to take the address of, so the copy is skipped.
    // The vector stays empty and Assign gets an empty range, which leaves the curve without keys.
    if (count != 0)
    {
        sorted.resize(count);
        // One copy for the whole array, as the elements lie next to each other at sizeof(Key)
        // apart.
        std::memcpy(sorted.data(), scripting_array_element_ptr(keys, 0, int(sizeof(Key))), count * sizeof(Key));
        // Only times are compared. Keys A, B and C at times 2, 0 and 2 come out as B, A, C: A
        // stays before C because it came first. The comparison needs times without NaN to be a
        // valid order, which the pass above has ensured.
        std::stable_sort(sorted.begin(), sorted.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
    }
    curve.Assign(sorted.data(), sorted.data() + sorted.size());
}

void AnimationCurve_CUSTOM_Init(MonoObject* self, MonoArray* keys)
{
    if (self == nullptr)
        return;
    AnimationCurve* curve = new AnimationCurve();
    // A null array is allowed and gives a curve without keys. The keys go in before the curve is
    // published, so another thread cannot see it half filled.
    if (keys != nullptr)
        AssignKeys(*curve, keys);
    // Running Init again on the same object swaps the new curve in and frees the one it replaces.
    delete static_cast<AnimationCurve*>(ExchangePointer(self, gCurvePointer, curve));
}

// The field is cleared with the free, as for events.
void AnimationCurve_CUSTOM_Cleanup(MonoObject* self)
{
    if (self == nullptr)
        return;
    delete static_cast<AnimationCurve*>(ExchangePointer(self, gCurvePointer, nullptr));
}

float AnimationCurve_CUSTOM_Evaluate(MonoObject* self, float time)
{
    return CurveOrRaise(self).Evaluate(time);
}

int AnimationCurve_CUSTOM_AddKey(MonoObject* self, float time, float value)
{
    RequireFinite("AnimationCurve.AddKey", time);
    RequireFinite("AnimationCurve.AddKey", value);
    // The script gives just time and value here; the slopes are worked out by
    // AddKeySmoothTangents. AddKey_Internal below is for a key that brings its own slopes. In
    // both, the int result is handed back as the native function gave it.
    return AddKeySmoothTangents(CurveOrRaise(self), time, value);
}

int AnimationCurve_CUSTOM_INTERNAL_CALL_AddKey_Internal(MonoObject* self, const Key* key)
{
    RequireKeyTime("AnimationCurve.AddKey", *key);
    return CurveOrRaise(self).AddKey(*key);
}

int AnimationCurve_CUSTOM_INTERNAL_CALL_MoveKey(MonoObject* self, int index, const Key* key)
{
    // The checks run from the curve to the index to the new key, and the curve is not changed
    // until the three have passed.
    AnimationCurve& curve = CurveOrRaise(self);
    CheckKeyIndex(curve, index, "MoveKey");
    RequireKeyTime("AnimationCurve.MoveKey", *key);
    // Keys are kept in time order, so a new time can carry a key past its neighbours. With keys at
    // 0, 1 and 2, moving the first to time 1.5 puts it between the other two. The script should go
    // on with the returned number and not with the index it passed in.
    return MoveCurveKey(curve, index, *key);
}

void AnimationCurve_CUSTOM_RemoveKey(MonoObject* self, int index)
{
    AnimationCurve& curve = CurveOrRaise(self);
    CheckKeyIndex(curve, index, "RemoveKey");
    // The range is half open: for index 2 it is [2, 3), which takes out that one key.
    curve.RemoveKeys(index, index + 1);
    // Evaluation may have cached a segment that used the removed key; without this the next
    // Evaluate could answer from it.
    curve.InvalidateCache();
}

int AnimationCurve_Get_Custom_PropLength(MonoObject* self)
{
    return CurveOrRaise(self).GetKeyCount();
}

void AnimationCurve_CUSTOM_SetKeys(MonoObject* self, MonoArray* keys)
{
    // Replaces the whole key list; nothing of the old keys is merged in. The new ones are checked
    // and sorted as in Init.
    AssignKeys(CurveOrRaise(self), keys);
}

void AnimationCurve_CUSTOM_GetKey_Internal(MonoObject* self, int index, Key& value)
{
    const AnimationCurve& curve = CurveOrRaise(self);
    CheckKeyIndex(curve, index, "GetKey");
    // The whole key is copied into the caller's struct, so a script that changes it changes its
    // own copy and must use MoveKey to put it back.
    value = curve.GetKey(index);
}

MonoArray* AnimationCurve_CUSTOM_GetKeys(MonoObject* self)
{
    const AnimationCurve& curve = CurveOrRaise(self);
    const int count = curve.GetKeyCount();
    // Allocated at the exact count, so an empty curve gives an array of length 0 and not null.
    MonoArray* array = scripting_array_new(Common().keyframe, int(sizeof(Key)), uintptr_t(count));
    // The guard matters because GetKey(0) on an empty curve would refer to a key that does not
    // exist. Otherwise the native keys lie in one block and are copied at once, already in time
    // order.
    if (count > 0)
        std::memcpy(scripting_array_element_ptr(array, 0, int(sizeof(Key))), &curve.GetKey(0), size_t(count) * sizeof(Key));
    return array;
}

void AnimationCurve_CUSTOM_SmoothTangents(MonoObject* self, int index, float weight)
{
    AnimationCurve& curve = CurveOrRaise(self);
    CheckKeyIndex(curve, index, "SmoothTangents");
    // The slopes are mixed by it: NaN would make both NaN.
    RequireFinite("AnimationCurve.SmoothTangents", weight);
    // Recomputes the slopes at this one key; the weight says how they are mixed. It has to be
    // finite, and no range is asked of it here.
    RecalculateSplineSlope(curve, index, weight);
}

int AnimationCurve_Get_Custom_PropPreWrapMode(MonoObject* self)
{
    // The native side calls the wrap mode before the first key pre-infinity and the one after the
    // last key post-infinity. The two are stored apart, so a curve can, for instance, loop after
    // its end and clamp before its start.
    return CurveOrRaise(self).GetPreInfinity();
}

void AnimationCurve_Set_Custom_PropPreWrapMode(MonoObject* self, int value)
{
    CurveOrRaise(self).SetPreInfinity(value);
}

int AnimationCurve_Get_Custom_PropPostWrapMode(MonoObject* self)
{
    return CurveOrRaise(self).GetPostInfinity();
}

void AnimationCurve_Set_Custom_PropPostWrapMode(MonoObject* self, int value)
{
    CurveOrRaise(self).SetPostInfinity(value);
}

// ---- Animation ---------------------------------------------------------------

// Finite and within -limit..limit, as the state's ranges are.
void RequireSymmetric(const char* member, float value, float limit)
{
    // The limit is passed as a positive number and mirrored, so negative values are accepted as
    // well: a state's speed may be below zero, for instance.
    RequireFiniteInRange(member, value, -limit, limit);
}

// A normalized value becomes the state's own by a product with the clip's
// length, taken in double: in float, 3e38 times 2 is infinite.
void RequireTimesLengthWithin(const char* member, float value, float length, float limit)
{
    // The product of two floats is below about 1.2e77, far inside the range of a double, so this
    // multiplication cannot overflow. A value of 2.5 with a clip of length 4 gives 10, and it is
    // the 10 that is compared with the limit.
    const double product = double(value) * double(length);
    // Written as "not within" so that NaN is refused too: a NaN product makes the comparison false
    // and the negation true. A product exactly at the limit passes. With a clip of length 0 the
    // product is 0, so a finite value passes whatever its size.
    if (!(std::fabs(product) <= double(limit)))
        Scripting::RaiseArgumentOutOfRangeException("%s: %g times the clip's length %g lies outside -%g..%g", member,
                                                    double(value), double(length), double(limit), double(limit));
}

typedef ReadOnlyScriptingObjectOfType<Animation> AnimationArg;

MonoObject* Animation_Get_Custom_PropClip(AnimationArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_clip");
    AnimationClip* clip = GetRefOrRaise(self).GetClip();
    return Scripting::ScriptingWrapperFor(clip);
}

void Animation_Set_Custom_PropClip(AnimationArg self, ClipArg value)
{
    TOVIX_BINDING_MAIN_THREAD("set_clip");
    // Assigned by instance ID through a PPtr; unlike the component, the clip is not put through
    // GetRefOrRaise.
    GetRefOrRaise(self).SetClip(PPtr<AnimationClip>(value.GetInstanceID()));
}

ScriptingBool Animation_Get_Custom_PropPlayAutomatically(AnimationArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_playAutomatically");
    return GetRefOrRaise(self).GetPlayAutomatically();
}

void Animation_Set_Custom_PropPlayAutomatically(AnimationArg self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_playAutomatically");
    // The managed bool arrives as a number, and comparing with 0 turns every nonzero value into
    // true.
    GetRefOrRaise(self).SetPlayAutomatically(value != 0);
}

int Animation_Get_Custom_PropWrapMode(AnimationArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_wrapMode");
    return GetRefOrRaise(self).GetWrapMode();
}

void Animation_Set_Custom_PropWrapMode(AnimationArg self, int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_wrapMode");
    GetRefOrRaise(self).SetWrapMode(value);
}

void Animation_CUSTOM_INTERNAL_CALL_Stop(AnimationArg self)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Stop");
    GetRefOrRaise(self).Stop();
}

void Animation_CUSTOM_Internal_StopByName(AnimationArg self, ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_StopByName");
    // Stop and Rewind each come in two forms, for the whole component and for one name. The table
    // ties one script-side name to one function, so each form is registered under a name of its
    // own.
    GetRefOrRaise(self).Stop(name.AsUTF8());
}

void Animation_CUSTOM_Internal_RewindByName(AnimationArg self, ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_RewindByName");
    GetRefOrRaise(self).Rewind(name.AsUTF8());
}

void Animation_CUSTOM_INTERNAL_CALL_Rewind(AnimationArg self)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Rewind");
    GetRefOrRaise(self).Rewind();
}

void Animation_CUSTOM_INTERNAL_CALL_Sample(AnimationArg self)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Sample");
    GetRefOrRaise(self).Sample();
}

ScriptingBool Animation_Get_Custom_PropIsPlaying(AnimationArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_isPlaying");
    return GetRefOrRaise(self).IsPlaying();
}

ScriptingBool Animation_CUSTOM_IsPlaying(AnimationArg self, ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("IsPlaying");
    return GetRefOrRaise(self).IsPlaying(name.AsUTF8());
}

ScriptingBool Animation_CUSTOM_Play(AnimationArg self, ICallString animation, int mode)
{
    TOVIX_BINDING_MAIN_THREAD("Play");
    // The mode is passed on as a plain number, and the component's answer goes straight back to
    // the script. PlayDefaultAnimation further down calls the overload that takes no animation
    // name.
    return GetRefOrRaise(self).Play(animation.AsUTF8(), mode);
}

void Animation_CUSTOM_CrossFade(AnimationArg self, ICallString animation, float fadeLength, int mode)
{
    TOVIX_BINDING_MAIN_THREAD("CrossFade");
    // Checked ahead of the component, so a fade length out of range raises its own error even when
    // the component is gone.
    RequireSymmetric("Animation.CrossFade: fadeLength", fadeLength, kMaxAnimationStateTime);
    GetRefOrRaise(self).CrossFade(animation.AsUTF8(), fadeLength, mode);
}

void Animation_CUSTOM_Blend(AnimationArg self, ICallString animation, float targetWeight, float fadeLength)
{
    TOVIX_BINDING_MAIN_THREAD("Blend");
    // The two numbers have separate limits: the target weight is held to the weight range of a
    // state and the fade length to its time range. Both are checked before the component is
    // changed.
    RequireSymmetric("Animation.Blend: targetWeight", targetWeight, kMaxAnimationStateWeight);
    RequireSymmetric("Animation.Blend: fadeLength", fadeLength, kMaxAnimationStateTime);
    GetRefOrRaise(self).Blend(animation.AsUTF8(), targetWeight, fadeLength);
}

MonoObject* Animation_CUSTOM_CrossFadeQueued(AnimationArg self, ICallString animation, float fadeLength, int queue,
                                             int mode)
{
    TOVIX_BINDING_MAIN_THREAD("CrossFadeQueued");
    RequireSymmetric("Animation.CrossFadeQueued: fadeLength", fadeLength, kMaxAnimationStateTime);
    // Fetched in a statement of its own, so a missing component raises before the animation name
    // is converted to a native string.
    Animation& component = GetRefOrRaise(self);
    return StateObject(component.QueueCrossFade(animation.AsUTF8(), fadeLength,
                                                queue, mode));
}

MonoObject* Animation_CUSTOM_PlayQueued(AnimationArg self, ICallString animation, int queue, int mode)
{
    TOVIX_BINDING_MAIN_THREAD("PlayQueued");
    Animation& component = GetRefOrRaise(self);
    // Queued play is a queued cross-fade with a fade length of 0. As that length is a constant,
    // there is nothing to range-check, unlike in CrossFadeQueued.
    return StateObject(component.QueueCrossFade(animation.AsUTF8(), 0.0f, queue, mode));
}

void Animation_CUSTOM_AddClip(AnimationArg self, ClipArg clip, ICallString newName, int firstFrame, int lastFrame,
                              ScriptingBool addLoopFrame)
{
    TOVIX_BINDING_MAIN_THREAD("AddClip");
    Animation& component = GetRefOrRaise(self);
    // Component and source clip are both fetched before newName is converted, since either fetch
    // may raise. The component is tested first, so when both are missing its error is the one the
    // script sees.
    AnimationClip& source = GetRefOrRaise(clip);
    component.AddClip(source, newName.AsUTF8(), firstFrame, lastFrame, addLoopFrame != 0);
}

void Animation_CUSTOM_RemoveClip(AnimationArg self, ClipArg clip)
{
    TOVIX_BINDING_MAIN_THREAD("RemoveClip");
    Animation& component = GetRefOrRaise(self);
    component.RemoveClip(GetRefOrRaise(clip));
}

int Animation_CUSTOM_GetClipCount(AnimationArg self)
{
    TOVIX_BINDING_MAIN_THREAD("GetClipCount");
    return GetRefOrRaise(self).GetClipCount();
}

void Animation_CUSTOM_RemoveClip2(AnimationArg self, ICallString clipName)
{
    TOVIX_BINDING_MAIN_THREAD("RemoveClip2");
    // Removes by name, where RemoveClip above takes the clip itself; the 2 sets the two apart in
    // the table.
    GetRefOrRaise(self).RemoveClip(clipName.AsUTF8());
}

ScriptingBool Animation_CUSTOM_PlayDefaultAnimation(AnimationArg self, int mode)
{
    TOVIX_BINDING_MAIN_THREAD("PlayDefaultAnimation");
    return GetRefOrRaise(self).Play(mode);
}

void Animation_CUSTOM_INTERNAL_CALL_SyncLayer(AnimationArg self, int layer)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_SyncLayer");
    GetRefOrRaise(self).SyncLayer(layer);
}

MonoObject* Animation_CUSTOM_GetState(AnimationArg self, ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("GetState");
    Animation& component = GetRefOrRaise(self);
    return StateObject(component.GetState(name.AsUTF8()));
}

MonoObject* Animation_CUSTOM_GetStateAtIndex(AnimationArg self, int index)
{
    TOVIX_BINDING_MAIN_THREAD("GetStateAtIndex");
    Animation& component = GetRefOrRaise(self);
    // The accessor on the next line does not build the list, as its name says, so it has to be
    // brought up to date first. Without this call a script could index an outdated list.
    component.BuildAnimationStates();
    const Animation::AnimationStates& states = component.GetAnimationStatesNoBuild();
    // The test uses the size after the build. With four states the valid indices are 0 to 3, and
    // with none every index raises.
    if (index < 0 || index >= int(states.size()))
        Scripting::RaiseMonoException("Animation State out of bounds!");
    return StateObject(states[size_t(index)]);
}

int Animation_CUSTOM_GetStateCount(AnimationArg self)
{
    TOVIX_BINDING_MAIN_THREAD("GetStateCount");
    Animation& component = GetRefOrRaise(self);
    // Built here as in GetStateAtIndex, so a loop from 0 up to this count uses the same list as
    // the lookups inside it. This counts states, while GetClipCount asks the component for its
    // clips.
    component.BuildAnimationStates();
    return int(component.GetAnimationStatesNoBuild().size());
}

ScriptingBool Animation_Get_Custom_PropAnimatePhysics(AnimationArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_animatePhysics");
    return GetRefOrRaise(self).GetAnimatePhysics();
}

void Animation_Set_Custom_PropAnimatePhysics(AnimationArg self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_animatePhysics");
    GetRefOrRaise(self).SetAnimatePhysics(value != 0);
}

ScriptingBool Animation_Get_Custom_PropAnimateOnlyIfVisible(AnimationArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_animateOnlyIfVisible");
    // A yes-or-no view of the culling type: true for kBasedOnRenderers and false for any other
    // value, not just for kAlwaysAnimate.
    return GetRefOrRaise(self).GetCullingType() == Animation::kBasedOnRenderers;
}

void Animation_Set_Custom_PropAnimateOnlyIfVisible(AnimationArg self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_animateOnlyIfVisible");
    // Writing false sets kAlwaysAnimate whatever was there before. A script that set some other
    // type through cullingType and then writes false here loses that choice.
    GetRefOrRaise(self).SetCullingType(value != 0 ? Animation::kBasedOnRenderers : Animation::kAlwaysAnimate);
}

int Animation_Get_Custom_PropCullingType(AnimationArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_cullingType");
    return GetRefOrRaise(self).GetCullingType();
}

void Animation_Set_Custom_PropCullingType(AnimationArg self, int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_cullingType");
    GetRefOrRaise(self).SetCullingType(value);
}

// The component keeps no bounds of its own: scripts always read the zero box.
void Animation_CUSTOM_INTERNAL_get_localBounds(AnimationArg self, AABB* value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_localBounds");
    // Called for its raise alone: a missing component is still reported, though nothing is read
    // from it.
    GetRefOrRaise(self);
    *value = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
}

void Animation_CUSTOM_INTERNAL_set_localBounds(AnimationArg self, const AABB*)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_localBounds");
    // Checks that the component exists and then drops the box, whose parameter has no name for
    // that reason. The getter above returns zeros whatever was set.
    GetRefOrRaise(self);
}

// ---- AnimationState ----------------------------------------------------------

AnimationState& StateOrRaise(MonoObject* self)
{
    // States are borrowed: no call in this table creates or frees one, unlike events and curves.
    // The managed object just holds a pointer, and once that field is null the calls below raise
    // here.
    AnimationState* state = PointerIn<AnimationState>(self, gStatePointer);
    if (state == nullptr)
        Scripting::RaiseNullException("GetRef");
    return *state;
}


ScriptingBool AnimationState_Get_Custom_PropEnabled(MonoObject* self)
{
    TOVIX_BINDING_MAIN_THREAD("get_enabled");
    return StateOrRaise(self).GetEnabled();
}

void AnimationState_Set_Custom_PropEnabled(MonoObject* self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_enabled");
    StateOrRaise(self).SetEnabled(value != 0);
}

float AnimationState_Get_Custom_PropWeight(MonoObject* self)
{
    TOVIX_BINDING_MAIN_THREAD("get_weight");
    return StateOrRaise(self).GetWeight();
}

void AnimationState_Set_Custom_PropWeight(MonoObject* self, float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_weight");
    RequireSymmetric("AnimationState.weight", value, kMaxAnimationStateWeight);
    // Takes effect as an absolute weight at once; a change spread over time goes through
    // Animation.Blend with a fade length.
    StateOrRaise(self).SetWeight(value);
}

int AnimationState_Get_Custom_PropWrapMode(MonoObject* self)
{
    TOVIX_BINDING_MAIN_THREAD("get_wrapMode");
    return StateOrRaise(self).GetWrapMode();
}

void AnimationState_Set_Custom_PropWrapMode(MonoObject* self, int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_wrapMode");
    StateOrRaise(self).SetWrapMode(value);
}

float AnimationState_Get_Custom_PropTime(MonoObject* self)
{
    TOVIX_BINDING_MAIN_THREAD("get_time");
    // Cast to the float that the script property has. The setter below takes a float too, so time
    // crosses to scripts at that precision.
    return float(StateOrRaise(self).GetTime());
}

void AnimationState_Set_Custom_PropTime(MonoObject* self, float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_time");
    RequireSymmetric("AnimationState.time", value, kMaxAnimationStateTime);
    StateOrRaise(self).SetTime(value);
}

float AnimationState_Get_Custom_PropNormalizedTime(MonoObject* self)
{
    TOVIX_BINDING_MAIN_THREAD("get_normalizedTime");
    return StateOrRaise(self).GetNormalizedTime();
}

void AnimationState_Set_Custom_PropNormalizedTime(MonoObject* self, float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_normalizedTime");
    // Tests the number itself before the state is needed; the product with the length is tested
    // afterwards.
    RequireFinite("AnimationState.normalizedTime", value);
    AnimationState& state = StateOrRaise(self);
    // The normalized value has no limit of its own, only the time it stands for. With a clip of
    // length 0.5, a normalized time of 8 means time 4, and 4 is compared with
    // kMaxAnimationStateTime. The length comes from the state, so this check has to follow the
    // fetch.
    RequireTimesLengthWithin("AnimationState.normalizedTime", value, state.GetLength(), kMaxAnimationStateTime);
    state.SetNormalizedTime(value);
}

float AnimationState_Get_Custom_PropSpeed(MonoObject* self)
{
    TOVIX_BINDING_MAIN_THREAD("get_speed");
    return StateOrRaise(self).GetSpeed();
}

void AnimationState_Set_Custom_PropSpeed(MonoObject* self, float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_speed");
    RequireSymmetric("AnimationState.speed", value, kMaxAnimationStateSpeed);
    StateOrRaise(self).SetSpeed(value);
}

float AnimationState_Get_Custom_PropNormalizedSpeed(MonoObject* self)
{
    TOVIX_BINDING_MAIN_THREAD("get_normalizedSpeed");
    return StateOrRaise(self).GetNormalizedSpeed();
}

void AnimationState_Set_Custom_PropNormalizedSpeed(MonoObject* self, float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_normalizedSpeed");
    RequireFinite("AnimationState.normalizedSpeed", value);
    AnimationState& state = StateOrRaise(self);
    // The same product test as for normalizedTime, held against the speed limit. A normalized
    // speed of 3 on a clip of length 2 counts as 6, and -3 as -6, which is within the limit
    // exactly when 6 is.
    RequireTimesLengthWithin("AnimationState.normalizedSpeed", value, state.GetLength(), kMaxAnimationStateSpeed);
    state.SetNormalizedSpeed(value);
}

float AnimationState_Get_Custom_PropLength(MonoObject* self)
{
    TOVIX_BINDING_MAIN_THREAD("get_length");
    return StateOrRaise(self).GetLength();
}

int AnimationState_Get_Custom_PropLayer(MonoObject* self)
{
    TOVIX_BINDING_MAIN_THREAD("get_layer");
    return StateOrRaise(self).GetLayer();
}

void AnimationState_Set_Custom_PropLayer(MonoObject* self, int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_layer");
    AnimationState& state = StateOrRaise(self);
    state.SetLayer(value);
    // A new layer can change a state's place among the others, so the state is marked for sorting
    // again. The flag is OR-ed into the mask; writing it alone would wipe out other changes still
    // waiting to be handled. It is set even when the layer number is the same as before.
    state.SetDirtyMask(state.GetDirtyMask() | AnimationState::kResort);
}

MonoObject* AnimationState_Get_Custom_PropClip(MonoObject* self)
{
    TOVIX_BINDING_MAIN_THREAD("get_clip");
    return Scripting::ScriptingWrapperFor(StateOrRaise(self).GetClip());
}

void AnimationState_CUSTOM_AddMixingTransform(MonoObject* self, ReadOnlyScriptingObjectOfType<Transform> mix,
                                              ScriptingBool recursive)
{
    TOVIX_BINDING_MAIN_THREAD("AddMixingTransform");
    AnimationState& state = StateOrRaise(self);
    // The Transform must exist: a null one raises here and the state's mixing list stays as it
    // was. The state was fetched first, so its error wins when both are missing.
    state.AddMixingTransform(GetRefOrRaise(mix), recursive != 0);
}

void AnimationState_CUSTOM_RemoveMixingTransform(MonoObject* self, ReadOnlyScriptingObjectOfType<Transform> mix)
{
    TOVIX_BINDING_MAIN_THREAD("RemoveMixingTransform");
    AnimationState& state = StateOrRaise(self);
    state.RemoveMixingTransform(GetRefOrRaise(mix));
}

MonoString* AnimationState_Get_Custom_PropName(MonoObject* self)
{
    TOVIX_BINDING_MAIN_THREAD("get_name");
    return scripting_string_new(StateOrRaise(self).GetName());
}

void AnimationState_Set_Custom_PropName(MonoObject* self, ICallString value)
{
    TOVIX_BINDING_MAIN_THREAD("set_name");
    // Renames the state and not the clip it plays.
    StateOrRaise(self).SetName(value.AsUTF8());
}

int AnimationState_Get_Custom_PropBlendMode(MonoObject* self)
{
    TOVIX_BINDING_MAIN_THREAD("get_blendMode");
    return StateOrRaise(self).GetBlendMode();
}

void AnimationState_Set_Custom_PropBlendMode(MonoObject* self, int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_blendMode");
    StateOrRaise(self).SetBlendMode(value);
}

// ---- GameObject --------------------------------------------------------------

void GameObject_CUSTOM_SampleAnimation(ReadOnlyScriptingObjectOfType<Tovix::GameObject> self, ClipArg animation, float time)
{
    TOVIX_BINDING_MAIN_THREAD("SampleAnimation");
    // Every curve is sampled at it and written straight into its property.
    RequireSymmetric("GameObject.SampleAnimation: time", time, kMaxAnimationStateTime);
    Tovix::GameObject& go = GetRefOrRaise(self);
    AnimationClip& clip = GetRefOrRaise(animation);
    // Works without an Animation component or a state: the object and the clip are enough. With no
    // state to give a wrap mode, the clip's own one decides what a time beyond its end means.
    SampleAnimation(go, clip, time, clip.GetWrapMode());
}

// Lists the calls once, as pairs of the script-side name and the function that serves it; X stands
// for whatever the user of the list makes of a pair. A function without an entry cannot be reached
// from scripts. The names are plain text, so the compiler does not notice one that differs from
// the managed declaration. Lines are joined by backslashes, so a // comment inside would swallow
// the entries after it.
#define TOVIX_ANIMATION_ICALLS(X)                                                                                   \
    X("TovixEngine.AnimationEvent::Create", AnimationEvent_CUSTOM_Create)                                          \
    X("TovixEngine.AnimationEvent::Destroy", AnimationEvent_CUSTOM_Destroy)                                        \
    X("TovixEngine.AnimationEvent::get_data", AnimationEvent_Get_Custom_PropData)                                  \
    X("TovixEngine.AnimationEvent::set_data", AnimationEvent_Set_Custom_PropData)                                  \
    X("TovixEngine.AnimationEvent::get_stringParameter", AnimationEvent_Get_Custom_PropStringParameter)            \
    X("TovixEngine.AnimationEvent::set_stringParameter", AnimationEvent_Set_Custom_PropStringParameter)            \
    X("TovixEngine.AnimationEvent::get_floatParameter", AnimationEvent_Get_Custom_PropFloatParameter)              \
    X("TovixEngine.AnimationEvent::set_floatParameter", AnimationEvent_Set_Custom_PropFloatParameter)              \
    X("TovixEngine.AnimationEvent::get_intParameter", AnimationEvent_Get_Custom_PropIntParameter)                  \
    X("TovixEngine.AnimationEvent::set_intParameter", AnimationEvent_Set_Custom_PropIntParameter)                  \
    X("TovixEngine.AnimationEvent::get_objectReferenceParameter", AnimationEvent_Get_Custom_PropObjectReferenceParameter) \
    X("TovixEngine.AnimationEvent::set_objectReferenceParameter", AnimationEvent_Set_Custom_PropObjectReferenceParameter) \
    X("TovixEngine.AnimationEvent::get_functionName", AnimationEvent_Get_Custom_PropFunctionName)                  \
    X("TovixEngine.AnimationEvent::set_functionName", AnimationEvent_Set_Custom_PropFunctionName)                  \
    X("TovixEngine.AnimationEvent::get_time", AnimationEvent_Get_Custom_PropTime)                                  \
    X("TovixEngine.AnimationEvent::set_time", AnimationEvent_Set_Custom_PropTime)                                  \
    X("TovixEngine.AnimationEvent::get_messageOptions", AnimationEvent_Get_Custom_PropMessageOptions)              \
    X("TovixEngine.AnimationEvent::set_messageOptions", AnimationEvent_Set_Custom_PropMessageOptions)              \
    X("TovixEngine.AnimationEvent::get_animationState", AnimationEvent_Get_Custom_PropAnimationState)              \
    X("TovixEngine.AnimationClip::Internal_CreateAnimationClip", AnimationClip_CUSTOM_Internal_CreateAnimationClip) \
    X("TovixEngine.AnimationClip::get_length", AnimationClip_Get_Custom_PropLength)                                \
    X("TovixEngine.AnimationClip::get_startTime", AnimationClip_Get_Custom_PropStartTime)                          \
    X("TovixEngine.AnimationClip::get_stopTime", AnimationClip_Get_Custom_PropStopTime)                            \
    X("TovixEngine.AnimationClip::get_frameRate", AnimationClip_Get_Custom_PropFrameRate)                          \
    X("TovixEngine.AnimationClip::set_frameRate", AnimationClip_Set_Custom_PropFrameRate)                          \
    X("TovixEngine.AnimationClip::SetCurve", AnimationClip_CUSTOM_SetCurve)                                        \
    X("TovixEngine.AnimationClip::INTERNAL_CALL_EnsureQuaternionContinuity",                                       \
      AnimationClip_CUSTOM_INTERNAL_CALL_EnsureQuaternionContinuity)                                                \
    X("TovixEngine.AnimationClip::INTERNAL_CALL_ClearCurves", AnimationClip_CUSTOM_INTERNAL_CALL_ClearCurves)      \
    X("TovixEngine.AnimationClip::get_wrapMode", AnimationClip_Get_Custom_PropWrapMode)                            \
    X("TovixEngine.AnimationClip::set_wrapMode", AnimationClip_Set_Custom_PropWrapMode)                            \
    X("TovixEngine.AnimationClip::AddEvent", AnimationClip_CUSTOM_AddEvent)                                        \
    X("TovixEngine.AnimationClip::INTERNAL_get_localBounds", AnimationClip_CUSTOM_INTERNAL_get_localBounds)        \
    X("TovixEngine.AnimationClip::INTERNAL_set_localBounds", AnimationClip_CUSTOM_INTERNAL_set_localBounds)        \
    X("TovixEngine.AnimationCurve::Init", AnimationCurve_CUSTOM_Init)                                              \
    X("TovixEngine.AnimationCurve::Cleanup", AnimationCurve_CUSTOM_Cleanup)                                        \
    X("TovixEngine.AnimationCurve::Evaluate", AnimationCurve_CUSTOM_Evaluate)                                      \
    X("TovixEngine.AnimationCurve::AddKey", AnimationCurve_CUSTOM_AddKey)                                          \
    X("TovixEngine.AnimationCurve::INTERNAL_CALL_AddKey_Internal", AnimationCurve_CUSTOM_INTERNAL_CALL_AddKey_Internal) \
    X("TovixEngine.AnimationCurve::INTERNAL_CALL_MoveKey", AnimationCurve_CUSTOM_INTERNAL_CALL_MoveKey)            \
    X("TovixEngine.AnimationCurve::RemoveKey", AnimationCurve_CUSTOM_RemoveKey)                                    \
    X("TovixEngine.AnimationCurve::get_length", AnimationCurve_Get_Custom_PropLength)                              \
    X("TovixEngine.AnimationCurve::SetKeys", AnimationCurve_CUSTOM_SetKeys)                                        \
    X("TovixEngine.AnimationCurve::GetKey_Internal", AnimationCurve_CUSTOM_GetKey_Internal)                        \
    X("TovixEngine.AnimationCurve::GetKeys", AnimationCurve_CUSTOM_GetKeys)                                        \
    X("TovixEngine.AnimationCurve::SmoothTangents", AnimationCurve_CUSTOM_SmoothTangents)                          \
    X("TovixEngine.AnimationCurve::get_preWrapMode", AnimationCurve_Get_Custom_PropPreWrapMode)                    \
    X("TovixEngine.AnimationCurve::set_preWrapMode", AnimationCurve_Set_Custom_PropPreWrapMode)                    \
    X("TovixEngine.AnimationCurve::get_postWrapMode", AnimationCurve_Get_Custom_PropPostWrapMode)                  \
    X("TovixEngine.AnimationCurve::set_postWrapMode", AnimationCurve_Set_Custom_PropPostWrapMode)                  \
    X("TovixEngine.Animation::get_clip", Animation_Get_Custom_PropClip)                                            \
    X("TovixEngine.Animation::set_clip", Animation_Set_Custom_PropClip)                                            \
    X("TovixEngine.Animation::get_playAutomatically", Animation_Get_Custom_PropPlayAutomatically)                  \
    X("TovixEngine.Animation::set_playAutomatically", Animation_Set_Custom_PropPlayAutomatically)                  \
    X("TovixEngine.Animation::get_wrapMode", Animation_Get_Custom_PropWrapMode)                                    \
    X("TovixEngine.Animation::set_wrapMode", Animation_Set_Custom_PropWrapMode)                                    \
    X("TovixEngine.Animation::INTERNAL_CALL_Stop", Animation_CUSTOM_INTERNAL_CALL_Stop)                            \
    X("TovixEngine.Animation::Internal_StopByName", Animation_CUSTOM_Internal_StopByName)                          \
    X("TovixEngine.Animation::Internal_RewindByName", Animation_CUSTOM_Internal_RewindByName)                      \
    X("TovixEngine.Animation::INTERNAL_CALL_Rewind", Animation_CUSTOM_INTERNAL_CALL_Rewind)                        \
    X("TovixEngine.Animation::INTERNAL_CALL_Sample", Animation_CUSTOM_INTERNAL_CALL_Sample)                        \
    X("TovixEngine.Animation::get_isPlaying", Animation_Get_Custom_PropIsPlaying)                                  \
    X("TovixEngine.Animation::IsPlaying", Animation_CUSTOM_IsPlaying)                                              \
    X("TovixEngine.Animation::Play", Animation_CUSTOM_Play)                                                        \
    X("TovixEngine.Animation::CrossFade", Animation_CUSTOM_CrossFade)                                              \
    X("TovixEngine.Animation::Blend", Animation_CUSTOM_Blend)                                                      \
    X("TovixEngine.Animation::CrossFadeQueued", Animation_CUSTOM_CrossFadeQueued)                                  \
    X("TovixEngine.Animation::PlayQueued", Animation_CUSTOM_PlayQueued)                                            \
    X("TovixEngine.Animation::AddClip", Animation_CUSTOM_AddClip)                                                  \
    X("TovixEngine.Animation::RemoveClip", Animation_CUSTOM_RemoveClip)                                            \
    X("TovixEngine.Animation::GetClipCount", Animation_CUSTOM_GetClipCount)                                        \
    X("TovixEngine.Animation::RemoveClip2", Animation_CUSTOM_RemoveClip2)                                          \
    X("TovixEngine.Animation::PlayDefaultAnimation", Animation_CUSTOM_PlayDefaultAnimation)                        \
    X("TovixEngine.Animation::INTERNAL_CALL_SyncLayer", Animation_CUSTOM_INTERNAL_CALL_SyncLayer)                  \
    X("TovixEngine.Animation::GetState", Animation_CUSTOM_GetState)                                                \
    X("TovixEngine.Animation::GetStateAtIndex", Animation_CUSTOM_GetStateAtIndex)                                  \
    X("TovixEngine.Animation::GetStateCount", Animation_CUSTOM_GetStateCount)                                      \
    X("TovixEngine.Animation::get_animatePhysics", Animation_Get_Custom_PropAnimatePhysics)                        \
    X("TovixEngine.Animation::set_animatePhysics", Animation_Set_Custom_PropAnimatePhysics)                        \
    X("TovixEngine.Animation::get_animateOnlyIfVisible", Animation_Get_Custom_PropAnimateOnlyIfVisible)            \
    X("TovixEngine.Animation::set_animateOnlyIfVisible", Animation_Set_Custom_PropAnimateOnlyIfVisible)            \
    X("TovixEngine.Animation::get_cullingType", Animation_Get_Custom_PropCullingType)                              \
    X("TovixEngine.Animation::set_cullingType", Animation_Set_Custom_PropCullingType)                              \
    X("TovixEngine.Animation::INTERNAL_get_localBounds", Animation_CUSTOM_INTERNAL_get_localBounds)                \
    X("TovixEngine.Animation::INTERNAL_set_localBounds", Animation_CUSTOM_INTERNAL_set_localBounds)                \
    X("TovixEngine.AnimationState::get_enabled", AnimationState_Get_Custom_PropEnabled)                            \
    X("TovixEngine.AnimationState::set_enabled", AnimationState_Set_Custom_PropEnabled)                            \
    X("TovixEngine.AnimationState::get_weight", AnimationState_Get_Custom_PropWeight)                              \
    X("TovixEngine.AnimationState::set_weight", AnimationState_Set_Custom_PropWeight)                              \
    X("TovixEngine.AnimationState::get_wrapMode", AnimationState_Get_Custom_PropWrapMode)                          \
    X("TovixEngine.AnimationState::set_wrapMode", AnimationState_Set_Custom_PropWrapMode)                          \
    X("TovixEngine.AnimationState::get_time", AnimationState_Get_Custom_PropTime)                                  \
    X("TovixEngine.AnimationState::set_time", AnimationState_Set_Custom_PropTime)                                  \
    X("TovixEngine.AnimationState::get_normalizedTime", AnimationState_Get_Custom_PropNormalizedTime)              \
    X("TovixEngine.AnimationState::set_normalizedTime", AnimationState_Set_Custom_PropNormalizedTime)              \
    X("TovixEngine.AnimationState::get_speed", AnimationState_Get_Custom_PropSpeed)                                \
    X("TovixEngine.AnimationState::set_speed", AnimationState_Set_Custom_PropSpeed)                                \
    X("TovixEngine.AnimationState::get_normalizedSpeed", AnimationState_Get_Custom_PropNormalizedSpeed)            \
    X("TovixEngine.AnimationState::set_normalizedSpeed", AnimationState_Set_Custom_PropNormalizedSpeed)            \
    X("TovixEngine.AnimationState::get_length", AnimationState_Get_Custom_PropLength)                              \
    X("TovixEngine.AnimationState::get_layer", AnimationState_Get_Custom_PropLayer)                                \
    X("TovixEngine.AnimationState::set_layer", AnimationState_Set_Custom_PropLayer)                                \
    X("TovixEngine.AnimationState::get_clip", AnimationState_Get_Custom_PropClip)                                  \
    X("TovixEngine.AnimationState::AddMixingTransform", AnimationState_CUSTOM_AddMixingTransform)                  \
    X("TovixEngine.AnimationState::RemoveMixingTransform", AnimationState_CUSTOM_RemoveMixingTransform)            \
    X("TovixEngine.AnimationState::get_name", AnimationState_Get_Custom_PropName)                                  \
    X("TovixEngine.AnimationState::set_name", AnimationState_Set_Custom_PropName)                                  \
    X("TovixEngine.AnimationState::get_blendMode", AnimationState_Get_Custom_PropBlendMode)                        \
    X("TovixEngine.AnimationState::set_blendMode", AnimationState_Set_Custom_PropBlendMode)                        \
    X("TovixEngine.GameObject::SampleAnimation", GameObject_CUSTOM_SampleAnimation)

// Expands the list inside the unnamed namespace, where the functions it names are visible. The tag
// Animations is part of the name of the registration function called below, so the two must change
// together.
TOVIX_ICALL_TABLES(Animations, TOVIX_ANIMATION_ICALLS)
} // namespace

// The way in for the animation module: the functions above have internal linkage and reach the
// script runtime through this call. It has to run before a script uses one of the listed methods.
void ExportAnimations()
{
    RegisterAnimationsTable();
}
