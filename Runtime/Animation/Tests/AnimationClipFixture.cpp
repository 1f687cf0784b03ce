/*
 * Builds small curves, events and clips and moves clips to and from bytes for the animation tests.
 * A clip is written in native or swapped byte order, then read back by the matching streamed
 * reader or, in native order, by the type-tree reader with a tree from ClipTypeTree. SetUp must
 * have started the scene before NewClip produces objects, and TearDown destroys them.
 */
#include "Runtime/Animation/Tests/AnimationClipFixture.h"

#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

namespace AnimationClipTest
{
// The slopes (1, 2, 3) match the values (t, 2t, 3t), so the curve is a straight line: at 0.5 s it
// gives (0.5, 1, 1.5).
AnimationCurveVec3 VectorCurve(float from, float to)
{
    AnimationCurveVec3 curve;
    for (float t : {from, to})
    {
        KeyframeTpl<Vector3f> key;
        key.time = t;
        key.value = Vector3f(t, 2 * t, 3 * t);
        key.inSlope = key.outSlope = Vector3f(1, 2, 3);
        curve.AddKey(key);
    }
    return curve;
}

AnimationCurveQuat RotationCurve(float from, float to)
{
    AnimationCurveQuat curve;
    for (float t : {from, to})
    {
        KeyframeTpl<Quaternionf> key;
        key.time = t;
        // Unit length, since 0.36 + 0.64 = 1; with equal keys and zero slopes the rotation stays
        // constant.
        key.value = Quaternionf(0, 0.6f, 0, 0.8f);
        key.inSlope = key.outSlope = Quaternionf(0, 0, 0, 0);
        curve.AddKey(key);
    }
    return curve;
}

AnimationEvent Event(float time, const char* name)
{
    AnimationEvent event;
    event.time = time;
    event.functionName = name;
    return event;
}

Bytes WriteClip(AnimationClip& clip, bool swap)
{
    Bytes bytes;
    MemoryCacheWriter sink(bytes);
    if (swap)
    {
        StreamedBinaryWrite<true> writer;
        writer.Init(kSwapEndianess).InitWrite(sink);
        clip.Transfer(writer);
        // Finishes the cached write before the bytes are returned.
        EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
    }
    else
    {
        StreamedBinaryWrite<false> writer;
        writer.Init(0).InitWrite(sink);
        clip.VirtualRedirectTransfer(writer);
        EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
    }
    return bytes;
}

// The swap argument must be the one the bytes were written with.
void ReadClip(AnimationClip& clip, const Bytes& bytes, bool swap)
{
    MemoryCacheReader source(bytes);
    if (swap)
    {
        StreamedBinaryRead<true> reader;
        reader.Init(kSwapEndianess).InitRead(source, 0, bytes.size());
        clip.VirtualRedirectTransfer(reader);
        reader.GetCachedReader().End();
    }
    else
    {
        StreamedBinaryRead<false> reader;
        reader.Init(0).InitRead(source, 0, bytes.size());
        clip.VirtualRedirectTransfer(reader);
        reader.GetCachedReader().End();
    }
}

TypeTree ClipTypeTree(AnimationClip& clip)
{
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, &clip, sizeof(AnimationClip));
    clip.VirtualRedirectTransfer(proxy);
    return tree;
}

void SafeReadClip(AnimationClip& clip, const TypeTree& stored, const Bytes& bytes)
{
    MemoryCacheReader source(bytes);
    SafeBinaryRead reader;
    reader.Init(stored, 0, bytes.size(), 0).InitRead(source, 0, bytes.size());
    clip.VirtualRedirectTransfer(reader);
    reader.GetCachedReader().End();
}

void ClipTest::SetUp()
{
    StartSceneForTests();
}

void ClipTest::TearDown()
{
    // The callback is static and would outlive the test. It is cleared before the objects go, so
    // their destruction cannot reach it.
    AnimationClip::SetDidModifyClipCallback(nullptr);
    DestroyAllObjectsForTests();
}

// The object system holds the clip and TearDown destroys it, so a test must not delete it.
AnimationClip& ClipTest::NewClip(const char* name)
{
    AnimationClip* clip =
        static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip), 0, kMemBaseObject, kCreateObjectDefault));
    clip->Reset();
    clip->SetName(name);
    return *clip;
}
} // namespace AnimationClipTest
