// The engine's other callers of scripts: the render manager's OnRenderObject
// walk, camera image filters, the GUI manager's OnGUI list, the audio filter
// and collision conversion of the modules.

#include <mono/metadata/loader.h>
#include "Runtime/Interfaces/AudioCustomFilter.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Textures/RenderBufferManager.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Tests/Support/LogMessageCapture.h"
#include "Tests/Support/StrictPhysics.h"
#include "Tools/GfxDeviceRecorder/RecordingGfxDevice.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/Tests/ScriptComponentFixture.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptingWrapperFields.h"

namespace
{
typedef std::vector<std::string> Calls;

// Lets a script switch itself off from inside one of its own callbacks; a wrapper without a native
// object is ignored.
void DisableICall(MonoObject* self)
{
    if (Object* object = static_cast<Object*>(Scripting::GetCachedPtrFromScriptingWrapper(self)))
        static_cast<Behaviour*>(object)->SetEnabled(false);
}

// Records how deep the GUI passes are nested and whether the current object state is the calling
// component's. In its own outermost pass a script gives "OnGUI depth 1 own"; inside another
// object's pass it ends in "other". The component must still exist, as it is read without a null
// check.
void RecordGUIPassICall(MonoObject* self)
{
    DazuRavodorud* behaviour = static_cast<DazuRavodorud*>(Scripting::GetCachedPtrFromScriptingWrapper(self));
    const GUIState& state = GetGUIState();
    ScriptCalls().push_back(std::to_string(behaviour->GetInstanceID()) + " OnGUI depth " +
                            std::to_string(state.m_OnGUIDepth) +
                            (state.m_ObjectGUIState == &behaviour->GetObjectGUIState() ? " own" : " other"));
}

// Adds to the shared fixture the managers these hooks go through. Each is created only when the
// process has none, and the test that created it also cleans it up, so a manager set up elsewhere
// is left alone.
class ScriptEngineHookTest : public ScriptComponentTest
{
protected:
    void SetUp() override
    {
        ScriptComponentTest::SetUp();
        // SetUp runs for each test, but the bindings last for the process, so a static flag limits
        // them to the first one.
        static bool registered = false;
        if (!registered)
        {
            mono_add_internal_call("ScriptComponentTests.HookCalls::Disable", reinterpret_cast<const void*>(DisableICall));
            mono_add_internal_call("ScriptComponentTests.HookCalls::RecordGUIPass",
                                   reinterpret_cast<const void*>(RecordGUIPassICall));
        }
        registered = true;
        if (GetGUIManagerPtr() == nullptr)
        {
            InitGUIManager();
            m_OwnGUIManager = true;
        }
        if (GetRenderManagerPtr() == nullptr)
        {
            RenderManager::InitializeClass();
            m_OwnRenderManager = true;
        }
    }
    void TearDown() override
    {
        // The base goes first: whatever it tears down can still reach both managers.
        ScriptComponentTest::TearDown();
        if (m_OwnRenderManager)
            RenderManager::CleanupClass();
        if (m_OwnGUIManager)
            CleanupGUIManager();
    }

    // Copies the manager's linked list into a vector in list order, so a test can compare
    // membership and order in one expectation. The end node is a sentinel without a script and
    // stops the walk.
    std::vector<Behaviour*> GUIScripts()
    {
        std::vector<Behaviour*> listed;
        GUIManager::GUIScripts& scripts = GetGUIManager().GetGUIScripts();
        for (BehaviourListNode* node = scripts.front(); node != scripts.end(); node = node->GetNext())
            listed.push_back(node->GetData());
        return listed;
    }

    // gtest builds a new fixture object per test, so both flags start false and speak for the
    // current test alone.
    bool m_OwnRenderManager = false;
    bool m_OwnGUIManager = false;
};

// An audio module that records what script components ask of it.
class RecordingAudio : public IAudio
{
public:
    // Counts itself in and out of the module's liveFilters, so a count of 0 proves that each
    // filter made was deleted. It holds a reference to that counter, so the module must outlive
    // its filters.
    struct Filter : AudioCustomFilter
    {
        explicit Filter(int& live) : live(live) { ++live; }
        ~Filter() override { --live; }
        int& live;
    };

    void SetPause(bool) override {}
    void FixedUpdate() override {}
    void Update() override {}
    void StopVideoTextures() override {}
    void UpdateVideoTextures() override {}
    void PauseVideoTextures() override {}
    MovieTexture* CreateMovieTextureFromWWW(WWW&) override { return nullptr; }
    AudioClip* CreateAudioClipFromWWW(WWW&, bool, bool, bool, FMOD_SOUND_TYPE) override { return nullptr; }
    AudioClip* CreateAudioClipOGGFromWWW(WWW&) override { return nullptr; }
    bool IsFormatSupportedByPlatform(const char*) override { return false; }
    FMOD::DSP* GetOrCreateDSPFromCustomFilter(AudioCustomFilter* filter) override { return UnitOf(filter); }
    AudioCustomFilter* CreateAudioCustomFilter(DazuRavodorud*) override
    {
        calls.push_back("create");
        // Ownership passes to the asking component; the module keeps no pointer and frees nothing.
        return new Filter(liveFilters);
    }
    FMOD::DSP* GetDSPFromAudioCustomFilter(AudioCustomFilter* filter) override { return UnitOf(filter); }
    void SetBypassOnDSP(FMOD::DSP* dsp, bool bypass) override
    {
        // Bypassing an existing unit records "bypass" and playing it "play"; a missing unit adds "
        // null", so a call made without one would show up in the comparison.
        calls.push_back(std::string(bypass ? "bypass" : "play") + (dsp != nullptr ? "" : " null"));
    }
    void ApplyFiltersOf(Tovix::GameObject&) override {}
    void GetProfilerStats(AudioStats&) override {}
    void AudioManagerAwakeFromLoad(AwakeFromLoadMode) override {}

    // The filter stands for its own unit: never read, only compared.
    static FMOD::DSP* UnitOf(AudioCustomFilter* filter) { return reinterpret_cast<FMOD::DSP*>(filter); }

    Calls calls;
    int liveFilters = 0;
};

// Installs the module for a scope. The destructor sets null rather than the module installed
// before, so scopes of this kind do not nest.
class ScopedAudio
{
public:
    explicit ScopedAudio(IAudio& audio) { SetIAudio(&audio); }
    ~ScopedAudio() { SetIAudio(nullptr); }
};

// Physics modules whose contacts become managed strings.
class StringContacts : public StrictPhysics
{
public:
    // The contact is a number dressed as a pointer and is printed, not dereferenced: 7 becomes the
    // managed string "contact 7".
    ScriptingObjectPtr ConvertContactToMono(Collision* contact) override
    {
        return reinterpret_cast<ScriptingObjectPtr>(
            scripting_string_new(("contact " + std::to_string(reinterpret_cast<intptr_t>(contact))).c_str()));
    }
};

// The 2D counterpart; its "contact2D" prefix shows which module converted a contact, so a mix-up
// of the two would be seen.
class StringContacts2D : public IPhysics2D
{
public:
    void FixedUpdate() override {}
    void DynamicUpdate() override {}
    void GetProfilerStats(Physics2DStats&) override {}
    ScriptingObjectPtr ConvertCollision2DToScripting(Collision2D* contact) override
    {
        return reinterpret_cast<ScriptingObjectPtr>(
            scripting_string_new(("contact2D " + std::to_string(reinterpret_cast<intptr_t>(contact))).c_str()));
    }
};

// Sends a collision message the way a physics module would, with the number in the payload slot
// where the contact pointer travels. The parameter type tells the receiver how to read that slot,
// so it has to fit the message.
void SendContact(Tovix::GameObject& go, const MessageIdentifier& message, int parameterType, intptr_t contact)
{
    MessageData data;
    data.type = parameterType;
    data.data = contact;
    go.SendMessageAny(message, data);
}
} // namespace

// Covers the three states a script can be in: enabled, disabled, and enabled on an inactive game
// object. Only the first may be called.
TEST_F(ScriptEngineHookTest, TheRenderManagersWalkStartsAndCallsEnabledActiveScripts)
{
    Tovix::GameObject& go = NewObject("Drawn");
    DazuRavodorud& drawn = AddScript(go, "RenderObjectUser");
    DazuRavodorud& disabled = AddScript(go, "RenderObjectUser", false);
    Tovix::GameObject& hidden = NewObject("Hidden");
    DazuRavodorud& inactive = AddScript(hidden, "RenderObjectUser");
    hidden.Deactivate(kNormalDeactivate);

    // Before any frame: the walk is the script's first callback, so it starts it.
    GetRenderManager().InvokeOnRenderObjectCallbacks();
    // The second walk shows that starting happens once: two walks give one "Start" and two
    // "OnRenderObject".
    GetRenderManager().InvokeOnRenderObjectCallbacks();
    EXPECT_EQ((Calls{"Start", "OnRenderObject", "OnRenderObject"}), ScriptCallsOf(drawn));
    EXPECT_EQ(Calls{}, ScriptCallsOf(disabled));
    EXPECT_EQ(Calls{}, ScriptCallsOf(inactive));

    // With the roles swapped, the first script's record must stay at its three entries, while the
    // other gets its delayed "Start" right before its first callback.
    drawn.SetEnabled(false);
    disabled.SetEnabled(true);
    GetRenderManager().InvokeOnRenderObjectCallbacks();
    EXPECT_EQ((Calls{"Start", "OnRenderObject", "OnRenderObject"}), ScriptCallsOf(drawn));
    EXPECT_EQ((Calls{"Start", "OnRenderObject"}), ScriptCallsOf(disabled));
}

TEST_F(ScriptEngineHookTest, CameraRendersCallOnRenderObjectOncePerCameraAndTheirOwnImageFilters)
{
    RecordingGfxDevice device;
    // Both device pointers go to the recorder, so the cameras below render into it instead of a
    // real graphics device.
    SetGfxDevice(&device);
    SetRealGfxDevice(&device);
    // The caps are global, so they are copied before being overridden and put back after
    // rendering. The overrides make render textures count as supported whatever this machine
    // reported.
    const GraphicsCaps savedCaps = gGraphicsCaps;
    gGraphicsCaps.npotRT = 2;
    gGraphicsCaps.hasRenderToTexture = true;
    gGraphicsCaps.supportsRenderTextureFormat[0] = true;
    gGraphicsCaps.maxRenderTextureSize = 4096;
    // The pool is cleaned up at the end only if this test made it; an existing one stays.
    const bool ownPool = GetRenderBufferManagerPtr() == nullptr;
    if (ownPool)
        RenderBufferManager::InitRenderBufferManager();
    const Rectf savedWindow = GetRenderManager().GetWindowRect();
    // Gives the cameras a known 64 by 64 window to render to; the previous rectangle is restored
    // afterwards.
    GetRenderManager().SetWindowRect(Rectf(0, 0, 64, 64));
    Tovix::GameObject& cameras = NewObject("Cameras");
    Camera* first = static_cast<Camera*>(AddComponent(NewObject("First"), ClassID(Camera)));
    Camera* second = static_cast<Camera*>(AddComponent(NewObject("Second"), ClassID(Camera)));
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    DazuRavodorud& drawn = AddScript(cameras, "RenderObjectUser");
    // Placed on the second camera's own game object, so only that camera may run it. The other
    // script sits on an object without a camera and is called for both.
    DazuRavodorud& filter = AddScript(second->GetGameObject(), "FinalFilter");
    for (Camera* camera : {first, second})
    {
        // Each camera gets fresh results: Cull fills them and Render draws from them.
        CullResults results;
        camera->Cull(results);
        camera->Render(results, 0);
    }
    GetRenderManager().SetWindowRect(savedWindow);
    if (ownPool)
        RenderBufferManager::CleanupRenderBufferManager();
    gGraphicsCaps = savedCaps;
    SetGfxDevice(nullptr);
    SetRealGfxDevice(nullptr);
    EXPECT_EQ((Calls{"Start", "OnRenderObject", "OnRenderObject"}), ScriptCallsOf(drawn));
    // Which textures it gets is the filter chain's business (and the pool's
    // here); the wrappers are shown where the callback is called directly.
    const Calls filtered = ScriptCallsOf(filter);
    // An assertion rather than an expectation, because the lines below index both entries.
    ASSERT_EQ(2u, filtered.size()) << "the second camera runs its own final filter once";
    EXPECT_EQ("Start", filtered[0]);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the entry begins with this text.
    EXPECT_EQ(0u, filtered[1].rfind("OnRenderImage ", 0)) << filtered[1];
    // " screen" is seven characters long. The destination is written last, and a null destination
    // reads as "screen".
    EXPECT_EQ(" screen", filtered[1].substr(filtered[1].size() - 7)) << "the last filter delivers to the screen";
}

// The script is switched off in the middle of the walk that is calling it. The one behind it on
// the same game object must still be reached in that walk and in the next, so leaving the list
// must not cost the walk its place.
TEST_F(ScriptEngineHookTest, AScriptThatDisablesItselfInOnRenderObjectLeavesTheWalk)
{
    Tovix::GameObject& go = NewObject("Once");
    DazuRavodorud& once = AddScript(go, "SelfDisablingRenderObjectUser");
    DazuRavodorud& after = AddScript(go, "RenderObjectUser");
    GetRenderManager().InvokeOnRenderObjectCallbacks();
    GetRenderManager().InvokeOnRenderObjectCallbacks();
    EXPECT_EQ(Calls{"OnRenderObject"}, ScriptCallsOf(once));
    EXPECT_FALSE(once.GetEnabled());
    EXPECT_EQ((Calls{"Start", "OnRenderObject", "OnRenderObject"}), ScriptCallsOf(after));
}

TEST_F(ScriptEngineHookTest, AnAudioFilterScriptPlaysWhileEnabledAndBypassesWhileDisabled)
{
    RecordingAudio audio;
    // Declared after the module, so destroyed before it: the global pointer is cleared while the
    // module still exists.
    ScopedAudio installed(audio);
    Tovix::GameObject& go = NewObject("Filtered");
    DazuRavodorud& filter = AddScript(go, "SampleFilter");
    AddScript(go, "Plain");
    EXPECT_EQ((Calls{"create", "play"}), audio.calls) << "only the script with the callback gets a unit";
    EXPECT_NE(nullptr, filter.GetDSP());
    // Switching off and on again adds "bypass" and "play" but no second "create", which shows that
    // the unit is kept while the script is disabled.
    filter.SetEnabled(false);
    filter.SetEnabled(true);
    EXPECT_EQ((Calls{"create", "play", "bypass", "play"}), audio.calls) << "one unit, made once";
    EXPECT_EQ(1, audio.liveFilters);

    Tovix::GameObject& asleep = NewObject("Asleep");
    // Deactivated before the script is added, so the script is not active at any point and has no
    // earlier unit that could be returned.
    asleep.Deactivate(kNormalDeactivate);
    DazuRavodorud& inactive = AddScript(asleep, "SampleFilter");
    EXPECT_EQ(nullptr, inactive.GetOrCreateDSP()) << "no unit for an inactive game object";

    // Destroyed immediately rather than at the end of a frame, so the count can be checked on the
    // next line.
    DestroyObjectHighLevel(&go);
    EXPECT_EQ(0, audio.liveFilters) << "the component deletes its filter";
}

TEST_F(ScriptEngineHookTest, WithoutTheAudioModuleAFilterScriptHasNoUnit)
{
    Tovix::GameObject& go = NewObject("Silent");
    DazuRavodorud& filter = AddScript(go, "SampleFilter");
    // Having the callback depends on the script and not on the module, so this stays true although
    // no unit can be made.
    EXPECT_TRUE(filter.HaveAudioCallback());
    EXPECT_EQ(nullptr, filter.GetOrCreateDSP());
    // Nothing is expected of the result: the call just has to return when there is no unit to
    // bypass.
    filter.SetByPassOnDSP(true);
}

TEST_F(ScriptEngineHookTest, CollisionHandlersReceiveWhatThePhysicsModulesMakeOfTheContact)
{
    Tovix::GameObject& go = NewObject("Touched");
    DazuRavodorud& listener = AddScript(go, "ContactListener");
    // The modules linked into this process are set aside: the contacts sent
    // here are stand-in numbers, not records of theirs.
    IPhysics* installed = GetIPhysics();
    IPhysics2D* installed2D = GetIPhysics2D();
    // With no module to convert the contact, the handlers must still be called, and with null:
    // this round gives the two "null" entries.
    SetIPhysics(nullptr);
    SetIPhysics2D(nullptr);
    SendContact(go, kEnterContact, kCollisionParameter, 7);
    SendContact(go, kCollisionEnter2D, kCollision2DParameter, 8);
    {
        StringContacts physics;
        StringContacts2D physics2D;
        SetIPhysics(&physics);
        SetIPhysics2D(&physics2D);
        SendContact(go, kEnterContact, kCollisionParameter, 7);
        SendContact(go, kCollisionEnter2D, kCollision2DParameter, 8);
        // Put back before the block ends, since the two modules live on the stack and the globals
        // would otherwise point at destroyed objects.
        SetIPhysics(installed);
        SetIPhysics2D(installed2D);
    }
    // Two rounds of two messages give four entries, in the order sent; 7 and 8 arrive in the
    // second round only.
    EXPECT_EQ((Calls{"OnCollisionEnter null", "OnCollisionEnter2D null", "OnCollisionEnter contact 7",
                     "OnCollisionEnter2D contact2D 8"}),
              ScriptCallsOf(listener));
}

TEST_F(ScriptEngineHookTest, OnGUIScriptsJoinTheGUIManagersListWhileEnabled)
{
    Tovix::GameObject& go = NewObject("Drawing");
    DazuRavodorud& first = AddScript(go, "GUIUser");
    DazuRavodorud& disabled = AddScript(go, "GUIUser", false);
    AddScript(go, "Plain");
    DazuRavodorud& second = AddScript(go, "GUIUser");
    // Two of the four scripts are listed: one of the others is disabled, and "Plain" has no OnGUI.
    EXPECT_EQ((std::vector<Behaviour*>{&first, &second}), GUIScripts());
    // Enabling puts the script behind the second one, although it was added to the game object
    // earlier; the order is that of joining, not of the components.
    disabled.SetEnabled(true);
    first.SetEnabled(false);
    EXPECT_EQ((std::vector<Behaviour*>{&second, &disabled}), GUIScripts()) << "a script joins at the end";
    // Deactivating the game object takes its scripts off the list although they remain enabled
    // themselves.
    go.Deactivate(kNormalDeactivate);
    EXPECT_EQ(std::vector<Behaviour*>{}, GUIScripts());
}

TEST_F(ScriptEngineHookTest, TheGUIManagersEventsReachTheScriptsOnGUI)
{
    Tovix::GameObject& go = NewObject("Drawing");
    DazuRavodorud& user = AddScript(go, "GUIUser");
    InputEvent repaint;
    repaint.type = InputEvent::kRepaint;
    // "Start" comes once, before the layout call. Depth 1 in both calls shows that the first pass
    // was closed before the second opened.
    GetGUIManager().DoGUIEvent(repaint, false);
    // One layout pass, then the repaint, each inside the script's own pass.
    EXPECT_EQ((Calls{"Start", "OnGUI depth 1 own", "OnGUI depth 1 own"}), ScriptCallsOf(user));
}

// One event is a layout pass and a repaint pass over the GUI scripts; the
// middle script acts in its layout call.
TEST_F(ScriptEngineHookTest, TheGUIManagersPassesSurviveWhatAnOnGUIDestroysOrAdds)
{
    struct Case
    {
        WalkAction action;
        // A script that lives through the event undisturbed counts 2, one call per pass.
        std::vector<int> counts; // first, actor, last, added
    };
    // When the actor destroys the earlier sibling in its layout call, that one has had its layout
    // call and misses the repaint: 1, while actor and last reach 2. Destroying the later sibling
    // leaves it 0, as its turn had not come. Destroying the own game object or the parent stops
    // all three: the first two keep their layout call and the last gets none.
    const Case cases[] = {
        {kDestroyOwnGameObject, {1, 1, 0, 0}}, {kDestroyParent, {1, 1, 0, 0}},
        {kDestroyEarlierSibling, {1, 2, 2, 0}}, {kDestroyLaterSibling, {2, 2, 0, 0}},
        {kAddComponent, {2, 2, 2, 0}}, // an added script waits for the next event
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(WalkActionName(c.action));
        // The record is shared by the whole process, so each case starts from an empty one.
        ScriptCalls().clear();
        WalkScene scene = NewWalkScene("GUIActor");
        SetWalkAction(scene, c.action, "GUIActor");
        InputEvent repaint;
        repaint.type = InputEvent::kRepaint;
        GetGUIManager().DoGUIEvent(repaint, false);
        EXPECT_EQ(c.counts, WalkCallCounts(scene, "OnGUI"));
        // The nesting depth must be back at 0 even if the script whose pass was open has been
        // destroyed.
        EXPECT_EQ(0, GetGUIState().m_OnGUIDepth);
        // Looked up by ID because the action may already have destroyed the parent. If it is still
        // there it is destroyed now, so its GUI scripts do not receive the next case's event.
        if (Object* parent = Object::IDToPointer(scene.parent))
            DestroyObjectHighLevel(parent);
    }
}

// The windows shown in the layout pass run again in the repaint: one whose
// script destroyed itself in the repaint's OnGUI is not run on it.
TEST_F(ScriptEngineHookTest, AWindowOfAScriptDestroyedInTheEventIsNotRunOnIt)
{
    Tovix::GameObject& go = NewObject("Windowing");
    // Both IDs are taken before the event, which destroys the objects; a reference to the
    // component would dangle by the time of the checks.
    const int goID = go.GetInstanceID();
    const int id = AddScript(go, "WindowActor").GetInstanceID();
    ScriptCalls().clear();
    InputEvent repaint;
    repaint.type = InputEvent::kRepaint;
    GetGUIManager().DoGUIEvent(repaint, false);
    EXPECT_EQ(nullptr, Object::IDToPointer(goID));
    EXPECT_EQ(Calls{"window"}, ScriptCallsOf(id)) << "run in the layout pass only";
}

TEST_F(ScriptEngineHookTest, DoGUIStartsTheScriptAndRunsOnGUIInsideItsOwnPass)
{
    Tovix::GameObject& go = NewObject("Drawing");
    DazuRavodorud& user = AddScript(go, "GUIUser");
    DazuRavodorud& plain = AddScript(go, "Plain");
    GUIState& state = GetGUIState();
    state.m_CurrentEvent->type = InputEvent::kRepaint;
    // A pass reports whether the event ended up used: a repaint that stays a repaint gives false,
    // one of type kUsed gives true.
    EXPECT_FALSE(user.DoGUI(DazuRavodorud::kGameLayout, 0));
    state.m_CurrentEvent->type = InputEvent::kUsed;
    EXPECT_TRUE(user.DoGUI(DazuRavodorud::kGameLayout, 0)) << "the event was used";
    EXPECT_FALSE(plain.DoGUI(DazuRavodorud::kGameLayout, 0)) << "no OnGUI, no pass";
    // The GUI state outlives the test, so the event is left as ignored rather than used.
    state.m_CurrentEvent->type = InputEvent::kIgnore;
    EXPECT_EQ((Calls{"Start", "OnGUI depth 1 own", "OnGUI depth 1 own"}), ScriptCallsOf(user));
    // Outside a pass no object's GUI state is current, so the depth and the pointer must both be
    // reset.
    EXPECT_EQ(0, state.m_OnGUIDepth);
    EXPECT_EQ(nullptr, state.m_ObjectGUIState);
}

TEST_F(ScriptEngineHookTest, AnOnGUIExceptionIsLoggedOnceAndEndsThePass)
{
    Tovix::GameObject& go = NewObject("Failing");
    DazuRavodorud& failing = AddScript(go, "ThrowingGUI");
    LogMessageCapture log;
    // The event is already used, so a pass that ran through would return true; false can therefore
    // only come from the exception.
    GetGUIState().m_CurrentEvent->type = InputEvent::kUsed;
    EXPECT_FALSE(failing.DoGUI(DazuRavodorud::kGameLayout, 0)) << "a failed pass uses nothing";
    GetGUIState().m_CurrentEvent->type = InputEvent::kIgnore;
    EXPECT_EQ(1, log.CountContaining("gui fails"));
    // The exception leaves OnGUI early, yet the pass must still be closed, or later passes would
    // start one level too deep.
    EXPECT_EQ(0, GetGUIState().m_OnGUIDepth);
}

TEST_F(ScriptEngineHookTest, OnRenderImageScriptsFilterTheirCamerasImageWhileEnabled)
{
    Tovix::GameObject& go = NewObject("Camera");
    Camera* camera = static_cast<Camera*>(AddComponent(go, ClassID(Camera)));
    ASSERT_NE(nullptr, camera);
    DazuRavodorud& final = AddScript(go, "FinalFilter");
    DazuRavodorud& opaque = AddScript(go, "OpaqueToLDRFilter");
    ImageFilters& filters = camera->GetImageFilters();
    // The sizes are asserted because the first element of each list is read below. One filter in
    // each list also shows that neither script was filed under both.
    ASSERT_EQ(1u, filters.GetAfterEverythingFilters().size());
    ASSERT_EQ(1u, filters.GetAfterOpaqueFilters().size());
    // A copy, so it does not depend on the list, which changes when the script is disabled further
    // down.
    const ImageFilter finalFilter = filters.GetAfterEverythingFilters()[0];
    EXPECT_EQ(&final, finalFilter.component);
    EXPECT_FALSE(finalFilter.transformsToLDR);
    EXPECT_EQ(&opaque, filters.GetAfterOpaqueFilters()[0].component);
    EXPECT_TRUE(filters.GetAfterOpaqueFilters()[0].transformsToLDR) << "the method's attributes set the flags";

    // The camera's call: the first callback starts the script; textures reach it as wrappers.
    RenderTexture* texture =
        static_cast<RenderTexture*>(Object::Produce(ClassID(RenderTexture), 0, kMemBaseObject, kCreateObjectDefault));
    // Called through the stored callback, as a camera would. The null destination is what the
    // script reports as "screen".
    finalFilter.callback(finalFilter.component, texture, nullptr);
    EXPECT_EQ((Calls{"Start", "OnRenderImage RenderTexture screen"}), ScriptCallsOf(final));
    DestroyObjectHighLevel(texture);

    // Disabling takes the filter out of the camera's list and enabling puts it back, without a
    // duplicate: the size returns to 1.
    final.SetEnabled(false);
    EXPECT_TRUE(filters.GetAfterEverythingFilters().empty());
    final.SetEnabled(true);
    EXPECT_EQ(1u, filters.GetAfterEverythingFilters().size());
    // Deactivation must clear both lists, the opaque one included, as HasAnyFilter looks at the
    // camera's filters as a whole.
    go.Deactivate(kNormalDeactivate);
    EXPECT_FALSE(filters.HasAnyFilter());
}

TEST_F(ScriptEngineHookTest, AnOnRenderImageScriptWithoutACameraFiltersNothing)
{
    Tovix::GameObject& go = NewObject("No camera");
    DazuRavodorud& filter = AddScript(go, "FinalFilter");
    filter.SetEnabled(false);
    // Source and destination are both null, hence "screen" twice. The script is disabled and has
    // not run yet, so this call also has to start it.
    DazuRavodorud::RenderImageFilter(&filter, nullptr, nullptr);
    EXPECT_EQ((Calls{"Start", "OnRenderImage screen screen"}), ScriptCallsOf(filter))
        << "called directly it still runs: the camera decides when";
}

TEST_F(ScriptEngineHookTest, AFilterWhoseScriptInstanceWasReleasedIsStillTakenBack)
{
    Tovix::GameObject& go = NewObject("Camera");
    Camera* camera = static_cast<Camera*>(AddComponent(go, ClassID(Camera)));
    ASSERT_NE(nullptr, camera);
    DazuRavodorud& filter = AddScript(go, "FinalFilter");
    ASSERT_TRUE(camera->GetImageFilters().HasAnyFilter());
    // The managed instance goes first, so the disabling that follows has to remove the filter
    // without asking the script whether it has the callback.
    filter.ReleaseMonoInstance();
    filter.SetEnabled(false);
    EXPECT_FALSE(camera->GetImageFilters().HasAnyFilter()) << "the camera would call a component that left";
}
