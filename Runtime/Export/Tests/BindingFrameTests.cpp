#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/BaseClasses/TextAsset.h"
#include "Runtime/Export/BindingFrame.h"
#include "Runtime/Export/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Export/Tests/BindingTestSupport.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"

namespace
{
// The managed classes that stand for these engine classes' wrappers.
MonoObject* BareWrapper(int classID, int instanceID)
{
    MonoObject* wrapper = scripting_object_new(ClassIDToScriptingClassChecked(classID));
    Scripting::SetInstanceIDOnScriptingWrapper(wrapper, instanceID);
    return wrapper;
}

template<class T>
ReadOnlyScriptingObjectOfType<T> Argument(MonoObject* wrapper)
{
    ReadOnlyScriptingObjectOfType<T> argument;
    std::memcpy(static_cast<void*>(&argument), &wrapper, sizeof(wrapper));
    return argument;
}

// The classes the registered names belong to, each once, in order.
std::vector<std::string> RegisteredClassesInOrder()
{
    std::vector<std::string> classes;
    for (const RegisteredInternalCall& call : GetRegisteredInternalCalls())
    {
        const std::string name(call.name);
        const std::string klass = name.substr(0, name.find("::"));
        if (classes.empty() || classes.back() != klass)
            classes.push_back(klass);
    }
    return classes;
}
} // namespace

TEST(InternalCallRegistration, CoreFilesRunInTheirFixedOrder)
{
    std::vector<std::string> files;
    for (const CoreBindingFile* file = sMonoBindingsRegistration; file->name != nullptr; ++file)
        files.push_back(file->name);
    ASSERT_EQ(files.size(), 44u);
    EXPECT_EQ(files.front(), "BaseClass");
    EXPECT_EQ(files[17], "TovixEngineObject");
    EXPECT_EQ(files[21], "TovixEngineGameObject");
    EXPECT_EQ(files[23], "TovixEngineTransform");
    EXPECT_EQ(files[7], "GUIElementBindings");
    EXPECT_EQ(files[11], "GUIStyleBindings");
    EXPECT_EQ(files[38], "RuntimeUndoBindings");
    EXPECT_EQ(files[40], "ScriptAssets");
    EXPECT_EQ(files.back(), "GameCenterServices");

    // The files not built yet register nothing, so the built ones follow each other.
    const std::vector<std::string> expected{"TovixEngine.LayerMask", "TovixEngine.SystemInfo", "TovixEngine.Coroutine",
                                            "TovixEngine.ScriptableObject", "TovixEngine.Resources", "TovixEngine.Profiler",
                                            "TovixEngineInternal.Reproduction", "TovixEngine.GUI", "TovixEngine.GUIElement", "TovixEngine.GUILayer",
                                            "TovixEngine.GUIText", "TovixEngine.GUITexture", "TovixEngine.GUIUtility",
                                            "TovixEngine.GUIClip", "TovixEngine.GUILayoutUtility", "TovixEngine.GUISettings", "TovixEngine.GUIStyleState", "TovixEngine.RectOffset",
                                            "TovixEngine.GUIStyle", "TovixEngine.Event", "TovixEngine.AsyncOperation", "TovixEngine.Object", "TovixEngine.Component",
                                            "TovixEngine.GameObject", "TovixEngine.DazuRavodorud", "TovixEngine.Transform",
                                            "TovixEngine.Behaviour", "TovixEngine.Application",
                                            "TovixEngine.WeakListenerBindings", "TovixEngine.Sprite", "TovixEngine.Sprites.DataUtility",
                                            "TovixEngine.SpriteRenderer",
                                            "TovixEngine.RuntimeUndo", "TovixEngine.TextAsset"};
    EXPECT_EQ(RegisteredClassesInOrder(), expected);
}

TEST(InternalCallRegistration, EachFileRegistersItsCallsInTableOrder)
{
    const std::vector<RegisteredInternalCall>& calls = GetRegisteredInternalCalls();
    // The base classes come first (file 0), then the GUI calls (file 6), the
    // GUI element calls (file 7), the GUI utility, layout and settings calls (8 to 10),
    // the edge offset and style calls (file 11), the event calls (file 12),
    // the operation calls (file 16), then the object model's, with the
    // application's after them.
    const size_t g = 68 + 35;
    const size_t styles = g + 35 + 34 + 3 + 1;
    const size_t o = styles + 71 + 30 + 7;
    const size_t gameObject = o + 15 + 31;
    const size_t transform = gameObject + 48 + 15;
    const size_t sprites = transform + 41 + 3 + 46;
    ASSERT_EQ(calls.size(), size_t(68 + 35 + 35 + 34 + 3 + 1 + 71 + 30 + 7 + 15 + 31 + 48 + 15 + 41 + 3 + 46 + 19 + 3 + 2));
    EXPECT_STREQ(calls[0].name, "TovixEngine.LayerMask::LayerToName");
    EXPECT_STREQ(calls[36].name, "TovixEngine.Coroutine::ReleaseCoroutine");
    EXPECT_STREQ(calls[o - 7].name, "TovixEngine.AsyncOperation::InternalDestroy");
    EXPECT_STREQ(calls[sprites - 46].name, "TovixEngine.Application::Quit");
    EXPECT_STREQ(calls[g].name, "TovixEngine.GUIElement::INTERNAL_CALL_HitTest");
    EXPECT_STREQ(calls[g + 34].name, "TovixEngine.GUITexture::Internal_SetBorder");
    EXPECT_STREQ(calls[68].name, "TovixEngine.GUI::INTERNAL_get_color");
    EXPECT_STREQ(calls[g + 35].name, "TovixEngine.GUIUtility::GetControlID");
    EXPECT_STREQ(calls[styles].name, "TovixEngine.GUIStyleState::Init");
    EXPECT_STREQ(calls[styles + 6].name, "TovixEngine.RectOffset::Init");
    EXPECT_STREQ(calls[styles + 24].name, "TovixEngine.GUIStyle::set_name");
    EXPECT_STREQ(calls[styles + 71].name, "TovixEngine.Event::Init");
    EXPECT_STREQ(calls[o].name, "TovixEngine.Object::CompareBaseObjectsInternal");
    EXPECT_STREQ(calls[o + 14].name, "TovixEngine.Object::ToString");
    EXPECT_STREQ(calls[o + 15].name, "TovixEngine.Component::InternalGetTransform");
    EXPECT_STREQ(calls[o + 15 + 30].name, "TovixEngine.Component::BroadcastMessage");
    EXPECT_STREQ(calls[gameObject].name, "TovixEngine.GameObject::CreatePrimitive");
    EXPECT_STREQ(calls[gameObject + 47].name, "TovixEngine.GameObject::Find");
    EXPECT_STREQ(calls[gameObject + 48].name, "TovixEngine.DazuRavodorud::.ctor");
    EXPECT_STREQ(calls[gameObject + 48 + 14].name, "TovixEngine.DazuRavodorud::set_useGUILayout");
    EXPECT_STREQ(calls[transform].name, "TovixEngine.Transform::INTERNAL_get_position");
    EXPECT_STREQ(calls[transform + 40].name, "TovixEngine.Transform::GetChildCount");
    EXPECT_STREQ(calls[transform + 41].name, "TovixEngine.Behaviour::get_enabled");
    EXPECT_STREQ(calls[sprites].name, "TovixEngine.Sprite::INTERNAL_CALL_Create");
    EXPECT_STREQ(calls[sprites + 18].name, "TovixEngine.SpriteRenderer::INTERNAL_set_color");
    // The native parameter counts: `this` plus the value by reference.
    EXPECT_EQ(calls[transform].parameterCount, 2);
}

TEST(BindingFrame, OffTheMainThreadLogsOnceRaisesAndChangesNothing)
{
    Tovix::GameObject& go = NewGameObject("Before");
    std::string outcome;
    {
        LogCollector log;
        outcome = CallProbeText("SetNameOnOtherThread", {WrapperOf(&go), ManagedString("After")});
        EXPECT_EQ(log.Count(), 1);
        EXPECT_NE(log.Text().find("set_name can only be called from the main thread."), std::string::npos);
    }
    char message[1024];
    FormatNotOnMainThreadMessage("set_name", message, sizeof(message));
    EXPECT_EQ(outcome, std::string("System.ArgumentException: ") + message);
    EXPECT_EQ(std::string(message),
              "set_name can only be called from the main thread.\n"
              "Constructors and field initializers will be executed from the loading thread when loading a scene.\n"
              "Don't use this function in the constructor or field initializers, instead move initialization code "
              "to the Awake or Start function.");
    EXPECT_STREQ(go.GetName(), "Before");
    DestroyObjectHighLevel(&go);
}

TEST(BindingFrame, GetPtrResolvesByCacheOrByIDWithTheClassTest)
{
    Tovix::GameObject& go = NewGameObject("Resolved");
    Transform& transform = TransformOf(go);

    // Instance ID 0: null, whatever else the wrapper holds.
    EXPECT_EQ(Argument<Transform>(BareWrapper(ClassID(Transform), 0)).GetPtr(), nullptr);
    // No cached pointer: by ID, and only an object of the class.
    EXPECT_EQ(Argument<Transform>(BareWrapper(ClassID(Transform), transform.GetInstanceID())).GetPtr(), &transform);
    EXPECT_EQ(Argument<Transform>(BareWrapper(ClassID(Transform), go.GetInstanceID())).GetPtr(), nullptr);
    EXPECT_EQ(Argument<Object>(BareWrapper(ClassID(Transform), go.GetInstanceID())).GetPtr(), &go);
    // A cached pointer is taken as it is: the ID (the game object's, which
    // by ID fails the class test) is not looked at.
    MonoObject* cached = BareWrapper(ClassID(Transform), go.GetInstanceID());
    Scripting::SetCachedPtrOnScriptingWrapper(cached, &transform);
    EXPECT_EQ(Argument<Transform>(cached).GetPtr(), &transform);
    Scripting::SetCachedPtrOnScriptingWrapper(cached, nullptr);
    // An ID that names nothing.
    EXPECT_EQ(Argument<Object>(BareWrapper(ClassID(Transform), -999999)).GetPtr(), nullptr);
    EXPECT_EQ(Argument<Object>(nullptr).GetPtr(), nullptr);
    DestroyObjectHighLevel(&go);
}

TEST(BindingFrame, GetPtrLoadsAStoredObjectNotInMemory)
{
    FakePersistentManager files;
    const int stored = files.AddStoredObject("assets", ClassID(TextAsset));
    ASSERT_EQ(Object::IDToPointer(stored), nullptr);
    MonoObject* wrapper = BareWrapper(ClassID(TextAsset), stored);
    TextAsset* loaded = Argument<TextAsset>(wrapper).GetPtr();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetInstanceID(), stored);
    EXPECT_EQ(Object::IDToPointer(stored), loaded);
    // Loaded or not, the class test holds.
    EXPECT_EQ(Argument<Transform>(wrapper).GetPtr(), nullptr);
    DestroySingleObject(loaded);
}

TEST(BindingFrame, AWrapperWithoutObjectRaisesNullReference)
{
    EXPECT_EQ(CallProbeText("ReadPosition", {BareWrapper(ClassID(Transform), 0)}),
              "System.NullReferenceException: ");
    Tovix::GameObject& go = NewGameObject("NotATransform");
    EXPECT_EQ(CallProbeText("ReadPosition", {BareWrapper(ClassID(Transform), go.GetInstanceID())}),
              "System.NullReferenceException: ");
    DestroyObjectHighLevel(&go);
}

// Tells how many elements the fill wrote: the array is made longer than it
// says, and the hidden tail keeps a sentinel unless written.
TEST(BindingFrame, FillingAnArrayStopsAtItsLength)
{
    Tovix::GameObject& a = NewGameObject("A");
    Tovix::GameObject& b = NewGameObject("B");
    Tovix::GameObject& sentinel = NewGameObject("Sentinel");
    MonoClass* objectClass = ClassIDToScriptingClassChecked(ClassID(Object));
    MonoArray* array = scripting_array_new(objectClass, sizeof(MonoObject*), 4);
    for (int i = 0; i < 4; ++i)
        Scripting::SetScriptingArrayObjectElementImpl(array, i, WrapperOf(&sentinel));
    // Mono's array header: object header, bounds pointer, then the length.
    uintptr_t* length = reinterpret_cast<uintptr_t*>(reinterpret_cast<char*>(array) + 24);
    ASSERT_EQ(*length, 4u);
    *length = 2;

    const std::vector<PPtr<Object>> objects{PPtr<Object>(&a), PPtr<Object>(), PPtr<Object>(&b)};
    EXPECT_EQ(FillScriptingArrayFromTovixObjects(array, objects, 1), 3);
    *length = 4;
    EXPECT_EQ(Scripting::GetScriptingArrayObjectElementNoRefImpl(array, 0), WrapperOf(&sentinel));
    EXPECT_EQ(Scripting::GetScriptingArrayObjectElementNoRefImpl(array, 1), WrapperOf(&a));
    EXPECT_EQ(Scripting::GetScriptingArrayObjectElementNoRefImpl(array, 2), WrapperOf(&sentinel));
    EXPECT_EQ(Scripting::GetScriptingArrayObjectElementNoRefImpl(array, 3), WrapperOf(&sentinel));

    // Long enough: a reference of ID 0 gives null and counts; the tail is nulled.
    EXPECT_EQ(FillScriptingArrayFromTovixObjects(array, {PPtr<Object>(), PPtr<Object>(&b)}, 0), 2);
    EXPECT_EQ(Scripting::GetScriptingArrayObjectElementNoRefImpl(array, 0), nullptr);
    EXPECT_EQ(Scripting::GetScriptingArrayObjectElementNoRefImpl(array, 1), WrapperOf(&b));
    EXPECT_EQ(Scripting::GetScriptingArrayObjectElementNoRefImpl(array, 2), nullptr);
    EXPECT_EQ(Scripting::GetScriptingArrayObjectElementNoRefImpl(array, 3), nullptr);
    DestroyObjectHighLevel(&a);
    DestroyObjectHighLevel(&b);
    DestroyObjectHighLevel(&sentinel);
}
