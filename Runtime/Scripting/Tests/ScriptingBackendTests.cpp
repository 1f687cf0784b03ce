/*
 * Checks the Mono backend's helper functions directly, from strings and method search to objects,
 * arrays and threads. Test classes come from GetTestClass, and results are compared with the
 * runtime's own answers or with fixed values. Several output arguments start with a deliberately
 * wrong value, such as the pointer 1, so that a check for null proves the callee wrote to them.
 * The thread tests start threads of their own, because attachment to the runtime belongs to a
 * single thread.
 */
#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <mono/utils/mono-publib.h>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ICallString_Mono.h"
#include "Runtime/Scripting/ScriptingMethodFiltering.h"
#include "Runtime/Scripting/ScriptingScopedThreadAttach.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Scripting/Tests/ScriptingTestRuntime.h"
#include "Tests/Support/LogMessageCapture.h"

namespace
{
// Passes the length explicitly, in UTF-16 units, so surrogates and an empty text reach the runtime
// exactly as written.
MonoString* Utf16String(const std::u16string& text)
{
    return mono_string_new_utf16(mono_domain_get(), reinterpret_cast<const mono_unichar2*>(text.data()),
                                 int32_t(text.size()));
}

// The runtime's own conversion, used as the reference for the engine's. The buffer belongs to the
// caller and has to go back through mono_free, so the text is copied out first.
std::string RuntimeUtf8(MonoString* string)
{
    char* utf8 = mono_string_to_utf8(string);
    std::string result(utf8);
    mono_free(utf8);
    return result;
}

TEST(ScriptingStrings, ConvertToTheSameTextOnTheFastAndTheRuntimePath)
{
    const std::u16string cases[] = {
        std::u16string(256, u'a'),  // the longest fast-path string
        std::u16string(257, u'b'),  // one unit too long
        u"a\u00e9b",                // a unit above 127
        u"\u4e16\u754c",            // beyond two bytes of UTF-8
        u"\xd83d\xde00 smile",      // a surrogate pair
        u"",
    };
    for (const std::u16string& text : cases)
    {
        MonoString* string = Utf16String(text);
        // Whichever path the string takes, the bytes have to equal the runtime's. The message
        // gives the length, which tells the 256 and 257 unit cases apart.
        EXPECT_EQ(RuntimeUtf8(string), MonoStringToCpp(string)) << text.size() << " units";
        EXPECT_EQ(MonoStringToCpp(string), scripting_cpp_string_for(string));
    }
    EXPECT_EQ("", MonoStringToCpp(nullptr));
}

TEST(ScriptingStrings, CreationFromEngineText)
{
    EXPECT_EQ("h\xc3\xa9llo", MonoStringToCpp(scripting_string_new("h\xc3\xa9llo")));
    // The length limits what is read: 3 of the 6 characters.
    EXPECT_EQ("abc", MonoStringToCpp(scripting_string_new("abcdef", 3u)));
    // Engine text keeps its zero bytes: names read from files may hold them.
    const std::string withZero("a\0b", 3);
    // The source string was built with an explicit length of 3, as a constructor from a plain C
    // string would stop at the zero after the a.
    EXPECT_EQ(3, scripting_string_length(scripting_string_new(withZero)));
    EXPECT_EQ("abc", MonoStringToCpp(scripting_string_new(std::string("abc"))));
    // The last character lies above 0xFFFF and needs two UTF-16 units, so the wide text can't be
    // copied unit by unit.
    EXPECT_EQ("w\u00e9 \U0001F600", MonoStringToCpp(scripting_string_new(L"w\u00e9 \U0001F600")));
    EXPECT_EQ("7 items", MonoStringToCpp(MonoStringFormat("%d items", 7)));
    // Text the runtime rejects still gives a string, never null.
    MonoString* invalid = scripting_string_new("\xff\xfe broken");
    // Only the existence of the string is checked; what the rejected bytes turn into is left open.
    ASSERT_NE(nullptr, invalid);
    EXPECT_EQ("", MonoStringToCppChecked(nullptr));
    int value = 3;
    // The checked conversion takes a plain object. A boxed integer is no string, so it gives empty
    // text instead of being read as one.
    EXPECT_EQ("", MonoStringToCppChecked(mono_value_box(mono_domain_get(), mono_get_int32_class(), &value)));
    EXPECT_EQ("x", MonoStringToCppChecked(reinterpret_cast<MonoObject*>(scripting_string_new("x"))));
}

TEST(ScriptingStrings, InternalCallStringArgument)
{
    // Length counts UTF-16 units, the text is UTF-8.
    ICallString argument(scripting_string_new("h\xc3\xa9 \xf0\x9f\x98\x80"));
    EXPECT_FALSE(argument.IsNull());
    // h, é and the space are one unit each and the emoji is two, which makes 5; the same text is 8
    // bytes in UTF-8.
    EXPECT_EQ(5, argument.Length());
    EXPECT_EQ("h\xc3\xa9 \xf0\x9f\x98\x80", argument.AsUTF8());
    EXPECT_EQ(argument.AsUTF8(), std::string(argument));

    ICallString none(nullptr);
    // A null argument and an empty one both convert to empty text, so IsNull is what tells them
    // apart.
    EXPECT_TRUE(none.IsNull());
    EXPECT_EQ("", std::string(none));
    // Clear replaces the null with a real empty string and returns the one it stored, so the
    // argument is no longer null afterwards.
    MonoString* cleared = none.Clear();
    ASSERT_NE(nullptr, cleared);
    EXPECT_EQ(cleared, none.GetScriptingString());
    EXPECT_EQ(0, none.Length());
    none.SetScriptingString(argument.GetScriptingString());
    EXPECT_EQ(argument.AsUTF8(), none.AsUTF8());
}

TEST(ScriptingMethodSearch, ByNameCountAndFilter)
{
    using namespace ScriptingMethodFiltering;
    MonoClass* derived = GetTestClass("Derived");
    MonoClass* base = GetTestClass("Base");
    ASSERT_NE(nullptr, derived);

    // Two parameters: the derived one-parameter overload is skipped, the base one found.
    ScriptingMethodMono two = scripting_class_get_method_from_name(derived, "Two", 2);
    ASSERT_FALSE(two.IsNull());
    // A name match with the wrong parameter count must not stop the search in the derived class;
    // it goes on to the base.
    EXPECT_EQ(base, scripting_method_get_class(two));
    EXPECT_TRUE(two.isInstance);
    EXPECT_EQ(1, scripting_method_get_argument_count(scripting_class_get_method_from_name(derived, "Two", 1)));

    // A count of -1 accepts any number of parameters, so the filter alone makes the difference
    // between this line and the next.
    EXPECT_TRUE(scripting_class_get_method_from_name_filter(derived, "OnlyInBase", -1, kDontSearchBaseTypes).IsNull());
    EXPECT_FALSE(scripting_class_get_method_from_name_filter(derived, "OnlyInBase", -1, 0).IsNull());

    // Instance only: the static Mixed() is passed over for the later instance overload.
    ScriptingMethodMono mixed = scripting_class_get_method_from_name_filter(derived, "Mixed", -1, kInstanceOnly);
    ASSERT_FALSE(mixed.IsNull());
    EXPECT_TRUE(mixed.isInstance);
    EXPECT_EQ(derived, scripting_method_get_class(mixed));
    // The static Mixed() in Derived takes no parameters and the instance overload fails the
    // filter, so the search for a static one with one parameter ends in Base.
    ScriptingMethodMono mixedStatic = scripting_class_get_method_from_name_filter(derived, "Mixed", 1, kStaticOnly);
    ASSERT_FALSE(mixedStatic.IsNull());
    EXPECT_EQ(base, scripting_method_get_class(mixedStatic));

    // The open generic method is never returned by name; the closed class's method is.
    ScriptingMethodMono generic = scripting_class_get_method_from_name(derived, "Generic", 1);
    ASSERT_FALSE(generic.IsNull());
    EXPECT_FALSE(scripting_method_is_generic_definition(generic.monoMethod));
    EXPECT_FALSE(scripting_class_get_method_from_name(GetTestClass("Closed"), "Get", 1).IsNull());
    EXPECT_TRUE(scripting_class_get_method_from_name(derived, "Missing", -1).IsNull());
}

TEST(ScriptingMethodSearch, FilterDescriptions)
{
    using namespace ScriptingMethodFiltering;
    struct Case { int filter; bool isInstance; int parameters; bool matches; };
    const Case cases[] = {
        {0, true, 3, true},          {kInstanceOnly, false, 0, false}, {kStaticOnly, true, 0, false},
        {kStaticOnly, false, 2, true}, {kWithoutArguments, true, 1, false}, {kWithoutArguments, false, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.matches, MethodDescriptionMatchesSearchFilter(c.filter, c.isInstance, c.parameters)) << c.filter;
    // This flag limits where the search goes and says nothing about a method's signature, so it
    // does not call for a signature check.
    EXPECT_FALSE(FilterOnSignature(kDontSearchBaseTypes));
    EXPECT_TRUE(FilterOnSignature(kWithoutArguments));
}

TEST(ScriptingObjects, DefaultConstructorCall)
{
    // The pointer 1 is a marker that is never dereferenced: a successful call has to overwrite it
    // with null.
    MonoException* exception = reinterpret_cast<MonoException*>(1);
    MonoObject* counter = scripting_object_new(GetTestClass("Counter"));
    scripting_object_invoke_default_constructor(counter, &exception);
    EXPECT_EQ(nullptr, exception);
    MonoClassField* value = scripting_class_get_field_from_name(GetTestClass("Counter"), "value");
    int read = 0;
    mono_field_get_value(counter, value, &read);
    // A new object's fields start at zero, so 7 can only come from the constructor having run.
    EXPECT_EQ(7, read);

    // Only constructors with parameters: nothing runs, nothing is reported.
    MonoObject* parameters = scripting_object_new(GetTestClass("OnlyParameterConstructors"));
    // Set to the marker again, since the call above left null and an untouched argument would
    // otherwise pass.
    exception = reinterpret_cast<MonoException*>(1);
    scripting_object_invoke_default_constructor(parameters, &exception);
    EXPECT_EQ(nullptr, exception);

    MonoObject* throwing = scripting_object_new(GetTestClass("ThrowingConstructor"));
    scripting_object_invoke_default_constructor(throwing, &exception);
    ASSERT_NE(nullptr, exception);
    LogMessageCapture log;
    // Runs the same constructor a second time through the variant that logs the exception instead
    // of handing it back.
    mono_runtime_object_init_log_exception(throwing);
    EXPECT_TRUE(log.Contains("constructor refused", kLogTypeException));
}

TEST(ScriptingObjects, ClassInformationWord)
{
    MonoObject* type = scripting_class_get_object(GetTestClass("Unrelated"));
    int classID = -1;
    bool isScript = true;
    // Has to be checked before the information is set below, because it stays with the class from
    // then on.
    EXPECT_FALSE(scripting_get_tovixclassinformation_from_systemtypeinstance(type, classID, isScript));
    scripting_class_set_tovixclassinformation(GetTestClass("Unrelated"), 114, true);
    ASSERT_TRUE(scripting_get_tovixclassinformation_from_systemtypeinstance(type, classID, isScript));
    EXPECT_EQ(114, classID);
    EXPECT_TRUE(isScript);
    EXPECT_EQ(GetTestClass("Unrelated"), scripting_class_from_systemtypeinstance(type));
    EXPECT_EQ(nullptr, scripting_class_from_systemtypeinstance(nullptr));
    EXPECT_TRUE(scripting_class_is_subclass_of(GetTestClass("Derived"), GetTestClass("Base")));
    EXPECT_FALSE(scripting_class_is_subclass_of(GetTestClass("Base"), GetTestClass("Derived")));
    EXPECT_TRUE(scripting_class_is_generic(scripting_class_from_name(GetTestScriptsImage(), "ScriptingTests", "Holder`1")));
    EXPECT_FALSE(scripting_class_is_generic(GetTestClass("Closed")));
}

// References stored by native code into an array the collector has promoted
// must survive later collections: the stores have to run the write barrier.
TEST(ScriptingArrays, StoresIntoAnOldArraySurviveCollections)
{
    const int kCount = 5000;
    MonoArray* array = scripting_array_new(mono_get_string_class(), sizeof(MonoObject*), kCount);
    // The handle keeps the array alive through the collections, and the array is fetched from it
    // again before the final check.
    const ScriptingGCHandle handle = scripting_gchandle_new(reinterpret_cast<MonoObject*>(array));
    scripting_gc_collect(scripting_gc_maxgeneration()); // the array is old now
    for (int i = 0; i < kCount; ++i)
    {
        Scripting::SetScriptingArrayStringElementImpl(array, i, MonoStringFormat("element %d", i));
        // True at i = 999, 1999 and so on up to 4999, so five nursery collections fall between the
        // stores.
        if (i % 1000 == 999)
            scripting_gc_collect(0); // nursery collections see only the barrier's record
    }
    // Garbage to make the nursery move, then collections of both kinds.
    for (int i = 0; i < 20000; ++i)
        scripting_string_new("garbage");
    scripting_gc_collect(0);
    scripting_gc_collect(scripting_gc_maxgeneration());
    array = reinterpret_cast<MonoArray*>(scripting_gchandle_get_target(handle));
    ASSERT_EQ(uintptr_t(kCount), scripting_array_length_safe(array));
    // Mismatches are counted so that a broken barrier gives one failure instead of thousands.
    int wrong = 0;
    for (int i = 0; i < kCount; ++i)
    {
        const std::string expected = "element " + std::to_string(i);
        if (MonoStringToCpp(Scripting::GetScriptingArrayStringElementNoRefImpl(array, i)) != expected)
            ++wrong;
    }
    EXPECT_EQ(0, wrong);
    scripting_gchandle_free(handle);
    EXPECT_EQ(0u, scripting_array_length_safe(nullptr));
}

TEST(ScriptingArrays, ElementAddressesComeFromTheRuntime)
{
    MonoArray* array = scripting_array_new(mono_get_int32_class(), 4, 3);
    int* data = static_cast<int*>(scripting_array_element_ptr(array, 0, 4));
    // The address is that of element 0 and the element size is 4 bytes, so index 2 is 8 bytes
    // further on. Reading it through mono_array_get shows that both agree on where the data
    // begins.
    data[2] = 42;
    EXPECT_EQ(42, mono_array_get(array, int, 2));
    MonoArray* grid = scripting_array_new_2d(mono_get_int32_class(), 4, 2, 3);
    // The length of a two-dimensional array is the total over both dimensions, 2 * 3 = 6.
    EXPECT_EQ(6u, scripting_array_length(grid));
    EXPECT_EQ(2, mono_class_get_rank(mono_object_get_class(reinterpret_cast<MonoObject*>(grid))));
}

TEST(ScriptingThreads, AttachTableHoldsFourThreadsWithCounts)
{
    MonoDomain* domain = scripting_domain_get();
    std::atomic<int> phase{0};
    std::atomic<int> attached{0};
    std::vector<std::thread> holders;
    for (int i = 0; i < 4; ++i)
        holders.emplace_back([&] {
            // An ID of 0 means that the attach was refused. Such a thread is not counted and must
            // not detach.
            Thread::ThreadID id = AttachScriptingThread(domain);
            if (id != 0)
                ++attached;
            // Each holder keeps its place until the phase changes, so all four are attached at the
            // same moment.
            while (phase.load() == 0)
                std::this_thread::yield();
            if (id != 0)
                DetachScriptingThread(id);
        });
    // The fifth attempt means something only once the table is full, hence the wait for all four.
    while (attached.load() < 4)
        std::this_thread::yield();

    // Starts as true so that the check fails unless the thread really stored a refusal.
    bool fifthAttached = true;
    std::thread([&] { fifthAttached = AttachScriptingThread(domain) != 0; }).join();
    EXPECT_FALSE(fifthAttached) << "a fifth thread must be refused";
    phase = 1;
    for (std::thread& t : holders)
        t.join();

    // Runs after the holders have detached and freed their places. Attaching twice gives the same
    // ID and a count of 2; the detaches bring it to 1 and then 0, and a third has nothing left to
    // undo and returns false.
    std::thread([&] {
        Thread::ThreadID first = AttachScriptingThread(domain);
        Thread::ThreadID second = AttachScriptingThread(domain);
        EXPECT_NE(Thread::ThreadID(0), first);
        EXPECT_EQ(first, second);
        EXPECT_TRUE(DetachScriptingThread(first));
        EXPECT_TRUE(IsCurrentThreadAttachedToScripting()) << "still attached after the first of two detaches";
        EXPECT_TRUE(DetachScriptingThread(first));
        EXPECT_FALSE(IsCurrentThreadAttachedToScripting());
        EXPECT_FALSE(DetachScriptingThread(first));
    }).join();
}

// A call from a thread the runtime does not know is refused, not an abort.
TEST(ScriptingThreads, GuardedInvokeOnAnUnattachedThreadLogsAndReturnsNull)
{
    // The method is looked up on the test's own thread, as the thread started below is not
    // attached and may not use the runtime.
    MonoMethod* nothing = scripting_class_get_method_from_name(GetTestClass("Player"), "Nothing", 0).monoMethod;
    LogMessageCapture log;
    // Both values start as the marker 1, so the null checks show that the refused call cleared the
    // result and the exception.
    MonoObject* result = reinterpret_cast<MonoObject*>(1);
    MonoException* exception = reinterpret_cast<MonoException*>(1);
    std::thread([&] { result = Scripting::InvokeGuarded(nothing, nullptr, nullptr, &exception); }).join();
    EXPECT_EQ(nullptr, result);
    EXPECT_EQ(nullptr, exception);
    EXPECT_TRUE(log.Contains("Thread is not attached to scripting runtime", kLogTypeError));
}
} // namespace
