// Optimising a character's hierarchy down to the Transforms that carry
// components or are exposed, and building it back from the avatar; scripts
// on the root that destroy bones, the rig or its Animator meanwhile.
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/Animation/OptimizeTransformHierarchy.h"
#include "Runtime/Animation/Tests/AnimatorTestSupport.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdarg>
#include <cstdio>
#include <set>
#include <string>

using namespace AnimatorTest;

namespace
{
// Fixture for the tests below. NewRig builds the scene, NewAvatar describes it and an Animator on
// the root ties the two together. The avatar has to be built while the hierarchy is whole, because
// de-optimising takes the lost bones back from it.
class Optimize : public AnimatorFixture
{
protected:
    // Root > Hips > Spine > Head, Spine > Gun (a component), Hips > Leg, and
    // Root > Body (a skinned mesh with Hips as its root bone).
    struct Rig
    {
        Tovix::GameObject* root;
        // A bare bone, so this pointer dangles once the hierarchy is optimised; take its pose and
        // instance ID before that.
        Transform* hips;
        Transform* head;
        Transform* gun;
        SkinnedMeshRenderer* skin;
    };

    // Only Gun and Body carry a component of their own below the root, so Hips, Spine, Head and
    // Leg are the ones that optimising may destroy.
    Rig NewRig()
    {
        Tovix::GameObject& root = NewGameObject("Root");
        Transform& hips = NewGameObject("Hips", &root.GetTransform()).GetTransform();
        Transform& spine = NewGameObject("Spine", &hips).GetTransform();
        Transform& head = NewGameObject("Head", &spine).GetTransform();
        Transform& gun = NewGameObject("Gun", &spine, true).GetTransform();
        Transform& leg = NewGameObject("Leg", &hips).GetTransform();
        Tovix::GameObject& body = NewGameObject("Body", &root.GetTransform());
        hips.SetLocalPosition(Vector3f(0, 1, 0));
        // A turn of 45 degrees about y (sine and cosine of 22.5). It makes world places differ
        // from summed local offsets: relative to Root, Gun stands at about (0.212, 1.5, -0.212)
        // and not at (0.3, 1.5, 0), so a flatten that ignored rotation would be noticed.
        hips.SetLocalRotation(Quaternionf(0, 0.3826834f, 0, 0.9238795f));
        spine.SetLocalPosition(Vector3f(0, 0.5f, 0));
        head.SetLocalPosition(Vector3f(0, 0.4f, 0.1f));
        gun.SetLocalPosition(Vector3f(0.3f, 0, 0));
        leg.SetLocalPosition(Vector3f(0.2f, -0.5f, 0));
        SkinnedMeshRenderer* skin = static_cast<SkinnedMeshRenderer*>(AddComponent(body, ClassID(SkinnedMeshRenderer)));
        EXPECT_NE(nullptr, skin);
        // Both references are filled so that the tests can see optimising clear them and
        // de-optimising set them again.
        skin->SetRootBone(PPtr<Transform>(&hips));
        skin->SetBones({PPtr<Transform>(&hips), PPtr<Transform>(&spine), PPtr<Transform>(&head), PPtr<Transform>(&leg)});
        return {&root, &hips, &head, &gun, skin};
    }

    // Call it after NewRig and before any optimising: the local poses the rig has at this moment
    // are the default pose that the de-optimise test expects back.
    Avatar& NewAvatar(Tovix::GameObject& root)
    {
        Avatar* avatar = static_cast<Avatar*>(Object::Produce(ClassID(Avatar), 0, kMemBaseObject, kCreateObjectDefault));
        avatar->Reset();
        AvatarBuilder::Options options;
        options.m_ReadTransform = true;
        EXPECT_EQ("", AvatarBuilder::BuildAvatar(*avatar, root, HumanDescription(), options));
        return *avatar;
    }

    // Searches the avatar's table backwards, from path to key. An unknown path records a failure
    // and returns 0 without stopping the test, so the caller goes on with that 0.
    static std::uint32_t KeyOf(const Avatar& avatar, const std::string& path)
    {
        for (const auto& [key, text] : avatar.GetTOS())
            if (text == path)
                return key;
        ADD_FAILURE() << "no key for " << path;
        return 0;
    }

    // Lists direct children only, in sibling order, so comparing two lists checks the order as
    // well as the names.
    static std::vector<std::string> ChildNames(const Transform& transform)
    {
        std::vector<std::string> names;
        for (int i = 0; i < transform.GetChildrenCount(); ++i)
            names.push_back(transform.GetChild(i).GetGameObject().GetName());
        return names;
    }

    static void ExpectNear(const Vector3f& expected, const Vector3f& actual, const char* what)
    {
        EXPECT_NEAR(expected.x, actual.x, 1e-5f) << what;
        EXPECT_NEAR(expected.y, actual.y, 1e-5f) << what;
        EXPECT_NEAR(expected.z, actual.z, 1e-5f) << what;
    }
};
} // namespace

TEST_F(Optimize, NothingChangesWithoutAvatarOrWhenAlreadyOptimised)
{
    Rig rig = NewRig();
    Animator& animator = AddAnimator(*rig.root, nullptr);
    const std::string exposed = "Hips/Spine/Head";
    // Without an avatar there is nothing to rebuild the bones from, so both directions must leave
    // the children and the flag as they are.
    OptimizeTransformHierarchy(*rig.root, &exposed, 1);
    EXPECT_TRUE(animator.GetHasTransformHierarchy()) << "no avatar";
    EXPECT_EQ((std::vector<std::string>{"Hips", "Body"}), ChildNames(rig.root->GetTransform()));
    DeoptimizeTransformHierarchy(*rig.root);
    EXPECT_TRUE(animator.GetHasTransformHierarchy());

    animator.SetAvatar(&NewAvatar(*rig.root));
    // The avatar is set now but the bones are all still there, so this call must not create second
    // copies of them.
    DeoptimizeTransformHierarchy(*rig.root);
    EXPECT_EQ((std::vector<std::string>{"Hips", "Body"}), ChildNames(rig.root->GetTransform())) << "not optimised";
    OptimizeTransformHierarchy(*rig.root, &exposed, 1);
    EXPECT_FALSE(animator.GetHasTransformHierarchy());
    const std::vector<std::string> optimised = ChildNames(rig.root->GetTransform());
    // Exposes nothing this time. Were the call to run in full, the bare Head, kept only because
    // the first call exposed it, would be dropped and the lists would differ.
    OptimizeTransformHierarchy(*rig.root, nullptr, 0);
    EXPECT_EQ(optimised, ChildNames(rig.root->GetTransform())) << "already optimised";
}

TEST_F(Optimize, OnlyComponentsAndExposedBonesStayAsChildrenOfTheRoot)
{
    Rig rig = NewRig();
    Animator& animator = AddAnimator(*rig.root, nullptr);
    animator.SetAvatar(&NewAvatar(*rig.root));
    // World poses are read before the flatten, which reparents Gun and Head and destroys Hips.
    // Hips is remembered by instance ID, since its pointer can't be used afterwards.
    const Vector3f gunAt = rig.gun->GetPosition();
    const Vector3f headAt = rig.head->GetPosition();
    const Vector3f hipsAt = rig.hips->GetPosition();
    const Quaternionf hipsTurn = rig.hips->GetRotation();
    const int hipsID = rig.hips->GetInstanceID();

    // The rig has no such path, yet Head is expected to stay: exposure goes by the last name of
    // the path and not by the whole of it.
    const std::string exposed = "Somewhere/Head";
    OptimizeTransformHierarchy(*rig.root, &exposed, 1);
    Transform& root = rig.root->GetTransform();
    // Body was a child of the root already and comes first; Head and Gun follow in the order they
    // had under Spine. Hips, Spine and Leg were bare and are gone.
    EXPECT_EQ((std::vector<std::string>{"Body", "Head", "Gun"}), ChildNames(root));
    EXPECT_EQ(nullptr, Object::IDToPointer(hipsID)) << "a bare bone is destroyed";
    ExpectNear(gunAt, rig.gun->GetPosition(), "the gun keeps its world place");
    ExpectNear(headAt, rig.head->GetPosition(), "the exposed head keeps its world place");
    Transform& body = rig.skin->GetGameObject().GetTransform();
    ExpectNear(hipsAt, body.GetPosition(), "the mesh stands where its root bone was");
    // The absolute value is taken because q and -q are the same rotation.
    EXPECT_NEAR(1.0f, std::fabs(Dot(hipsTurn, body.GetRotation())), 1e-5f);
    EXPECT_EQ(nullptr, static_cast<Transform*>(rig.skin->GetRootBone()));
    EXPECT_TRUE(rig.skin->GetBones().empty());
    EXPECT_FALSE(animator.GetHasTransformHierarchy());
}

TEST_F(Optimize, DeoptimisingRebuildsBonesReusesExposedOnesAndReconnectsTheMesh)
{
    Rig rig = NewRig();
    Animator& animator = AddAnimator(*rig.root, nullptr);
    Avatar& avatar = NewAvatar(*rig.root);
    animator.SetAvatar(&avatar);
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->SetRootBoneNameHash(KeyOf(avatar, "Hips"));
    // The order differs from the bone list set in NewRig, so the result shows that the bones are
    // found again through the mesh's keys and not from a remembered list.
    mesh->SetBoneNameHashes({KeyOf(avatar, "Hips/Leg"), 999u, KeyOf(avatar, "Hips/Spine/Head")});
    rig.skin->SetMesh(mesh);
    const std::string exposed = "Hips/Spine/Head";
    OptimizeTransformHierarchy(*rig.root, &exposed, 1);
    Transform* head = rig.head;
    // Moves the kept bone away while the rig is flat. Reparenting alone would not bring it back,
    // so the later check of (0, 0.4, 0.1) proves that the default pose is applied to reused bones
    // too.
    head->SetLocalPosition(Vector3f(5, 5, 5));

    DeoptimizeTransformHierarchy(*rig.root);
    EXPECT_TRUE(animator.GetHasTransformHierarchy());
    Transform& root = rig.root->GetTransform();
    // Spine and Leg were destroyed with Hips, so these three are new objects and the old rig.hips
    // must not be used from here on.
    Transform* hips = FindRelativeTransformWithPath(root, "Hips");
    Transform* spine = FindRelativeTransformWithPath(root, "Hips/Spine");
    Transform* leg = FindRelativeTransformWithPath(root, "Hips/Leg");
    ASSERT_NE(nullptr, hips);
    ASSERT_NE(nullptr, spine);
    ASSERT_NE(nullptr, leg);
    EXPECT_EQ(head, FindRelativeTransformWithPath(root, "Hips/Spine/Head")) << "the exposed head is reused";
    // The same object as before: Gun stayed for its component without being exposed, and still
    // returns to its place under Spine.
    EXPECT_EQ(rig.gun, FindRelativeTransformWithPath(root, "Hips/Spine/Gun"));
    ExpectNear(Vector3f(0, 1, 0), hips->GetLocalPosition(), "default pose");
    ExpectNear(Vector3f(0, 0.4f, 0.1f), head->GetLocalPosition(), "default pose of the reused bone");
    ExpectNear(Vector3f(0.2f, -0.5f, 0), leg->GetLocalPosition(), "default pose");
    EXPECT_NEAR(0.3826834f, hips->GetLocalRotation().y, 1e-5f);

    EXPECT_EQ(hips, static_cast<Transform*>(rig.skin->GetRootBone()));
    ASSERT_EQ(3u, rig.skin->GetBones().size());
    EXPECT_EQ(leg, static_cast<Transform*>(rig.skin->GetBones()[0]));
    // The unmatched key leaves an empty entry instead of being skipped, so Head stays at index 2,
    // where the mesh's order puts it.
    EXPECT_EQ(nullptr, static_cast<Transform*>(rig.skin->GetBones()[1])) << "a key of no node";
    EXPECT_EQ(head, static_cast<Transform*>(rig.skin->GetBones()[2]));
}

namespace
{
// Global because the log handler is a plain function and can't carry state of its own.
std::vector<std::string> gLogLines;
// Formats into a fixed buffer, so a message is cut at 1023 characters.
bool KeepLogLine(LogType, const char* format, va_list args)
{
    char text[1024];
    std::vsnprintf(text, sizeof(text), format, args);
    gLogLines.push_back(text);
    return false;
}

// Gives instance IDs and not pointers: a new object may take the address of a destroyed one, which
// would make two different objects look the same.
std::set<int> LiveGameObjects()
{
    std::vector<Tovix::GameObject*> all;
    Object::FindObjectsOfType(all);
    std::set<int> ids;
    for (const Tovix::GameObject* go : all)
        ids.insert(go->GetInstanceID());
    return ids;
}
} // namespace

// A script on the root (the listener stands for it) answers the first
// OnTransformChildrenChanged of a walk by destroying at once, then makes new
// game objects, which may take the freed blocks. The walks end quietly or go
// on with what is left; each surviving bone is handled once, and no game
// object the walk made is left outside the rig.
TEST_F(Optimize, ScriptsOnTheRootThatDestroyDuringTheWalksAreSurvived)
{
    enum Walk { kRemove, kOptimize, kDeoptimize };
    enum Victim { kNothing, kFirstBareChild, kLaterChild, kTheRig, kTheAnimator };
    const struct
    {
        const char* what;
        Walk walk;
        Victim victim;
        // How many objects the script makes after destroying; the more there are, the likelier one
        // of them lands in a freed block.
        int made;
    } cases[] = {
        {"the removal walk, a new object only", kRemove, kNothing, 1},
        {"the removal walk, a bare bone still listed", kRemove, kFirstBareChild, 1},
        {"the flatten, a later child", kOptimize, kLaterChild, 1},
        {"optimising, the Animator", kOptimize, kTheAnimator, 8},
        {"de-optimising, the rig itself", kDeoptimize, kTheRig, 8},
        {"de-optimising, the Animator", kDeoptimize, kTheAnimator, 8},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Tovix::GameObject* root = nullptr;
        Animator* animator = nullptr;
        // Filled only for the removal walk. In the other cases it is empty, so kFirstBareChild,
        // which reads bare[0], may be paired with kRemove only.
        std::vector<int> bare;
        if (c.walk == kRemove)
        {
            // Root > X, Y, Z, all bare.
            root = &NewGameObject("Root", nullptr, true);
            for (const char* name : {"X", "Y", "Z"})
                bare.push_back(NewGameObject(name, &root->GetTransform()).GetInstanceID());
        }
        else
        {
            Rig rig = NewRig();
            root = rig.root;
            animator = &AddAnimator(*root, nullptr);
            animator->SetAvatar(&NewAvatar(*root));
            // The rig's root listens: one more component, it stays.
            root->AddComponentInternal(
                static_cast<Tovix::Component*>(Object::Produce(kListenerClassID, 0, kMemBaseObject, kCreateObjectDefault)));
            if (c.walk == kDeoptimize)
            {
                // Flattens first, so there is something to rebuild. The listener has no action
                // yet, so messages sent during this setup destroy nothing.
                const std::string exposed = "Hips/Spine/Head";
                OptimizeTransformHierarchy(*root, &exposed, 1);
                ASSERT_FALSE(animator->GetHasTransformHierarchy());
            }
        }
        // The script may destroy the root or the Animator, so both are looked up by ID afterwards
        // and the raw pointers are left alone.
        const int rootID = root->GetInstanceID();
        const int animatorID = animator != nullptr ? animator->GetInstanceID() : 0;
        // Taken just before the walk: an object that is alive later and is in neither this set nor
        // the script's own was created by the walk.
        const std::set<int> before = LiveGameObjects();
        std::set<int> made;
        bool acted = false;
        // Captures this iteration's locals by reference, so it has to be removed before they go
        // out of scope.
        ListenerAction() = [&](Tovix::Component& receiver, const std::string& message) {
            if (acted || message != "OnTransformChildrenChanged")
                return;
            // Set before anything is destroyed or made, because those calls can send the same
            // message again and the script must act only once.
            acted = true;
            Transform& t = receiver.GetGameObject().GetTransform();
            Object* victim = nullptr;
            // Victims are looked up when the message arrives, not beforehand, so each is resolved
            // against the hierarchy as the walk has left it by then.
            if (c.victim == kFirstBareChild)
                victim = Object::IDToPointer(bare[0]);
            else if (c.victim == kLaterChild && t.GetChildrenCount() > 0)
                victim = &t.GetChild(t.GetChildrenCount() - 1).GetGameObject();
            else if (c.victim == kTheRig)
                victim = &receiver.GetGameObject();
            else if (c.victim == kTheAnimator)
                victim = Object::IDToPointer(animatorID);
            // Destroying comes before creating, so that the new objects can take the memory just
            // freed. A walk that still held an old pointer would then meet a live but wrong
            // object.
            DestroyObjectHighLevel(victim);
            for (int i = 0; i < c.made; ++i)
                made.insert(NewGameObject("Made").GetInstanceID());
        };
        gLogLines.clear();
        // Installed only around the walk, so messages from setup or cleanup are not counted
        // against it.
        SetLogEntryHandler(&KeepLogLine);
        if (c.walk == kRemove)
            RemoveUnnecessaryTransforms(*root, nullptr, nullptr, 0, false);
        else if (c.walk == kOptimize)
            OptimizeTransformHierarchy(*root, nullptr, 0);
        else
            DeoptimizeTransformHierarchy(*root);
        SetLogEntryHandler(nullptr);
        // Removed before the cleanup below, whose own destruction could otherwise set the action
        // off in a case where it never ran.
        ListenerAction() = nullptr;

        // Guards the other checks: had the message never come, the walk would pass without having
        // been disturbed.
        EXPECT_TRUE(acted);
        for (const std::string& line : gLogLines)
            ADD_FAILURE() << "logged: " << line;
        // Catches a walk that destroys through a stale pointer and hits the new object now living
        // at that address.
        for (int id : made)
            EXPECT_NE(nullptr, Object::IDToPointer(id)) << "a new object was destroyed by the walk";
        // Holds for X too when the script destroyed it first: the walk must pass over it and still
        // remove Y and Z.
        for (int id : bare)
            EXPECT_EQ(nullptr, Object::IDToPointer(id)) << "a bare bone is left";
        Tovix::GameObject* rootNow = static_cast<Tovix::GameObject*>(Object::IDToPointer(rootID));
        // The root may vanish only in the case that destroys the rig; every other case must keep
        // it.
        EXPECT_EQ(c.victim != kTheRig, rootNow != nullptr);
        // Whatever the walk made is in the rig, or gone with it.
        for (int id : LiveGameObjects())
        {
            if (before.count(id) != 0 || made.count(id) != 0)
                continue;
            const Tovix::GameObject& go = *static_cast<Tovix::GameObject*>(Object::IDToPointer(id));
            // With the root gone the first half is false, so even one leftover object fails,
            // wherever it stands.
            EXPECT_TRUE(rootNow != nullptr && IsChildOrSameTransform(go.GetTransform(), rootNow->GetTransform()))
                << go.GetName() << " is left outside the rig";
        }
        // The made objects have no parent in the rig, so destroying the root would not take them
        // along. Clearing both leaves the next case a scene without leftovers.
        for (int id : made)
            if (Object* left = Object::IDToPointer(id))
                DestroyHierarchy(*static_cast<Tovix::GameObject*>(left));
        if (rootNow != nullptr)
            DestroyHierarchy(*rootNow);
    }
}
