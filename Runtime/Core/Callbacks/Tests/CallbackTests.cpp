/*
 * Checks the callback array and the player-loop table with functions that each append their own
 * digit to gCalls, so one string shows which ran and in what order. The string is shared by the
 * tests and cleared before each measured run.
 */
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
std::string gCalls;
void F0() { gCalls += '0'; }
void F1() { gCalls += '1'; }
void F2() { gCalls += '2'; }
void F3() { gCalls += '3'; }
void F4() { gCalls += '4'; }
void F5() { gCalls += '5'; }
void F6() { gCalls += '6'; }
} // namespace

TEST(CallbackArray, SixSlotsFirstFreeTakesTheNext)
{
    CallbackArray callbacks;
    for (CallbackArray::FunctionType* f : {F0, F1, F2, F3, F4, F5, F6})
        callbacks.Register(f);
    gCalls.clear();
    callbacks.Invoke();
    EXPECT_EQ("012345", gCalls) << "the seventh is dropped";

    callbacks.Unregister(F1);
    // F1 leaves slot 1 free and F6 takes it, so F6 now runs second.
    callbacks.Register(F6);
    EXPECT_EQ(&F6, callbacks.GetSlot(1));
    gCalls.clear();
    callbacks.Invoke();
    EXPECT_EQ("062345", gCalls);
}

TEST(CallbackArray, UnregisterClearsEveryCopy)
{
    CallbackArray callbacks;
    callbacks.Register(F0);
    callbacks.Register(F1);
    callbacks.Register(F0);
    callbacks.Unregister(F0);
    gCalls.clear();
    callbacks.Invoke();
    EXPECT_EQ("1", gCalls);
}

TEST(PlayerLoopCallbacks, EmptySlotsAreSkipped)
{
    EXPECT_EQ(nullptr, gPlayerLoopCallbacks.PhysicsFixedUpdate);
    EXPECT_EQ(nullptr, gPlayerLoopCallbacks.TimeUpdated);
    gCalls.clear();
    // The slot is still null here and must add nothing; the single 3 comes from the second call.
    PlayerLoopCallbacks::Call(gPlayerLoopCallbacks.NavMeshUpdate);
    gPlayerLoopCallbacks.NavMeshUpdate = F3;
    PlayerLoopCallbacks::Call(gPlayerLoopCallbacks.NavMeshUpdate);
    // The table is global, so the slot is emptied again for whatever runs later in the process.
    gPlayerLoopCallbacks.NavMeshUpdate = nullptr;
    EXPECT_EQ("3", gCalls);
    EXPECT_EQ(&GlobalCallbacks::Get(), &GlobalCallbacks::Get());
}
