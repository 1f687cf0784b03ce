// Skinned cloth over the kit: frames as the player runs them (late update,
// the renderer's hand-over through the physics interface, the skinned-cloth
// scenes as jobs, the read-back), with a skinned buffer of the test's own
// standing in for the renderer's.
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"

#include "External/PhysicsKit/NxCloth.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Dynamics/NxConversions.h"
#include "Runtime/Dynamics/PhysicsValueLimits.h"
#include "Runtime/Dynamics/SkinnedCloth.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/Tests/StreamedObjectBytes.h"
#include "Runtime/Threads/JobScheduler.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <set>

using namespace PhysicsTest;
using Tovix::SkinnedCloth;

namespace
{
// An n × n sheet `size` wide in the x-z plane at height y, normals up.
Mesh& Sheet(int n, float size, float y = 0.0f)
{
    // Starting physics here means that a test whose first call is Sheet() needs no setup of its
    // own.
    StartPhysics();
    std::vector<Vector3f> vertices, normals;
    std::vector<uint16_t> indices;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
        {
            // n must be at least 2, since n - 1 is the divisor. For n = 4 and size 1 the columns
            // lie at 0, 1/3, 2/3 and 1.
            vertices.emplace_back(size * float(c) / float(n - 1), y, size * float(r) / float(n - 1));
            normals.emplace_back(0.0f, 1.0f, 0.0f);
        }
    for (int r = 0; r + 1 < n; ++r)
        for (int c = 0; c + 1 < n; ++c)
        {
            // The corners of one cell: for n = 4, r = 1, c = 2 they are a = 6, b = 7, d = 10, e =
            // 11, giving the triangles (6, 10, 7) and (7, 10, 11). Going from a first along z and
            // then along x makes the faces point up like the normals. Indices of 16 bits allow n
            // up to 256.
            const uint16_t a = uint16_t(r * n + c), b = uint16_t(a + 1), d = uint16_t(a + n), e = uint16_t(d + 1);
            indices.insert(indices.end(), {a, d, b, b, d, e});
        }
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->AwakeFromLoad(kDefaultAwakeFromLoad);
    mesh->SetVertices(vertices.data(), uint32_t(vertices.size()));
    mesh->SetNormals(normals.data(), uint32_t(normals.size()));
    mesh->SetSubMeshCount(1);
    mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
    return *mesh;
}

// The mesh is assigned before AwakeFromLoad, so the renderer already has it when it wakes.
SkinnedMeshRenderer& Renderer(Tovix::GameObject& go, Mesh& mesh)
{
    SkinnedMeshRenderer* renderer =
        static_cast<SkinnedMeshRenderer*>(Object::Produce(ClassID(SkinnedMeshRenderer), 0, kMemBaseObject, kCreateObjectDefault));
    renderer->Reset();
    go.AddComponentInternal(renderer);
    renderer->Setup(&mesh, {});
    renderer->AwakeFromLoad(kDefaultAwakeFromLoad);
    return *renderer;
}

// The renderer's skinned buffer: position and normal, 24 bytes a vertex,
// holding the mesh moved by an offset (the animated skin).
struct Skin
{
    explicit Skin(Mesh& skinMesh) : mesh(&skinMesh), buffer(size_t(skinMesh.GetVertexCount()) * 6) { Pose(Vector3f(0, 0, 0)); }

    // Overwrites the buffer from the mesh, including anything the cloth wrote there, and keeps a
    // second copy of the positions in skin to measure against. The buffer's size does not change,
    // so its memory stays where it is as long as the mesh keeps its vertex count.
    void Pose(const Vector3f& offset)
    {
        std::vector<Vector3f> positions(mesh->GetVertexCount()), normals(mesh->GetVertexCount());
        mesh->ExtractVertexArray(positions.data());
        mesh->ExtractNormalArray(normals.data());
        buffer.assign(positions.size() * 6, 0.0f);
        for (size_t i = 0; i < positions.size(); ++i)
        {
            skin.resize(positions.size());
            skin[i] = positions[i] + offset;
            std::memcpy(&buffer[i * 6], &skin[i], 12);
            std::memcpy(&buffer[i * 6 + 3], &normals[i], 12);
        }
    }
    void HandOver(SkinnedCloth& cloth)
    {
        // Positions and normals are interleaved, so the normals start three floats after the
        // positions and both advance by 24 bytes. The cloth writes its result into this same
        // memory, so the buffer has to live until the cloth update is over.
        GetIPhysics()->SetUpSkinnedBuffersOnSkinnedCloth(cloth, buffer.data(), buffer.data() + 3, nullptr, 24);
    }
    Vector3f Position(size_t i) const { return Vector3f(buffer[i * 6], buffer[i * 6 + 1], buffer[i * 6 + 2]); }
    // The largest distance of a simulated vertex from its skinned place.
    float LargestStray() const
    {
        float largest = 0.0f;
        for (size_t i = 0; i < skin.size(); ++i)
            largest = std::max(largest, Magnitude(Position(i) - skin[i]));
        return largest;
    }

    Mesh* mesh;
    std::vector<float> buffer;
    std::vector<Vector3f> skin;
};

struct Clothed
{
    SkinnedMeshRenderer* renderer;
    SkinnedCloth* cloth;
};

// The renderer is added before the cloth, because the cloth is made from the renderer it finds on
// the same object when it wakes.
Clothed NewSkinnedCloth(Mesh& mesh, const char* name = "Cape", bool enabled = true)
{
    Tovix::GameObject& go = Placed(name, Vector3f(0.0f, 0.0f, 0.0f));
    SkinnedMeshRenderer& renderer = Renderer(go, mesh);
    SkinnedCloth* cloth = static_cast<SkinnedCloth*>(Object::Produce(ClassID(SkinnedCloth), 0, kMemBaseObject, kCreateObjectDefault));
    cloth->Reset();
    if (!enabled)
        cloth->Behaviour::SetEnabled(false); // as its stored flag would be read
    go.AddComponentInternal(cloth);
    cloth->AwakeFromLoad(kActivateAwakeFromLoad);
    return Clothed{&renderer, cloth};
}

// One player frame: late update, the renderers' hand-over, the cloth scenes.
void Frame(std::vector<std::pair<SkinnedCloth*, Skin*>> cloths, const Vector3f& offset = Vector3f(0, 0, 0))
{
    GetLateBehaviourManager().Update();
    for (auto& [cloth, skin] : cloths)
    {
        skin->Pose(offset);
        skin->HandOver(*cloth);
    }
    GetPhysicsManager().SkinnedClothUpdate();
}

void Frame(SkinnedCloth& cloth, Skin& skin, const Vector3f& offset = Vector3f(0, 0, 0))
{
    Frame({{&cloth, &skin}}, offset);
}
} // namespace

TEST(SkinnedCloth, IsMadeFromItsRendererInASkinnedClothSceneWithDefaultCoefficients)
{
    Mesh& mesh = Sheet(4, 1.0f);
    Clothed made = NewSkinnedCloth(mesh);
    SkinnedCloth& cloth = *made.cloth;
    ASSERT_NE(nullptr, cloth.GetKitCloth());
    EXPECT_EQ(&cloth, made.renderer->GetCloth()) << "the renderer is linked";
    EXPECT_NE(GetDynamicsScene(), &cloth.GetKitCloth()->getScene());
    EXPECT_NE(0u, cloth.GetKitCloth()->getFlags() & NX_CLF_DISABLE_COLLISION);
    EXPECT_EQ(0.5f, cloth.GetWorldVelocityScale());
    EXPECT_EQ(1.0f, cloth.GetWorldAccelerationScale());
    // One record for each vertex of the 4 × 4 sheet.
    ASSERT_EQ(16u, cloth.GetCoefficients().size());
    const ClothConstrainCoefficients& first = cloth.GetCoefficients()[0];
    EXPECT_EQ(0.05f, first.maxDistance);
    EXPECT_EQ(0.0f, first.maxDistanceBias);
    EXPECT_EQ(0.5f, first.collisionSphereRadius);
    EXPECT_EQ(0.0f, first.collisionSphereDistance);

    // A game object without a skinned mesh renderer gets no kit cloth.
    Tovix::GameObject& bare = Placed("Bare", Vector3f(0, 0, 0));
    SkinnedCloth& lonely = Add<SkinnedCloth>(bare);
    EXPECT_EQ(nullptr, lonely.GetKitCloth());
    // Switching it off and on must neither touch the absent kit cloth nor create one.
    lonely.SetEnabled(false);
    lonely.SetEnabled(true);
    EXPECT_EQ(nullptr, lonely.GetKitCloth());
}

TEST(SkinnedCloth, ZeroDistancesKeepItOnTheMovingSkin)
{
    Mesh& mesh = Sheet(4, 1.0f);
    SkinnedCloth& cloth = *NewSkinnedCloth(mesh).cloth;
    Skin skin(mesh);
    // SetCoefficients takes a bare pointer without a count, so the array must hold as many records
    // as the cloth has.
    std::vector<ClothConstrainCoefficients> pinned(cloth.GetCoefficients().size());
    for (ClothConstrainCoefficients& record : pinned)
        record.maxDistance = 0.0f;
    cloth.SetCoefficients(pinned.data());
    for (int f = 0; f < 20; ++f)
    {
        // The skin moves 0.05 a frame, as much as the whole default distance, so a particle
        // lagging even one frame behind would show. The match has to be exact.
        Frame(cloth, skin, Vector3f(0.05f * float(f), 0.0f, 0.0f));
        ASSERT_EQ(0.0f, skin.LargestStray()) << "frame " << f;
    }
}

TEST(SkinnedCloth, EnablingFadesTheDistancesInOverATenthOfASecond)
{
    Mesh& mesh = Sheet(4, 1.0f);
    SkinnedCloth& cloth = *NewSkinnedCloth(mesh).cloth;
    Skin skin(mesh);
    EXPECT_EQ(0.0f, cloth.GetFade()) << "a new cloth starts pinned";
    // 0.02 s frames: the fade grows by a fifth each frame.
    Frame(cloth, skin);
    EXPECT_FLOAT_EQ(0.2f, cloth.GetFade());
    // The default distance is 0.05, so a fade of 0.2 allows 0.01; the 1e-5 is for rounding.
    EXPECT_LE(skin.LargestStray(), 0.2f * 0.05f + 1e-5f) << "the first frame's distances are a fifth of the full ones";
    for (int f = 1; f < 5; ++f)
        Frame(cloth, skin);
    EXPECT_EQ(1.0f, cloth.GetFade()) << "full after 0.1 s";
    // Thirty frames are 0.6 s, in which a free fall would cover about 1.8. The cloth therefore
    // hangs at its limit of 0.05 and is not still on its way there.
    for (int f = 0; f < 30; ++f)
        Frame(cloth, skin);
    const float stray = skin.LargestStray();
    EXPECT_GT(stray, 0.04f) << "gravity takes it to its full distance";
    EXPECT_LE(stray, 0.05f + 1e-5f);
}

TEST(SkinnedCloth, FadingOutOverNoTimeDisablesAtTheNextLateUpdate)
{
    Mesh& mesh = Sheet(3, 1.0f);
    Clothed made = NewSkinnedCloth(mesh);
    SkinnedCloth& cloth = *made.cloth;
    Skin skin(mesh);
    for (int f = 0; f < 6; ++f)
        Frame(cloth, skin);
    // The request is only noted here; the late update is what moves the fade and then disables the
    // cloth.
    cloth.SetEnabledFading(false, 0.0f);
    EXPECT_TRUE(cloth.GetEnabled()) << "nothing before the late update";
    GetLateBehaviourManager().Update();
    EXPECT_EQ(0.0f, cloth.GetFade());
    EXPECT_FALSE(cloth.GetEnabled());
    EXPECT_EQ(nullptr, made.renderer->GetCloth()) << "the renderer skins on its own again";
    EXPECT_TRUE(cloth.IsPaused());

    // Fading in enables it first, pinned, and moves to the full distances.
    cloth.SetEnabledFading(true, 0.04f);
    EXPECT_TRUE(cloth.GetEnabled());
    EXPECT_EQ(&cloth, made.renderer->GetCloth());
    EXPECT_EQ(0.0f, cloth.GetFade());
    Frame(cloth, skin);
    // One frame of 0.02 s is half of the 0.04 s asked for, so the second frame reaches exactly 1.
    EXPECT_FLOAT_EQ(0.5f, cloth.GetFade());
    Frame(cloth, skin);
    EXPECT_EQ(1.0f, cloth.GetFade());
}

// Whatever time a script gives, the fade moves towards its target within
// 0..1 and never past it; a fade out ends with the cloth disabled.
TEST(SkinnedCloth, AFadeStaysWithinNoneAndFullForEveryTime)
{
    struct Case
    {
        const char* what;
        bool startEnabled, fadeIn;
        float time;
    } cases[] = {
        {"out over 0.04 s", true, false, 0.04f},
        {"out over no time", true, false, 0.0f},
        {"out over -0.04 s", true, false, -0.04f},
        {"in from disabled over -0.04 s", false, true, -0.04f},
        {"out over NaN s", true, false, std::nanf("")},
    };
    Mesh& mesh = Sheet(3, 1.0f);
    for (const Case& c : cases)
    {
        Clothed made = NewSkinnedCloth(mesh, c.what);
        SkinnedCloth& cloth = *made.cloth;
        Skin skin(mesh);
        // The opening fade takes five frames, so after six each case starts from a full fade.
        for (int f = 0; f < 6; ++f)
            Frame(cloth, skin);
        // To start disabled, the cloth is first faded out over no time; the frame after it is
        // needed because the disabling happens in the late update.
        if (!c.startEnabled)
        {
            cloth.SetEnabledFading(false, 0.0f);
            Frame(cloth, skin);
        }
        cloth.SetEnabledFading(c.fadeIn, c.time);
        // 200 frames of 0.02 s are 4 s, far beyond the longest time in the table, so a fade that
        // has not arrived by then never will.
        for (int f = 0; f < 200; ++f)
        {
            Frame(cloth, skin);
            ASSERT_GE(cloth.GetFade(), 0.0f) << c.what << ", frame " << f;
            ASSERT_LE(cloth.GetFade(), 1.0f) << c.what << ", frame " << f;
            // A disabled cloth no longer follows the skin, so the distance is checked only while
            // it is enabled.
            if (cloth.GetKitCloth() != nullptr && cloth.GetEnabled())
            {
                ASSERT_LE(skin.LargestStray(), 0.05f + 1e-5f) << c.what << ", frame " << f;
            }
        }
        // Compared exactly: the fade has to end on its target and not just near it.
        EXPECT_EQ(c.fadeIn ? 1.0f : 0.0f, cloth.GetFade()) << c.what;
        EXPECT_EQ(c.fadeIn, cloth.GetEnabled()) << c.what;
        DestroyHierarchy(cloth.GetGameObject());
    }
}

// The load repair holds stored coefficients where a script's are held: a
// distance past the range would put the reachable sphere at infinity and
// every particle at NaN, each step.
TEST(SkinnedCloth, StoredCoefficientsAndScalesAreHeldToTheirRanges)
{
    Mesh& mesh = Sheet(3, 1.0f);
    SkinnedCloth& cloth = *NewSkinnedCloth(mesh, "Repaired").cloth;
    Skin skin(mesh);
    // The fields in order are maxDistance, maxDistanceBias, collisionSphereRadius and
    // collisionSphereDistance. The first two are finite but far out of range; record 1 gets a NaN
    // as well, which has to be repaired in another way.
    std::vector<ClothConstrainCoefficients> records(cloth.GetCoefficients().size(), ClothConstrainCoefficients{3e38f, 3e38f, 0.5f, 0.0f});
    records[1].maxDistance = std::nanf("");
    cloth.SetCoefficients(records.data());
    cloth.SetWorldVelocityScale(std::nanf(""));
    LogCapture log;
    cloth.CheckConsistency();
    EXPECT_NE(std::string::npos, log.Stop().find("were repaired"));
    // A value that is too large is cut to the limit, but a NaN has no nearest limit and goes back
    // to the default: 0.05 for the distance and 0.5 for the velocity scale.
    EXPECT_EQ(kMaxColliderExtent, cloth.GetCoefficients()[0].maxDistance);
    EXPECT_EQ(kMaxColliderExtent, cloth.GetCoefficients()[0].maxDistanceBias);
    EXPECT_EQ(0.05f, cloth.GetCoefficients()[1].maxDistance);
    EXPECT_EQ(0.5f, cloth.GetWorldVelocityScale());
    // Called after the repair, so that the frames below simulate with the repaired records.
    cloth.SetupCoefficients();
    for (int f = 0; f < 20; ++f)
        Frame(cloth, skin);
    for (const Vector3f& v : cloth.GetVertices())
        ASSERT_TRUE(IsFinite(v));
    DestroyHierarchy(cloth.GetGameObject());
}

TEST(SkinnedCloth, TheRootsMotionTurnsIntoAnInertialAcceleration)
{
    Mesh& mesh = Sheet(3, 1.0f);
    Clothed made = NewSkinnedCloth(mesh);
    SkinnedCloth& cloth = *made.cloth;
    // With gravity off, the acceleration read from the kit cloth comes from the root's motion
    // alone.
    cloth.SetUseGravity(false);
    Transform& root = made.renderer->GetActualRootBone();
    // Runs one late update and reads what it passed to the kit cloth. The simulation itself is not
    // needed, so no skin is handed over.
    const auto sent = [&] {
        GetLateBehaviourManager().Update();
        return FromNx(cloth.GetKitCloth()->getExternalAcceleration());
    };
    EXPECT_EQ(Vector3f(0, 0, 0), sent()) << "a root at rest adds nothing";
    // 0.1 a frame of 0.02 s along x: the cloth sees the world move at -5.
    Vector3f position(0, 0, 0);
    const auto move = [&] {
        position.x += 0.1f;
        root.SetPosition(position);
    };
    move();
    sent(); // the velocity starts: an acceleration term as well
    move();
    const Vector3f steady = sent();
    // The velocity term is v · |v| · 0.5, with 0.5 the default world velocity scale. For v = -5
    // that is -12.5; the absolute value keeps the sign that squaring would lose.
    const float v = -0.1f * 50.0f;
    EXPECT_NEAR(v * std::fabs(v) * 0.5f, steady.x, 1e-3f) << "a constant velocity gives the velocity term only";
    EXPECT_EQ(0.0f, steady.y);
    EXPECT_EQ(0.0f, steady.z);
}

TEST(SkinnedCloth, ANewMeshRecreatesItKeepingTheCoefficientsThatStillFit)
{
    Mesh& small = Sheet(3, 1.0f);
    Clothed made = NewSkinnedCloth(small);
    SkinnedCloth& cloth = *made.cloth;
    std::vector<ClothConstrainCoefficients> records(cloth.GetCoefficients().size());
    // The distance encodes the index, so the checks below can tell which old record ended up
    // where.
    for (size_t i = 0; i < records.size(); ++i)
        records[i] = ClothConstrainCoefficients{0.1f * float(i), 0.5f, 0.2f, 0.1f};
    cloth.SetCoefficients(records.data());

    Mesh& large = Sheet(4, 1.0f);
    made.renderer->SetMesh(&large);
    Skin skin(large);
    // The new mesh is picked up at the hand-over, so the cloth is looked at only after this call.
    skin.HandOver(cloth);
    ASSERT_NE(nullptr, cloth.GetKitCloth());
    EXPECT_EQ(16u, cloth.GetNumVertices()) << "made anew from the new mesh";
    ASSERT_EQ(16u, cloth.GetCoefficients().size());
    // The old 3 × 3 sheet had 9 records, so index 8 is the last one kept and index 9 the first
    // that gets defaults.
    EXPECT_EQ(0.8f, cloth.GetCoefficients()[8].maxDistance) << "kept";
    EXPECT_EQ(0.05f, cloth.GetCoefficients()[9].maxDistance) << "padded";
    EXPECT_EQ(0.5f, cloth.GetCoefficients()[15].collisionSphereRadius);
}

TEST(SkinnedCloth, AStepWithoutAHandOverLeavesLastFramesBufferAlone)
{
    Mesh& mesh = Sheet(3, 1.0f);
    SkinnedCloth& cloth = *NewSkinnedCloth(mesh).cloth;
    Skin skin(mesh);
    for (int f = 0; f < 8; ++f)
        Frame(cloth, skin);
    const std::vector<float> written = skin.buffer;
    // The value -7 marks floats nobody has written since. Handed-over pointers are good for one
    // frame only: the renderer may have freed or resized the buffer, so the update must not write
    // through last frame's.
    std::fill(skin.buffer.begin(), skin.buffer.end(), -7.0f);
    // The renderer was not skinned this frame (off screen, resized, gone).
    GetLateBehaviourManager().Update();
    GetPhysicsManager().SkinnedClothUpdate();
    for (float value : skin.buffer)
        ASSERT_EQ(-7.0f, value);
    EXPECT_NE(written, skin.buffer);
}

TEST(SkinnedCloth, ALoadedDisabledClothLeavesItsRendererAloneUntilEnabled)
{
    Mesh& mesh = Sheet(3, 1.0f);
    Clothed made = NewSkinnedCloth(mesh, "Loaded", false);
    // The kit cloth exists even though the component is disabled; it is paused, and enabling has
    // only to resume it and link the renderer.
    ASSERT_NE(nullptr, made.cloth->GetKitCloth());
    EXPECT_TRUE(made.cloth->IsPaused());
    EXPECT_EQ(nullptr, made.renderer->GetCloth()) << "an asleep cloth would freeze the skin";
    made.cloth->SetEnabled(true);
    EXPECT_EQ(made.cloth, made.renderer->GetCloth());
    EXPECT_FALSE(made.cloth->IsPaused());
}

TEST(SkinnedCloth, OnAnInactiveObjectOnlyTheActivationLinksTheRenderer)
{
    Mesh& mesh = Sheet(3, 1.0f);
    // Re-enabled while inactive, then activated: the activation links.
    Clothed kept = NewSkinnedCloth(mesh, "Kept");
    Tovix::GameObject& keptObject = kept.cloth->GetGameObject();
    keptObject.SetSelfActive(false);
    // Switching the component off and on while its object is inactive must not link the renderer;
    // that is left to the activation below.
    kept.cloth->SetEnabled(false);
    kept.cloth->SetEnabled(true);
    EXPECT_EQ(nullptr, kept.renderer->GetCloth());
    keptObject.SetSelfActive(true);
    EXPECT_EQ(kept.cloth, kept.renderer->GetCloth());

    // Destroyed while inactive (no deactivation on that road): no link left
    // for the next skinning to follow.
    Clothed gone = NewSkinnedCloth(mesh, "Gone");
    Tovix::GameObject& goneObject = gone.cloth->GetGameObject();
    goneObject.SetSelfActive(false);
    gone.cloth->SetEnabled(false);
    gone.cloth->SetEnabled(true);
    DestroyObjectHighLevel(gone.cloth);
    // From here on the cloth pointer is dead, so only the renderer is asked. Activating the object
    // afterwards must not bring the link back either.
    EXPECT_EQ(nullptr, gone.renderer->GetCloth());
    goneObject.SetSelfActive(true);
    EXPECT_EQ(nullptr, gone.renderer->GetCloth());

    // Linked on an active object, deactivated, then destroyed.
    Clothed linked = NewSkinnedCloth(mesh, "Linked");
    Tovix::GameObject& linkedObject = linked.cloth->GetGameObject();
    ASSERT_EQ(linked.cloth, linked.renderer->GetCloth());
    linkedObject.SetSelfActive(false);
    DestroyObjectHighLevel(linked.cloth);
    EXPECT_EQ(nullptr, linked.renderer->GetCloth());
}

TEST(SkinnedCloth, SeveralScenesOnWorkersGiveWhatOneThreadGives)
{
    const auto run = [](int workers) {
        std::unique_ptr<JobScheduler> scheduler(new JobScheduler(workers, 4, -1));
        // The scheduler is global, so the previous one is kept and put back before this run's own
        // is destroyed on return.
        JobScheduler* previous = ExchangeJobScheduler(scheduler.get());
        // The cloths use random acceleration, so both runs have to start from the same seed for
        // their results to be comparable.
        Tovix::Cloth::ResetRandSeed();
        std::vector<Mesh*> meshes;
        std::vector<std::unique_ptr<Skin>> skins;
        std::vector<std::pair<SkinnedCloth*, Skin*>> cloths;
        std::set<NxScene*> scenes;
        for (int c = 0; c < 6; ++c)
        {
            // The sheets have 16, 25 and 36 vertices in turn, so the jobs differ in size and may
            // finish in a different order on the workers.
            meshes.push_back(&Sheet(4 + c % 3, 1.0f, float(c)));
            // Held by pointer, because cloths stores the address of each skin and a growing vector
            // would move skins held by value.
            skins.push_back(std::make_unique<Skin>(*meshes.back()));
            SkinnedCloth& cloth = *NewSkinnedCloth(*meshes.back(), "Cape").cloth;
            cloth.SetRandomAcceleration(Vector3f(1.0f, 0.5f, 0.0f));
            scenes.insert(&cloth.GetKitCloth()->getScene());
            cloths.emplace_back(&cloth, skins.back().get());
        }
        // With a single slot all cloths have to share a scene, so the spread is checked only when
        // there is more than one.
        if (GetPhysicsManager().GetClothingSceneSlotCount() > 1)
        {
            EXPECT_GT(scenes.size(), 1u) << "each cloth its own scene while slots are free";
        }
        std::vector<float> out;
        for (int f = 0; f < 40; ++f)
        {
            Frame(cloths, Vector3f(0.01f * float(f), 0.0f, 0.0f));
            for (auto& entry : cloths)
                out.insert(out.end(), entry.second->buffer.begin(), entry.second->buffer.end());
        }
        for (auto& entry : cloths)
            DestroyObjectHighLevel(&entry.first->GetGameObject());
        GetPhysicsManager().SkinnedClothUpdate(); // releases the emptied scenes
        // The meshes go last, after the cloths and renderers that use them have been destroyed.
        for (Mesh* mesh : meshes)
            DestroySingleObject(mesh);
        ExchangeJobScheduler(previous);
        return out;
    };
    const std::vector<float> inline_ = run(0);
    const std::vector<float> workers = run(3);
    ASSERT_EQ(inline_.size(), workers.size());
    // Compares the bits and allows no tolerance, over all 40 frames and not just the last, so the
    // spread over threads may not change even the rounding.
    EXPECT_EQ(0, std::memcmp(inline_.data(), workers.data(), inline_.size() * sizeof(float)));
}

TEST(SkinnedCloth, AClothKeptAcrossASceneUnloadKeepsItsScene)
{
    Mesh& mesh = Sheet(3, 1.0f);
    SkinnedCloth& cloth = *NewSkinnedCloth(mesh).cloth;
    Skin skin(mesh);
    Frame(cloth, skin);
    NxScene* scene = &cloth.GetKitCloth()->getScene();
    PhysicsManager::RecreateScene();
    // The scene is reached through the pointer saved before the recreation, so this line relies on
    // the scene not having been released.
    EXPECT_EQ(1, scene->getNbCloths()) << "the scene and its cloth live on";
    for (int f = 0; f < 3; ++f)
        Frame(cloth, skin);
    EXPECT_LE(skin.LargestStray(), 0.05f + 1e-5f);
}

TEST(SkinnedCloth, TheStoredFormRoundTripsByteExact)
{
    StartPhysics();
    SkinnedCloth* cloth = static_cast<SkinnedCloth*>(Object::Produce(ClassID(SkinnedCloth), 0, kMemBaseObject, kCreateObjectDefault));
    cloth->Reset();
    cloth->SetWorldVelocityScale(0.25f);
    cloth->SetWorldAccelerationScale(2.0f);
    cloth->SetBendingStiffness(0.5f);
    cloth->SetExternalAcceleration(Vector3f(1.0f, 2.0f, 3.0f));
    // This cloth has no kit cloth and no coefficients, so its bytes are the size of the form
    // without records, which the record check further down uses as its base.
    const std::vector<uint8_t> empty = WriteStreamedObject(*cloth);
    SkinnedCloth* copy = static_cast<SkinnedCloth*>(Object::Produce(ClassID(SkinnedCloth), 0, kMemBaseObject, kCreateObjectDefault));
    copy->Reset();
    ReadStreamedObject(*copy, empty);
    EXPECT_EQ(empty, WriteStreamedObject(*copy));
    EXPECT_EQ(0.25f, copy->GetWorldVelocityScale());
    EXPECT_EQ(2.0f, copy->GetWorldAccelerationScale());
    DestroySingleObject(cloth);
    DestroySingleObject(copy);

    // With records: a made cloth's coefficients, stored after the scales.
    Mesh& mesh = Sheet(3, 1.0f);
    SkinnedCloth& made = *NewSkinnedCloth(mesh).cloth;
    std::vector<ClothConstrainCoefficients> records(made.GetCoefficients().size(), ClothConstrainCoefficients{0.3f, 0.1f, 0.2f, 0.4f});
    made.SetCoefficients(records.data());
    const std::vector<uint8_t> bytes = WriteStreamedObject(made);
    // A 3 × 3 sheet has nine records of four floats, so the form grows by 9 · 16 = 144 bytes and
    // by nothing else.
    ASSERT_EQ(empty.size() + 9 * 16, bytes.size()) << "nine 16-byte records";
    // Changed on purpose, so that the 0.5 read back below must come from the stored bytes.
    made.SetWorldVelocityScale(7.0f);
    ReadStreamedObject(made, bytes);
    EXPECT_EQ(bytes, WriteStreamedObject(made));
    EXPECT_EQ(0.5f, made.GetWorldVelocityScale());
    ASSERT_EQ(9u, made.GetCoefficients().size());
    EXPECT_EQ(0.4f, made.GetCoefficients()[8].collisionSphereDistance);

    // Without a kit cloth there is no vertex count: fading keeps the records.
    made.Cleanup();
    // Calls the component directly. Sizing the records to a vertex count of 0 would lose them, so
    // the late update has to leave them alone.
    for (int f = 0; f < 3; ++f)
        made.LateUpdate();
    EXPECT_EQ(9u, made.GetCoefficients().size());
}
