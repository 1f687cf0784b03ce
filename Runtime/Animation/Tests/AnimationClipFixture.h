#pragma once
// Clips made from code over the started object model, their stored bytes in
// either byte order from the clip's own writer, and the three readers.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Tests/CurveTestSupport.h"
#include "Runtime/Serialize/TypeTree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace AnimationClipTest
{
typedef std::vector<std::uint8_t> Bytes;

AnimationCurveVec3 VectorCurve(float from, float to);
AnimationCurveQuat RotationCurve(float from, float to);
AnimationEvent Event(float time, const char* name = "F");

// The clip's stored form written by the clip itself.
Bytes WriteClip(AnimationClip& clip, bool swap = false);
void ReadClip(AnimationClip& clip, const Bytes& bytes, bool swap = false);
TypeTree ClipTypeTree(AnimationClip& clip);
void SafeReadClip(AnimationClip& clip, const TypeTree& stored, const Bytes& bytes);

class ClipTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    AnimationClip& NewClip(const char* name = "Clip");
};
} // namespace AnimationClipTest
