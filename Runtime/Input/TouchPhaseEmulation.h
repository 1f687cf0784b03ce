#pragma once
// Turns raw pointer events (pointer, position, phase, time stamp) into the
// per-frame touch list of the scripting API: up to 32 touches with small,
// dense finger IDs, began/moved/stationary/ended/cancelled phases that each
// stay visible for at least one frame, deltas, and tap counts for repeated
// taps close in time and place. This player has no touch input; the
// component stands on its own. Per frame: PreprocessTouches, read the
// touches, PostprocessTouches.

#include "Runtime/Math/Vector2.h"
#include <cstdint>

class TouchPhaseEmulation
{
public:
    enum TouchPhase { kTouchBegan = 0, kTouchMoved = 1, kTouchStationary = 2, kTouchEnded = 3, kTouchCanceled = 4 };
    enum { kMaxTouches = 32 };
    typedef int64_t TimeUnit; // ticks per second

    // The part of a touch that scripts see.
    struct Touch
    {
        int fingerId;
        Vector2f position;
        Vector2f rawPosition;
        Vector2f deltaPosition;
        float deltaTime;
        int tapCount;
        int phase;
    };

    struct TouchImpl : Touch
    {
        int64_t timestamp; // microseconds of the last event
        int pointerId;     // -1 when free
        int updateFrame;
        int beginFrame;
        int pendingPhase;  // a terminal phase shown from the next frame, or 0

        bool IsFree() const { return pointerId == -1; }
        bool IsTerminal() const { return phase == kTouchEnded || phase == kTouchCanceled; }
        bool HasTerminalPending() const { return pendingPhase == kTouchEnded || pendingPhase == kTouchCanceled; }
        bool isMultitap(int64_t time, const Vector2f& where, float dpi) const;
        void Clear();
    };

    TouchPhaseEmulation(float dpi, bool singleTouchOnly);
    virtual ~TouchPhaseEmulation();

    void InitTouches();
    void AddTouchEvent(int pointerId, float x, float y, int phase, int64_t timestamp, TimeUnit unit);
    void PreprocessTouches();
    void PostprocessTouches();
    void UpdateActiveTouches();

    int GetTouchCount() const;
    int GetActiveTouchCount() const;
    bool GetTouch(int index, Touch& out) const;
    bool IsMultiTouchEnabled() const { return m_MultiTouchEnabled && !m_SingleTouchOnly; }
    void SetMultiTouchEnabled(bool enabled);

    int CalculateTapCount(int64_t timestamp, const Vector2f& position) const;
    bool IsExistingTouch(int pointerId) const;
    // The slots carrying the pointer (up to kMaxTouches); returns their number.
    int FindByPointerId(TouchImpl** out, int pointerId);
    void FreeExpiredTouches(int frame, int64_t timestamp);
    void ExpireOld(TouchImpl& slot);
    TouchImpl* AllocateNew();
    int CompactFingerID(int fingerId);

private:
    void DispatchTouchEvent(int pointerId, const Vector2f& position, int phase, int64_t timestamp, int frame);
    void UpdateSlot(TouchImpl& slot, int pointerId, const Vector2f& position, int phase, int64_t timestamp, int frame,
                    int tapCount);
    void DiscardRedundantTouches();
    void UpdateSlots();

    TouchImpl* m_Touches;
    uint32_t m_FingerIdMask = 0;
    int m_FrameCount = 1;
    float m_Dpi;
    bool m_MultiTouchEnabled;
    bool m_SingleTouchOnly;
};
