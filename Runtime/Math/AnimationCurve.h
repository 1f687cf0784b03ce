#pragma once
// Keyframed curves of floats, vectors and quaternions, evaluated as cubic
// Hermite segments with a wrap rule before the first and after the last key.
//
// Each curve caches the polynomial of the last segment it evaluated, so the
// common case (many evaluations inside one segment in consecutive frames) costs
// one range test and a cubic in Horner form. EvaluateClamp has its own cache so
// mixed use with Evaluate does not thrash.
//
// Thread warning: evaluation writes the caches. A curve must not be evaluated
// from two threads at once, nor while it is edited.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <utility>

// Wrap modes as the setters, the getters and scripts see them.
enum
{
    kRepeatWrapMode = 2,
    kPingPongWrapMode = 4,
    kClampForeverWrapMode = 8
};

// Wrap modes as curves store them.
enum
{
    kInternalPingPong = 0,
    kInternalRepeat = 1,
    kInternalClamp = 2
};

int ToInternalInfinity(int publicMode);
int FromInternalInfinity(int internalMode);

template<class T>
struct KeyframeTpl
{
    float time;    // seconds
    T value;
    T inSlope;     // derivative arriving at the key, per second; +inf marks a step
    T outSlope;    // derivative leaving the key, per second; +inf marks a step

    // Value-initialised: a resized key array holds zero keys, not garbage.
    KeyframeTpl() : time(0.0f), value(), inSlope(), outSlope() {}
    KeyframeTpl(float inTime, const T& inValue);

    static const char* GetTypeString() { return "Keyframe"; }
    // Plain floats laid out as stored: key arrays are read and written as
    // one block (and may borrow a resource image's memory).
    static constexpr bool kAllowTransferOptimization = true;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
        transfer.Transfer(inSlope, "inSlope");
        transfer.Transfer(outSlope, "outSlope");
    }
};

// Stepped segments hold lhs.value; per component for vectors, whole for
// quaternions (any stepped component steps all four).
template<class T> void SetupStepped(T* coeff, const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs);
template<class T> void HandleSteppedCurve(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, T& value);
// Per component for every value type.
template<class T> void HandleSteppedTangent(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, T& tangent);

template<class T>
class AnimationCurveTpl
{
public:
    typedef KeyframeTpl<T> Keyframe;
    // Keys live under kMemDynamicArray; a read from a resource image borrows
    // the image's memory.
    typedef dynamic_array<Keyframe, 4> KeyframeContainer;

    // The cubic of one segment, valid for time <= t < timeEnd as a function of
    // t - time. coeff: cubic, quadratic, linear, constant.
    struct Cache
    {
        int32_t index;
        float time;
        float timeEnd;
        T coeff[4];

        Cache();
        void Invalidate();
    };

    AnimationCurveTpl();

    // The value at t through the evaluation cache. 0 (zero vector, and the all-zero
    // quaternion) without keys; the key's value with one key.
    T Evaluate(float t) const
    {
        if (t >= m_Cache.time && t < m_Cache.timeEnd)
            return EvaluateCache(m_Cache, t);
        return EvaluateSlow(t);
    }
    // The value at t clamped on both sides, whatever the wrap modes.
    T EvaluateClamp(float t) const;
    // Direct (ping-pong) evaluation; reads the evaluation cache as a search hint only.
    void EvaluateWithoutCache(float t, T& output) const;
    // t mapped into the key range by the wrap modes.
    float WrapTime(float t) const;

    void FindIndexForSampling(const Cache& cache, float t, int& lhs, int& rhs) const;
    // Finite coefficients for finite keys: a segment whose float cubic would
    // overflow gets the cubic worked out in double, saturated.
    void CalculateCacheData(Cache& cache, int lhs, int rhs, float timeOffset) const;
    // Segment i with key i before t and key i + 1 at or after t; -1 when empty or
    // t is at or outside the first or last key.
    int FindIndex(float t) const;
    // The same search with the cache's segment as a hint, without the range test.
    int FindIndex(const Cache& cache, float t) const;

    // Inserts in time order and returns the index; -1, inserting nothing, when a
    // key with exactly that time exists.
    int AddKey(const Keyframe& key);
    // Removes keys first (inclusive) to last (exclusive).
    void RemoveKeys(int first, int last);
    void InvalidateCache();

    int GetKeyCount() const { return int(m_Curve.size()); }
    const Keyframe& GetKey(int index) const { return m_Curve[index]; }
    // Editing a key through this does not invalidate the caches: call InvalidateCache.
    Keyframe& GetKey(int index) { return m_Curve[index]; }
    const KeyframeContainer& GetKeys() const { return m_Curve; }
    // Takes the keys in the order given; invalidates the caches.
    void Assign(const Keyframe* begin, const Keyframe* end);

    // (first key's time, last key's time); (+inf, -inf) when empty.
    std::pair<float, float> GetRange() const;

    // Public modes (2 repeat, 4 ping-pong, 8 clamp).
    void SetPreInfinity(int mode);
    void SetPostInfinity(int mode);
    int GetPreInfinity() const { return FromInternalInfinity(m_PreInfinity); }
    int GetPostInfinity() const { return FromInternalInfinity(m_PostInfinity); }
    int GetPreInfinityInternal() const { return m_PreInfinity; }
    int GetPostInfinityInternal() const { return m_PostInfinity; }

    // Stored as "AnimationCurve" version 2; the three fields carry meta flag 1.
    // The caches are not stored; a read invalidates them.
    static const char* GetTypeString() { return "AnimationCurve"; }
    enum { kTransferVersion = 2, kStoredFieldMetaFlags = 1 };
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(kTransferVersion);
        transfer.Transfer(m_Curve, "m_Curve", kStoredFieldMetaFlags);
        transfer.Transfer(m_PreInfinity, "m_PreInfinity", kStoredFieldMetaFlags);
        transfer.Transfer(m_PostInfinity, "m_PostInfinity", kStoredFieldMetaFlags);
        if (transfer.IsReading())
        {
            SortStoredKeys();
            InvalidateCache();
        }
    }

    // What a script could not set is not kept from a file either: keys whose
    // time or value is not finite are left out, slopes that are neither
    // finite nor a step (+inf) made flat; one warning says so. Run by the
    // readers of bare curves (a script's field); the clip, the particle
    // curves and the audio curves repair their own keys by their own rules.
    void RepairStoredKeys();

    // For the float-only editing functions.
    KeyframeContainer& GetKeysForEditing() { return m_Curve; }

private:
    static T EvaluateCache(const Cache& cache, float t)
    {
        const float u = t - cache.time;
        return ((cache.coeff[0] * u + cache.coeff[1]) * u + cache.coeff[2]) * u + cache.coeff[3];
    }
    T EvaluateSlow(float t) const;
    // CalculateCacheData; false when the segment's float cubic or its times
    // would overflow, so it is evaluated in double instead.
    bool FillCache(Cache& cache, int lhs, int rhs, float timeOffset) const;
    // The value at t of segment lhs..rhs (t - wrapped its loop offset),
    // through the cache where the segment fits it.
    T EvaluateSegment(Cache& cache, int lhs, int rhs, float t, float wrapped) const;
    // Sampling searches the key times: keys read out of order are put in
    // order (stable), a key without a time last.
    void SortStoredKeys();
    T EvaluateRepeatedWithoutCache(float t, float wrapped) const;
    bool HasZeroLengthRange() const;

    mutable Cache m_Cache;       // evaluation cache; also the search hint of direct evaluation
    mutable Cache m_ClampCache;  // used by EvaluateClamp only
    KeyframeContainer m_Curve;
    int32_t m_PreInfinity;
    int32_t m_PostInfinity;
};

extern template struct KeyframeTpl<float>;
extern template struct KeyframeTpl<Vector3f>;
extern template struct KeyframeTpl<Quaternionf>;
extern template class AnimationCurveTpl<float>;
extern template class AnimationCurveTpl<Vector3f>;
extern template class AnimationCurveTpl<Quaternionf>;

typedef AnimationCurveTpl<float> AnimationCurve;
typedef AnimationCurveTpl<Vector3f> AnimationCurveVec3;
typedef AnimationCurveTpl<Quaternionf> AnimationCurveQuat;

// Float curves; each invalidates both caches.
void ScaleCurveValue(AnimationCurve& curve, float scale);
void OffsetCurveValue(AnimationCurve& curve, float offset);
// Times times scale, slopes divided by it: the same shape stretched in time.
void ScaleCurveTime(AnimationCurve& curve, float scale);
void OffsetCurveTime(AnimationCurve& curve, float offset);
