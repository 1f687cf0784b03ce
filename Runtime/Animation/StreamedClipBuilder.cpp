/*
 * Curves are cut into BuildCurveKey records, appended to the builder's key list in whatever order
 * the callers add them, and turned into one flat word stream at the end. CreateStreamClipConstant
 * sorts that list in place, groups equal times into runs and copies the words into memory from the
 * caller's allocator. Add all curves before that call, since later keys do not reach a stream
 * already written.
 */
#include "Runtime/Animation/StreamedClipBuilder.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <limits>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Allocator/MemoryMacros.h"

namespace kinemar
{
namespace animation
{
namespace
{
const float kLowestTime = -FLT_MAX;

template<class T> int ComponentCount();
template<> int ComponentCount<float>() { return 1; }
template<> int ComponentCount<Vector3f>() { return 3; }
template<> int ComponentCount<Quaternionf>() { return 4; }

inline float Component(float value, int) { return value; }
inline float Component(const Vector3f& value, int c) { return value[c]; }
inline float Component(const Quaternionf& value, int c) { return value[c]; }

void AddHoldKey(StreamedClipBuilder& builder, float time, int curveIndex, float value)
{
    builder.keys.push_back({time, curveIndex, {0.0f, 0.0f, 0.0f, value}});
}

// Turns the cache around: it holds four coefficients of type T, while a key wants four floats of
// one component. A Vector3f cache with first index 5 gives keys for curves 5, 6 and 7, all at
// cache.time.
template<class T>
void AddCacheKeys(const typename AnimationCurveTpl<T>::Cache& cache, int firstCurveIndex, StreamedClipBuilder& builder)
{
    for (int c = 0; c < ComponentCount<T>(); ++c)
        builder.keys.push_back({cache.time, firstCurveIndex + c,
                                {Component(cache.coeff[0], c), Component(cache.coeff[1], c),
                                 Component(cache.coeff[2], c), Component(cache.coeff[3], c)}});
}

void AppendWord(dynamic_array<std::uint32_t>& words, float value)
{
    std::uint32_t word;
    std::memcpy(&word, &value, sizeof(word));
    words.push_back(word);
}

void AppendWord(dynamic_array<std::uint32_t>& words, std::int32_t value)
{
    words.push_back(std::uint32_t(value));
}

// Scratch of up to 496 values on the stack (4 x count + 15 <= 1999 bytes),
// beyond that in temporary memory.
template<class T>
class ScratchArray
{
public:
    explicit ScratchArray(size_t count)
    {
        if (4 * count + 15 <= 1999)
            m_Data = m_Stack;
        else
            m_Data = m_Heap = static_cast<T*>(TOVIX_MALLOC(kMemTempAlloc, count * sizeof(T)));
    }
    ~ScratchArray() { TOVIX_FREE(kMemTempAlloc, m_Heap); }
    // m_Data may point into the object's own m_Stack and m_Heap is freed by its owner, so a
    // memberwise copy would dangle or free twice.
    ScratchArray(const ScratchArray&) = delete;
    ScratchArray& operator=(const ScratchArray&) = delete;
    T& operator[](size_t i) { return m_Data[i]; }
    const T* data() const { return m_Data; }

private:
    T m_Stack[496];
    T* m_Heap = nullptr;
    T* m_Data;
};
} // namespace

StreamedClipBuilder* CreateStreamedClipBuilder(std::uint32_t curveCount, std::uint32_t keyCapacity)
{
    StreamedClipBuilder* builder = TOVIX_NEW(StreamedClipBuilder, kMemTempAlloc);
    builder->curveCount = curveCount;
    builder->keys.reserve(keyCapacity);
    return builder;
}

void DestroyStreamedClipBuilder(StreamedClipBuilder* builder)
{
    TOVIX_DELETE(builder, kMemTempAlloc);
}

template<class T>
void ConvertCacheToBuildKeys(const typename AnimationCurveTpl<T>::Cache& cache, int curveIndex,
                             StreamedClipBuilder& builder)
{
    AddCacheKeys<T>(cache, curveIndex, builder);
}

// A curve of n keys gives n + 1 records per component: the leading hold, n - 1 segments and the
// trailing hold. A float curve with keys at 0 and 1 s yields records at the lowest float, 0 and 1.
template<class T>
void AddCurveToStreamedClip(StreamedClipBuilder& builder, int firstCurveIndex, const AnimationCurveTpl<T>& curve)
{
    const int count = curve.GetKeyCount();
    if (count == 0)
        return;
    const KeyframeTpl<T>& first = curve.GetKey(0);
    // A first key already at the lowest time needs no leading hold; one more would put two records
    // of the same curve at the same time.
    if (first.time != kLowestTime)
        for (int c = 0; c < ComponentCount<T>(); ++c)
            AddHoldKey(builder, kLowestTime, firstCurveIndex + c, Component(first.value, c));
    typename AnimationCurveTpl<T>::Cache cache;
    for (int i = 1; i < count; ++i)
    {
        curve.CalculateCacheData(cache, i - 1, i, 0.0f);
        AddCacheKeys<T>(cache, firstCurveIndex, builder);
    }
    const KeyframeTpl<T>& last = curve.GetKey(count - 1);
    for (int c = 0; c < ComponentCount<T>(); ++c)
        AddHoldKey(builder, last.time, firstCurveIndex + c, Component(last.value, c));
}

// times[0] is not used. The values pass through float, which is exact for integers up to 16777216
// in magnitude.
void AddIntegerCurveToStreamedClip(StreamedClipBuilder& builder, int curveIndex, const float* times,
                                   const std::int32_t* values, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        AddHoldKey(builder, i == 0 ? kLowestTime : times[i], curveIndex, float(values[i]));
}

void AddMappedPPtrCurveToStreamedClip(StreamedClipBuilder& builder, int curveIndex,
                                      TovixEngine::Animation::AnimationClipBindingConstant& bindings,
                                      const std::vector<PPtrKeyframe>& keys)
{
    const size_t count = keys.size();
    ScratchArray<float> times(count);
    ScratchArray<std::int32_t> indices(count);
    // Taken before the loop grows the mapping: with 5 entries present, 3 keys get the indices 5, 6
    // and 7.
    const std::int32_t base = std::int32_t(bindings.pptrCurveMapping.size());
    for (size_t i = 0; i < count; ++i)
    {
        times[i] = keys[i].time;
        indices[i] = base + std::int32_t(i);
        bindings.pptrCurveMapping.push_back(keys[i].value);
    }
    AddIntegerCurveToStreamedClip(builder, curveIndex, times.data(), indices.data(), count);
}

bool CreateStreamClipConstant(StreamedClipBuilder& builder, StreamedClip& clip, memory::Allocator& alloc)
{
    dynamic_array<BuildCurveKey>& keys = builder.keys;
    // The run search below only compares neighbours, so equal times must end up adjacent. A stable
    // sort keeps the insertion order of records that share both time and curve index.
    std::stable_sort(keys.begin(), keys.end(), [](const BuildCurveKey& a, const BuildCurveKey& b) {
        return a.time < b.time || (a.time == b.time && a.curveIndex < b.curveIndex);
    });

    dynamic_array<std::uint32_t> words(kMemDynamicArray);
    // The worst case is a key alone in its run: 2 header words, 1 index and 4 coefficients make 7.
    // The extra 7 cover the 2 closing words.
    words.reserve(7 * (keys.size() + 1));
    for (size_t i = 0; i < keys.size();)
    {
        size_t end = i + 1;
        while (end < keys.size() && keys[end].time == keys[i].time)
            ++end;
        AppendWord(words, keys[i].time);
        // The cast picks the integer overload; a bare size_t would be ambiguous between float and
        // int32.
        AppendWord(words, std::int32_t(end - i));
        for (; i < end; ++i)
        {
            AppendWord(words, keys[i].curveIndex);
            for (float c : keys[i].coeff)
                AppendWord(words, c);
        }
    }
    AppendWord(words, std::numeric_limits<float>::infinity());
    AppendWord(words, std::int32_t(0));

    clip.dataSize = 0;
    clip.data = nullptr;
    clip.curveCount = builder.curveCount;
    void* stream = alloc.Allocate(words.size() * sizeof(std::uint32_t), alignof(std::uint32_t));
    // Set can refuse the address too, and then the block goes back to the allocator.
    if (stream == nullptr || !clip.data.Set(static_cast<std::uint32_t*>(stream)))
    {
        alloc.Deallocate(stream);
        return false;
    }
    std::memcpy(stream, words.data(), words.size() * sizeof(std::uint32_t));
    // Counts 32-bit words, not bytes. A builder without keys still gives 2, the closing run.
    clip.dataSize = std::uint32_t(words.size());
    return true;
}

// The template bodies are in this source file, so other files can link only against the types
// listed here. A new type needs its line, a ComponentCount and a Component overload.
template void AddCurveToStreamedClip<float>(StreamedClipBuilder&, int, const AnimationCurveTpl<float>&);
template void AddCurveToStreamedClip<Vector3f>(StreamedClipBuilder&, int, const AnimationCurveTpl<Vector3f>&);
template void AddCurveToStreamedClip<Quaternionf>(StreamedClipBuilder&, int, const AnimationCurveTpl<Quaternionf>&);
template void ConvertCacheToBuildKeys<float>(const AnimationCurveTpl<float>::Cache&, int, StreamedClipBuilder&);
} // namespace animation
} // namespace kinemar
