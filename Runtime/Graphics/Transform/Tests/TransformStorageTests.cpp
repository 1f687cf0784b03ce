// The stored form of transforms (golden bytes, type trees, copies without
// links, children from resource images) and the repair pass over loaded data.

#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Graphics/Transform/Tests/StoredFormTestSupport.h"
#include "Runtime/Serialize/ResourceImage.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

using Tovix::GameObject;

namespace
{
// A transform with no game object, father or children. The scene must be started first, because
// Produce needs the registered classes. The caller destroys it, through DestroyUnlinked once it
// may hold links.
Transform* NewBareTransform()
{
    StartSceneForTests();
    Transform* t = static_cast<Transform*>(Object::Produce(ClassID(Transform), 0, kMemBaseObject, kCreateObjectDefault));
    t->Reset();
    return t;
}

std::uint32_t FloatBits(float f)
{
    // Copying the bytes gives the exact bit pattern without a numeric conversion: 1.0f becomes
    // 0x3f800000. NaN and infinity pass through as well.
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// Game object 2000; rotation (0.5, 0.5, 0.5, 0.5), position (1, 2, 3),
// scale `scale`; children 3000 and 3002; father 3004.
Bytes TransformGolden(bool bigEndian, bool copy, Vector3f scale = Vector3f(2, 2, 2))
{
    // The plain form is 19 words, 76 bytes: the game object reference (2), ten floats, the child
    // count (1), two child references (4) and the father (2). The copy form is the ten floats
    // alone, 40 bytes.
    auto put = bigEndian ? PutBE : PutLE;
    Bytes b;
    if (!copy)
    {
        put(b, 2000);
        put(b, 0);
    }
    for (float f : {0.5f, 0.5f, 0.5f, 0.5f, 1.0f, 2.0f, 3.0f, scale.x, scale.y, scale.z})
        put(b, FloatBits(f));
    if (!copy)
    {
        // The first word is the child count; after it each reference takes two words, the ID and a
        // zero.
        for (std::uint32_t v : {2u, 3000u, 0u, 3002u, 0u, 3004u, 0u})
            put(b, v);
    }
    return b;
}

std::vector<int> ChildIDs(const Transform& t)
{
    // Only the IDs are read from the links. 3000 and 3002 name no real objects here, so nothing
    // may try to resolve them.
    std::vector<int> ids;
    for (const ImmediatePtr<Transform>& child : t.GetChildrenInternal())
        ids.push_back(child.GetInstanceID());
    return ids;
}

// Raw father link ID without resolving it.
int FatherID(Transform& t)
{
    // GetParent would resolve the link, so the reference visit is used instead: it hands each
    // reference's ID to the recorder. The father is the last field transferred, so the last ID
    // seen is his. The result is -1 when no reference was visited. The links themselves stay as
    // they were, which the golden test relies on when it writes the transform afterwards.
    RecordingRemap remap;
    RemapPPtrTransfer visit(0, false);
    visit.SetGenerateIDFunctor(&remap);
    t.VirtualRedirectTransfer(visit);
    return remap.seen.empty() ? -1 : remap.seen.back().first;
}

// Unlinks test transforms that still hold unresolved links before destruction.
void DestroyUnlinked(Transform* t)
{
    // Both links go first, so that destruction finds no made-up ID or stale pointer to follow.
    // Only this transform's side is cleared: a father that lists it keeps his entry.
    t->GetChildrenInternalMutable().clear();
    t->SetFatherInternal(nullptr);
    DestroySingleObject(t);
}
} // namespace

TEST(TransformStoredForm, GoldenBytesInBothByteOrdersWithAndWithoutLinks)
{
    for (bool copy : {false, true})
    {
        SCOPED_TRACE(copy ? "copy (0x4000)" : "plain");
        const int flags = copy ? kCopySerialized : 0;
        for (bool bigEndian : {false, true})
        {
            const Bytes bytes = TransformGolden(bigEndian, copy);
            Transform* t = NewBareTransform();
            const Transform::TransformComList before = t->GetChildrenInternal();
            // Big-endian bytes go through the swapping reader. The count returned must equal the
            // stream's size, so a field read too short or too long shows even if the values happen
            // to fit.
            const size_t used = bigEndian ? ReadStored<true>(*t, bytes, flags) : ReadStored<false>(*t, bytes, flags);
            EXPECT_EQ(bytes.size(), used);
            EXPECT_EQ(Quaternionf(0.5f, 0.5f, 0.5f, 0.5f), t->GetLocalRotation());
            EXPECT_EQ(Vector3f(1, 2, 3), t->GetLocalPosition());
            EXPECT_EQ(Vector3f(2, 2, 2), t->GetLocalScale());
            // The scale kind is not in the stream. It has to be worked out from the scale read,
            // and (2, 2, 2) gives 1.
            EXPECT_EQ(1, t->GetLocalScaleKind());
            if (copy)
            {
                // The copy form carries no links, so the fresh transform must still have none.
                EXPECT_TRUE(t->GetChildrenInternal().empty());
                EXPECT_EQ(nullptr, t->GetParent());
            }
            else
            {
                EXPECT_EQ((std::vector<int>{3000, 3002}), ChildIDs(*t));
                EXPECT_EQ(3004, FatherID(*t));
            }
            // WriteStored writes without swapping, so its output can be compared only with the
            // little-endian bytes.
            if (!bigEndian)
            {
                EXPECT_EQ(bytes, WriteStored(*t, flags)) << "writing gives back the bytes read";
            }
            DestroyUnlinked(t);
        }
    }
}

TEST(TransformStoredForm, ScaleKindFollowsTheStoredScale)
{
    struct Case
    {
        Vector3f scale;
        int kind;
    };
    // A unit scale gives 0, an equal scale on all axes 1, and one mirrored axis 6. (1, -1, 1)
    // shows that the sign matters, not just the magnitude.
    const Case cases[] = {{Vector3f(1, 1, 1), 0}, {Vector3f(2, 2, 2), 1}, {Vector3f(1, -1, 1), 6}};
    for (const Case& c : cases)
    {
        Transform* t = NewBareTransform();
        // The copy form keeps made-up links out of a test that is only about the scale.
        ReadStored<false>(*t, TransformGolden(false, true, c.scale), kCopySerialized);
        EXPECT_EQ(c.kind, t->GetLocalScaleKind()) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
        DestroyUnlinked(t);
    }
}

TEST(TransformStoredForm, TypeTree)
{
    Transform* t = NewBareTransform();
    TypeTree tree;
    BuildTypeTree(*t, tree);
    std::string floats;
    // Each line is name, type, byte size and hex flags. A size of -1 marks a node of variable
    // length: the array, the vector around it and therefore the whole transform. Fixed nodes are
    // the sum of their parts, such as 8 for a reference of two ints. A change in field order, size
    // or flags changes this text, and with it the stored form.
    const std::string expected =
        "Base Transform -1 0\n"
        "  m_GameObject PPtr<GameObject> 8 10041\n"
        "    m_FileID int 4 10041\n"
        "    m_PathID int 4 10041\n"
        "  m_LocalRotation Quaternionf 16 200800\n"
        "    x float 4 800\n    y float 4 800\n    z float 4 800\n    w float 4 800\n"
        "  m_LocalPosition Vector3f 12 200800\n"
        "    x float 4 800\n    y float 4 800\n    z float 4 800\n"
        "  m_LocalScale Vector3f 12 200800\n"
        "    x float 4 800\n    y float 4 800\n    z float 4 800\n"
        "  m_Children vector -1 10041\n"
        "    Array Array -1 10041\n"
        "      size int 4 10041\n"
        "      data PPtr<Transform> 8 10041\n"
        "        m_FileID int 4 10041\n"
        "        m_PathID int 4 10041\n"
        "  m_Father PPtr<Transform> 8 10001\n"
        "    m_FileID int 4 10001\n"
        "    m_PathID int 4 10001\n";
    EXPECT_EQ(expected, DescribeTree(tree));

    // BuildTypeTree starts from an empty tree, so the variable can be used again. With the copy
    // flag only rotation, position and scale remain; checking the count, the first and the last is
    // enough to show that the links are gone.
    BuildTypeTree(*t, tree, kCopySerialized);
    ASSERT_EQ(3u, tree.m_Children.size());
    EXPECT_STREQ("m_LocalRotation", tree.m_Children.front().m_Name.c_str());
    EXPECT_STREQ("m_LocalScale", tree.m_Children.back().m_Name.c_str());
    DestroyUnlinked(t);
}

TEST(TransformStoredForm, TolerantReadWithoutLinksKeepsThem)
{
    GameObject& parent = NewGameObject("Parent");
    GameObject& child = NewGameObject("Child", &parent.GetTransform());
    Transform& t = child.GetTransform();
    // A second transform supplies the tree of the copy form, so that the tree describes the 40
    // stored bytes and has no link fields.
    Transform* stored = NewBareTransform();
    TypeTree tree;
    BuildTypeTree(*stored, tree, kCopySerialized);
    const Bytes bytes = TransformGolden(false, true);
    // The read itself is given no copy flag, so the transform asks for its links and the stored
    // tree has none to offer. A field missing from the data must leave the member alone: the child
    // keeps its father, and the father still lists it.
    ReadSafe(t, tree, bytes);
    EXPECT_EQ(Vector3f(1, 2, 3), t.GetLocalPosition());
    EXPECT_EQ(&parent.GetTransform(), t.GetParent());
    EXPECT_EQ(1, parent.GetTransform().GetChildrenCount());
    DestroyUnlinked(stored);
    DestroyHierarchy(parent);
}

TEST(TransformStoredForm, HostileChildCountFailsWithoutGrowing)
{
    Bytes bytes = TransformGolden(false, false);
    // The count follows the game object reference (8 bytes) and the ten floats (40 bytes), at
    // offset 48. The bytes ff ff ff 7f are 0x7fffffff in little-endian order, over two thousand
    // million children, with only 24 bytes left behind the count.
    const size_t countAt = 8 + 40;
    bytes[countAt + 0] = 0xff;
    bytes[countAt + 1] = 0xff;
    bytes[countAt + 2] = 0xff;
    bytes[countAt + 3] = 0x7f;
    Transform* t = NewBareTransform();
    {
        // The read must report the failure in the log. The list is checked afterwards: it must be
        // empty, not sized to the count or partly filled.
        LogCapture capture;
        ReadStored<false>(*t, bytes);
        EXPECT_FALSE(capture.Stop().empty());
    }
    EXPECT_TRUE(t->GetChildrenInternal().empty());
    DestroyUnlinked(t);
}

namespace
{
// The stream of a transform whose children lie in a resource image.
Bytes ImageStream(bool bigEndian, std::uint32_t count, std::uint32_t offset)
{
    // In this form the children are just two words, a count and a byte offset into the image. The
    // father follows in the stream as usual, which makes 64 bytes in all.
    auto put = bigEndian ? PutBE : PutLE;
    Bytes b = TransformGolden(bigEndian, true);
    b.insert(b.begin(), 8, 0); // null game object
    put(b, count);
    put(b, offset);
    put(b, 3004);
    put(b, 0);
    return b;
}

std::string WriteImageFile(const Bytes& bytes)
{
    // Each call writes the same path and replaces what was there. The stream is closed on return,
    // so the bytes are in the file before the caller opens it as an image.
    const std::string path = testing::TempDir() + "transform_children.res";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

template<bool kSwap>
void ReadWithImage(Transform& t, const Bytes& stream, ResourceImage& image)
{
    // The order matters: the cache is first set on the stream, then given its group of images, and
    // then told which one is active. The active image is what makes the transform take its
    // children from the image.
    MemoryCacheReader source(stream);
    StreamedBinaryRead<kSwap> reader;
    CachedReader& cache = reader.Init(kSwap ? kSwapEndianess : 0);
    cache.InitRead(source, 0, stream.size());
    ResourceImageGroup group;
    group.resourceImages[kResourceImageDefault] = &image;
    cache.InitResourceImages(group);
    cache.SetActiveResourceImage(kResourceImageDefault);
    t.VirtualRedirectTransfer(reader);
    // The transfer must leave the stream exactly at its end and switch the image off again, or
    // fields read later would be looked for in the wrong place.
    EXPECT_EQ(stream.size(), cache.End()) << "the stream stays in step";
    EXPECT_EQ(nullptr, cache.GetActiveResourceImage()) << "the switch is cleared";
}
} // namespace

TEST(TransformStoredForm, ChildrenFromResourceImagesAreConvertedAndChecked)
{
    // Four 32-bit link words at offset 4: two IDs, a null, and an address.
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "swapped" : "plain");
        auto put = bigEndian ? PutBE : PutLE;
        // The first word is filler that offset 4 skips. A set low bit marks a word as an ID and is
        // removed: 3001 gives 3000 and 3003 gives 3002. A zero is a null link, and the even word
        // 0x00401000 is an address, which must become null and never be used as a pointer.
        Bytes imageBytes;
        for (std::uint32_t word : {0xdeadbeefu, 3000u | 1u, 0u, 0x00401000u, 3002u | 1u})
            put(imageBytes, word);
        ResourceImage image(WriteImageFile(imageBytes), false);
        ASSERT_TRUE(image.IsValid());

        struct Case
        {
            const char* name;
            std::uint32_t count, offset;
            std::vector<int> children;
            bool logs;
        };
        // The image has 20 bytes. Four words from offset 4 end exactly there, and an empty range
        // at 20 is still valid; five words from 4 would end at 24. For 0x7fffffff the size in
        // bytes, cut to 32 bits, is 0xfffffffc, and adding the offset 4 wraps to 0, so a check in
        // 32 bits would let it pass. The first case logs although its range is good, as it holds
        // the address word.
        const Case cases[] = {
            {"in range", 4, 4, {3000, 0, 0, 3002}, true},
            {"empty", 0, 20, {}, false},
            {"offset past the end", 1, 24, {}, true},
            {"range past the end", 5, 4, {}, true},
            {"hostile count", 0x7fffffff, 4, {}, true},
            {"negative count", 0xffffffff, 4, {}, true},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            Transform* t = NewBareTransform();
            // Capturing starts after the transform is made, so only the read's messages count.
            LogCapture capture;
            if (bigEndian)
                ReadWithImage<true>(*t, ImageStream(true, c.count, c.offset), image);
            else
                ReadWithImage<false>(*t, ImageStream(false, c.count, c.offset), image);
            EXPECT_EQ(c.logs, !capture.Stop().empty()) << capture.Stop();
            EXPECT_EQ(c.children, ChildIDs(*t));
            for (const ImmediatePtr<Transform>& child : t->GetChildrenInternal())
                EXPECT_FALSE(child.IsResolved());
            // The father comes after the count and offset in the stream, so finding 3004 even when
            // the children were refused shows that the read went on at the right place.
            EXPECT_EQ(3004, FatherID(*t));
            DestroyUnlinked(t);
        }
    }
}

TEST(TransformConsistency, ValuesAreMadeUsable)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        Quaternionf rotation;
        Vector3f position, scale;
        Quaternionf expectedRotation;
        Vector3f expectedPosition, expectedScale;
    };
    // Position and scale are repaired per component: NaN or infinity becomes 0 and the others
    // stay, so (nan, 2, 3) gives (0, 2, 3). A rotation with no direction, all zero or NaN, becomes
    // the identity; others are normalised, so (0, 3, 0, 4) with length 5 gives (0, 0.6, 0, 0.8).
    // 2e19 squared is 4e38, just past the float range, so a plain squared length would be infinite
    // there.
    const Case cases[] = {
        {Quaternionf(0, 0, 0, 0), Vector3f(1, 2, 3), Vector3f(1, 1, 1), Quaternionf(0, 0, 0, 1), Vector3f(1, 2, 3), Vector3f(1, 1, 1)},
        {Quaternionf(0, 0, 0, 2), Vector3f(nan, 2, 3), Vector3f(1, inf, 1), Quaternionf(0, 0, 0, 1), Vector3f(0, 2, 3), Vector3f(1, 0, 1)},
        {Quaternionf(nan, 0, 0, 0), Vector3f(1, -inf, 3), Vector3f(2, 2, 2), Quaternionf(0, 0, 0, 1), Vector3f(1, 0, 3), Vector3f(2, 2, 2)},
        {Quaternionf(0, 3, 0, 4), Vector3f(0, 0, 0), Vector3f(1, 1, 1), Quaternionf(0, 0.6f, 0, 0.8f), Vector3f(0, 0, 0), Vector3f(1, 1, 1)},
        // Huge finite rotations square past the float range but still have a direction.
        {Quaternionf(3e38f, 0, 0, 0), Vector3f(nan, 0, 0), Vector3f(1, 1, 1), Quaternionf(1, 0, 0, 0), Vector3f(0, 0, 0), Vector3f(1, 1, 1)},
        {Quaternionf(2e19f, 2e19f, 0, 0), Vector3f(0, 0, 0), Vector3f(1, 1, 1), Quaternionf(0.70710678f, 0.70710678f, 0, 0), Vector3f(0, 0, 0), Vector3f(1, 1, 1)},
        {Quaternionf(0, 0, 0, -1e30f), Vector3f(0, 0, 0), Vector3f(1, 1, 1), Quaternionf(0, 0, 0, -1), Vector3f(0, 0, 0), Vector3f(1, 1, 1)},
    };
    for (const Case& c : cases)
    {
        Transform* t = NewBareTransform();
        Bytes bytes;
        // The values go in through the stored form, in its order of rotation, position and scale,
        // so CheckConsistency meets them as loaded data.
        for (float f : {c.rotation.x, c.rotation.y, c.rotation.z, c.rotation.w, c.position.x, c.position.y, c.position.z,
                        c.scale.x, c.scale.y, c.scale.z})
            PutLE(bytes, FloatBits(f));
        ReadStored<false>(*t, bytes, kCopySerialized);
        t->CheckConsistency();
        const Quaternionf q = t->GetLocalRotation();
        // The rotation is computed and gets a tolerance. Position and scale are either kept or
        // replaced, so they must match exactly.
        EXPECT_NEAR(c.expectedRotation.x, q.x, 1e-6f);
        EXPECT_NEAR(c.expectedRotation.y, q.y, 1e-6f);
        EXPECT_NEAR(c.expectedRotation.z, q.z, 1e-6f);
        EXPECT_NEAR(c.expectedRotation.w, q.w, 1e-6f);
        EXPECT_EQ(c.expectedPosition, t->GetLocalPosition());
        EXPECT_EQ(c.expectedScale, t->GetLocalScale());
        DestroyUnlinked(t);
    }
}

TEST(TransformConsistency, BrokenLinksAreRepairedWithAnError)
{
    GameObject& root = NewGameObject("Root");
    GameObject& a = NewGameObject("A", &root.GetTransform());
    GameObject& other = NewGameObject("Other");
    GameObject& b = NewGameObject("B", &other.GetTransform());
    Transform& r = root.GetTransform();
    // Pushing to the raw list changes the father's side only. The children's own father links stay
    // as they were, which is how the two sides come to disagree.
    Transform::TransformComList& list = r.GetChildrenInternalMutable();

    // A listed three times, B (whose father is Other) once, a missing child once.
    ImmediatePtr<Transform> missing;
    // This ID belongs to no object, so the link cannot be resolved.
    missing.SetInstanceID(-999998);
    list.push_back(&a.GetTransform());
    list.push_back(missing);
    list.push_back(&b.GetTransform());
    list.push_back(&a.GetTransform());
    LogCapture capture;
    // The list holds five entries at this point: A from NewGameObject, then A, the missing child,
    // B and A. One A is to remain.
    r.CheckConsistency();
    const std::string log = capture.Stop();
    EXPECT_EQ(1, r.GetChildrenCount());
    EXPECT_EQ(&a.GetTransform(), &r.GetChild(0));
    EXPECT_EQ(&other.GetTransform(), b.GetTransform().GetParent()) << "the child keeps its own father";
    EXPECT_NE(std::string::npos, log.find("CheckConsistency: Transform child can't be loaded"));
    EXPECT_NE(std::string::npos, log.find("CheckConsistency: Transform child has another parent"));
    const std::string duplicates = "CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent";
    const size_t first = log.find(duplicates);
    // The position must be valid before the second search: npos + 1 wraps to 0 and would search
    // from the start again.
    ASSERT_NE(std::string::npos, first);
    EXPECT_EQ(std::string::npos, log.find(duplicates, first + 1)) << "one error for the duplicates";

    // A transform whose father does not list it is appended there, silently.
    Transform& orphan = NewGameObject("Orphan").GetTransform();
    // Only the child's side is set, so the root does not list the orphan until the check adds it.
    orphan.SetFatherInternal(&r);
    LogCapture quiet;
    orphan.CheckConsistency();
    EXPECT_EQ(std::string(), quiet.Stop());
    ASSERT_EQ(2, r.GetChildrenCount());
    EXPECT_EQ(&orphan, &r.GetChild(1));

    // The orphan is destroyed along with the root, whose child it now is. B still hangs under
    // Other and goes with that.
    DestroyHierarchy(root);
    DestroyHierarchy(other);
}

TEST(TransformConsistency, CyclicFatherLinksAreCut)
{
    // Loaded links A -> B -> C -> A: every walk to the root would be endless.
    Transform* t[3];
    for (Transform*& each : t)
        each = NewBareTransform();
    for (int i = 0; i < 3; ++i)
    {
        // Both sides of each link are set, so the loop is the only thing wrong with these
        // transforms.
        t[i]->SetFatherInternal(t[(i + 1) % 3]);
        t[(i + 1) % 3]->GetChildrenInternalMutable().push_back(t[i]);
    }
    {
        LogCapture capture;
        // The transform that is checked loses its own father link, so the one checked first
        // becomes the root: t[0] here, with t[2] under it and t[1] under that.
        t[0]->CheckConsistency();
        EXPECT_NE(std::string::npos, capture.Stop().find("own ancestor"));
    }
    EXPECT_EQ(nullptr, t[0]->GetParent());
    {
        LogCapture capture;
        t[1]->CheckConsistency();
        t[2]->CheckConsistency();
        // Only the loop message is ruled out here; the later checks may log something else.
        EXPECT_EQ(std::string::npos, capture.Stop().find("own ancestor")) << "one cut breaks the loop";
    }
    // The hierarchy is a chain now (B under C under A) and walks end.
    EXPECT_EQ(t[0], &t[1]->GetRoot());
    // Two steps lead from t[1] to the root: t[1] to t[2] to t[0].
    EXPECT_EQ(2, GetTransformDepth(*t[1]));

    // A loop further up (A -> B -> C -> B) is left to its own members.
    Transform* u[3];
    for (Transform*& each : u)
        each = NewBareTransform();
    u[0]->SetFatherInternal(u[1]);
    u[1]->SetFatherInternal(u[2]);
    u[2]->SetFatherInternal(u[1]);
    // The walk up from u[0] goes u[1], u[2], u[1] and so on and never meets u[0] again. Waiting to
    // come back to the start would therefore never end; the check must stop by other means and
    // leave u[0]'s father link alone.
    u[0]->CheckConsistency();
    EXPECT_EQ(u[1], u[0]->GetParent());
    {
        LogCapture capture;
        u[1]->CheckConsistency();
        EXPECT_NE(std::string::npos, capture.Stop().find("own ancestor"));
    }
    // With u[1] cut, u[2] still has u[1] as its father and the loop is gone.
    EXPECT_EQ(nullptr, u[1]->GetParent());
    for (Transform* each : t)
        DestroyUnlinked(each);
    for (Transform* each : u)
        DestroyUnlinked(each);
}
