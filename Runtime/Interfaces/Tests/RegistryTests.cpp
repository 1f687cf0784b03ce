/*
 * Checks the global slots through which modules publish their interfaces. The first test fills the
 * slots one by one with fake addresses and reads all of them back after each step; the second
 * installs a real object and calls it through its getter. The slots outlive a test, so both tests
 * put back null at the end.
 */
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/IAnimationStateNetworkProvider.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/IClusterRenderer.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Interfaces/ITerrainManager.h"

#include <gtest/gtest.h>

namespace
{
// Each slot is checked through its own getter and setter: a slip that wires
// two names to one global shows up as another slot turning non-null.
struct Slot
{
    const char* name;
    void* (*get)();
    void (*set)(void*);
};

// The getter and setter are template arguments, so the lambdas capture nothing and convert to
// plain function pointers.
template<class T, T* (*Get)(), void (*Set)(T*)>
Slot MakeSlot(const char* name)
{
    return Slot{name, [] { return static_cast<void*>(Get()); }, [](void* p) { Set(static_cast<T*>(p)); }};
}

std::vector<Slot> AllSlots()
{
    return {
        MakeSlot<IPhysics, GetIPhysics, SetIPhysics>("IPhysics"),
        MakeSlot<IRaycast, GetRaycastInterface, SetRaycastInterface>("IRaycast"),
        MakeSlot<IPhysics2D, GetIPhysics2D, SetIPhysics2D>("IPhysics2D"),
        MakeSlot<IAudio, GetIAudio, SetIAudio>("IAudio"),
        MakeSlot<ITerrainManager, GetITerrainManager, SetITerrainManager>("ITerrainManager"),
        MakeSlot<IAnimation, GetAnimationInterface, SetAnimationInterface>("IAnimation"),
        MakeSlot<IAnimationStateNetworkProvider, GetIAnimationStateNetworkProvider, SetIAnimationStateNetworkProvider>("IAnimationStateNetworkProvider"),
        MakeSlot<IClusterRenderer, GetIClusterRenderer, SetIClusterRenderer>("IClusterRenderer"),
    };
}
} // namespace

TEST(ModuleRegistries, EachSlotStartsNullAndHoldsOnlyItsOwnPointer)
{
    const std::vector<Slot> slots = AllSlots();
    for (const Slot& slot : slots)
        EXPECT_EQ(slot.get(), nullptr) << slot.name;

    // One fake address for each of the eight slots; a ninth slot needs a larger first dimension.
    // Only the addresses are compared, and nothing is called through them.
    alignas(16) static char fakes[8][64];
    for (size_t i = 0; i < slots.size(); ++i)
    {
        slots[i].set(fakes[i]);
        // After step i, slots 0 to i hold their own fakes and the later ones are still null. With
        // i = 2, slots 3 to 7 must read null.
        for (size_t j = 0; j < slots.size(); ++j)
            EXPECT_EQ(slots[j].get(), j <= i ? static_cast<void*>(fakes[j]) : nullptr) << slots[i].name << " set, " << slots[j].name << " read";
    }
    for (const Slot& slot : slots)
    {
        slot.set(nullptr);
        EXPECT_EQ(slot.get(), nullptr) << slot.name;
    }
}

namespace
{
// Counts its calls and answers false, so the test can tell that the call reached this object.
class CountingClusterRenderer : public IClusterRenderer
{
public:
    int calls = 0;
    bool ShouldUpdateTime() override
    {
        ++calls;
        return false;
    }
};
} // namespace

TEST(ModuleRegistries, InstalledInterfaceIsCalledThroughTheRegistry)
{
    CountingClusterRenderer renderer;
    SetIClusterRenderer(&renderer);
    ASSERT_NE(GetIClusterRenderer(), nullptr);
    EXPECT_FALSE(GetIClusterRenderer()->ShouldUpdateTime());
    EXPECT_EQ(renderer.calls, 1);
    // The renderer lives on the stack and the slot does not own it, so the pointer has to be
    // cleared before the test returns.
    SetIClusterRenderer(nullptr);
}
