/*
 * Feeds touch events with chosen times and positions into the emulation and checks what a game
 * would see frame by frame. A small wrapper turns milliseconds into the emulation's time unit and
 * closes one frame while opening the next. The tests follow a touch from its start until its slot
 * is free, then cover repeated taps, finger numbers, cancelling and single-touch mode.
 */
#include "Runtime/Input/TouchPhaseEmulation.h"

#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include <gtest/gtest.h>

namespace
{
typedef TouchPhaseEmulation Touches;
const Touches::TimeUnit kMicroseconds = 1000000;
const float kDpi = 100.0f; // taps within 15.75 pixels repeat

struct Emulation
{
    Touches touches{kDpi, false};

    // Times are given in milliseconds and passed on in microseconds, to match the unit of 1000000
    // per second.
    void Event(int pointer, float x, int phase, int64_t ms) { touches.AddTouchEvent(pointer, x, 0, phase, ms * 1000, kMicroseconds); }
    void Tap(int pointer, float x, int64_t ms)
    {
        Event(pointer, x, Touches::kTouchBegan, ms);
        Event(pointer, x, Touches::kTouchEnded, ms);
    }
    void EndFrame()
    {
        // Postprocessing closes the current frame and preprocessing opens the next, so one call
        // moves the touches on by one frame.
        touches.PostprocessTouches();
        touches.PreprocessTouches();
    }
    Touches::Touch First()
    {
        // An ASSERT needs a function returning void, so a missing touch is reported here and an
        // all-zero one is returned.
        Touches::Touch touch{};
        EXPECT_TRUE(touches.GetTouch(0, touch));
        return touch;
    }
};
} // namespace

TEST(TouchEmulation, ATapShowsBeganThenEndedThenFreesItsSlot)
{
    Emulation e;
    e.touches.PreprocessTouches();
    e.Tap(0, 10, 1000);
    ASSERT_EQ(1, e.touches.GetTouchCount());
    // Both events arrived in one frame, yet the end is held back until the next, so the game sees
    // each phase.
    EXPECT_EQ(Touches::kTouchBegan, e.First().phase);
    EXPECT_EQ(1, e.First().tapCount);
    e.EndFrame();
    EXPECT_EQ(Touches::kTouchEnded, e.First().phase);
    e.EndFrame();
    EXPECT_EQ(0, e.touches.GetTouchCount());
    // The touch is no longer listed, but its slot is remembered for a while so that a following
    // tap can count as a repeat.
    EXPECT_TRUE(e.touches.IsExistingTouch(0));
    e.Event(7, 500, Touches::kTouchMoved, 1000 + 151); // an unknown pointer's move: ignored, but expires
    EXPECT_FALSE(e.touches.IsExistingTouch(0));
    EXPECT_FALSE(e.touches.IsExistingTouch(7));
}

TEST(TouchEmulation, RepeatedTapsCountByTimeAndDistance)
{
    struct Case
    {
        int64_t intervalMs;
        float distance;
        // The distances lie on either side of the 15.75 pixel limit: 15 repeats, 16 starts again
        // at 1.
        int tapCount;
    } cases[] = {{100, 0, 2}, {200, 0, 1}, {100, 15, 2}, {100, 16, 1}};
    for (const Case& c : cases)
    {
        Emulation e;
        e.Tap(0, 100, 1000);
        e.EndFrame();
        e.Tap(0, 100 + c.distance, 1000 + c.intervalMs);
        int taps = 0;
        Touches::Touch touch{};
        // The first tap may still be listed with its ended phase, so the count is taken from the
        // touch that has just begun.
        for (int i = 0; e.touches.GetTouch(i, touch); ++i)
            if (touch.phase == Touches::kTouchBegan)
                taps = touch.tapCount;
        EXPECT_EQ(c.tapCount, taps) << c.intervalMs << " ms, " << c.distance << " px";
    }
}

TEST(TouchEmulation, FingerIDsStayDenseAndAreReused)
{
    Emulation e;
    e.Event(5, 10, Touches::kTouchBegan, 0);
    e.Event(9, 50, Touches::kTouchBegan, 0);
    Touches::Touch a{}, b{};
    ASSERT_TRUE(e.touches.GetTouch(0, a));
    ASSERT_TRUE(e.touches.GetTouch(1, b));
    // Finger numbers are given out from 0 and do not follow the pointer numbers 5 and 9.
    EXPECT_EQ(0, a.fingerId);
    EXPECT_EQ(1, b.fingerId);
    e.EndFrame();
    e.Event(5, 10, Touches::kTouchEnded, 10);
    e.EndFrame();
    e.EndFrame();
    e.Event(3, 200, Touches::kTouchBegan, 400); // after the expiry of pointer 5
    Touches::Touch touch{};
    bool found = false;
    for (int i = 0; e.touches.GetTouch(i, touch); ++i)
        if (touch.position.x == 200)
        {
            found = true;
            EXPECT_EQ(0, touch.fingerId);
        }
    EXPECT_TRUE(found);
    EXPECT_EQ(2, e.touches.GetActiveTouchCount());
}

TEST(TouchEmulation, CancelMovesAndSingleTouch)
{
    Emulation e;
    e.Event(0, 10, Touches::kTouchBegan, 1);
    e.Event(1, 50, Touches::kTouchBegan, 1);
    e.EndFrame();
    // Position and deltas follow even a tiny move, with 17 - 1 = 16 ms as delta time; only the
    // phase ignores it.
    e.Event(0, 10.3f, Touches::kTouchMoved, 17);
    EXPECT_EQ(Touches::kTouchStationary, e.First().phase) << "0.3 pixels is no move";
    EXPECT_FLOAT_EQ(10.3f, e.First().position.x);
    EXPECT_NEAR(0.3f, e.First().deltaPosition.x, 1e-5f);
    EXPECT_NEAR(0.016f, e.First().deltaTime, 1e-6f);
    e.Event(0, 20, Touches::kTouchMoved, 32);
    EXPECT_EQ(Touches::kTouchMoved, e.First().phase);

    // Cancelling pointer 0 ends pointer 1 as well, though that one got no event of its own.
    e.Event(0, 20, Touches::kTouchCanceled, 40);
    e.EndFrame();
    Touches::Touch touch{};
    for (int i = 0; e.touches.GetTouch(i, touch); ++i)
        EXPECT_EQ(Touches::kTouchCanceled, touch.phase) << i;
    EXPECT_EQ(0, e.touches.GetActiveTouchCount());

    // Built as single touch, the emulation refuses to turn multi-touch on and ignores pointer 1,
    // but accepts pointer 0.
    Touches single(kDpi, true);
    single.SetMultiTouchEnabled(true);
    EXPECT_FALSE(single.IsMultiTouchEnabled());
    single.AddTouchEvent(1, 0, 0, Touches::kTouchBegan, 0, kMicroseconds);
    EXPECT_EQ(0, single.GetTouchCount());
    single.AddTouchEvent(0, 0, 0, Touches::kTouchBegan, 0, 1000); // milliseconds
    EXPECT_EQ(1, single.GetTouchCount());
}

TEST(TouchEmulation, ExpiringAFreeSlotIsAnError)
{
    Emulation e;
    Touches::TouchImpl free;
    free.Clear();
    LogCapture log;
    e.touches.ExpireOld(free);
    EXPECT_NE(std::string::npos, log.Stop().find("Trying to expire empty touch slot!"));
}
