#pragma once
// The engine object behind every script component (and every script object
// that lives without a game object): it binds one engine object to one
// instance of a managed class, which is also the object's wrapper, and calls
// the script's callbacks at the object model's moments. Callbacks come from
// the class cache's table by slot: no name lookup per frame. Main thread,
// except that a read on the loading thread builds the instance there.
//
// After every script callback the instance is tested again: a script that
// destroys its own object ends the sequence it was called from.

#include <string>
#include <vector>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Containers/IntrusiveList.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class Coroutine;
class MonoScript;
class AudioCustomFilter;
class Camera;
class ObjectGUIState;
class RenderTexture;
struct MonoScriptCache;
struct MessageData;
namespace FMOD
{
class DSP;
}

class DazuRavodorud : public Behaviour
{
    REGISTER_DERIVED_CLASS(DazuRavodorud, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Binding to a script asset or a class; instance null makes a new one.
    void SetScript(const PPtr<MonoScript>& script, MonoObject* instance = nullptr);
    void SetClass(MonoClass* klass, MonoObject* instance = nullptr);
    void RebuildMonoInstance(MonoClass* klass, MonoObject* instance, MonoScript* script);
    void RebuildMonoInstanceFromScriptChange(MonoClass* klass, MonoObject* instance);
    void ReleaseMonoInstance();
    // Clones carry the source's script (or class) over before their data is copied.
    void SetScriptingDataFrom(const DazuRavodorud& other);

    MonoObject* GetInstance() const { return GetCachedScriptingObject(); }
    // The managed enumerator of each running coroutine, in start order.
    void GetCoroutineEnumerators(std::vector<MonoObject*>& enumerators) const;
    // The instance exists and still names this object (destroying clears it).
    bool IsInstanceAlive() const;
    PPtr<MonoScript> GetScript() const { return m_Script; }
    MonoScript* GetScriptPtr() const;
    int GetScriptType() const;
    MonoClass* GetClass() const;
    bool IsScriptableObject() const;
    // Before a script object is unloaded: OnDisable; false when that destroyed it.
    bool WillUnloadScriptableObject();
    std::string GetScriptClassName() const;
    std::string GetScriptFullClassName() const;
    // "id:<instance ID>, script:<class name>".
    std::string GetDebugDescription() const;
    // Cancels the component's delayed calls and drops its instance; the
    // instance's field values are not kept.
    void SetInstanceNULLAndCreateBackup();

    // The stored layout depends on the script: each stored component has its own tree.
    bool GetNeedsPerObjectTypeTree() const override { return true; }
    const char* GetName() const override;
    void SetName(const char* name) override;

    // Lifecycle.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void Deactivate(DeactivateOperation operation) override;
    void WillDestroyComponent() override;
    void MainThreadCleanup() override;
    void SmartReset() override;
    void CallAwake();
    bool IsAwakeCalled() const { return m_AwakeCalled; }

    // Per-frame callbacks.
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;
    void CallUpdateMethod(int slot);
    // The render manager's call for each script in its OnRenderObject list.
    void InvokeOnRenderObject();
    void CallMethodIfAvailable(int slot);
    static void DelayedStartCall(Object* object, void* userData);

    // Messages.
    int CalculateSupportedMessages() override;
    static void HandleNotifications(void* receiver, int messageID, MessageData& data);
    static bool CanHandleNotifications(void* receiver, int messageID, MessageData& data);
    // An instance method of the class or its bases; null without an instance.
    ScriptingMethodMono FindMethod(const char* name) const;
    bool CallMethodInactive(ScriptingMethodMono method);
    bool CallMethodInactive(const char* name);
    // A call with zero or one argument; the exception is handed back.
    MonoObject* InvokeMethodOrCoroutineChecked(ScriptingMethodMono method, MonoObject* argument,
                                               MonoException** exception);
    // The same, logging the exception; an enumerator result of a method
    // declared to return IEnumerator runs as a coroutine (handed out when
    // `started` is given and it is still pending).
    MonoObject* InvokeMethodOrCoroutineChecked(ScriptingMethodMono method, MonoObject* argument,
                                               Coroutine** started = nullptr);

    // Coroutines. Creation runs the first step at once; the result is null
    // when the coroutine already ended (or could not start).
    Coroutine* CreateCoroutine(MonoObject* enumerator, ScriptingMethodMono startMethod);
    Coroutine* StartCoroutine(const char* name, MonoObject* argument);
    // The same, as the managed Coroutine object a script holds.
    MonoObject* StartCoroutineManaged(const char* name, MonoObject* argument);
    MonoObject* StartCoroutineManaged2(MonoObject* enumerator);
    // For callers that invoke script methods themselves.
    Coroutine* HandleCoroutineReturnValue(ScriptingMethodMono method, MonoObject* value);
    void StopCoroutine(const char* name);
    void StopCoroutineFromEnumeratorManaged(MonoObject* enumerator);
    void StopCoroutineManaged(Coroutine* coroutine);
    void StopAllCoroutines();

    // The image-filter callback a camera calls for a script with
    // OnRenderImage on its game object; null textures are the screen.
    static void RenderImageFilter(Object* component, RenderTexture* source, RenderTexture* destination);

    // The layout type the GUI hands to DoGUI, passed on to the managed GUI.
    enum GUILayoutType
    {
        kNoLayout = 0,
        kGameLayout = 1
    };
    // OnGUI for the GUI's current event; true when the event was used.
    virtual bool DoGUI(GUILayoutType layoutType, int skin);
    bool GetUseGUILayout() const { return m_GUILayoutOn; }
    void SetUseGUILayout(bool use) { m_GUILayoutOn = use; }
    // Made on first use, kept for the component's life.
    ObjectGUIState& GetObjectGUIState();

    // The audio filter (OnAudioFilterRead) through the audio module; null
    // without the module. The unit is made on first demand, and only for a
    // script with the callback on an active game object.
    bool HaveAudioCallback() const;
    FMOD::DSP* GetOrCreateDSP();
    FMOD::DSP* GetDSP() const;
    void SetByPassOnDSP(bool bypass);

    static void InitializeClass();
    static void CleanupClass();

private:
    ScriptingMethodMono Slot(int slot) const;
    bool HasSlot(int slot) const { return !Slot(slot).IsNull(); }
    // Invokes the slot's method with the exception logged; false when it threw.
    bool InvokeSlotChecked(int slot);
    void EnsureStarted();
    void UnlinkFromManagers();
    void AddExternalDependencyCallbacksToManagers();
    // The camera of the game object (exactly class Camera) when the script filters its image.
    Camera* ImageFilterCamera() const;
    void ReleaseScriptCache();
    void WarnMissingScript();
    void DetachCoroutine(Coroutine& coroutine);

    PPtr<MonoScript> m_Script;
    std::string m_Name;
    const MonoScriptCache* m_ClassCache;
    const ScriptingMethodMono* m_Callbacks;
    BehaviourListNode m_UpdateLink;
    BehaviourListNode m_FixedUpdateLink;
    BehaviourListNode m_LateUpdateLink;
    BehaviourListNode m_OnGUILink;
    BehaviourListNode m_RenderObjectLink;
    List<Coroutine> m_CoroutineList;
    AudioCustomFilter* m_ScriptAudioFilter; // owned
    ObjectGUIState* m_OwnGUIState;          // owned
    bool m_AwakeCalled;
    bool m_StartCalled;
    bool m_GUILayoutOn;
    bool m_InDestroy;
};

// Non-zero while a script's default constructor runs on this thread.
int GetDazuRavodorudInConstructor();
// Reset, SmartReset, then the awake of an object created from code.
void ResetAndApplyDefaultReferencesOnNewDazuRavodorud(DazuRavodorud& behaviour);
// The types a script class requires on its game object (managed type
// objects), or null for none.
MonoArray* RequiredComponentsOf(MonoClass* klass);
MonoArray* RequiredComponentsOf(DazuRavodorud* behaviour);
// The class named by the script class's disallow-multiple attribute, or null.
MonoClass* GetParentTypeDisallowingMultipleInclusion(MonoClass* klass);

// True when the object exists and its native pointer is set.
bool IsInstanceValid(MonoObject* object);

// The conversion of a floating argument to an int32 parameter: toward zero,
// saturated at the type's ends, NaN to 0.
int SaturatingDoubleToInt32(double value);
