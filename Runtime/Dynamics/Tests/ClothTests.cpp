// Interactive cloth over the kit: meshes taken apart (split or not), the
// setters' ranges, live re-creation for tearing and density, attachments,
// pausing, the shared random acceleration and the stored form.
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"
#include "Runtime/Dynamics/Tests/TriangleMeshForTests.h"

#include "External/PhysicsKit/NxCloth.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/Dynamics/PhysicsValueLimits.h"
#include "Runtime/Dynamics/NxConversions.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Misc/Tests/StreamedObjectBytes.h"

#include <cmath>

using namespace PhysicsTest;
using Tovix::InteractiveCloth;

namespace
{
// An n × n grid, `size` wide, in the x-z plane, with a texture coordinate each.
Mesh& Grid(int n, float size)
{
    std::vector<Vector3f> vertices;
    std::vector<Vector2f> uvs;
    std::vector<uint16_t> indices;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
        {
            // Columns run along x and rows along z, starting at the origin. For n = 5 and size 1
            // the spacing is 0.25, vertices 0 to 4 form the edge at z = 0 and vertex 24 is (1, 0,
            // 1). n must be at least 2, or n - 1 divides by zero.
            vertices.emplace_back(size * float(c) / float(n - 1), 0.0f, size * float(r) / float(n - 1));
            uvs.emplace_back(float(c) / float(n - 1), float(r) / float(n - 1));
        }
    for (int r = 0; r + 1 < n; ++r)
        for (int c = 0; c + 1 < n; ++c)
        {
            // Indices are 16 bits wide, so n may be at most 256, whose last vertex is 65535. Both
            // triangles of a cell wind so that their cross product points to +y.
            const uint16_t a = uint16_t(r * n + c), b = uint16_t(a + 1), d = uint16_t(a + n), e = uint16_t(d + 1);
            indices.insert(indices.end(), {a, d, b, b, d, e});
        }
    Mesh& mesh = NewTriangleMesh(vertices, indices);
    mesh.SetUv(0, uvs.data(), uint32_t(uvs.size()));
    return mesh;
}

// A unit cube of 24 vertices (four per face); `splitUVs` gives each face
// its own texture coordinates, else every copy of a corner carries the same.
Mesh& Cube(bool splitUVs)
{
    std::vector<Vector3f> vertices;
    std::vector<Vector2f> uvs;
    std::vector<uint16_t> indices;
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side)
        {
            // Each face appends four vertices of its own, so a corner of the cube occurs three
            // times, once for each face that meets there.
            const uint16_t base = uint16_t(vertices.size());
            for (int k = 0; k < 4; ++k)
            {
                Vector3f p;
                // The face fixes one coordinate and the two low bits of k choose the others. With
                // axis 0, side 0 and k = 3 the vertex is (-0.5, 0.5, 0.5).
                p[axis] = side == 0 ? -0.5f : 0.5f;
                p[(axis + 1) % 3] = (k & 1) ? 0.5f : -0.5f;
                p[(axis + 2) % 3] = (k & 2) ? 0.5f : -0.5f;
                vertices.push_back(p);
                // Shared coordinates depend on the position alone, so copies of a corner agree.
                // Split ones depend on k: the corner (0.5, -0.5, -0.5) is k = 0, 2 and 1 on its
                // three faces and gets (0, 0), (0, 1) and (1, 0), which cannot be merged into one
                // vertex.
                uvs.emplace_back(splitUVs ? float(k & 1) : p.x + p.y, splitUVs ? float(k >> 1) : p.z);
            }
            indices.insert(indices.end(), {base, uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 2), uint16_t(base + 1),
                                           uint16_t(base + 3)});
        }
    Mesh& mesh = NewTriangleMesh(vertices, indices);
    mesh.SetUv(0, uvs.data(), uint32_t(uvs.size()));
    return mesh;
}

// Makes a cloth the way a loaded one comes up: values and mesh first, then AwakeFromLoad, which
// builds the kit cloth. The tear factor goes in before that, because setting it on a live cloth
// would re-create the cloth.
InteractiveCloth& NewCloth(Mesh& mesh, const Vector3f& position, float tearFactor = 0.0f)
{
    Tovix::GameObject& go = Placed("Cloth", position);
    InteractiveCloth* cloth =
        static_cast<InteractiveCloth*>(Object::Produce(ClassID(InteractiveCloth), 0, kMemBaseObject, kCreateObjectDefault));
    cloth->Reset();
    cloth->SetTearFactor(tearFactor);
    go.AddComponentInternal(cloth);
    cloth->SetMesh(PPtr<Mesh>(&mesh));
    cloth->AwakeFromLoad(kActivateAwakeFromLoad);
    return *cloth;
}

void StepCloth(InteractiveCloth& cloth, int count)
{
    for (int i = 0; i < count; ++i)
    {
        // The component's own update comes before the manager's in each step, so forces and
        // accelerations set on the cloth are there when the scene advances.
        cloth.FixedUpdate();
        GetPhysicsManager().FixedUpdate();
    }
}
} // namespace

TEST(InteractiveCloth, StartsWithItsDefaultsAndBuildsAKitClothInWorldSpace)
{
    InteractiveCloth& cloth = NewCloth(Grid(5, 1.0f), Vector3f(10.0f, 3.0f, 0.0f));
    EXPECT_EQ(0.5f, cloth.GetFriction());
    EXPECT_EQ(1.0f, cloth.GetDensity());
    EXPECT_EQ(0.0f, cloth.GetPressure());
    EXPECT_EQ(0.0f, cloth.GetCollisionResponse());
    EXPECT_EQ(0.0f, cloth.GetTearFactor());
    EXPECT_EQ(0.5f, cloth.GetAttachmentTearFactor());
    EXPECT_EQ(0.2f, cloth.GetAttachmentResponse());
    ASSERT_NE(nullptr, cloth.GetKitCloth());
    EXPECT_EQ(25u, cloth.GetNumVertices());
    EXPECT_FALSE(cloth.IsSplit()) << "a grid's vertices are all distinct";
    // Vertex 0 is the grid's origin, so its world position is exactly that of the game object.
    EXPECT_EQ(Vector3f(10.0f, 3.0f, 0.0f), cloth.GetVertices()[0]) << "placed by its transform";
    EXPECT_EQ(0u, cloth.GetKitCloth()->getFlags() & NX_CLF_BENDING) << "bending 0 is off";
    // It falls, and moving the game object does not move it.
    StepCloth(cloth, 10);
    // The transform counts when the cloth is built. Afterwards the vertices live in world space,
    // so x stays near 10 although the object has gone to -50.
    cloth.GetGameObject().GetTransform().SetPosition(Vector3f(-50.0f, 0.0f, 0.0f));
    StepCloth(cloth, 1);
    EXPECT_LT(cloth.GetVertices()[0].y, 3.0f);
    EXPECT_GT(cloth.GetVertices()[0].x, 9.0f);
}

TEST(InteractiveCloth, ACubeWithSplitFacesRunsSplitAndOneWithSharedCornersDoesNot)
{
    InteractiveCloth& split = NewCloth(Cube(true), Vector3f(0.0f, 5.0f, 0.0f));
    EXPECT_TRUE(split.IsSplit());
    EXPECT_EQ(8u, split.GetNumVertices()) << "the kit simulates the welded corners";
    EXPECT_EQ(24u, split.GetNumRenderVertices()) << "the renderer draws the mesh's vertices";
    StepCloth(split, 2);
    // The render vertices of a split cloth are a separate array, filled here from the simulated
    // ones. The comparison below would otherwise read positions from before the steps.
    split.ProcessMeshForRenderer();
    const Vector3f& corner = split.GetRenderVertices()[0];
    // The remap leads from a mesh vertex to its welded one: 24 entries pointing into 8 vertices.
    const uint16_t welded = split.GetVertexRemap()[0];
    EXPECT_EQ(split.GetVertices()[welded], corner) << "render copies follow their welded vertex";

    InteractiveCloth& shared = NewCloth(Cube(false), Vector3f(5.0f, 5.0f, 0.0f));
    EXPECT_FALSE(shared.IsSplit());
    // Copies of a corner that agree in all they carry are merged for drawing as well, so both
    // counts are 8 and no remap is needed.
    EXPECT_EQ(8u, shared.GetNumRenderVertices());
    EXPECT_TRUE(shared.GetVertexRemap().empty());
}

TEST(InteractiveCloth, SettersKeepTheirRangesAndRefuseWhatTheKitCannotTake)
{
    InteractiveCloth& cloth = NewCloth(Grid(3, 1.0f), Vector3f(0.0f, 3.0f, 0.0f));
    // One row is a setter, its getter, the value to set, the text expected in the log and the
    // value expected afterwards. The lambdas capture nothing, which lets them convert to plain
    // function pointers.
    struct Case
    {
        void (*set)(InteractiveCloth&, float);
        float (*get)(const InteractiveCloth&);
        float value;
        const char* message;
        float stored;
    };
    // The rows share one cloth and run in order. A value out of range is stored as the nearest
    // end. A NaN is reported as below the range and stored as 0: bending stands at 1 from the
    // second row when its NaN arrives, so 0 shows that the old value was not just kept. The last
    // three rows refuse the value and keep what was there.
    const Case cases[] = {
        {[](InteractiveCloth& c, float v) { c.SetBendingStiffness(v); }, [](const InteractiveCloth& c) { return c.GetBendingStiffness(); },
         -1.0f, "value must be greater than or equal to 0", 0.0f},
        {[](InteractiveCloth& c, float v) { c.SetBendingStiffness(v); }, [](const InteractiveCloth& c) { return c.GetBendingStiffness(); },
         2.0f, "value must be smaller than or equal to 1", 1.0f},
        {[](InteractiveCloth& c, float v) { c.SetDamping(v); }, [](const InteractiveCloth& c) { return c.GetDamping(); }, 3.0f,
         "value must be smaller than or equal to 1", 1.0f},
        {[](InteractiveCloth& c, float v) { c.SetFriction(v); }, [](const InteractiveCloth& c) { return c.GetFriction(); }, -0.5f,
         "value must be greater than or equal to 0", 0.0f},
        {[](InteractiveCloth& c, float v) { c.SetAttachmentResponse(v); },
         [](const InteractiveCloth& c) { return c.GetAttachmentResponse(); }, 1.5f, "value must be smaller than or equal to 1", 1.0f},
        {[](InteractiveCloth& c, float v) { c.SetPressure(v); }, [](const InteractiveCloth& c) { return c.GetPressure(); }, -2.0f,
         "value must be greater than or equal to 0", 0.0f},
        {[](InteractiveCloth& c, float v) { c.SetBendingStiffness(v); }, [](const InteractiveCloth& c) { return c.GetBendingStiffness(); },
         std::nanf(""), "value must be greater than or equal to 0", 0.0f},
        {[](InteractiveCloth& c, float v) { c.SetDamping(v); }, [](const InteractiveCloth& c) { return c.GetDamping(); }, std::nanf(""),
         "value must be greater than or equal to 0", 0.0f},
        {[](InteractiveCloth& c, float v) { c.SetFriction(v); }, [](const InteractiveCloth& c) { return c.GetFriction(); }, std::nanf(""),
         "value must be greater than or equal to 0", 0.0f},
        {[](InteractiveCloth& c, float v) { c.SetTearFactor(v); }, [](const InteractiveCloth& c) { return c.GetTearFactor(); },
         std::nanf(""), "value must be greater than or equal to 0", 0.0f},
        // Zero is refused by the kit: the old value stays.
        {[](InteractiveCloth& c, float v) { c.SetStretchingStiffness(v); },
         [](const InteractiveCloth& c) { return c.GetStretchingStiffness(); }, 0.0f, "value must be greater than 0", 1.0f},
        {[](InteractiveCloth& c, float v) { c.SetThickness(v); }, [](const InteractiveCloth& c) { return c.GetThickness(); }, -1.0f,
         "value must be greater than 0", 0.2f},
        {[](InteractiveCloth& c, float v) { c.SetDensity(v); }, [](const InteractiveCloth& c) { return c.GetDensity(); }, 0.0f,
         "value must be greater than 0", 1.0f},
    };
    for (const Case& c : cases)
    {
        // A capture for each row, so a message left by an earlier row cannot satisfy this one.
        LogCapture log;
        c.set(cloth, c.value);
        EXPECT_NE(std::string::npos, log.Stop().find(c.message)) << c.message << " " << c.value;
        EXPECT_EQ(c.stored, c.get(cloth)) << c.message << " " << c.value;
    }
    EXPECT_NE(nullptr, cloth.GetKitCloth()) << "a refused density never re-created a cloth the kit cannot make";

    // The coefficients without an upper end of their own stop where a stored
    // one is stopped, so the kit's products of them stay finite.
    const Case unbounded[] = {
        {[](InteractiveCloth& c, float v) { c.SetPressure(v); }, [](const InteractiveCloth& c) { return c.GetPressure(); }, 3e38f, "",
         kMaxClothCoefficient},
        {[](InteractiveCloth& c, float v) { c.SetCollisionResponse(v); },
         [](const InteractiveCloth& c) { return c.GetCollisionResponse(); }, 3e38f, "", kMaxClothCoefficient},
        {[](InteractiveCloth& c, float v) { c.SetAttachmentTearFactor(v); },
         [](const InteractiveCloth& c) { return c.GetAttachmentTearFactor(); }, 3e38f, "", kMaxClothCoefficient},
        {[](InteractiveCloth& c, float v) { c.SetTearFactor(v); }, [](const InteractiveCloth& c) { return c.GetTearFactor(); }, 3e38f, "",
         kMaxClothCoefficient},
    };
    // 3e38 is still finite, as a float ends near 3.4e38, but doubling it would already give
    // infinity. The message column is unused here.
    for (const Case& c : unbounded)
    {
        c.set(cloth, c.value);
        EXPECT_EQ(c.stored, c.get(cloth)) << c.value;
    }
    // All four coefficients now stand at their limit together, and the positions must still come
    // out finite.
    Step(20);
    for (const Vector3f& v : cloth.GetVertices())
        ASSERT_TRUE(IsFinite(v));
}

TEST(InteractiveCloth, BendingZeroClearsTheFlagAndKeepsTheKitsValue)
{
    InteractiveCloth& cloth = NewCloth(Grid(4, 1.0f), Vector3f(0.0f, 3.0f, 0.0f));
    cloth.SetBendingStiffness(0.6f);
    ASSERT_NE(nullptr, cloth.GetKitCloth());
    EXPECT_NE(0u, cloth.GetKitCloth()->getFlags() & NX_CLF_BENDING);
    EXPECT_FLOAT_EQ(0.6f, cloth.GetKitCloth()->getBendingStiffness());
    // Zero switches bending off through the flag and is not passed on as a stiffness. The kit
    // still reports 0.6 afterwards, so the flag tells whether bending is on and the value does
    // not.
    cloth.SetBendingStiffness(0.0f);
    EXPECT_EQ(0u, cloth.GetKitCloth()->getFlags() & NX_CLF_BENDING);
    EXPECT_FLOAT_EQ(0.6f, cloth.GetKitCloth()->getBendingStiffness());
}

TEST(InteractiveCloth, ATearFactorOnALiveClothRecreatesItTearableOnceThenOnlySendsIt)
{
    InteractiveCloth& cloth = NewCloth(Grid(5, 1.0f), Vector3f(0.0f, 3.0f, 0.0f));
    NxCloth* first = cloth.GetKitCloth();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(25u, cloth.GetVertices().size());
    // The cloth was built without the tearable flag and with buffers for 25 vertices. Tearing
    // needs the flag and room for new vertices, hence a new kit cloth. Pointers taken before this
    // call must not be used after it.
    cloth.SetTearFactor(0.7f);
    NxCloth* second = cloth.GetKitCloth();
    ASSERT_NE(nullptr, second);
    EXPECT_NE(0u, second->getFlags() & NX_CLF_TEARABLE);
    EXPECT_EQ(50u, cloth.GetVertices().size()) << "room for twice the vertices";
    EXPECT_EQ(50u, cloth.GetParentIndices().size());
    // The kit's factor is the component's plus one: 0.7 is sent as 1.7, and 0.9 below as 1.9.
    EXPECT_FLOAT_EQ(1.7f, second->getTearFactor());
    cloth.SetTearFactor(0.9f);
    // The cloth is tearable already and its buffers are large enough, so the new factor goes to
    // the same kit cloth.
    EXPECT_EQ(second, cloth.GetKitCloth()) << "not re-created";
    EXPECT_FLOAT_EQ(1.9f, second->getTearFactor());
}

TEST(InteractiveCloth, APulledTearableClothTearsAndLosesItsPressure)
{
    Mesh& mesh = Grid(5, 1.0f);
    Tovix::GameObject& pole = Placed("Pole", Vector3f(0.5f, 3.0f, 0.0f));
    // The box reaches from x = -0.1 to 1.1 but only 0.05 to either side of z = 0, so it holds the
    // five vertices of the first row and leaves the next row, at z = 0.25, free.
    Add<BoxCollider>(pole).SetSize(Vector3f(1.2f, 0.1f, 0.1f));
    InteractiveCloth& cloth = NewCloth(mesh, Vector3f(0.0f, 3.0f, 0.0f), 0.3f);
    cloth.SetPressure(2.0f);
    cloth.AttachToCollider(pole.QueryComponent<Collider>(), false, false);
    ASSERT_NE(nullptr, cloth.GetKitCloth());
    EXPECT_NE(0u, cloth.GetKitCloth()->getFlags() & NX_CLF_PRESSURE);
    // Pulls down at the middle of the edge opposite the pole and stops at the first tear. Thirty
    // rounds bound the loop, so a cloth that never tears fails the assertion below instead of
    // hanging the test.
    for (int i = 0; i < 30 && !cloth.GetIsTeared(); ++i)
    {
        cloth.AddForceAtPosition(Vector3f(0.0f, -2000.0f, 0.0f), Vector3f(0.5f, 3.0f, 1.0f), 0.6f, 0);
        StepCloth(cloth, 1);
    }
    ASSERT_TRUE(cloth.GetIsTeared());
    EXPECT_EQ(0u, cloth.GetKitCloth()->getFlags() & NX_CLF_PRESSURE) << "a torn cloth holds no pressure";
    // Torn vertices reach the render arrays here, so the counts and coordinates are compared after
    // this call.
    cloth.ProcessMeshForRenderer();
    EXPECT_GT(cloth.GetNumVertices(), 25u);
    EXPECT_EQ(cloth.GetNumVertices(), cloth.GetNumRenderVertices());
    // Tearing appends vertices after the first 25. A parent always has a lower index than its
    // copy, so one pass in rising order finds the parent's coordinates already filled in, even
    // when the parent is itself a copy.
    for (uint32_t i = 25; i < cloth.GetNumVertices(); ++i)
    {
        const uint16_t parent = cloth.GetParentIndices()[i];
        EXPECT_LT(parent, i);
        // The coordinates are a flat array of two floats for each vertex, so twice the index is
        // the first of the pair.
        EXPECT_EQ(cloth.GetUVs()[parent * 2u], cloth.GetUVs()[i * 2u]) << "a torn vertex carries its parent's coordinates";
    }
    // The flag stays off for good once the cloth is torn: a new pressure must not switch it on
    // again.
    cloth.SetPressure(3.0f);
    EXPECT_EQ(0u, cloth.GetKitCloth()->getFlags() & NX_CLF_PRESSURE);
}

TEST(InteractiveCloth, StoredAttachmentsHoldTheClothUp)
{
    Tovix::GameObject& pole = Placed("Pole", Vector3f(0.5f, 3.0f, 0.0f));
    Add<BoxCollider>(pole).SetSize(Vector3f(1.2f, 0.1f, 0.1f));
    Tovix::GameObject& go = Placed("Banner", Vector3f(0.0f, 3.0f, 0.0f));
    InteractiveCloth* cloth =
        static_cast<InteractiveCloth*>(Object::Produce(ClassID(InteractiveCloth), 0, kMemBaseObject, kCreateObjectDefault));
    cloth->Reset();
    go.AddComponentInternal(cloth);
    ClothAttachment attachment;
    attachment.m_Collider = pole.QueryComponent<Collider>();
    // The attachment is in the list before the cloth awakes, as it would be after loading, so
    // building the kit cloth has to carry it out without a call to AttachToCollider.
    cloth->GetAttachedColliders().push_back(attachment);
    cloth->SetMesh(PPtr<Mesh>(&Grid(5, 1.0f)));
    cloth->AwakeFromLoad(kActivateAwakeFromLoad);
    ASSERT_NE(nullptr, cloth->GetKitCloth());
    // The box encloses the five vertices at z = 0, and the other rows lie outside it.
    EXPECT_EQ(5, cloth->GetKitCloth()->getNbAttachedParticles());
    StepCloth(*cloth, 100);
    EXPECT_NEAR(3.0f, cloth->GetVertices()[0].y, 0.1f);
    // Vertex 24 starts one unit away from the pole, so a cloth hanging straight ends near y = 2.
    // The limit of 1.5 allows for stretching, while a cloth that came loose would be far below.
    EXPECT_GT(cloth->GetVertices()[24].y, 1.5f) << "hangs";
    cloth->DetachFromCollider(pole.QueryComponent<Collider>());
    StepCloth(*cloth, 30);
    EXPECT_LT(cloth->GetVertices()[0].y, 2.0f) << "falls once let go";
}

TEST(InteractiveCloth, DisablingAndSuspendingPauseItAndTheCountDecides)
{
    InteractiveCloth& cloth = NewCloth(Grid(3, 1.0f), Vector3f(0.0f, 3.0f, 0.0f));
    NxCloth* kit = cloth.GetKitCloth();
    ASSERT_NE(nullptr, kit);
    cloth.SetEnabled(false);
    EXPECT_TRUE(cloth.IsPaused());
    EXPECT_TRUE(kit->isSleeping());
    // Pausing puts the kit cloth to sleep and also makes it static and without collision, so
    // nothing that touches it can set it moving.
    EXPECT_EQ(unsigned(NX_CLF_STATIC | NX_CLF_DISABLE_COLLISION), kit->getFlags() & (NX_CLF_STATIC | NX_CLF_DISABLE_COLLISION));
    cloth.SetSuspended(true);
    // Being enabled and being suspended are separate conditions. Enabling lifts one of them, and
    // the cloth wakes only when the suspend count is zero as well.
    cloth.SetEnabled(true);
    EXPECT_TRUE(cloth.IsPaused()) << "still suspended";
    cloth.SetSuspended(false);
    EXPECT_EQ(0, cloth.GetSuspendCount());
    EXPECT_FALSE(cloth.IsPaused());
    EXPECT_FALSE(kit->isSleeping());
    EXPECT_EQ(0u, kit->getFlags() & (NX_CLF_STATIC | NX_CLF_DISABLE_COLLISION));
}

TEST(InteractiveCloth, AClothLoadedDisabledRunsOnceEnabled)
{
    Mesh& mesh = Grid(3, 1.0f);
    Tovix::GameObject& go = Placed("Loaded", Vector3f(0.0f, 3.0f, 0.0f));
    InteractiveCloth* loaded =
        static_cast<InteractiveCloth*>(Object::Produce(ClassID(InteractiveCloth), 0, kMemBaseObject, kCreateObjectDefault));
    loaded->Reset();
    // The qualified call skips the cloth's own SetEnabled and changes just the flag.
    loaded->Behaviour::SetEnabled(false); // as its stored flag would be read, without a pause request
    go.AddComponentInternal(loaded);
    loaded->SetMesh(PPtr<Mesh>(&mesh));
    loaded->AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_NE(nullptr, loaded->GetKitCloth());
    EXPECT_TRUE(loaded->IsPaused());
    loaded->SetEnabled(true);
    // Enabling must not count as the release of a suspension nobody asked for. A count below zero
    // would upset the next suspend and resume pair.
    EXPECT_EQ(0, loaded->GetSuspendCount());
    EXPECT_FALSE(loaded->IsPaused()) << "enabled and not suspended: it runs";
}

TEST(InteractiveCloth, TheRandomAccelerationSpreadsOverItsAmplitudeAndReplaysAfterALevelLoad)
{
    InteractiveCloth& cloth = NewCloth(Grid(3, 1.0f), Vector3f(0.0f, 3.0f, 0.0f));
    cloth.SetRandomAcceleration(Vector3f(1.0f, 0.0f, 0.0f));
    // The level load restarts the random sequence, so the first value recorded below is the first
    // of the sequence, whatever ran before.
    GlobalCallbacks::Get().levelLoadFinished.Invoke();
    std::vector<float> xs;
    float low = 1.0f, high = -1.0f;
    for (int i = 0; i < 200; ++i)
    {
        cloth.FixedUpdate();
        const NxVec3 a = cloth.GetKitCloth()->getExternalAcceleration();
        // The amplitude is zero in y and z and there is no external acceleration, so these stay
        // exactly zero.
        EXPECT_EQ(0.0f, a.y);
        EXPECT_EQ(0.0f, a.z);
        ASSERT_LE(std::fabs(a.x), 1.0f);
        low = std::min(low, a.x);
        high = std::max(high, a.x);
        xs.push_back(a.x);
    }
    // If the values are spread evenly from -1 to 1, the chance that 200 of them all miss the
    // lowest tenth is 0.9 to the power 200, below one in a billion.
    EXPECT_LT(low, -0.8f);
    EXPECT_GT(high, 0.8f);
    GlobalCallbacks::Get().levelLoadFinished.Invoke();
    for (size_t i = 0; i < 5; ++i)
    {
        cloth.FixedUpdate();
        // Exact equality is right here: the same state gives the same bits, with no rounding to
        // allow for.
        EXPECT_EQ(xs[i], cloth.GetKitCloth()->getExternalAcceleration().x) << "the same sequence after a load";
    }
    cloth.SetRandomAcceleration(Vector3f(0.0f, 0.0f, 0.0f));
    cloth.SetExternalAcceleration(Vector3f(0.0f, 2.0f, 0.0f));
    // The setters leave the kit's value to the next FixedUpdate, which sends the external part
    // plus the random one, here 2 plus 0.
    cloth.FixedUpdate();
    EXPECT_EQ(2.0f, cloth.GetKitCloth()->getExternalAcceleration().y);
}

TEST(InteractiveCloth, NonFiniteOrOverflowingAccelerationsLeaveTheVerticesFinite)
{
    const float nan = std::nanf(""), inf = INFINITY;
    // In the fourth row each vector is finite by itself, but the sum can reach 6e38, past the
    // float range of about 3.4e38. The sum has to be checked, not just its parts.
    struct Case
    {
        const char* what;
        Vector3f external, random;
    } cases[] = {
        {"external NaN", Vector3f(nan, 0, 0), Vector3f(0, 0, 0)},
        {"external +inf", Vector3f(0, inf, 0), Vector3f(0, 0, 0)},
        {"random +inf", Vector3f(0, 0, 0), Vector3f(inf, 0, 0)},
        {"random and external 3e38", Vector3f(3e38f, 0, 0), Vector3f(3e38f, 0, 0)},
        {"external -3e38", Vector3f(0, -3e38f, 0), Vector3f(0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        // A cloth for each row, destroyed at the end of it, so one row's positions cannot carry
        // over into the next.
        InteractiveCloth& cloth = NewCloth(Grid(3, 1.0f), Vector3f(0.0f, 3.0f, 0.0f));
        cloth.SetExternalAcceleration(c.external);
        cloth.SetRandomAcceleration(c.random);
        StepCloth(cloth, 5);
        EXPECT_TRUE(IsFinite(FromNx(cloth.GetKitCloth()->getExternalAcceleration()))) << c.what;
        for (const Vector3f& v : cloth.GetVertices())
            ASSERT_TRUE(IsFinite(v)) << c.what;
        DestroyHierarchy(cloth.GetGameObject());
    }

    // Stored non-finite accelerations are reset on load.
    InteractiveCloth& loaded = NewCloth(Grid(3, 1.0f), Vector3f(0.0f, 3.0f, 0.0f));
    loaded.SetExternalAcceleration(Vector3f(nan, 1, 0));
    loaded.SetRandomAcceleration(Vector3f(0, inf, 0));
    // One bad component discards the whole vector: the finite 1 in y goes along with the NaN in x.
    loaded.CheckConsistency();
    EXPECT_EQ(Vector3f(0, 0, 0), loaded.GetExternalAcceleration());
    EXPECT_EQ(Vector3f(0, 0, 0), loaded.GetRandomAcceleration());
}

TEST(InteractiveCloth, EqualValuesDoNotAskForAWakeUp)
{
    InteractiveCloth& cloth = NewCloth(Grid(3, 1.0f), Vector3f(0.0f, 3.0f, 0.0f));
    // Building the cloth may itself ask for a wake-up. This update uses it up, so what follows
    // shows the setters' effect alone.
    cloth.FixedUpdate();
    EXPECT_FALSE(cloth.NeedsWakeUp());
    // 0.5 is the default friction and zero the default acceleration, so neither call changes
    // anything.
    cloth.SetFriction(0.5f);
    cloth.SetExternalAcceleration(Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(cloth.NeedsWakeUp());
    // A NaN compares unequal to everything, itself included, so a test for a changed value lets it
    // through even when one is already stored.
    cloth.SetExternalAcceleration(Vector3f(std::nanf(""), 0.0f, 0.0f));
    EXPECT_TRUE(cloth.NeedsWakeUp()) << "a NaN always counts as a change";
}

TEST(InteractiveCloth, TheStoredFormRoundTripsByteExact)
{
    StartPhysics();
    InteractiveCloth* cloth =
        static_cast<InteractiveCloth*>(Object::Produce(ClassID(InteractiveCloth), 0, kMemBaseObject, kCreateObjectDefault));
    cloth->Reset();
    // The cloth never awakes here, so the setters work on the component's fields without a kit
    // cloth behind them.
    cloth->SetFriction(0.25f);
    cloth->SetThickness(0.3f);
    cloth->SetSelfCollision(true);
    cloth->SetRandomAcceleration(Vector3f(1.0f, 2.0f, 3.0f));
    cloth->SetTearFactor(0.4f);
    // The collider is left null. The two flags differ, so swapping them in the stream would show
    // in the check of the first one below.
    cloth->GetAttachedColliders().push_back(ClothAttachment{PPtr<Collider>(), true, false});
    const std::vector<uint8_t> bytes = WriteStreamedObject(*cloth);
    InteractiveCloth* copy =
        static_cast<InteractiveCloth*>(Object::Produce(ClassID(InteractiveCloth), 0, kMemBaseObject, kCreateObjectDefault));
    copy->Reset();
    ReadStreamedObject(*copy, bytes);
    // A second write has to give the same bytes, which also covers the fields not read back one by
    // one below.
    EXPECT_EQ(bytes, WriteStreamedObject(*copy));
    EXPECT_EQ(0.25f, copy->GetFriction());
    EXPECT_TRUE(copy->GetSelfCollision());
    ASSERT_EQ(1u, copy->GetAttachedColliders().size());
    EXPECT_TRUE(copy->GetAttachedColliders()[0].m_TwoWayInteraction);
    DestroySingleObject(cloth);
    DestroySingleObject(copy);
}

// A cloth kept across a level change (DontDestroyOnLoad) lives in the main
// scene, which the unload renews when it holds nothing else: it must stay,
// or the cloth points into a released scene.
TEST(InteractiveCloth, AClothKeptAcrossASceneUnloadKeepsItsScene)
{
    InteractiveCloth& cloth = NewCloth(Grid(3, 1.0f), Vector3f(0.0f, 3.0f, 0.0f));
    ASSERT_NE(nullptr, cloth.GetKitCloth());
    NxScene* scene = &cloth.GetKitCloth()->getScene();
    // Makes sure that the cloth really lives in the main scene, or the check after the renewal
    // would prove nothing about it.
    ASSERT_EQ(scene, GetDynamicsScene());
    PhysicsManager::RecreateScene();
    EXPECT_EQ(scene, GetDynamicsScene()) << "the scene and its cloth live on";
    EXPECT_EQ(1, scene->getNbCloths());
    // Suspending and resuming reaches into the kit cloth, and the steps run its scene, so a scene
    // released under the cloth would show here and not just in the pointers.
    cloth.SetSuspended(true);
    cloth.SetSuspended(false);
    StepCloth(cloth, 2);
    EXPECT_LT(cloth.GetVertices()[0].y, 3.0f);
    DestroyHierarchy(cloth.GetGameObject());
}
