// Twin characters drawn by the GL device on EGL: one keeps its bone
// Transforms, the other is optimised and skins from its Animator's skeleton
// pose through the skin-matrix job. Every frame both draw the same pixels.
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/Animation/OptimizeTransformHierarchy.h"
#include "Runtime/Animation/Tests/AnimatorTestSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Filters/Mesh/MeshDeviceHooks.h"
#include "Runtime/Filters/Mesh/Tests/MeshGLTestSupport.h"
#include "Runtime/Filters/Mesh/Tests/SkinnedMeshTestSupport.h"
#include "Runtime/Input/TimeManager.h"

using namespace AnimatorTest;

namespace
{
class AnimatorSkinningGL : public MeshGLFixture
{
protected:
    // The base class may skip the test. In that case nothing below runs: the hooks stay
    // uninstalled and `time` stays null, which is why TearDown asks the same question before it
    // undoes anything.
    void SetUp() override
    {
        MeshGLFixture::SetUp();
        if (IsSkipped())
            return;
        InstallMeshDeviceHooks();
        channels = ChannelAssigns();
        // Only positions are bound, so the bar takes the flat colour set in Draw and a pixel shows
        // coverage, not shading.
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        time->SetTime(0.0);
    }
    void TearDown() override
    {
        if (!IsSkipped())
        {
            // The test's objects go first, while the mesh hooks and the time manager they were
            // made under are still in place.
            DestroyOwned();
            UninstallMeshDeviceHooks();
            // The context lets go of the manager before it is destroyed, so it never holds a
            // dangling pointer.
            SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
            DestroySingleObject(time);
        }
        MeshGLFixture::TearDown();
    }

    // The bar's renderer on "skinned" with "bone0/bone1"; the bones' path
    // keys go into the mesh for the optimised twin.
    SkinnedMeshRenderer& NewCharacter(AnimatorController& controller, Avatar*& avatar)
    {
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        mesh->AwakeFromLoad(kDefaultAwakeFromLoad);
        meshes.push_back(mesh);
        FillBarMesh(*mesh, 8);
        SkinnedMeshRenderer& renderer = AddSkinnedRenderer(*mesh, gameObjects);
        Tovix::GameObject& go = renderer.GetGameObject();
        // `avatar` is passed in and out: the first call finds null and builds it from this
        // hierarchy, the second reuses it. Both twins therefore share one skeleton and one set of
        // path keys.
        if (avatar == nullptr)
        {
            avatar = static_cast<Avatar*>(Object::Produce(ClassID(Avatar), 0, kMemBaseObject, kCreateObjectDefault));
            avatar->Reset();
            AvatarBuilder::Options options;
            options.m_ReadTransform = true;
            EXPECT_EQ("", AvatarBuilder::BuildAvatar(*avatar, go, HumanDescription(), options));
        }
        // The outer loop runs over the paths, so the keys come out in bone order whatever the
        // order of the avatar's table. Swapping the loops could pair a bone with the other one's
        // key.
        std::vector<std::uint32_t> keys;
        for (const char* path : {"bone0", "bone0/bone1"})
            for (const auto& [key, text] : avatar->GetTOS())
                if (text == path)
                    keys.push_back(key);
        EXPECT_EQ(2u, keys.size());
        mesh->SetBoneNameHashes(keys);
        Animator& animator = AddAnimator(go, &controller);
        animator.SetAvatar(avatar);
        return renderer;
    }

    // Sets all the GL state it relies on, so two calls in a row differ only by the renderer. It
    // draws what the last skinning update left, so that update has to come first.
    std::vector<uint8_t> Draw(SkinnedMeshRenderer& renderer)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_LIGHTING);
        glColor4f(1, 1, 1, 1);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        renderer.Render(0, channels);
        std::vector<uint8_t> pixels(size_t(gMasterFramebufferSize) * gMasterFramebufferSize * 4);
        glReadPixels(0, 0, gMasterFramebufferSize, gMasterFramebufferSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    TimeManager* time = nullptr;
};
} // namespace

TEST_F(AnimatorSkinningGL, AnOptimisedTwinDrawsTheSamePixels)
{
    Track lift;
    lift.path = "bone0";
    lift.keys = {{0.0f, Vector3f(0, 0, 0)}, {1.0f, Vector3f(0, 0.3f, 0)}};
    // For a kEulerY track the angle is in degrees and sits in x: this one turns from 0 to 70 about
    // Y, not about X.
    Track turn;
    turn.kind = Track::kEulerY;
    turn.path = "bone0/bone1";
    turn.keys = {{0.0f, Vector3f(0, 0, 0)}, {1.0f, Vector3f(70, 0, 0)}};
    ControllerRecipe recipe;
    recipe.states = {{"Bend", &NewGenericClip("Bend", {lift, turn})}};
    AnimatorController& controller = NewController(recipe);
    Avatar* avatar = nullptr;
    SkinnedMeshRenderer& full = NewCharacter(controller, avatar);
    SkinnedMeshRenderer& flat = NewCharacter(controller, avatar);
    Tovix::GameObject& flatRoot = flat.GetGameObject();
    // This comes after NewCharacter because it needs the bones, Animator and avatar in place. The
    // two asserts then prove that the bone Transforms are really gone; otherwise the test would
    // compare two ordinary characters.
    OptimizeTransformHierarchy(flatRoot, nullptr, 0);
    ASSERT_EQ(0, flatRoot.GetTransform().GetChildrenCount());
    ASSERT_TRUE(flat.GetBones().empty());

    double now = 0;
    std::vector<uint8_t> first;
    for (int frame = 0; frame < 5; ++frame)
    {
        now += 0.2;
        time->SetTime(now);
        // The FK pass must run before the write pass, and both before the skinning update that
        // reads their result.
        gPlayerLoopCallbacks.AnimatorUpdateFKMove();
        gPlayerLoopCallbacks.AnimatorUpdateRetargetIKWrite();
        ASSERT_NE(nullptr, flatRoot.QueryComponent<Animator>()->GetGlobalSpaceSkeletonPose());
        // No camera runs in this test, so it reports both renderers visible itself before the
        // update.
        full.BecameVisible();
        flat.BecameVisible();
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth);
        const std::vector<uint8_t> expected = Draw(full);
        const std::vector<uint8_t> actual = Draw(flat);
        int lit = 0;
        // The bar is white on black, so a red byte of 255 marks a covered pixel. Without this
        // count two empty images would pass as equal.
        for (size_t p = 0; p < expected.size(); p += 4)
            lit += expected[p] == 255 ? 1 : 0;
        EXPECT_GT(lit, 100) << "the bar covers pixels, frame " << frame;
        EXPECT_TRUE(expected == actual) << "frame " << frame;
        if (frame == 0)
            first = expected;
        else
        {
            // Guards against both twins being stuck in the same pose, which the comparison between
            // them cannot notice.
            EXPECT_FALSE(first == expected) << "the bar moves, frame " << frame;
        }
    }
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}
