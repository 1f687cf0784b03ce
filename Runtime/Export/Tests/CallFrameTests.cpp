// The frame every internal call shares, shown through the camera and light
// calls: the main-thread refusal from a script thread, resolution of script
// objects (cache first, the class test, destroyed objects), objects made from
// code, class arrays with a null element, and the sizes of the records that
// cross between managed and native memory.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Graphics/Textures/ScriptingRenderBuffer.h"
#include "Runtime/Export/Tests/BindingTestSupport.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/Textures/CubemapTexture.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include <mono/metadata/class.h>

namespace
{
// Sets only the instance ID and no cached pointer, so native code given this wrapper has to find
// the object by its ID. An ID whose object is destroyed, or 0, is allowed and is what several
// cases pass.
MonoObject* BareCallWrapper(int classID, int instanceID)
{
    MonoObject* wrapper = scripting_object_new(ClassIDToScriptingClassChecked(classID));
    Scripting::SetInstanceIDOnScriptingWrapper(wrapper, instanceID);
    return wrapper;
}

// Builds the parameter type of an internal call by copying the reference's bits into it, as if a
// script had passed the wrapper. Argument must therefore begin with the reference and be at least
// pointer-sized.
template<class Argument>
Argument ArgumentOf(MonoObject* wrapper)
{
    Argument argument;
    std::memcpy(static_cast<void*>(&argument), &wrapper, sizeof(wrapper));
    return argument;
}

// Follows the order of a component made by hand: produce, reset to defaults, attach to the game
// object, then awake. Awake comes last so that it runs on a component that has its values and its
// owner.
template<class T>
T& AddTo(Tovix::GameObject& go)
{
    T* component = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    component->Reset();
    go.AddComponentInternal(component);
    component->AwakeFromLoad(kDefaultAwakeFromLoad);
    return *component;
}

template<class T>
T* Bare()
{
    return static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
}

// Uses the formatter from the binding support code, so the test pins the exception type and the
// member name but does not repeat the wording of the message.
std::string NotOnMainThread(const char* member)
{
    char message[1024];
    FormatNotOnMainThreadMessage(member, message, sizeof(message));
    return std::string("System.ArgumentException: ") + message;
}
} // namespace

TEST(CallFrame, ScriptThreadsAreRefusedWithOneLogAndNoChange)
{
    Tovix::GameObject& go = CreateTestGameObject("threads");
    Camera& camera = AddTo<Camera>(go);
    Light& light = AddTo<Light>(go);
    // The values are read before the probes run and compared after the loop, which shows that a
    // refused setter left the native object untouched.
    const float fov = camera.GetFov(), range = light.GetRange();
    const struct
    {
        const char* probe;
        MonoObject* target;
        const char* member;
    } cases[] = {
        {"CameraOnOtherThread", WrapperOf(&camera), "set_fieldOfView"},
        {"LightOnOtherThread", WrapperOf(&light), "set_range"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.probe);
        // Constructed inside the loop so that each case counts its log entries from zero.
        LogCollector log;
        EXPECT_EQ(NotOnMainThread(c.member), CallProbeText(c.probe, {c.target}));
        EXPECT_EQ(1, log.Count());
        EXPECT_NE(std::string::npos, log.Text().find(std::string(c.member) + " can only be called from the main thread."));
    }
    EXPECT_EQ(fov, camera.GetFov());
    EXPECT_EQ(range, light.GetRange());
    DestroyObjectHighLevel(&go);
}

TEST(CallFrame, ResolutionTakesTheCacheFirstAndOtherwiseTestsTheClass)
{
    Texture2D* texture = Bare<Texture2D>();
    Cubemap* cubemap = Bare<Cubemap>();
    RenderTexture* renderTexture = Bare<RenderTexture>();
    Texture2D* gone = Bare<Texture2D>();
    // The ID has to be read while the object still exists; afterwards it stands for an ID that no
    // longer resolves.
    const int goneID = gone->GetInstanceID();
    DestroySingleObject(gone);

    typedef ReadOnlyScriptingObjectOfType<Texture2D> Texture2DArg;
    const struct
    {
        const char* what;
        int instanceID;
        Object* expected;
    } byID[] = {
        {"a texture", texture->GetInstanceID(), texture},
        {"a cube map derives from Texture2D", cubemap->GetInstanceID(), cubemap},
        {"a render texture does not", renderTexture->GetInstanceID(), nullptr},
        {"a destroyed texture", goneID, nullptr},
        {"no object", 0, nullptr},
    };
    for (const auto& c : byID)
    {
        SCOPED_TRACE(c.what);
        // The wrapper's class is Texture2D in each case, so only the object behind the ID decides
        // the result. The render texture exists but fails the class test and gives null, just like
        // a destroyed object or ID 0.
        EXPECT_EQ(c.expected, ArgumentOf<Texture2DArg>(BareCallWrapper(ClassID(Texture2D), c.instanceID)).GetPtr());
    }

    // A cached pointer is used as it is, without looking the ID up: the ID
    // here names a render texture, which the class test would refuse.
    MonoObject* cached = BareCallWrapper(ClassID(Texture2D), renderTexture->GetInstanceID());
    Scripting::SetCachedPtrOnScriptingWrapper(cached, texture);
    EXPECT_EQ(texture, ArgumentOf<Texture2DArg>(cached).GetPtr());
    // Cleared by hand because the texture is destroyed at the end of the test and this wrapper
    // would otherwise keep a dangling pointer.
    Scripting::SetCachedPtrOnScriptingWrapper(cached, nullptr);

    // An instance ID of 0 wins for the read-only form, the cache for the other.
    MonoObject* connecting = BareCallWrapper(ClassID(Texture2D), 0);
    Scripting::SetCachedPtrOnScriptingWrapper(connecting, texture);
    EXPECT_EQ(nullptr, ArgumentOf<Texture2DArg>(connecting).GetPtr());
    EXPECT_EQ(texture, ArgumentOf<ScriptingObjectOfType<Texture2D>>(connecting).GetPtr());
    Scripting::SetCachedPtrOnScriptingWrapper(connecting, nullptr);

    DestroySingleObject(texture);
    DestroySingleObject(cubemap);
    DestroySingleObject(renderTexture);
}

TEST(CallFrame, ACallOnADestroyedObjectRaisesAnEmptyNullReference)
{
    Tovix::GameObject& go = CreateTestGameObject("gone");
    const int cameraID = AddTo<Camera>(go).GetInstanceID();
    DestroyObjectHighLevel(&go);
    // The expected text ends after the colon and space because the exception carries an empty
    // message. The wrapper is built from the saved ID, as the camera itself is gone.
    EXPECT_EQ("System.NullReferenceException: ", CallProbeText("FieldOfViewOf", {BareCallWrapper(ClassID(Camera), cameraID)}));
}

TEST(CallFrame, ObjectsMadeFromCodeAreRegisteredResetAndHaveNoScriptObject)
{
    Light* light = CreateObjectFromCode<Light>();
    ASSERT_NE(nullptr, light);
    EXPECT_NE(0, light->GetInstanceID());
    EXPECT_EQ(light, Object::IDToPointer(light->GetInstanceID()));
    EXPECT_EQ(kLightPoint, light->GetType()) << "reset to defaults";
    EXPECT_EQ(10.0f, light->GetRange());
    EXPECT_EQ(nullptr, light->GetCachedScriptingObject());
    DestroySingleObject(light);

    LogCollector log;
    // -5 is not a usable class ID: creation returns null and leaves one log entry instead of
    // raising.
    EXPECT_EQ(nullptr, CreateObjectFromCode(-5, kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject));
    EXPECT_EQ(1, log.Count());
}

namespace
{
// The layout in which an element's fields are read from the managed object, so order and types
// have to match the script class. NativePair is the separate native form that ConvertPair fills.
struct PairFields
{
    int id;
    float weight;
};
struct NativePair
{
    int id = -1;
    float weight = 0.0f;
};
void ConvertPair(const PairFields& from, NativePair& to)
{
    to.id = from.id;
    to.weight = from.weight;
}

// The vector lives here, so the raise below happens after it is gone.
int SumPairs(MonoArray* array, int& sum)
{
    std::vector<NativePair> pairs;
    const int nullAt = ScriptingClassArrayToVector<NativePair, PairFields>(array, pairs, ConvertPair);
    if (nullAt >= 0)
        return nullAt;
    float weights = 0.0f;
    for (const NativePair& pair : pairs)
    {
        sum += pair.id;
        weights += pair.weight;
    }
    // Hundredths keep the fraction in an int: weights 0 + 0.5 + 1 give 150, and with the ids 1 + 2
    // + 3 the result is 156.
    sum += int(weights * 100.0f);
    return -1;
}

int ReadPairs(MonoArray* array)
{
    int sum = 0;
    const int nullAt = SumPairs(array, sum);
    if (nullAt >= 0)
        RaiseNullElement(nullAt);
    return sum;
}
} // namespace

TEST(CallFrame, ClassArraysReadEveryElementOrNameTheNullOne)
{
    // Registration has to come before the invoke below, because the managed method reaches
    // ReadPairs through this name.
    RegisterInternalCall("BindingTests.CallFrameProbe::ReadPairs", &ReadPairs);
    MonoClass* probe = GetBindingTestClass("BindingTests.CallFrameProbe");
    MonoMethod* method = mono_class_get_method_from_name(probe, "ReadPairsOutcome", 2);
    ASSERT_NE(nullptr, method);
    const struct
    {
        int count, nullAt;
        const char* outcome;
    } cases[] = {
        {3, -1, "156"}, // ids 1+2+3, weights 0+0.5+1 as hundredths
        {3, 1, "System.NullReferenceException: Element 1 is null"},
        {2, 0, "System.NullReferenceException: Element 0 is null"},
        {0, -1, "0"},
        {-1, -1, "0"}, // a null array reads as empty
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.count);
        // Value types are passed as pointers to them, so the const table entries are copied into
        // locals whose addresses can be handed over.
        int count = c.count, nullAt = c.nullAt;
        void* arguments[] = {&count, &nullAt};
        MonoException* exception = nullptr;
        MonoObject* result = Scripting::InvokeGuarded(method, nullptr, arguments, &exception);
        // The probe returns a raised exception as text, so one that escapes to this level is a
        // failure of its own.
        ASSERT_EQ(nullptr, exception);
        EXPECT_EQ(c.outcome, scripting_cpp_string_for(reinterpret_cast<MonoString*>(result)));
    }
}

TEST(CallFrame, RecordsHaveTheSameSizeOnBothSides)
{
    // Built from the native sizes and compared with the text the script side reports. The literal
    // below also pins the numbers, so a change made on both sides alike still fails: 16 floats of
    // 4 bytes make Matrix4x4=64, two Vector3 make Ray=24. reference=8 holds for 64-bit builds
    // only.
    const std::string expected = "RenderBuffer=" + std::to_string(sizeof(ScriptingRenderBuffer)) + " Ray=" +
                                 std::to_string(sizeof(Ray)) + " Matrix4x4=" + std::to_string(sizeof(Matrix4x4f)) +
                                 " Vector4=" + std::to_string(sizeof(Vector4f)) + " Vector3=" + std::to_string(sizeof(Vector3f)) +
                                 " Color=" + std::to_string(sizeof(ColorRGBAf)) + " Rect=" + std::to_string(sizeof(Rectf)) +
                                 " reference=" + std::to_string(sizeof(MonoObject*));
    EXPECT_EQ(expected, CallProbeText("CrossingSizes", {}));
    EXPECT_EQ("RenderBuffer=16 Ray=24 Matrix4x4=64 Vector4=16 Vector3=12 Color=16 Rect=16 reference=8", expected);
    // An array of engine objects holds one reference per element.
    EXPECT_EQ(int(sizeof(MonoObject*)), scripting_class_array_element_size(ClassIDToScriptingClassChecked(ClassID(Camera))));
}
