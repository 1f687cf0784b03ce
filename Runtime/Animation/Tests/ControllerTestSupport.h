#pragma once
// Controllers and clips for tests, over the started object model: a sample
// controller blob built in a controller's own arena (two layers sharing one
// state machine, 1D and freeform 2D blend trees, float, bool and trigger
// parameters, a transform mask), its stored bytes from the controller's own
// writers, and muscle clips with chosen bindings and constant curves.
#include <cstdint>
#include <vector>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Serialize/Blobification/OffsetPtr.h"
#include "Runtime/Serialize/TypeTree.h"

#include <gtest/gtest.h>

namespace ControllerTest
{
typedef std::vector<std::uint8_t> Bytes;

AnimatorController& NewController(const char* name = "Controller");
// The sample blob, m_TOS with the state and parameter names, and a clip list
// of as many null entries as the blob has clip slots.
void BuildSampleController(AnimatorController& controller);
std::uint32_t SampleClipSlotCount();

Bytes WriteObject(Object& object, bool swap = false);
void ReadObject(Object& object, const Bytes& bytes, bool swap = false);
TypeTree ObjectTypeTree(Object& object);
void SafeReadObject(Object& object, const TypeTree& stored, const Bytes& bytes);

// One record written alone by the streamed writer (arena for created records).
template<class T>
Bytes WriteRecord(T& record, kinemar::memory::Allocator* alloc = nullptr);

// A clip whose muscle payload has `streamed` streamed and `dense` dense
// curves (values unused here) and then the constant curves given, with the
// bindings given in curve order.
struct ClipLayout
{
    std::vector<TovixEngine::Animation::GenericBinding> bindings;
    std::uint32_t streamed = 0;
    std::uint32_t dense = 0;
    std::vector<float> constants;
};
AnimationClip& NewMuscleClip(const ClipLayout& layout, const char* name = "Clip");

TovixEngine::Animation::GenericBinding PathBinding(const char* path, int attribute);
TovixEngine::Animation::GenericBinding FloatBinding(int classID, const char* attribute, const char* path = "");

class ControllerFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
};
} // namespace ControllerTest

#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

template<class T>
ControllerTest::Bytes ControllerTest::WriteRecord(T& record, kinemar::memory::Allocator* alloc)
{
    Bytes bytes;
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(0).InitWrite(sink);
    writer.SetUserData(alloc);
    writer.Transfer(record, "Base");
    EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
    return bytes;
}
