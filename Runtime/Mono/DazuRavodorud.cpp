/*
 * Joins a native component to a managed script object and calls the script's methods for
 * lifecycle, per-frame, message, image, audio and GUI events. SetScript or SetClass leads to
 * RebuildMonoInstance, which takes a shared class cache, points the callback table into it and
 * creates or adopts the managed object. AddToManager then links the component only into the
 * managers whose callbacks the script has, and RemoveFromManager undoes this. Start runs late,
 * just before the first callback that needs it. A script call can destroy the component, so
 * methods note the instance ID first and ask StillAlive before they touch members again.
 */
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Math/FiniteChecks.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <cmath>
#include <limits>
#include "Runtime/Interfaces/AudioCustomFilter.h"
#include "Runtime/BaseClasses/ComponentWithScript.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/DazuRavodorudAnimationBinding.h"
#include "Runtime/Mono/MissingScriptWords.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Mono/ScriptFieldCommands.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Misc/MiscCore/GameObjectQueries.h"
#include "Runtime/GameCode/DelayedCallUtility.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingMethodFiltering.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Depth of the managed default constructors that RebuildMonoInstance is running on this thread. It
// is a count and not a flag because a constructor may create another script object: two nested
// ones give 2, and leaving the inner one must not look like leaving both.
thread_local int tInConstructorCounter = 0;

// Names both the profiler sample and the graphics device event that RenderImageFilter opens around
// the script's filter.
ProfilerInformation gMonoImageFxProfile("Camera.ImageEffect", kProfilerRender);

// Runs everywhere the due start may come first: early, fixed-step, after-update.
const int kDelayedStartModes = kRunFixedFrameRate | kRunDynamicFrameRate | kRunStartupFrame;
// The delay AddToManager gives the queued start call: below zero, so it asks for a time already
// past.
const float kDueAtOnce = -10.0f;

// Runtime type codes of declared parameters.
enum
{
    // These are the element type numbers of the CLI metadata format, as Mono's MonoTypeEnum has
    // them, so they cannot be renumbered. The numeric range test in InvokeMethodOrCoroutineChecked
    // relies on the same order: 2 is boolean and 13 is double.
    kTypeInt32 = 8,
    kTypeFloat = 12,
    kTypeDouble = 13,
    kTypeString = 14,
    kTypeValueType = 17,
    kTypeClass = 18,
    kTypeObject = 28
};

// The object may be gone after a script call: its ID is looked up again
// before the object is read.
bool StillAlive(const DazuRavodorud* self, int instanceID)
{
    // The pointer comparison must come first: self is read only once its ID is known to lead to
    // this same address. The second test also rejects a component whose managed object is missing
    // or no longer points to a native one.
    return Object::IDToPointer(instanceID) == self && self->IsInstanceAlive();
}

void LogWarning(const std::string& message, int instanceID)
{
    DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kLogModeWarning, instanceID);
}

void LogError(const std::string& message, int instanceID)
{
    DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kLogModeError, instanceID);
}

// On the loading thread the script may be read in the same batch and not be
// integrated yet: the thread-safe look-up reads it from its file then.
MonoScript* LoadedScript(int instanceID)
{
    // The class check guards the cast, since an ID can resolve to an object of another kind. ID 0
    // gives null without a look-up.
    Object* object = instanceID != 0 ? InstanceIDToObjectThreadSafe(instanceID) : nullptr;
    return object != nullptr && object->IsDerivedFrom(ClassID(MonoScript)) ? static_cast<MonoScript*>(object) : nullptr;
}

const CommonScriptingClasses* Common()
{
    // Callers must expect null, because without a scripting manager there are no common classes.
    // The pointer leads into the manager and must not be kept beyond its life.
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

int TypeCodeOfClass(MonoClass* klass)
{
    return scripting_type_get_type(scripting_class_get_type(klass));
}

bool ReturnsEnumerator(ScriptingMethodMono method)
{
    // Looks at the declared return type, not at the returned object, and wants exactly this class.
    // A method declared to return a plain object starts no coroutine, even when it hands back an
    // enumerator.
    const CommonScriptingClasses* common = Common();
    MonoType* returnType = scripting_method_get_returntype(method);
    return common != nullptr && common->iEnumerator != nullptr && returnType != nullptr &&
           scripting_class_from_type(returnType) == common->iEnumerator;
}
} // namespace

int SaturatingDoubleToInt32(double value)
{
    return DoubleToIntSaturated(value);
}

namespace
{
MonoObject* CallTypeHelper(ScriptingMethodMono method, MonoClass* klass)
{
    // The helper is invoked without a target object, so it has to be a static managed method whose
    // one argument is the System.Type of klass. A helper that was not found and a null class both
    // give null.
    if (method.IsNull() || klass == nullptr)
        return nullptr;
    ScriptingInvocation invocation(method);
    invocation.arguments.AddObject(scripting_class_get_object(klass));
    return invocation.Invoke();
}
} // namespace

MonoArray* RequiredComponentsOf(MonoClass* klass)
{
    const CommonScriptingClasses* common = Common();
    // The cast relies on the managed helper being declared to return an array. Null means that no
    // answer could be had, so callers must test for it before reading a length.
    return common != nullptr ? reinterpret_cast<MonoArray*>(CallTypeHelper(common->getRequiredComponents, klass)) : nullptr;
}

MonoArray* RequiredComponentsOf(DazuRavodorud* behaviour)
{
    return behaviour != nullptr ? RequiredComponentsOf(behaviour->GetClass()) : nullptr;
}

MonoClass* GetParentTypeDisallowingMultipleInclusion(MonoClass* klass)
{
    const CommonScriptingClasses* common = Common();
    // The helper answers with a System.Type object, which is turned back into a class. A null
    // answer stays null and is not converted.
    MonoObject* type = common != nullptr ? CallTypeHelper(common->getParentTypeDisallowingMultipleInclusion, klass) : nullptr;
    return type != nullptr ? scripting_class_from_systemtypeinstance(type) : nullptr;
}

int GetDazuRavodorudInConstructor()
{
    // Above zero while a script's default constructor, started by RebuildMonoInstance, is running
    // on the calling thread. Other threads do not show up here.
    return tInConstructorCounter;
}

bool IsInstanceValid(MonoObject* object)
{
    // A managed object can outlive its native half. Its cached native pointer is null then, so a
    // non-null reference alone is not enough.
    return object != nullptr && Scripting::GetCachedPtrFromScriptingWrapper(object) != nullptr;
}

// Starts without class, callback table or managed object; SetScript or SetClass supplies them. The
// callback table is a pointer into the class cache, so the two are set and cleared together. Each
// link carries this pointer as its data, which is how a manager's list gets back to the component.
DazuRavodorud::DazuRavodorud(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode)
    , m_ClassCache(nullptr)
    , m_Callbacks(nullptr)
    , m_UpdateLink(this)
    , m_FixedUpdateLink(this)
    , m_LateUpdateLink(this)
    , m_OnGUILink(this)
    , m_RenderObjectLink(this)
    , m_ScriptAudioFilter(nullptr)
    , m_OwnGUIState(nullptr)
    , m_AwakeCalled(false)
    , m_StartCalled(false)
    , m_GUILayoutOn(true)
    , m_InDestroy(false)
{
}

DazuRavodorud::~DazuRavodorud()
{
    // First: the mixer thread runs the audio filter's callback on this
    // behaviour's script object, and deleting the filter waits for a
    // callback that runs now.
    delete m_ScriptAudioFilter;
    m_ScriptAudioFilter = nullptr;
    // Covers the cutting of the managed link, the release of the cache and the end of the
    // coroutines, so object creation on other threads does not run in between.
    LockObjectCreation();
    if (GetInstance() != nullptr)
        SetCachedScriptingObject(nullptr);
    // The table belongs to the class cache, so the pointer goes before the reference that keeps
    // the table in memory.
    m_Callbacks = nullptr;
    ReleaseScriptCache();
    StopAllCoroutines();
    UnlockObjectCreation();
    delete m_OwnGUIState;
    UnlinkFromManagers();
    // Takes the front element anew each time, because DetachCoroutine changes the list. The loop
    // ends only if that call takes the front node out.
    while (!m_CoroutineList.empty())
        DetachCoroutine(*m_CoroutineList.front()->GetData());
}

// ---- Stored form: the behaviour part, the script and the own name ----------

template<class TransferFunction>
void DazuRavodorud::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The reference is read into a copy on purpose. SetScript compares the new ID with m_Script
    // and returns early when they are equal, so reading straight into the member would make a load
    // look like no change and build no managed object.
    PPtr<MonoScript> script = m_Script;
    transfer.Transfer(script, "m_Script");
    transfer.Transfer(m_Name, "m_Name", 1);
    transfer.Align();
    if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        // A remapping transfer also visits references just to look at them. The script is applied
        // only in the pass that writes changed references back.
        if (transfer.IsWritingBack())
            SetScript(script);
    }
    else if (transfer.IsReading())
        SetScript(script);
    // A byte-swapping write stores no script fields.
    if constexpr (!std::is_same_v<TransferFunction, StreamedBinaryWrite<true>>)
    {
        // Has to follow SetScript, which builds the managed object and the class cache used here.
        // With a missing script there is no instance, and only the script reference and the name
        // are transferred.
        if (MonoObject* instance = GetInstance())
        {
            // Renames registered for the script class apply to its stored fields.
            if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
                transfer.OverrideRootTypeName(scripting_class_get_name(GetClass()));
            // A serialization hook may destroy this script at once: the hooks
            // after the destruction are skipped, and nothing of this script is
            // read once the fields are done.
            ScriptHookOwnerScope owner(GetInstanceID());
            TransferScriptingObject(transfer, instance, GetClass(), m_ClassCache);
        }
    }
}

IMPLEMENT_OBJECT_SERIALIZE(DazuRavodorud)
IMPLEMENT_CLASS_HAS_INIT(DazuRavodorud)

namespace
{
// Only script components link a node into the render manager's list.
void InvokeOnRenderObjectOf(Behaviour& behaviour)
{
    static_cast<DazuRavodorud&>(behaviour).InvokeOnRenderObject();
}
} // namespace

namespace
{
// The GUI manager's list holds only script components with OnGUI.
bool GUIScriptUsesLayout(BehaviourListNode& node)
{
    return static_cast<DazuRavodorud*>(node.GetData())->GetUseGUILayout();
}

bool GUIScriptDoGUI(void* script, int layoutType, int skinMode)
{
    // The GUI manager knows the layout type only as an int, so it becomes the enum again here.
    return static_cast<DazuRavodorud*>(script)->DoGUI(DazuRavodorud::GUILayoutType(layoutType), skinMode);
}

ObjectGUIState& GUIScriptGetState(void* script)
{
    return static_cast<DazuRavodorud*>(script)->GetObjectGUIState();
}

GUIManager::GUIObjectWrapper WrapGUIScript(BehaviourListNode& node)
{
    GUIManager::GUIObjectWrapper wrapper;
    wrapper.object = static_cast<DazuRavodorud*>(node.GetData());
    // The ID travels beside the raw pointer, so a holder of the wrapper has a way to tell whether
    // the object still exists after script code has run.
    wrapper.instanceID = node.GetData()->GetInstanceID();
    wrapper.doGUI = &GUIScriptDoGUI;
    wrapper.getState = &GUIScriptGetState;
    return wrapper;
}
} // namespace

namespace
{
// By the script object's class, not the script asset: a component of a class
// derived from the script's class matches too.
bool ScriptComponentRunsScript(const Tovix::Component& component, const Object* script)
{
    // Both class checks come before the unchecked casts below.
    if (!component.IsDerivedFrom(ClassID(DazuRavodorud)) || !script->IsDerivedFrom(ClassID(MonoScript)))
        return false;
    MonoClass* scriptClass = static_cast<const MonoScript*>(script)->GetClass();
    MonoObject* instance = static_cast<const DazuRavodorud&>(component).GetInstance();
    // A script whose class is not available, or a component without a managed object, matches
    // nothing.
    if (scriptClass == nullptr || instance == nullptr)
        return false;
    MonoClass* own = scripting_object_get_class(instance);
    // The match goes one way. If B derives from A, a component running B matches script A, but a
    // component running A does not match script B.
    return own == scriptClass || scripting_class_is_subclass_of(own, scriptClass);
}
} // namespace

namespace
{
// Batches of freshly read or activated objects wake script components in
// their scripts' execution order.
int ExecutionOrderOfScriptComponent(Object& object)
{
    // The cast is unchecked, so the caller must pass script components only. Without a script the
    // order is 0, the same default that AddToManager uses.
    MonoScript* script = static_cast<DazuRavodorud&>(object).GetScriptPtr();
    return script != nullptr ? script->GetExecutionOrder() : 0;
}
} // namespace

void DazuRavodorud::InitializeClass()
{
    // Hands this class's functions to systems that call script components through plain function
    // pointers. They must be in place before those systems meet a script component.
    SetComponentRunsScriptCall(&ScriptComponentRunsScript);
    SetScriptExecutionOrderCallback(&ExecutionOrderOfScriptComponent);
    Tovix::GameObject::RegisterAllMessagesHandler(ClassID(DazuRavodorud), &DazuRavodorud::HandleNotifications,
                                                  &DazuRavodorud::CanHandleNotifications);
    InitializeDazuRavodorudAnimationBindingInterface();
    RenderManager::SetInvokeOnRenderObject(&InvokeOnRenderObjectOf);
    GUIManager::ScriptParticipant participant;
    participant.usesLayout = &GUIScriptUsesLayout;
    participant.wrap = &WrapGUIScript;
    GUIManager::SetScriptParticipant(participant);
}

void DazuRavodorud::CleanupClass()
{
    SetComponentRunsScriptCall(nullptr);
    SetScriptExecutionOrderCallback(nullptr);
    CleanupDazuRavodorudAnimationBindingInterface();
    RenderManager::SetInvokeOnRenderObject(nullptr);
    GUIManager::SetScriptParticipant(GUIManager::ScriptParticipant());
}

// ---- Binding ---------------------------------------------------------------

MonoScript* DazuRavodorud::GetScriptPtr() const
{
    // Looked up by ID on each call and not cached, so the answer can change between calls. Null
    // covers an unset reference, a script that cannot be found and an object that is not a script.
    return LoadedScript(m_Script.GetInstanceID());
}

int DazuRavodorud::GetScriptType() const
{
    return m_ClassCache != nullptr ? int(m_ClassCache->scriptType) : -1;
}

MonoClass* DazuRavodorud::GetClass() const
{
    return m_ClassCache != nullptr ? m_ClassCache->klass : nullptr;
}

bool DazuRavodorud::IsScriptableObject() const
{
    // These objects live without a game object. AwakeFromLoad therefore calls their Awake and
    // kAddToManager slots directly, and WillUnloadScriptableObject and WillDestroyComponent call
    // the removal slots that RemoveFromManager handles for components.
    const int type = GetScriptType();
    return type == kScriptTypeScriptableObjectDerived || type == kScriptTypeEditorScriptableObjectDerived;
}

bool DazuRavodorud::IsInstanceAlive() const
{
    return IsInstanceValid(GetInstance());
}

ScriptingMethodMono DazuRavodorud::Slot(int slot) const
{
    // The table holds the fixed callbacks first and the message handlers after them, so message 5
    // sits at kFixedCallbackCount + 5. The index is not checked here and must be valid for the
    // table. Without a table the Null method comes back, and callers skip the call.
    return m_Callbacks != nullptr ? m_Callbacks[slot] : ScriptingMethodMono::Null;
}

void DazuRavodorud::ReleaseScriptCache()
{
    // Gives back the one reference taken by AcquireMonoScriptCache. Both callers clear m_Callbacks
    // first, since this may free the table it points into.
    if (m_ClassCache != nullptr)
        m_ClassCache->Release();
    m_ClassCache = nullptr;
}

void DazuRavodorud::ReleaseMonoInstance()
{
    // Order matters here: first the managed object is let go, then the table pointer, then the
    // cache that owns the table. A second call finds everything null and does nothing.
    if (GetInstance() != nullptr)
        SetCachedScriptingObject(nullptr);
    m_Callbacks = nullptr;
    ReleaseScriptCache();
}

// The warning's names come only from objects already in memory, awake or
// still waiting in the activation queue: following a reference could load,
// or wake early, an object of a batch that is being woken.
static const Object* InMemory(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    if (Object* object = Object::IDToPointer(instanceID))
        return object;
    PersistentManager* manager = GetPersistentManagerPtr();
    return manager != nullptr ? manager->GetFromActivationQueue(instanceID) : nullptr;
}

static const Tovix::GameObject* LoadedGameObjectOf(const DazuRavodorud& behaviour)
{
    return dynamic_cast<const Tovix::GameObject*>(InMemory(behaviour.GetGameObjectInstanceID()));
}

void DazuRavodorud::WarnMissingScript()
{
    // The class is tested, not the script reference: a reference that is set but leads to no
    // usable class is reported too. Outside play it stays silent.
    if (GetClass() == nullptr && IsWorldPlaying())
        LogWarning(MissingScriptWarning(dynamic_cast<const MonoScript*>(InMemory(m_Script.GetInstanceID())),
                                        LoadedGameObjectOf(*this)),
                   GetInstanceID());
}

void DazuRavodorud::SetScript(const PPtr<MonoScript>& script, MonoObject* instance)
{
    // The same script ID rebuilds nothing, and an instance passed in is then not connected either.
    // Only a class that is still missing gets its warning again.
    if (script.GetInstanceID() == m_Script.GetInstanceID())
    {
        WarnMissingScript();
        return;
    }
    // Must be stored before GetScriptPtr below, which resolves this member.
    m_Script = script;
    const bool added = IsAddedToManager();
    // The old script leaves the managers while its own table and managed object are still there,
    // so its removal callbacks can run. AddToManager afterwards links by the callbacks of the new
    // class.
    if (added)
        RemoveFromManager();
    MonoScript* loaded = GetScriptPtr();
    RebuildMonoInstance(loaded != nullptr ? loaded->GetClass() : nullptr, instance, loaded);
    if (added)
        AddToManager();
}

void DazuRavodorud::SetClass(MonoClass* klass, MonoObject* instance)
{
    if (klass == nullptr)
    {
        WarnMissingScript();
        return;
    }
    ScriptingManager* manager = GetScriptingManagerPtr();
    // A class that has a script asset goes through SetScript, so that m_Script and the managed
    // object agree. A class without one is built directly from the class further down, and
    // m_Script stays as it is.
    if (MonoScript* script = manager != nullptr ? manager->GetMonoScriptManager().FindRuntimeScript(klass) : nullptr)
    {
        const bool valid = IsValidScriptType(MonoScriptType(script->GetScriptType()));
        if (valid && script->GetClass() != nullptr)
        {
            SetScript(script, instance);
            return;
        }
        const std::string name = scripting_class_get_name(klass);
        if (!valid)
            ErrorString(("Instance of " + name + " couldn't be created. The the script class needs to derive from ScriptableObject.").c_str());
        else
            ErrorString(("Instance of " + name + " couldn't be created. All script needs to successfully compile first!").c_str());
    }
    RebuildMonoInstanceFromScriptChange(klass, instance);
}

void DazuRavodorud::RebuildMonoInstanceFromScriptChange(MonoClass* klass, MonoObject* instance)
{
    const bool added = IsAddedToManager();
    if (added)
        RemoveFromManager();
    // When m_Script leads to a script, RebuildMonoInstance takes that script's class in place of
    // klass. The argument counts only when no script is found.
    RebuildMonoInstance(klass, instance, GetScriptPtr());
    if (added)
        AddToManager();
}

// Drops the old managed object, takes the class cache and then either adopts the given object or
// creates one. Callers take the component out of its managers first, as the old callback table is
// gone after the first line.
void DazuRavodorud::RebuildMonoInstance(MonoClass* klass, MonoObject* instance, MonoScript* script)
{
    ReleaseMonoInstance();
    if (script != nullptr)
        klass = script->GetClass();
    // Takes one reference, which ReleaseScriptCache gives back. A null cache is treated below as a
    // missing script.
    m_ClassCache = AcquireMonoScriptCache(klass, 0, this);
    const MonoScriptType type = m_ClassCache != nullptr ? m_ClassCache->scriptType : kScriptTypeScriptMissing;
    if (!IsValidScriptType(type))
    {
        if (IsWorldPlaying())
            LogWarning(type == kScriptTypeScriptMissing ? MissingScriptWarning(script, LoadedGameObjectOf(*this))
                                                        : FormatScriptTypeError(type, GetScriptFullClassName()),
                       GetInstanceID());
        // The cache, if there is one, stays held, so GetClass and GetScriptType still answer.
        // Managed object and callback table stay null, which makes Slot answer Null and turns the
        // callbacks into no-ops.
        return;
    }
    // Points into the cache's own array and is valid only while this component holds its reference
    // to the cache.
    m_Callbacks = m_ClassCache->methods.data();
    if (instance != nullptr)
    {
        // An object that already exists is only connected. Its constructor is not called here.
        Scripting::ConnectScriptingWrapperToObject(instance, this);
        return;
    }
    // This only allocates the object. Its constructor runs separately below, once the native side
    // is connected.
    MonoObject* created = scripting_object_new(klass);
    if (created == nullptr)
    {
        if (IsWorldPlaying())
            LogWarning("The script behaviour '" + GetScriptFullClassName() + "' could not be instantiated!", GetInstanceID());
        return;
    }
    // Connected before the constructor runs, so code in the constructor and in field initialisers
    // already finds the native component behind its object.
    Scripting::ConnectScriptingWrapperToObject(created, this);
    MonoException* exception = nullptr;
    // An exception comes back through the out parameter and does not unwind this function, so the
    // decrement is reached in that case too.
    ++tInConstructorCounter;
    scripting_object_invoke_default_constructor(created, &exception);
    --tInConstructorCounter;
    // A constructor that threw is only logged. The object stays connected and goes on being used
    // with whatever fields it had set by then.
    if (exception != nullptr)
        Scripting::LogException(exception, GetInstanceID());
}

// The names of script components in messages and displays (the game object
// queries sit below).
static const bool sScriptClassNameInstalled = (SetScriptClassNameCall([](const Object& component, bool fullName) {
    const DazuRavodorud& script = static_cast<const DazuRavodorud&>(component);
    return fullName ? script.GetScriptFullClassName() : script.GetScriptClassName();
}), true);

// Clones of script components get their managed instance here (cloning sits below).
static const bool sPrepareScriptCloneInstalled = (SetPrepareScriptCloneCall([](Object& copy, Object& source) {
    static_cast<DazuRavodorud&>(copy).SetScriptingDataFrom(static_cast<DazuRavodorud&>(source));
}), true);

void DazuRavodorud::SetScriptingDataFrom(const DazuRavodorud& other)
{
    // Gives this object its own managed instance of the same script; field values are not copied
    // here. A source without a script asset passes on its bare class.
    if (other.GetScriptPtr() != nullptr)
        SetScript(other.m_Script);
    else
        SetClass(other.GetClass());
}

bool DazuRavodorud::WillUnloadScriptableObject()
{
    // With no script or no managed object there is nothing to call, and the answer is that
    // unloading may go on.
    if (m_Script.IsNull() || GetScriptPtr() == nullptr || GetInstance() == nullptr)
        return true;
    const int id = GetInstanceID();
    if (IsScriptableObject())
    {
        InvokeSlotChecked(kRemoveFromManager);
        if (StillAlive(this, id))
            InvokeSlotChecked(kRemoveFromManagerInternal);
    }
    // False tells the caller that the callbacks have already destroyed the object, so it must not
    // be touched again.
    return StillAlive(this, id);
}

std::string DazuRavodorud::GetScriptClassName() const
{
    // The script asset's name comes first, and the class name stands in when the asset cannot be
    // found. With neither, the result is empty.
    if (MonoScript* script = GetScriptPtr())
        return script->GetScriptClassName();
    if (MonoClass* klass = GetClass())
        return scripting_class_get_name(klass);
    return std::string();
}

std::string DazuRavodorud::GetScriptFullClassName() const
{
    if (MonoScript* script = GetScriptPtr())
        return script->GetScriptFullClassName();
    MonoClass* klass = GetClass();
    if (klass == nullptr)
        return std::string();
    const std::string nameSpace = scripting_class_get_namespace(klass);
    const std::string name = scripting_class_get_name(klass);
    // Namespace "Game" and class "Door" give "Game.Door". Without a namespace the dot is left out
    // and the result is "Door".
    return nameSpace.empty() ? name : nameSpace + "." + name;
}

const char* DazuRavodorud::GetName() const
{
    // A component on a game object leaves its name to the base class. Only an object without one
    // uses the stored m_Name, and the returned pointer then lasts until that string changes.
    // SetName makes the same choice, so the two stay in step.
    if (GetGameObjectPtr() != nullptr)
        return Super::GetName();
    return m_Name.c_str();
}

void DazuRavodorud::SetName(const char* name)
{
    if (GetGameObjectPtr() != nullptr)
        Super::SetName(name);
    else
        m_Name = name != nullptr ? name : "";
}

// ---- Lifecycle ---------------------------------------------------------------

bool DazuRavodorud::InvokeSlotChecked(int slot)
{
    // A missing method counts as success, so CallAwake does not switch off a script that simply
    // has no Awake. Unlike CallMethodIfAvailable this does not ask for an active game object,
    // which the removal and destroy callbacks depend on.
    const ScriptingMethodMono method = Slot(slot);
    if (method.IsNull())
        return true;
    ScriptingInvocationNoArgs invocation(method);
    invocation.object = GetInstance();
    invocation.logInstanceID = GetInstanceID();
    invocation.InvokeChecked();
    // Only the local invocation is read here, because the method may have destroyed this
    // component.
    return invocation.exception == nullptr;
}

void DazuRavodorud::CallAwake()
{
    // Set before the call, so an Awake that leads back into AwakeFromLoad or AddToManager does not
    // run a second time.
    m_AwakeCalled = true;
    // An Awake that throws is switched off, unless it destroyed itself first.
    const int id = GetInstanceID();
    if (!InvokeSlotChecked(kAwake) && StillAlive(this, id))
        SetEnabled(false);
}

// Chooses who wakes the script. Without a managed object only the base class acts; an enabled
// component on an active object is woken in AddToManager; a disabled component on an active
// object, and a scriptable object, are woken here. On an inactive game object Awake waits for a
// later call.
void DazuRavodorud::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Tovix::GameObject* go = GetGameObjectPtr();
    // The supported messages depend on the script's methods (see CalculateSupportedMessages), so
    // what was worked out before the load may no longer hold.
    if (go != nullptr)
        go->SetSupportedMessagesDirty();
    if (GetInstance() == nullptr)
    {
        Super::AwakeFromLoad(mode);
        return;
    }
    const int id = GetInstanceID();
    const bool active = go != nullptr && go->IsActive();
    if ((mode & kAnimationAwakeFromLoad) != 0 && active)
    {
        CallMethodIfAvailable(kOnDidApplyAnimationProperties);
        if (!StillAlive(this, id))
            return;
    }
    // Awake is not called here on this route, because AddToManager calls it after the links are
    // made.
    if (GetEnabled() && active)
    {
        Super::AwakeFromLoad(mode);
        return;
    }
    // A disabled component on an active object gets its Awake here but no kAddToManager call. A
    // scriptable object gets both, as no manager will add it later.
    if (!m_AwakeCalled && (active || IsScriptableObject()))
    {
        CallAwake();
        if (!StillAlive(this, id))
            return;
        if (IsScriptableObject())
        {
            InvokeSlotChecked(kAddToManager);
            if (!StillAlive(this, id))
                return;
        }
    }
    Super::AwakeFromLoad(mode);
}

void DazuRavodorud::AddToManager()
{
    if (GetInstance() == nullptr)
        return;
    const int id = GetInstanceID();
    // Start is only queued at this point. The first per-frame callback also goes through
    // EnsureStarted, so whichever comes first runs it and m_StartCalled stops the other. This
    // covers scripts that have Start but no Update.
    if ((HasSlot(kCoroutineStart) || HasSlot(kCoroutineMain)) &&
        GetManagerPtrFromContext(ManagerContext::kDelayedCallManager) != nullptr)
        CallDelayed(&DazuRavodorud::DelayedStartCall, PPtr<Object>(this), kDueAtOnce, nullptr, 0.0f, nullptr,
                    kDelayedStartModes);

    MonoScript* script = GetScriptPtr();
    const int order = script != nullptr ? script->GetExecutionOrder() : 0;
    // Each link is made only when the script has the method, so a script without Update costs
    // nothing in that manager's loop. The order comes from the script asset and is 0 without one.
    if (HasSlot(kUpdate))
        GetBehaviourManager().AddBehaviour(m_UpdateLink, order);
    if (HasSlot(kFixedUpdate))
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateLink, order);
    if (HasSlot(kLateUpdate))
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateLink, order);
    if (HasSlot(kRenderObject))
        if (RenderManager* renderManager = GetRenderManagerPtr())
            renderManager->GetRenderObjectBehaviours().push_back(m_RenderObjectLink);
    if (HasSlot(kGUI))
        if (GUIManager* guiManager = GetGUIManagerPtr())
            guiManager->AddGUIScript(m_OnGUILink);

    // Awake may destroy or disable the component. In both cases the enable callback and the camera
    // and audio filters below must not follow.
    if (!m_AwakeCalled)
    {
        CallAwake();
        if (!StillAlive(this, id) || !GetEnabled())
            return;
    }
    if (HasSlot(kAddToManager))
    {
        CallMethodIfAvailable(kAddToManager);
        if (!StillAlive(this, id) || !GetEnabled())
            return;
    }
    AddExternalDependencyCallbacksToManagers();
}

Camera* DazuRavodorud::ImageFilterCamera() const
{
    // The camera must sit on the same game object and be of exactly the Camera class. Scripts
    // without the image callback get null, so nothing is attached for them.
    Tovix::GameObject* go = GetGameObjectPtr();
    if (!HasSlot(kRenderImageFilter) || go == nullptr)
        return nullptr;
    return static_cast<Camera*>(go->QueryComponentExactTypeImplementation(ClassID(Camera)));
}

void DazuRavodorud::AddExternalDependencyCallbacksToManagers()
{
    if (Camera* camera = ImageFilterCamera())
    {
        const CommonScriptingClasses* common = Common();
        const ScriptingMethodMono method = Slot(kRenderImageFilter);
        // An attribute class that was not found is null and counts as not carried.
        auto carries = [&method](MonoClass* attribute) {
            return attribute != nullptr && scripting_method_has_attribute(method, attribute);
        };
        // The filter is registered by component and function. RemoveFromManager builds one from
        // the same two values and leaves out the flags.
        camera->AddImageFilter(ImageFilter(this, &DazuRavodorud::RenderImageFilter,
                                           common != nullptr && carries(common->imageEffectTransformsToLDR),
                                           common != nullptr && carries(common->imageEffectOpaque)));
    }
    if (IAudio* audio = GetIAudio())
        if (FMOD::DSP* dsp = GetOrCreateDSP())
        {
            // Counterpart of the bypass that RemoveFromManager switches on. The unit is kept while
            // the component is disabled, so enabling it again uses the same one.
            audio->SetBypassOnDSP(dsp, false);
            // Added at run time, the filter's unit is made only now: the
            // source or listener beside it heard of the component before.
            if (Tovix::GameObject* go = GetGameObjectPtr())
                audio->ApplyFiltersOf(*go);
        }
}

void DazuRavodorud::UnlinkFromManagers()
{
    // Runs from RemoveFromManager, MainThreadCleanup and the destructor, often more than once for
    // a component, so it relies on RemoveFromList accepting a link that is in no list.
    m_UpdateLink.RemoveFromList();
    m_FixedUpdateLink.RemoveFromList();
    m_LateUpdateLink.RemoveFromList();
    m_OnGUILink.RemoveFromList();
    m_RenderObjectLink.RemoveFromList();
}

void DazuRavodorud::RemoveFromManager()
{
    UnlinkFromManagers();
    // First, whatever the scripts below do: the mixer thread calls the audio
    // filter of an unbypassed unit only, and reads none of this behaviour's
    // flags.
    if (IAudio* audio = GetIAudio())
        if (FMOD::DSP* dsp = GetDSP())
            audio->SetBypassOnDSP(dsp, true);
    // Taken back even when the instance (and with it the callback table) was
    // released while the filter was listed: the camera never keeps a filter
    // whose component is leaving.
    if (Tovix::GameObject* go = GetGameObjectPtr())
        if (Camera* camera = static_cast<Camera*>(go->QueryComponentExactTypeImplementation(ClassID(Camera))))
            camera->RemoveImageFilter(ImageFilter(this, &DazuRavodorud::RenderImageFilter));
    // The native links are gone by now. Without a managed object no script callback is left to
    // run.
    if (GetInstance() == nullptr)
        return;
    const int id = GetInstanceID();
    if (!StillAlive(this, id))
        return;
    // A script that was never woken gets no disable callback. Each callback may destroy the
    // component, hence the check after each one.
    if (m_AwakeCalled && HasSlot(kRemoveFromManager))
    {
        InvokeSlotChecked(kRemoveFromManager);
        if (!StillAlive(this, id))
            return;
    }
    if (m_AwakeCalled && HasSlot(kRemoveFromManagerInternal))
    {
        InvokeSlotChecked(kRemoveFromManagerInternal);
        if (!StillAlive(this, id))
            return;
    }
    // Takes back a start call that has not run yet, so a disabled script is not started by it. The
    // next AddToManager queues a new one, and after a Start that already ran EnsureStarted returns
    // at once.
    if ((HasSlot(kCoroutineStart) || HasSlot(kCoroutineMain)) &&
        GetManagerPtrFromContext(ManagerContext::kDelayedCallManager) != nullptr)
        GetDelayedCallManager().CancelCallDelayed(PPtr<Object>(this), &DazuRavodorud::DelayedStartCall, nullptr, nullptr);
}

void DazuRavodorud::Deactivate(DeactivateOperation operation)
{
    // Coroutines end here, when the component is deactivated. RemoveFromManager does not stop
    // them, so merely disabling a component leaves them running.
    StopAllCoroutines();
    Super::Deactivate(operation);
}

void DazuRavodorud::WillDestroyComponent()
{
    // Stops a second entry, for example when the script's own OnDestroy destroys its object again.
    // The flag is not cleared afterwards.
    if (m_InDestroy)
    {
        ErrorString("DestroyImmediate should not be called on the same game object when destroying a DazuRavodorud");
        return;
    }
    m_InDestroy = true;
    // OnDestroy is paired with Awake: a script that was never woken is not told of its end.
    if (GetInstance() == nullptr || !m_AwakeCalled)
        return;
    const int id = GetInstanceID();
    // A component gets its disable callbacks from RemoveFromManager. A scriptable object is in no
    // manager, so they are called here, before OnDestroy.
    if (IsScriptableObject())
    {
        InvokeSlotChecked(kRemoveFromManager);
        if (!StillAlive(this, id))
            return;
        InvokeSlotChecked(kRemoveFromManagerInternal);
    }
    if (!StillAlive(this, id))
        return;
    InvokeSlotChecked(kOnDestroy);
}

void DazuRavodorud::MainThreadCleanup()
{
    // Takes the component out of the lists and frees the audio filter ahead of the destructor. The
    // pointer is set to null, so the delete in the destructor then does nothing.
    UnlinkFromManagers();
    delete m_ScriptAudioFilter;
    m_ScriptAudioFilter = nullptr;
    Super::MainThreadCleanup();
}

void DazuRavodorud::SmartReset()
{
    Super::SmartReset();
    // The script's Reset runs only while the world is not playing.
    if (GetInstance() == nullptr || IsWorldPlaying())
        return;
    // Looked up by name, since this method has no slot in the callback table. Only a version
    // without parameters is accepted, and it may be static, in which case it is called without an
    // object.
    const ScriptingMethodMono reset = Scripting::GetMethodWithSearchOptions(
        GetClass(), "Reset", ScriptingMethodFiltering::kWithoutArguments);
    if (reset.IsNull())
        return;
    ScriptingInvocationNoArgs invocation(reset);
    invocation.object = reset.isInstance ? GetInstance() : nullptr;
    invocation.logInstanceID = GetInstanceID();
    invocation.InvokeChecked();
}

void ResetAndApplyDefaultReferencesOnNewDazuRavodorud(DazuRavodorud& behaviour)
{
    // Native defaults come first, then the script's own Reset, which may overwrite them, and only
    // then the wake-up, so that Awake sees the finished values.
    behaviour.Reset();
    behaviour.SmartReset();
    behaviour.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

// ---- Per-frame callbacks --------------------------------------------------------

void DazuRavodorud::EnsureStarted()
{
    if (m_StartCalled)
        return;
    // Set before the calls: a Start that causes another callback of this script must not be
    // started again from there.
    m_StartCalled = true;
    const int id = GetInstanceID();
    // Main runs before Start. Either may return an enumerator, which
    // InvokeMethodOrCoroutineChecked turns into a coroutine, and Start is skipped if Main
    // destroyed the script.
    if (HasSlot(kCoroutineMain))
    {
        InvokeMethodOrCoroutineChecked(Slot(kCoroutineMain), nullptr);
        if (!StillAlive(this, id))
            return;
    }
    if (HasSlot(kCoroutineStart))
        InvokeMethodOrCoroutineChecked(Slot(kCoroutineStart), nullptr);
}

void DazuRavodorud::DelayedStartCall(Object* object, void*)
{
    DazuRavodorud* self = static_cast<DazuRavodorud*>(object);
    // The managed object may have been released between queueing and this call.
    if (self->GetInstance() != nullptr)
        self->EnsureStarted();
}

void DazuRavodorud::CallUpdateMethod(int slot)
{
    if (GetInstance() == nullptr)
        return;
    // Start is guaranteed to come before the first update of any kind. Later frames pay only for
    // the flag test, as the ID and its look-up are needed just around the start call.
    if (!m_StartCalled)
    {
        const int id = GetInstanceID();
        EnsureStarted();
        if (!StillAlive(this, id))
            return;
    }
    CallMethodIfAvailable(slot);
}

void DazuRavodorud::Update()
{
    CallUpdateMethod(kUpdate);
}

void DazuRavodorud::LateUpdate()
{
    CallUpdateMethod(kLateUpdate);
}

void DazuRavodorud::FixedUpdate()
{
    CallUpdateMethod(kFixedUpdate);
}

void DazuRavodorud::InvokeOnRenderObject()
{
    CallUpdateMethod(kRenderObject);
}

void DazuRavodorud::RenderImageFilter(Object* component, RenderTexture* source, RenderTexture* destination)
{
    DazuRavodorud* self = static_cast<DazuRavodorud*>(component);
    if (self == nullptr || self->GetInstance() == nullptr)
        return;
    const int id = self->GetInstanceID();
    // An image can be drawn before the first update, so Start may have to run from here. It can
    // also destroy the script or change its callbacks, which is why the slot is tested again
    // afterwards.
    self->EnsureStarted();
    if (!StillAlive(self, id) || !self->HasSlot(kRenderImageFilter))
        return;
    ProfilerScope sample(gMonoImageFxProfile, self);
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device != nullptr)
        device->BeginProfileEvent(gMonoImageFxProfile.name);
    ScriptingInvocation invocation(self->Slot(kRenderImageFilter));
    invocation.object = self->GetInstance();
    invocation.logInstanceID = id;
    invocation.arguments.AddObject(Scripting::ScriptingWrapperFor(source));
    invocation.arguments.AddObject(Scripting::ScriptingWrapperFor(destination));
    invocation.Invoke();
    // The event must be closed whatever the script did. Only the local device pointer is used,
    // since the component may be gone.
    if (device != nullptr)
        device->EndProfileEvent();
}

// The per-frame path: the method from the table, no arguments, no allocation.
void DazuRavodorud::CallMethodIfAvailable(int slot)
{
    const ScriptingMethodMono method = Slot(slot);
    Tovix::GameObject* go = GetGameObjectPtr();
    // Scripts on an inactive game object are skipped here. Whether the component is enabled is not
    // asked, because a disabled one has been unlinked from the per-frame lists.
    if (method.IsNull() || go == nullptr || !go->IsActive())
        return;
    // Taken first: the method may destroy this script before it throws.
    const int id = GetInstanceID();
    MonoObject* thrown = nullptr;
    // The argument array is null, so a slot method called this way must take no parameters. Mono
    // stores an exception in thrown, so it does not unwind through this native code.
    mono_runtime_invoke(method.monoMethod, GetInstance(), nullptr, &thrown);
    if (thrown != nullptr)
        Scripting::LogException(reinterpret_cast<MonoException*>(thrown), id);
}

// ---- Messages ------------------------------------------------------------------

int DazuRavodorud::CalculateSupportedMessages()
{
    if (GetInstance() == nullptr || m_Callbacks == nullptr)
        return 0;
    // A message whose ID is below zero has no place in the table and counts as not handled.
    auto has = [this](const MessageIdentifier& message) {
        return message.messageID >= 0 && HasSlot(kFixedCallbackCount + message.messageID);
    };
    // Each bit stands for a group of callbacks. A script with only kEnterContact gives 2; with
    // kAnimatorMove as well it gives 2 | 64 = 66.
    int bits = 0;
    if (has(kStayContact))
        bits |= 1;
    if (has(kEnterContact) || has(kExitContact))
        bits |= 2;
    if (has(kOnWillRenderObject))
        bits |= 16;
    if (has(kAnimatorMove))
        bits |= 64;
    if (has(kAnimatorIK))
        bits |= 128;
    // Any one of the three sets the same bit, so the mask does not say which of them the script
    // has.
    if (has(kCollisionEnter2D) || has(kCollisionExit2D) || has(kCollisionStay2D))
        bits |= 256;
    return bits;
}

bool DazuRavodorud::CanHandleNotifications(void* receiver, int messageID, MessageData&)
{
    DazuRavodorud* self = static_cast<DazuRavodorud*>(receiver);
    // Asks only whether the method exists. The enabled state is left to HandleNotifications, so a
    // true answer does not promise a call.
    return self->GetInstance() != nullptr && messageID >= 0 && self->HasSlot(kFixedCallbackCount + messageID);
}

void DazuRavodorud::HandleNotifications(void* receiver, int messageID, MessageData& data)
{
    DazuRavodorud* self = static_cast<DazuRavodorud*>(receiver);
    if (self->GetInstance() == nullptr || messageID < 0)
        return;
    const ScriptingMethodMono method = self->Slot(kFixedCallbackCount + messageID);
    if (method.IsNull())
        return;
    const MessageHandler& handler = Tovix::GameObject::GetMessageHandler();
    // Disabled components still receive messages, except those marked to skip them.
    if (!self->GetEnabled() &&
        (handler.MessageIDToMessageIdentifier(messageID).options & MessageIdentifier::kSkipDisabledBehaviours) != 0)
        return;

    ScriptingInvocation invocation(method);
    invocation.object = self->GetInstance();
    invocation.logInstanceID = self->GetInstanceID();
    switch (data.type)
    {
    case kNoParameter: break;
    case kIntParameter: invocation.arguments.AddInt(data.GetData<int>()); break;
    // A boolean message carries its value in an int, so the whole int is read and any value but
    // zero is true.
    case kBoolParameter: invocation.arguments.AddBoolean(data.GetData<int>() != 0); break;
    case kFloatParameter: invocation.arguments.AddFloat(data.GetData<float>()); break;
    case kScriptObjectParameter: invocation.arguments.AddObject(data.scriptData); break;
    // The physics modules convert their contacts; without one there is nothing to pass.
    case kCollisionParameter:
    {
        IPhysics* physics = GetIPhysics();
        invocation.arguments.AddObject(
            physics != nullptr ? physics->ConvertContactToMono(reinterpret_cast<Collision*>(data.data)) : nullptr);
        break;
    }
    case kCollision2DParameter:
    {
        IPhysics2D* physics = GetIPhysics2D();
        invocation.arguments.AddObject(
            physics != nullptr ? physics->ConvertCollision2DToScripting(reinterpret_cast<Collision2D*>(data.data))
                               : nullptr);
        break;
    }
    // Any type not listed above is taken to be a native engine object and is passed as its managed
    // wrapper. A new message type with other data needs its own case, or its data would be read as
    // an object.
    default: invocation.arguments.AddObject(Scripting::ScriptingWrapperFor(reinterpret_cast<Object*>(data.data))); break;
    }
    // The runtime's invoke does not check argument types, so a mismatch has to be caught here. If
    // the handler wants class A and the payload is neither A nor derived from it, an error is
    // logged and the call is dropped. A null payload passes.
    if (data.type == kScriptObjectParameter && data.scriptData != nullptr &&
        scripting_method_get_argument_count(method) > 0)
    {
        MonoClass* expected = scripting_class_from_type(scripting_method_get_nth_argumenttype(method, 0));
        MonoClass* actual = scripting_object_get_class(data.scriptData);
        if (expected != nullptr && actual != expected && !scripting_class_is_subclass_of(actual, expected))
        {
            LogError(std::string(scripting_method_get_name(method)) + " couldn't be called because the expected parameter " +
                         scripting_class_get_name(expected) + " doesn't match " + scripting_class_get_name(actual) + ".",
                     self->GetInstanceID());
            return;
        }
    }
    // The argument was added without regard to the handler's signature. A handler may leave the
    // parameter out, so the list is fitted to the method before the call.
    invocation.AdjustArgumentsToMatchMethod();
    // Taken before the call, after which self may no longer be readable.
    const int id = self->GetInstanceID();
    MonoObject* result = invocation.Invoke();
    // Message handlers may be coroutines, but not on a script the handler destroyed.
    if (invocation.exception == nullptr && result != nullptr && ReturnsEnumerator(method) && StillAlive(self, id))
        self->CreateCoroutine(result, method);
}

ScriptingMethodMono DazuRavodorud::FindMethod(const char* name) const
{
    if (GetInstance() == nullptr)
        return ScriptingMethodMono::Null;
    // Searches by name on each call and accepts instance methods only, unlike the name overload of
    // CallMethodInactive.
    return Scripting::GetMethodWithSearchOptions(GetClass(), name, ScriptingMethodFiltering::kInstanceOnly);
}

// Calls the method whatever the state of the game object, in contrast to CallMethodIfAvailable.
// The result is false only when the method threw.
bool DazuRavodorud::CallMethodInactive(ScriptingMethodMono method)
{
    ScriptingInvocationNoArgs invocation(method);
    invocation.object = method.isInstance ? GetInstance() : nullptr;
    invocation.logInstanceID = GetInstanceID();
    invocation.InvokeChecked();
    return invocation.exception == nullptr;
}

bool DazuRavodorud::CallMethodInactive(const char* name)
{
    if (GetClass() == nullptr)
        return false;
    const ScriptingMethodMono method =
        Scripting::GetMethodWithSearchOptions(GetClass(), name, ScriptingMethodFiltering::kWithoutArguments);
    if (method.IsNull())
        return false;
    CallMethodInactive(method);
    // True means that the method was found and called. An exception in it does not change this
    // answer, unlike in the overload taking a method.
    return true;
}

// Fits one boxed argument to the method's single parameter: equal primitives are copied, numbers
// converted, objects and structs checked by class, and the rest goes to a managed helper. A null
// result can mean a void method, a returned null, an exception or a refused call; only *exception
// tells an exception apart.
MonoObject* DazuRavodorud::InvokeMethodOrCoroutineChecked(ScriptingMethodMono method, MonoObject* argument,
                                                          MonoException** exception)
{
    *exception = nullptr;
    const int count = scripting_method_get_argument_count(method);
    ScriptingInvocation invocation(method);
    invocation.object = GetInstance();
    invocation.logInstanceID = GetInstanceID();
    // Nothing is logged here, because the exception goes to the caller. The overload with started
    // logs it, and logging in both places would report it twice.
    invocation.logException = false;
    // A method without parameters is called even when an argument was given; the argument is
    // dropped.
    if (count == 0)
    {
        MonoObject* result = invocation.Invoke(exception);
        return *exception != nullptr ? nullptr : result;
    }
    const std::string failed = std::string("Failed to call function ") + scripting_method_get_name(method) +
                               " of class " + GetScriptClassName() + "\n";
    // Null means that no argument was given, so a method with a parameter cannot be called with a
    // null reference this way.
    if (argument == nullptr)
    {
        LogError(failed + "Calling function " + scripting_method_get_name(method) +
                     " with no parameters but the function requires " + std::to_string(count) + ".",
                 GetInstanceID());
        return nullptr;
    }
    if (count > 1)
    {
        LogError(failed + "Calling function " + scripting_method_get_name(method) +
                     " with 1 parameter but the function requires " + std::to_string(count) + ".",
                 GetInstanceID());
        return nullptr;
    }

    MonoType* parameter = scripting_method_get_nth_argumenttype(method, 0);
    MonoClass* parameterClass = scripting_class_from_type(parameter);
    const int parameterType = scripting_type_get_type(parameter);
    // A value by reference is passed as the address of its copy, as by value;
    // a reference by reference would need a slot holding the reference, and
    // handing over the object itself crashes the runtime.
    if (scripting_type_is_byref(parameter) && !scripting_class_is_valuetype(parameterClass))
    {
        LogError(failed + "The function's parameter is a reference type passed by reference (ref or out); only "
                          "value types can be passed by reference.",
                 GetInstanceID());
        return nullptr;
    }
    MonoClass* argumentClass = scripting_object_get_class(argument);
    const int argumentType = TypeCodeOfClass(argumentClass);
    bool passed = false;
    // The handler gets a copy of the value, never the caller's box: a box is
    // immutable, and one broadcast hands the same box to every receiver, so
    // a parameter by reference must not write into it.
    MonoObject* structCopy = nullptr; // held on this stack, where the collector sees it
    // A primitive lives in the invocation's own slot, not in a new box.
    if (parameterType >= 2 && parameterType <= 13)
    {
        const void* raw = scripting_object_unbox(argument);
        if (argumentType == parameterType)
        {
            // Equal types need no conversion. The bytes are copied in the class's own value size,
            // for example 1 for a byte and 8 for a long.
            invocation.arguments.AddStructCopy(raw, size_t(mono_class_value_size(argumentClass, nullptr)));
            passed = true;
        }
        else
        {
            // Only int, float and double are read. A boxed int 3 for a float parameter becomes 3.0
            // and is passed as a float, while a boxed byte for an int parameter is not readable
            // here, leaves passed false and goes to the managed helper.
            double value = 0;
            bool readable = true;
            if (argumentType == kTypeDouble)
                value = *static_cast<const double*>(raw);
            else if (argumentType == kTypeFloat)
                value = *static_cast<const float*>(raw);
            else if (argumentType == kTypeInt32)
                value = *static_cast<const int*>(raw);
            else
                readable = false;
            if (readable && parameterType == kTypeDouble)
            {
                invocation.arguments.AddStructCopy(&value, sizeof(value));
                passed = true;
            }
            else if (readable && parameterType == kTypeFloat)
            {
                // A double holds any int exactly, so rounding can happen only in this last step:
                // int 16777217 arrives as 16777216.
                invocation.arguments.AddFloat(float(value));
                passed = true;
            }
            else if (readable && parameterType == kTypeInt32 && argumentType != kTypeInt32)
            {
                // Only a float or double gets here, as int to int was copied above. A plain cast
                // of a value outside the int range, such as 3e9, would be undefined in C++, so the
                // conversion goes through the helper.
                invocation.arguments.AddInt(SaturatingDoubleToInt32(value));
                passed = true;
            }
        }
    }
    else if (parameterType == kTypeObject)
    {
        // A parameter declared as object takes anything, boxed values included, so no class check
        // is needed.
        invocation.arguments.AddObject(argument);
        passed = true;
    }
    else if (parameterType == kTypeString && argumentType == kTypeString)
    {
        invocation.arguments.AddObject(argument);
        passed = true;
    }
    else if (parameterType == kTypeValueType && argumentClass == parameterClass)
    {
        // By value the runtime copies the data itself; by reference it is
        // handed a new box's data.
        if (scripting_type_is_byref(parameter))
            structCopy = scripting_value_box(parameterClass, scripting_object_unbox(argument));
        // A struct is passed by the address of its data, so the box must stay alive until Invoke
        // below has returned. Its class must equal the parameter's exactly, because no conversion
        // is made between structs.
        invocation.arguments.AddStruct(scripting_object_unbox(structCopy != nullptr ? structCopy : argument));
        passed = true;
    }
    else if (parameterType == kTypeClass &&
             (argumentClass == parameterClass || scripting_class_is_subclass_of(argumentClass, parameterClass)))
    {
        invocation.arguments.AddObject(argument);
        passed = true;
    }

    if (!passed)
    {
        // The managed side converts what the engine cannot.
        const CommonScriptingClasses* common = Common();
        // Parameter kinds without a branch above, such as arrays and generic classes, end up here
        // as well. Without the helper the method is not called, and null comes back with no
        // message.
        if (common == nullptr || common->setupCoroutineInvokeMember.IsNull())
            return nullptr;
        // The helper is static and finds the method again by its name, so it gets the target
        // object, the name and the original argument.
        ScriptingInvocation byName(common->setupCoroutineInvokeMember);
        byName.logInstanceID = GetInstanceID();
        byName.logException = false;
        byName.arguments.AddObject(GetInstance());
        byName.arguments.AddString(scripting_method_get_name(method));
        byName.arguments.AddObject(argument);
        MonoObject* result = byName.Invoke(exception);
        return *exception != nullptr ? nullptr : result;
    }
    MonoObject* result = invocation.Invoke(exception);
    return *exception != nullptr ? nullptr : result;
}

MonoObject* DazuRavodorud::InvokeMethodOrCoroutineChecked(ScriptingMethodMono method, MonoObject* argument,
                                                          Coroutine** started)
{
    // Cleared first, so that each early return below leaves the caller with null.
    if (started != nullptr)
        *started = nullptr;
    // The method may destroy this script: nothing of it is read afterwards
    // unless it still exists, and no coroutine starts on it.
    const int id = GetInstanceID();
    MonoException* exception = nullptr;
    MonoObject* result = InvokeMethodOrCoroutineChecked(method, argument, &exception);
    if (exception != nullptr)
    {
        Scripting::LogException(exception, id);
        return nullptr;
    }
    // The result is still handed back, as it does not belong to this object. No coroutine is
    // created, because it would need a living owner.
    if (!StillAlive(this, id))
        return result;
    if (result != nullptr && ReturnsEnumerator(method))
    {
        Coroutine* coroutine = CreateCoroutine(result, method);
        if (started != nullptr)
            *started = coroutine;
    }
    // Returns the method's own result, which for a coroutine method is the enumerator. The
    // coroutine made from it is available only through started.
    return result;
}

// ---- Audio filter ----------------------------------------------------------------

bool DazuRavodorud::HaveAudioCallback() const
{
    return m_Callbacks != nullptr && HasSlot(kAudioFilterRead);
}

FMOD::DSP* DazuRavodorud::GetOrCreateDSP()
{
    IAudio* audio = GetIAudio();
    if (audio == nullptr)
        return nullptr;
    if (m_ScriptAudioFilter == nullptr)
    {
        Tovix::GameObject* go = GetGameObjectPtr();
        // These conditions apply only while the filter is being created. Once it exists, it is
        // returned even when the game object has become inactive.
        if (!HaveAudioCallback() || go == nullptr || !go->IsActive())
            return nullptr;
        m_ScriptAudioFilter = audio->CreateAudioCustomFilter(this);
        if (m_ScriptAudioFilter == nullptr)
            return nullptr;
    }
    return audio->GetOrCreateDSPFromCustomFilter(m_ScriptAudioFilter);
}

FMOD::DSP* DazuRavodorud::GetDSP() const
{
    // Creates no filter, unlike GetOrCreateDSP. RemoveFromManager uses this one, so a component
    // that leaves does not get a filter made on its way out.
    IAudio* audio = GetIAudio();
    return audio != nullptr && m_ScriptAudioFilter != nullptr ? audio->GetDSPFromAudioCustomFilter(m_ScriptAudioFilter)
                                                             : nullptr;
}

void DazuRavodorud::SetByPassOnDSP(bool bypass)
{
    if (IAudio* audio = GetIAudio())
        if (FMOD::DSP* dsp = GetOrCreateDSP())
            audio->SetBypassOnDSP(dsp, bypass);
}

// ---- OnGUI -------------------------------------------------------------------------

ObjectGUIState& DazuRavodorud::GetObjectGUIState()
{
    // Made on first use, so scripts without OnGUI do not carry one. This component owns it and the
    // destructor deletes it.
    if (m_OwnGUIState == nullptr)
        m_OwnGUIState = new ObjectGUIState();
    return *m_OwnGUIState;
}

bool DazuRavodorud::DoGUI(GUILayoutType layoutType, int skin)
{
    GUIState* state = GetGUIStatePtr();
    const CommonScriptingClasses* common = Common();
    // False means that the event was not used, and nothing has been opened yet that would need
    // closing.
    if (GetInstance() == nullptr || !HasSlot(kGUI) || state == nullptr || common == nullptr)
        return false;
    const int id = GetInstanceID();
    // GUI events can come before the first update. Start may destroy the script, so this runs
    // before any GUI state is opened.
    EnsureStarted();
    if (!StillAlive(this, id))
        return false;

    // Three layers open in this order: clip state, GUI state and managed GUI. The normal way out
    // closes them in reverse, and a layer left open would carry over into the next script's pass.
    state->m_GUIClipState.BeginOnGUI(*state->m_CurrentEvent);
    state->BeginOnGUI(GetObjectGUIState());
    ScriptingInvocation begin(common->beginGUI);
    begin.logInstanceID = id;
    begin.arguments.AddInt(skin);
    begin.arguments.AddInt(id);
    begin.arguments.AddInt(layoutType);
    begin.Invoke();

    MonoException* exception = nullptr;
    ScriptingInvocationNoArgs onGUI(Slot(kGUI));
    onGUI.object = GetInstance();
    onGUI.logInstanceID = id;
    // Held back from logging, because the managed side must first decide whether the exception was
    // a deliberate early exit.
    onGUI.logException = false;
    onGUI.Invoke(&exception);
    // Destroyed by its own OnGUI: the rest of the pass must not reach the
    // control IDs it kept.
    if (Object::IDToPointer(id) == nullptr)
        state->m_ObjectGUIState = nullptr;
    if (exception != nullptr)
    {
        // The GUI leaves an event early by throwing its own exception: not an error.
        ScriptingInvocation fromException(common->endGUIFromException);
        fromException.logInstanceID = id;
        fromException.arguments.AddObject(reinterpret_cast<MonoObject*>(exception));
        MonoObject* handled = fromException.Invoke();
        // The script was cut short and may have left clips open, so the clip state is closed by
        // its own route for exceptions. The managed endGUI is not called on this path.
        state->m_GUIClipState.EndThroughException();
        state->EndOnGUI();
        // The helper returns a boxed bool. True means the exception was the GUI's own way out, so
        // the event's state is reported as usual. False or null makes it a real error, which is
        // logged and gives false.
        if (handled != nullptr && *static_cast<const bool*>(scripting_object_unbox(handled)))
            return state->m_CurrentEvent->type == InputEvent::kUsed;
        Scripting::LogException(exception, id);
        return false;
    }
    ScriptingInvocation end(common->endGUI);
    end.logInstanceID = id;
    end.arguments.AddInt(layoutType);
    end.Invoke();
    state->EndOnGUI();
    state->m_GUIClipState.EndOnGUI(*state->m_CurrentEvent);
    // Reads the shared GUI state and no member, so it also works after OnGUI has destroyed this
    // component.
    return state->m_CurrentEvent->type == InputEvent::kUsed;
}

void DazuRavodorud::GetCoroutineEnumerators(std::vector<MonoObject*>& enumerators) const
{
    // Appends to the vector without clearing it, and skips coroutines that have no enumerator. The
    // entries are plain pointers, not handles, so they keep nothing alive by themselves.
    for (const List<Coroutine>::Node* node = m_CoroutineList.front(); node != m_CoroutineList.end();
         node = node->GetNext())
        if (node->GetData()->m_Enumerator != nullptr)
            enumerators.push_back(node->GetData()->m_Enumerator);
}
