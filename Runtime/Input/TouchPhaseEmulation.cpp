/*
 * Keeps a fixed table of slots in which pointer events become touches that can be polled frame by
 * frame. An event is converted to microseconds, matched to a slot by its pointer and written
 * there; the step between frames then settles the phases, so an end that came too early waits in
 * its slot as a pending phase. All slots are measured against one frame counter, and a slot
 * stamped with the current frame is a visible one. A bit mask of finger IDs has to change together
 * with the slots. Finished touches linger so that a following tap can carry on their count.
 */
#include "Runtime/Input/TouchPhaseEmulation.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"
#include <cmath>

namespace
{
// Longest gap that still joins two taps. A finished slot expires only from 150001 on, past this
// limit, so its count is there for as long as a repeat can use it.
const int64_t kMultitapMaxInterval = 149999; // microseconds
const int64_t kExpiryInterval = 150001;
const float kMovedThreshold = 0.5f;
const float kOriginEpsilon = 0.00001f;

float SquaredDistance(const Vector2f& a, const Vector2f& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The lowest unused finger ID: mask 0b1011 gives 2, and a mask with all 32 bits set gives -1.
int LowestClearBit(uint32_t mask)
{
    for (int bit = 0; bit < TouchPhaseEmulation::kMaxTouches; ++bit)
        if ((mask & (1u << bit)) == 0)
            return bit;
    return -1;
}
} // namespace

bool TouchPhaseEmulation::TouchImpl::isMultitap(int64_t time, const Vector2f& where, float dpi) const
{
    // 0.4 cm in pixels, fixed by the first screen that asks.
    static const float radius = dpi * 0.4f * 0.393701f;
    // At 160 dpi the radius is about 25.2 pixels. Only the upper end of the time gap is tested, so
    // a time before the slot's own stamp passes as well.
    return time - timestamp <= kMultitapMaxInterval && SquaredDistance(position, where) < radius * radius;
}

// Leaves the finger mask alone: ExpireOld gives the ID back first, while InitTouches resets the
// whole mask.
void TouchPhaseEmulation::TouchImpl::Clear()
{
    fingerId = -1;
    position = rawPosition = deltaPosition = Vector2f(0.0f, 0.0f);
    deltaTime = 0.0f;
    tapCount = 0;
    phase = kTouchCanceled;
    timestamp = 0;
    pointerId = -1;
    updateFrame = 0;
    beginFrame = 0;
    pendingPhase = 0;
}

TouchPhaseEmulation::TouchPhaseEmulation(float dpi, bool singleTouchOnly)
    : m_Dpi(dpi), m_MultiTouchEnabled(!singleTouchOnly), m_SingleTouchOnly(singleTouchOnly)
{
    // Raw memory on which no constructor runs, so InitTouches has to fill the slots before
    // anything reads them.
    m_Touches = static_cast<TouchImpl*>(TOVIX_MALLOC(kMemInput, sizeof(TouchImpl) * kMaxTouches));
    InitTouches();
}

TouchPhaseEmulation::~TouchPhaseEmulation()
{
    TOVIX_FREE(kMemInput, m_Touches);
}

void TouchPhaseEmulation::InitTouches()
{
    for (int i = 0; i < kMaxTouches; ++i)
        m_Touches[i].Clear();
    m_FingerIdMask = 0;
    // Starts above the 0 that Clear writes into updateFrame, so a cleared slot does not look
    // stamped for the current frame.
    m_FrameCount = 1;
}

void TouchPhaseEmulation::SetMultiTouchEnabled(bool enabled)
{
    if (!m_SingleTouchOnly)
        m_MultiTouchEnabled = enabled;
}

void TouchPhaseEmulation::AddTouchEvent(int pointerId, float x, float y, int phase, int64_t timestamp, TimeUnit unit)
{
    if (!IsMultiTouchEnabled() && pointerId > 0)
        return;
    if (unit <= 0)
        return;
    // Nanosecond ticks (unit 1000000000) are divided by 1000, millisecond ticks (unit 1000) are
    // multiplied by 1000.
    const int64_t microseconds = unit > 1000000 ? timestamp / (unit / 1000000) : timestamp * (1000000 / unit);
    DispatchTouchEvent(pointerId, Vector2f(x, y), phase, microseconds, m_FrameCount);
}

void TouchPhaseEmulation::DispatchTouchEvent(int pointerId, const Vector2f& position, int phase, int64_t timestamp,
                                             int frame)
{
    // Done first, so that a new touch finds the slots and finger IDs of expired ones free.
    FreeExpiredTouches(m_FrameCount, timestamp);

    TouchImpl* carrying[kMaxTouches];
    const int count = FindByPointerId(carrying, pointerId);
    TouchImpl* candidate = nullptr;
    int tapCount = 0;
    if (phase != kTouchBegan)
    {
        // The last live slot of the pointer is updated; older duplicates go.
        for (int i = 0; i < count; ++i)
        {
            if (carrying[i]->IsTerminal() || carrying[i]->HasTerminalPending())
                continue;
            if (candidate != nullptr)
                ExpireOld(*candidate);
            candidate = carrying[i];
        }
    }
    else
    {
        for (int i = 0; i < count; ++i)
        {
            TouchImpl& slot = *carrying[i];
            if (!slot.IsTerminal() && !slot.HasTerminalPending())
                continue;
            // A finished touch close enough hands on its count: ended at 50000 and begun again on
            // the spot at 120000, the gap of 70000 passes and a count of 1 becomes 2 in
            // UpdateSlot.
            if (slot.isMultitap(timestamp, position, m_Dpi))
                tapCount = slot.tapCount;
            // A touch that changed in this frame is still to be seen, so its slot is not reused
            // and the new touch gets one of its own.
            if (slot.updateFrame < frame)
                candidate = &slot;
        }
    }

    if (candidate == nullptr)
    {
        // A move or an end without a live touch is dropped, and so is a beginning when no slot is
        // left.
        if (phase != kTouchBegan)
            return;
        candidate = AllocateNew();
        if (candidate == nullptr)
            return;
    }
    UpdateSlot(*candidate, pointerId, position, phase, timestamp, frame, tapCount);
}

void TouchPhaseEmulation::UpdateSlot(TouchImpl& slot, int pointerId, const Vector2f& position, int phase,
                                     int64_t timestamp, int frame, int tapCount)
{
    if (phase == kTouchBegan)
    {
        slot.pointerId = pointerId;
        slot.position = slot.rawPosition = position;
        slot.phase = kTouchBegan;
        slot.pendingPhase = 0;
        slot.beginFrame = slot.updateFrame = frame;
        slot.timestamp = timestamp;
        // The slot now passes the tap test against itself.
        slot.tapCount = tapCount + 1;
        slot.fingerId = CompactFingerID(slot.fingerId);
        return;
    }

    if (phase == kTouchEnded || phase == kTouchCanceled)
    {
        // A touch that began in this frame shows its beginning first.
        if (slot.beginFrame == frame)
            slot.pendingPhase = phase;
        else
            slot.phase = phase;
        // A cancel reaches the other live touches too, but they change phase only at the next
        // UpdateSlots.
        if (phase == kTouchCanceled)
            for (int i = 0; i < kMaxTouches; ++i)
            {
                TouchImpl& other = m_Touches[i];
                if (&other != &slot && !other.IsFree() && !other.IsTerminal())
                    other.pendingPhase = kTouchCanceled;
            }
    }
    else if (phase == kTouchMoved && slot.phase == kTouchStationary)
    {
        // Smaller steps leave the touch stationary: (0.3, 0.3) has the square 0.18, below 0.25.
        // The position is stored below even so.
        if (SquaredDistance(slot.position, position) >= kMovedThreshold * kMovedThreshold)
            slot.phase = kTouchMoved;
    }

    // No delta is taken from a position at the origin; the slot keeps the one it had.
    if (!(std::fabs(slot.position.x) < kOriginEpsilon && std::fabs(slot.position.y) < kOriginEpsilon))
        slot.deltaPosition = position - slot.position;
    slot.position = position;
    if (slot.timestamp != 0)
        slot.deltaTime = float(timestamp - slot.timestamp) / 1000000.0f;
    slot.timestamp = timestamp;
    slot.updateFrame = frame;
}

void TouchPhaseEmulation::PreprocessTouches()
{
    DiscardRedundantTouches();
}

void TouchPhaseEmulation::PostprocessTouches()
{
    // The counter moves first, so that UpdateSlots stamps live touches with the new frame and they
    // stay in the list without any event.
    ++m_FrameCount;
    UpdateSlots();
}

void TouchPhaseEmulation::UpdateActiveTouches()
{
    UpdateSlots();
}

void TouchPhaseEmulation::UpdateSlots()
{
    for (int i = 0; i < kMaxTouches; ++i)
    {
        TouchImpl& slot = m_Touches[i];
        // Terminal slots keep their old stamp and so drop out of GetTouchCount and GetTouch, yet
        // hold their tap count until they expire or are reused.
        if (slot.IsFree() || slot.IsTerminal())
            continue;
        if (slot.HasTerminalPending())
        {
            slot.phase = slot.pendingPhase;
            slot.pendingPhase = 0;
        }
        else
            slot.phase = kTouchStationary;
        slot.deltaPosition = Vector2f(0.0f, 0.0f);
        slot.updateFrame = m_FrameCount;
    }
}

// A tap that began and ended within the frame, followed by a repeated tap of
// the same pointer: only the repeat is kept.
void TouchPhaseEmulation::DiscardRedundantTouches()
{
    for (int i = 0; i < kMaxTouches; ++i)
    {
        TouchImpl& tap = m_Touches[i];
        if (tap.IsFree() || tap.beginFrame != m_FrameCount || tap.updateFrame != m_FrameCount ||
            !tap.HasTerminalPending() || tap.IsTerminal())
            continue;
        TouchImpl* repeat = nullptr;
        for (int j = 0; j < kMaxTouches && repeat == nullptr; ++j)
        {
            TouchImpl& other = m_Touches[j];
            // The higher tap count marks the repeat, so two taps cannot discard each other.
            if (j != i && !other.IsFree() && other.pointerId == tap.pointerId && other.beginFrame == m_FrameCount &&
                other.updateFrame == m_FrameCount && other.tapCount > tap.tapCount &&
                other.isMultitap(tap.timestamp, tap.position, m_Dpi) && !other.IsTerminal())
                repeat = &other;
        }
        if (repeat != nullptr)
        {
            // Expiring the tap first gives back its finger ID: with the tap on 0 and the repeat on
            // 1, the repeat then moves down to 0.
            ExpireOld(tap);
            repeat->fingerId = CompactFingerID(repeat->fingerId);
        }
        else
            tap.fingerId = CompactFingerID(tap.fingerId);
    }
}

int TouchPhaseEmulation::GetTouchCount() const
{
    int count = 0;
    for (int i = 0; i < kMaxTouches; ++i)
        if (!m_Touches[i].IsFree() && m_Touches[i].updateFrame == m_FrameCount)
            ++count;
    return count;
}

int TouchPhaseEmulation::GetActiveTouchCount() const
{
    int count = 0;
    for (int i = 0; i < kMaxTouches; ++i)
        if (!m_Touches[i].IsFree() && !m_Touches[i].IsTerminal())
            ++count;
    return count;
}

// The index counts visible touches in slot order, from 0 to GetTouchCount() - 1. For any other
// index `out` is left as it was.
bool TouchPhaseEmulation::GetTouch(int index, Touch& out) const
{
    for (int i = 0; i < kMaxTouches; ++i)
    {
        const TouchImpl& slot = m_Touches[i];
        if (slot.IsFree() || slot.updateFrame != m_FrameCount)
            continue;
        if (index-- == 0)
        {
            out = slot;
            return true;
        }
    }
    return false;
}

int TouchPhaseEmulation::CalculateTapCount(int64_t timestamp, const Vector2f& position) const
{
    int taps = 0;
    for (int i = 0; i < kMaxTouches; ++i)
        if (!m_Touches[i].IsFree() && m_Touches[i].isMultitap(timestamp, position, m_Dpi))
            taps += m_Touches[i].tapCount;
    return taps;
}

bool TouchPhaseEmulation::IsExistingTouch(int pointerId) const
{
    for (int i = 0; i < kMaxTouches; ++i)
        if (!m_Touches[i].IsFree() && m_Touches[i].pointerId == pointerId)
            return true;
    return false;
}

int TouchPhaseEmulation::FindByPointerId(TouchImpl** out, int pointerId)
{
    int count = 0;
    for (int i = 0; i < kMaxTouches; ++i)
        if (!m_Touches[i].IsFree() && m_Touches[i].pointerId == pointerId)
            out[count++] = &m_Touches[i];
    return count;
}

void TouchPhaseEmulation::FreeExpiredTouches(int frame, int64_t timestamp)
{
    for (int i = 0; i < kMaxTouches; ++i)
    {
        TouchImpl& slot = m_Touches[i];
        if (!slot.IsFree() && slot.updateFrame < frame && slot.IsTerminal() && timestamp - slot.timestamp >= kExpiryInterval)
            ExpireOld(slot);
    }
}

void TouchPhaseEmulation::ExpireOld(TouchImpl& slot)
{
    if (slot.IsFree())
    {
        ErrorString("Trying to expire empty touch slot!");
        return;
    }
    // The bit has to go before Clear wipes the finger ID.
    if (slot.fingerId >= 0 && slot.fingerId < kMaxTouches)
        m_FingerIdMask &= ~(1u << slot.fingerId);
    slot.Clear();
}

// The slot returned still counts as free until UpdateSlot gives it a pointer ID, although its
// finger ID is already taken, so the caller must fill it before allocating again.
TouchPhaseEmulation::TouchImpl* TouchPhaseEmulation::AllocateNew()
{
    const int fingerId = LowestClearBit(m_FingerIdMask);
    if (fingerId < 0)
        return nullptr;
    for (int i = 0; i < kMaxTouches; ++i)
    {
        TouchImpl& slot = m_Touches[i];
        if (!slot.IsFree())
            continue;
        m_FingerIdMask |= 1u << fingerId;
        slot.Clear();
        slot.fingerId = fingerId;
        return &slot;
    }
    return nullptr;
}

// Moves a touch down to the lowest free ID. With mask 0b101 and ID 2, bit 1 is set, bit 2 is
// cleared and 1 is returned; an ID already below the lowest free one stays.
int TouchPhaseEmulation::CompactFingerID(int fingerId)
{
    const int lowest = LowestClearBit(m_FingerIdMask);
    if (lowest < 0 || fingerId < lowest)
        return fingerId;
    m_FingerIdMask |= 1u << lowest;
    if (fingerId >= 0 && fingerId < kMaxTouches)
        m_FingerIdMask &= ~(1u << fingerId);
    return lowest;
}
