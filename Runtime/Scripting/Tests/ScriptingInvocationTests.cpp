/*
 * Follows a native call into a script from packing the arguments to reading the result. Arguments
 * are appended in order, Check compares them and the target object with the method, and Invoke
 * runs it; a thrown exception stays on the invocation and is also logged unless logException is
 * off. The later tests find methods by name in the images given to SetScriptingImages, a list
 * shared by the whole process, so each of them empties it again at its end.
 */
#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"
#include "Runtime/Scripting/Tests/ScriptingTestRuntime.h"
#include "Tests/Support/LogMessageCapture.h"

namespace
{
TEST(ScriptingArguments, EachArgumentKeepsItsOwnSlot)
{
    ScriptingArguments arguments;
    // The value 1LL << 40 doesn't fit in 32 bits, so a slot that was too narrow, or that
    // overlapped its neighbour, would show up in the reads below.
    arguments.AddInt(5).AddInt64(1LL << 40).AddFloat(1.5f).AddBoolean(true).AddEnum(3);
    EXPECT_EQ(5, arguments.GetCount());
    EXPECT_EQ(5, arguments.GetIntAt(0));
    EXPECT_EQ(1LL << 40, arguments.GetInt64At(1));
    EXPECT_EQ(1.5f, arguments.GetFloatAt(2));
    EXPECT_TRUE(arguments.GetBooleanAt(3));
    EXPECT_EQ(ScriptingArguments::kEnum, arguments.GetTypeAt(4));
    // An enum is read back through GetIntAt; only its type tag tells it from an int.
    EXPECT_EQ(3, arguments.GetIntAt(4));
    EXPECT_EQ(ScriptingArguments::kInt64, arguments.GetTypeAt(1));
}

TEST(ScriptingInvocation, PassesValuesOfEveryKind)
{
    ScriptingInvocation invocation(GetTestClass("Calls"), "Values");
    invocation.arguments.AddInt(5).AddInt64(1LL << 40).AddFloat(2.5f).AddBoolean(true);
    invocation.arguments.AddString("abc");
    ASSERT_TRUE(invocation.Check());
    MonoObject* result = invocation.Invoke();
    ASSERT_NE(nullptr, result);
    // The terms follow the argument order: 5, 2^40, 2 for 2.5f, 1000 for true and 3 for "abc",
    // together 1099511628786. The result is a boxed 64-bit integer, and the cast has to match that
    // because unboxing yields an untyped pointer.
    EXPECT_EQ(5 + (1LL << 40) + 2 + 1000 + 3, *static_cast<long long*>(scripting_object_unbox(result)));
}

TEST(ScriptingInvocation, CheckRefusesMismatchedCalls)
{
    MonoObject* derived = scripting_object_new(GetTestClass("Derived"));
    MonoObject* unrelated = scripting_object_new(GetTestClass("Unrelated"));
    LogMessageCapture log;

    ScriptingInvocation sum(GetTestClass("Calls"), "Sum");
    sum.arguments.AddObject(derived).AddInt(2).AddInt(3);
    EXPECT_FALSE(sum.Check()) << "three arguments for two parameters";
    // The return value is the number of arguments left: three become two, and the same invocation
    // then passes Check.
    EXPECT_EQ(2, sum.AdjustArgumentsToMatchMethod());
    EXPECT_TRUE(sum.Check());
    MonoObject* result = sum.InvokeChecked();
    ASSERT_NE(nullptr, result);
    EXPECT_EQ(3, *static_cast<int*>(scripting_object_unbox(result)));

    // Sum's first parameter accepts a Derived object but not an Unrelated one, while null passes
    // for the object parameter.
    ScriptingInvocation wrongType(GetTestClass("Calls"), "Sum");
    wrongType.arguments.AddObject(unrelated).AddInt(1);
    EXPECT_FALSE(wrongType.Check());
    ScriptingInvocation nullObject(GetTestClass("Calls"), "Sum");
    nullObject.arguments.AddObject(nullptr).AddInt(1);
    EXPECT_TRUE(nullObject.Check());

    ScriptingInvocation staticWithTarget(GetTestClass("Player"), "Nothing");
    staticWithTarget.object = derived;
    EXPECT_FALSE(staticWithTarget.Check());
    EXPECT_TRUE(log.Contains("Failed to call static function Nothing because an object was provided"));

    ScriptingInvocation instanceWithout(GetTestClass("Player"), "Update");
    EXPECT_FALSE(instanceWithout.Check());
    EXPECT_TRUE(log.Contains("Failed to call instance function Update because the no object was provided"));

    // With no method set, InvokeChecked has to log and return null instead of calling into the
    // runtime.
    ScriptingInvocationNoArgs none;
    EXPECT_EQ(nullptr, none.InvokeChecked());
    EXPECT_TRUE(log.Contains("Failed to call function because it was null"));
}

TEST(ScriptingInvocation, ExceptionsAreLoggedOnceOrKept)
{
    // Invoke<bool> also returns false when the script throws, so the failing calls below check the
    // exception member as well as the result.
    EXPECT_TRUE(ScriptingInvocation(GetTestClass("Player"), "ReturnsTrue").Invoke<bool>());
    {
        // The inner scope ends this capture before the next one starts, so the logged exception
        // can't reach the capture that has to stay empty.
        LogMessageCapture log;
        ScriptingInvocation fails(GetTestClass("Player"), "Fails");
        EXPECT_FALSE(fails.Invoke<bool>());
        EXPECT_EQ(1u, log.MessagesOfType(kLogTypeException).size());
        EXPECT_NE(nullptr, fails.exception);
    }
    LogMessageCapture log;
    ScriptingInvocation quiet(GetTestClass("Player"), "Fails");
    quiet.logException = false;
    EXPECT_FALSE(quiet.Invoke<bool>());
    EXPECT_TRUE(log.Empty());
    EXPECT_NE(nullptr, quiet.exception);
}

TEST(ScriptingInvocation, InstanceCallsAndStaticCallsByName)
{
    MonoObject* player = scripting_object_new(GetTestClass("Player"));
    ScriptingInvocation update(player, "Update");
    ASSERT_TRUE(update.Check());
    // Reading a static field needs the class's vtable in the current domain. The counter keeps its
    // value across tests in this process, so the test compares before and after instead of
    // expecting a fixed number.
    MonoClassField* updates = scripting_class_get_field_from_name(GetTestClass("Player"), "updates");
    int before = 0;
    mono_field_static_get_value(mono_class_vtable(mono_domain_get(), GetTestClass("Player")), updates, &before);
    update.Invoke();
    int after = 0;
    mono_field_static_get_value(mono_class_vtable(mono_domain_get(), GetTestClass("Player")), updates, &after);
    EXPECT_EQ(before + 1, after);

    // The virtual override is what the object's class runs.
    ScriptingMethodMono baseVirtual = scripting_class_get_method_from_name(GetTestClass("Base"), "Virtual", 0);
    ScriptingMethodMono override = scripting_object_get_virtual_method(scripting_object_new(GetTestClass("Derived")), baseVirtual);
    EXPECT_EQ(GetTestClass("Derived"), scripting_method_get_class(override));

    MonoImage* image = GetTestScriptsImage();
    // The name lookups below search the images registered here, so this has to come before them.
    SetScriptingImages(&image, 1);
    EXPECT_NE(nullptr, FindStaticMonoMethod("ScriptingTests", "Player", "Nothing"));
    EXPECT_EQ(nullptr, FindStaticMonoMethod("Player", "Nothing")) << "only the engine's namespaces by class name";
    EXPECT_NE(nullptr, FindStaticMonoMethod("StackTraceUtility_Test", "Trace")) << "the engine namespace of a script image";
    LogMessageCapture log;
    EXPECT_EQ(nullptr, CallStaticMonoMethod("NoSuchClass", "Run", nullptr));
    EXPECT_TRUE(log.Contains("Couldn't call method Run because the class NoSuchClass or method couldn't be found."));
    // A method that throws gives null, just like one that isn't found, but it logs an exception
    // entry; the message for NoSuchClass isn't of that type, so the count is one.
    EXPECT_EQ(nullptr, CallStaticMonoMethod(GetTestClass("Player"), "Fails", nullptr));
    EXPECT_EQ(1u, log.MessagesOfType(kLogTypeException).size());
    // The next test begins by expecting a failed lookup, so the list must be empty again.
    SetScriptingImages(nullptr, 0);
}

TEST(ScriptingInvocation, ACachedStaticMethodIsLookedUpAgainWhenTheImagesChange)
{
    // The first Get fails, and that failure must not stick: once the image is registered the same
    // object has to find the method, and once the image is gone it has to return null again.
    CachedStaticMethod nothing("ScriptingTests", "Player", "Nothing");
    EXPECT_TRUE(nothing.Get().IsNull()) << "not in the core library";
    MonoImage* image = GetTestScriptsImage();
    SetScriptingImages(&image, 1);
    const ScriptingMethodMono found = nothing.Get();
    ASSERT_FALSE(found.IsNull());
    EXPECT_EQ(found, nothing.Get());
    SetScriptingImages(nullptr, 0);
    EXPECT_TRUE(nothing.Get().IsNull()) << "the image is no longer searched";
}
} // namespace
