#include <gtest/gtest.h>
#include <mono/metadata/class.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>
#include <set>
#include <vector>
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptingLiveness.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Scripting/Tests/ScriptingTestRuntime.h"

namespace
{
struct Reached
{
    MonoClassField* idField = nullptr;
    std::multiset<int> ids;
    std::vector<int> batchSizes;
    bool collectInCallback = false;
};

void Record(MonoObject** objects, int count, void* userData)
{
    Reached& reached = *static_cast<Reached*>(userData);
    reached.batchSizes.push_back(count);
    for (int i = 0; i < count; ++i)
    {
        int id = 0;
        mono_field_get_value(objects[i], reached.idField, &id);
        reached.ids.insert(id);
    }
    // The walk's pending objects must survive a moving collection.
    if (reached.collectInCallback)
        mono_gc_collect(mono_gc_max_generation());
}

MonoObject* CallStatic(const char* name, void** arguments = nullptr)
{
    MonoException* exception = nullptr;
    MonoObject* result = Scripting::InvokeGuarded(
        mono_class_get_method_from_name(GetTestClass("LivenessStatics"), name, -1), nullptr, arguments, &exception);
    EXPECT_EQ(nullptr, exception);
    return result;
}

std::multiset<int> Ids(std::initializer_list<int> ids)
{
    return std::multiset<int>(ids);
}

TEST(ScriptingLiveness, FromStaticsReachesEveryKindOfStaticField)
{
    MonoClass* tracked = GetTestClass("Tracked");
    Reached reached;
    reached.idField = mono_class_get_field_from_name(tracked, "id");
    CallStatic("Fill");
    // Young objects are moved by the first collection: walk across one.
    reached.collectInCallback = true;
    ScriptingLivenessState* state = scripting_liveness_calculation_begin(tracked, 2, Record, &reached);
    ASSERT_NE(nullptr, state);
    scripting_liveness_calculation_from_statics(state);
    scripting_liveness_calculation_end(state);
    CallStatic("Clear");

    // Direct, as object, in arrays, in a static struct, in struct arrays, in a
    // list, in a cycle, in a generic class's statics; never the thread static or
    // the weakly held one.
    EXPECT_EQ(Ids({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), reached.ids);
    for (int size : reached.batchSizes)
        EXPECT_LE(size, 2);
}

TEST(ScriptingLiveness, FromRootsReportsEachObjectOnceWithinTheCall)
{
    MonoClass* tracked = GetTestClass("Tracked");
    Reached reached;
    reached.idField = mono_class_get_field_from_name(tracked, "id");
    int count = 5;
    void* arguments[1] = {&count};
    MonoObject* ring = CallStatic("MakeRing", arguments);
    const uint32_t pin = scripting_gchandle_new(ring);

    ScriptingLivenessState* state = scripting_liveness_calculation_begin(tracked, 3, Record, &reached);
    scripting_liveness_calculation_from_root(scripting_gchandle_get_target(pin), state);
    // Delivered before the call returns, in batches of at most 3.
    EXPECT_EQ(Ids({200, 201, 202, 203, 204}), reached.ids);
    EXPECT_EQ((std::vector<int>{3, 2}), reached.batchSizes);
    // A second root into the same graph reports nothing again.
    scripting_liveness_calculation_from_root(scripting_gchandle_get_target(pin), state);
    scripting_liveness_calculation_from_root(nullptr, state);
    scripting_liveness_calculation_end(state);
    EXPECT_EQ(5u, reached.ids.size());
    scripting_gchandle_free(pin);
}

TEST(ScriptingLiveness, RefusesAMissingClassOrCallback)
{
    EXPECT_EQ(nullptr, scripting_liveness_calculation_begin(nullptr, 4, Record, nullptr));
    EXPECT_EQ(nullptr, scripting_liveness_calculation_begin(GetTestClass("Tracked"), 4, nullptr, nullptr));
    scripting_liveness_calculation_from_statics(nullptr);
    scripting_liveness_calculation_from_root(nullptr, nullptr);
    scripting_liveness_calculation_end(nullptr);
}
} // namespace
