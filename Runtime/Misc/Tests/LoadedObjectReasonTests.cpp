/*
 * Checks the reason given for an object being loaded, first object by object and then through a
 * whole memory snapshot. The snapshot is a flat array of four-byte words, which ReadSnapshot turns
 * back into entries, with ReadText taking out the strings. The second test then finds its objects
 * by instance ID and compares the references between them as positions in the entry list.
 */
#include "Runtime/Misc/PlayerConnectionServices.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Profiler/ObjectMemoryProfiler.h"

#include <algorithm>
#include <string>
#include <vector>

using Tovix::GameObject;

namespace
{
class LoadedObjectReasons : public testing::Test
{
protected:
    void SetUp() override { StartObjectModelForTests(); }
    void TearDown() override { DestroyAllObjectsForTests(); }
};
} // namespace

TEST_F(LoadedObjectReasons, SceneObjectsLooseObjectsAndHiddenOnes)
{
    GameObject* go = static_cast<GameObject*>(Object::Produce(ClassID(GameObject), 0, kMemBaseObject, kCreateObjectDefault));
    go->Reset();
    AddComponent(*go, ClassID(Transform));
    Object* loose = Object::Produce(ClassID(Transform), 0, kMemBaseObject, kCreateObjectDefault);
    Object* hidden = Object::Produce(ClassID(Transform), 0, kMemBaseObject, kCreateObjectDefault);
    // The two objects differ only in their hide flags, so the different reasons expected of them
    // come from the flags alone.
    hidden->SetHideFlags(4);

    struct Case { const char* what; Object* object; int reason; };
    const Case cases[] = {
        {"game object", go, kReasonSceneObject},
        {"attached component", &go->GetTransform(), kReasonSceneObject},
        {"component of no game object, no wrapper", loose, kReasonNotPersistentNoWrapper},
        {"hide flags 4", hidden, kReasonHideFlagsDontSave},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.reason, GetLoadedObjectReason(*c.object)) << c.what;
}

namespace
{
// The references are positions in the list of entries and not instance IDs.
struct SnapshotEntry
{
    int32_t instanceID, referenceCount, reason;
    std::string name, className;
    std::vector<int32_t> references;
};

// Text ends in a zero byte and fills whole words, and at moves on to the word after it. A length
// of 5 takes 5 / 4 + 1 = 2 words; a length of 4 also takes 2, the second for the terminator; an
// empty text takes 1.
std::string ReadText(const ProfilerWordArray& words, size_t& at)
{
    const char* text = reinterpret_cast<const char*>(&words[at]);
    const std::string result(text);
    at += result.size() / 4 + 1;
    return result;
}

// The stream as a tool reads it: each entry with the entry indices it references.
std::vector<SnapshotEntry> ReadSnapshot(const ProfilerWordArray& words)
{
    std::vector<SnapshotEntry> entries;
    // Order of the words: two that are skipped, the number of references, all references in one
    // run, the number of entries, the entries, and a closing marker.
    size_t at = 2;
    const uint32_t referenceTotal = words[at++];
    const size_t referencesAt = at;
    at += referenceTotal;
    const uint32_t count = words[at++];
    // A second cursor runs through the shared references while at runs through the entries. Each
    // entry takes the next referenceCount of them, so entries must be read in order: with counts 2
    // and 1, the first gets references 0 and 1 and the second gets reference 2.
    size_t nextReference = referencesAt;
    for (uint32_t i = 0; i < count; ++i)
    {
        SnapshotEntry entry;
        entry.instanceID = int32_t(words[at++]);
        at++; // memory size
        entry.referenceCount = int32_t(words[at++]);
        entry.reason = int32_t(words[at++]);
        entry.name = ReadText(words, at);
        entry.className = ReadText(words, at);
        for (int32_t r = 0; r < entry.referenceCount; ++r)
            entry.references.push_back(int32_t(words[nextReference++]));
        entries.push_back(entry);
    }
    // The entries must use up the references exactly and leave at on the marker; a text length
    // read wrongly would show up here.
    EXPECT_EQ(referencesAt + referenceTotal, nextReference);
    EXPECT_EQ(0xAFAFAFAFu, words[at]);
    return entries;
}
} // namespace

// The snapshot carries the reference graph: a game object references its
// transform and back, and the scene root group references the scene's objects.
TEST_F(LoadedObjectReasons, SnapshotCarriesObjectReferencesAndRoots)
{
    GameObject* go = static_cast<GameObject*>(Object::Produce(ClassID(GameObject), 0, kMemBaseObject, kCreateObjectDefault));
    go->Reset();
    AddComponent(*go, ClassID(Transform));
    const int32_t goID = go->GetInstanceID();
    const int32_t transformID = go->GetTransform().GetInstanceID();

    InstallPlayerConnectionServices();
    ProfilerWordArray words;
    ObjectMemoryProfiler::TakeMemorySnapshot(words);
    ObjectMemoryProfiler::SetSnapshotSource(nullptr);
    const std::vector<SnapshotEntry> entries = ReadSnapshot(words);

    auto indexOf = [&](int32_t id) {
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].instanceID == id)
                return int32_t(i);
        return int32_t(-1);
    };
    const int32_t goIndex = indexOf(goID), transformIndex = indexOf(transformID);
    // An object not in the snapshot has index -1, which would turn into a huge number in the
    // size_t casts below, so the test stops here.
    ASSERT_GE(goIndex, 0);
    ASSERT_GE(transformIndex, 0);
    EXPECT_EQ(std::vector<int32_t>{transformIndex}, entries[size_t(goIndex)].references);
    EXPECT_EQ(std::vector<int32_t>{goIndex}, entries[size_t(transformIndex)].references);

    const SnapshotEntry* sceneRoot = nullptr;
    // An instance ID of 0 does not tell one entry from another, so the group is found by its name
    // as well.
    for (const SnapshotEntry& entry : entries)
        if (entry.instanceID == 0 && entry.name == "Scene Object")
            sceneRoot = &entry;
    ASSERT_NE(nullptr, sceneRoot);
    EXPECT_EQ(kReasonNotAnObject, sceneRoot->reason);
    EXPECT_EQ("", sceneRoot->className);
    const std::vector<int32_t>& reached = sceneRoot->references;
    EXPECT_NE(reached.end(), std::find(reached.begin(), reached.end(), goIndex));
}
