// The particle modules over the rest of the engine: the shape module
// sampling real meshes, the wind manager's zones reaching the external-forces
// module, gravity and time read for the frame, and the shape module's stored
// form with its mesh reference.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Filters/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Graphics/ParticleSystem/Services/MeshEmitterSource.h"
#include "Runtime/Graphics/ParticleSystem/Services/ParticleSystemFrameServices.h"
#include "Runtime/Graphics/ParticleSystem/Services/ParticleSystemWindZones.h"
#include "Runtime/Graphics/ParticleSystem/Services/ShapeModuleMesh.h"
#include "Runtime/Graphics/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Runtime/Graphics/ParticleSystem/Tests/StreamTestSupport.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Interfaces/ITimeManager.h"
#include "Runtime/Wind/WindManager.h"
#include "Runtime/Wind/WindZone.h"
#include "Tests/Support/StrictPhysics.h"

#include <gtest/gtest.h>

#include <vector>

using namespace particle_test;

namespace
{
// Two triangles of areas 1 and 3 in the plane z = 0, normals +z, a colour
// per vertex.
const Vector3f kPositions[] = {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {10, 0, 0}, {13, 0, 0}, {10, 2, 0}};
// The second triangle's vertices share one colour that no vertex of the first has.
const ColorRGBA32 kColors[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {9, 9, 9, 9}, {9, 9, 9, 9}, {9, 9, 9, 9}};
// No vertex is shared, so indices 0 to 2 alone give the first triangle and 3 to 5 the second.
// Tests cut the mesh down by passing part of this array.
const uint16_t kTriangles[] = {0, 1, 2, 3, 4, 5};

// Builds small meshes with known areas and drives a shape module by hand, without a particle
// system around it.
class ParticleMeshSource : public MeshTest
{
protected:
    // The right-angled triangles have legs 2 and 1, and 3 and 2, which gives the areas 1 and 3.
    // Either optional channel can be left out to test its absence.
    Mesh& TwoTriangles(bool normals = true, bool colors = true)
    {
        Mesh& mesh = NewMesh("two triangles");
        mesh.SetVertices(kPositions, 6);
        if (normals)
        {
            const std::vector<Vector3f> up(6, Vector3f(0, 0, 1));
            mesh.SetNormals(up.data(), 6);
        }
        if (colors)
            mesh.SetColors(kColors, 6);
        mesh.SetSubMeshCount(1);
        EXPECT_TRUE(mesh.SetIndices(kTriangles, 6, 0, kPrimitiveTriangles));
        return mesh;
    }

    // A mesh shape awoken with the mesh (or none), as the system hands it over.
    static void Awake(ShapeModule& shape, const Mesh* mesh, int placement = ShapeModule::kTriangle)
    {
        shape.SetType(ShapeModule::kMesh);
        shape.SetPlacementMode(placement);
        ParticleSystemReadOnlyState settings;
        // A fixed seed makes the random placement the same on every run.
        settings.randomSeed = 3;
        if (mesh == nullptr)
        {
            shape.AwakeFromLoad(nullptr, settings, nullptr);
            return;
        }
        // The view ends with this function, so whatever the module emits later must come from its
        // own copy.
        const MeshEmitterSource source(*mesh);
        shape.AwakeFromLoad(nullptr, settings, &source.Get());
    }

    static void Emit(ShapeModule& shape, ParticleSystemParticles& particles, size_t n)
    {
        MakeParticles(particles, n, 0.0f, Vector3f(0, 0, 1));
        ParticleSystemReadOnlyState settings;
        ParticleSystemState state;
        // The identity matrix leaves mesh positions unchanged, so the tests can compare particle
        // positions with kPositions exactly.
        shape.Start(settings, state, particles, Matrix4x4f::identity, 0, 0.0f);
    }
};
} // namespace

TEST_F(ParticleMeshSource, ChannelsAndTrianglesOfAMesh)
{
    Mesh& mesh = TwoTriangles();
    const MeshEmitterSource view(mesh);
    const ParticleSystemEmitterMeshSource& source = view.Get();
    ASSERT_EQ(source.vertexCount, 6u);
    ASSERT_TRUE(source.hasTriangles);
    ASSERT_EQ(source.triangleIndexCount, 6u);
    for (uint32_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(source.GetPosition(i), kPositions[i]);
        EXPECT_EQ(source.GetNormal(i), Vector3f(0, 0, 1));
        EXPECT_EQ(source.GetColor(i), kColors[i]);
        EXPECT_EQ(source.triangles[i], kTriangles[i]);
    }
    // The box spans both triangles: x reaches 13 and y reaches 2 in the second one.
    EXPECT_EQ(source.subMeshBounds.GetMin(), Vector3f(0, 0, 0));
    EXPECT_EQ(source.subMeshBounds.GetMax(), Vector3f(13, 2, 0));

    ShapeModule shape;
    Awake(shape, &mesh);
    ASSERT_TRUE(shape.HasMesh());
    ASSERT_EQ(shape.GetMeshTriangles().size(), 2u);
    // The triangle of area 3 is second in the index list, yet it comes first in the module's list.
    EXPECT_EQ(shape.GetMeshTriangles()[0].area, 3.0f);
    // The total is 1 + 3 = 4.
    EXPECT_EQ(shape.GetTotalTriangleArea(), 4.0f);
    EXPECT_EQ(shape.GetMeshVertices()[2].color, kColors[2]);

    // Vertex placement reads the copy: the vertex colour tints white particles.
    ShapeModule vertices;
    Awake(vertices, &mesh, ShapeModule::kVertex);
    ParticleSystemParticles particles;
    Emit(vertices, particles, 50);
    for (size_t i = 0; i < 50; ++i)
    {
        // Vertex placement puts a particle exactly on a vertex, so an exact search works. The six
        // positions differ, so the index found also picks the matching colour.
        const Vector3f* at = std::find(std::begin(kPositions), std::end(kPositions), particles.position[i]);
        ASSERT_NE(at, std::end(kPositions));
        EXPECT_EQ(particles.color[i], kColors[at - kPositions]);
        EXPECT_EQ(particles.velocity[i], Vector3f(0, 0, 1));
    }
}

TEST_F(ParticleMeshSource, MissingChannelsAndOtherTopologies)
{
    // No normals, no colours: the view has no such channel, particles start at
    // rest and keep their colour.
    Mesh& bare = TwoTriangles(false, false);
    const MeshEmitterSource view(bare);
    EXPECT_EQ(view.Get().normals, nullptr);
    EXPECT_EQ(view.Get().colors, nullptr);
    ShapeModule shape;
    Awake(shape, &bare);
    ParticleSystemParticles particles;
    Emit(shape, particles, 20);
    for (size_t i = 0; i < 20; ++i)
    {
        EXPECT_EQ(particles.velocity[i], Vector3f::zero);
        EXPECT_EQ(particles.color[i], ColorRGBA32(255, 255, 255, 255));
    }

    // A strip is read as its triangle list (degenerate triangles dropped).
    Mesh& strip = NewMesh("strip");
    strip.SetVertices(kPositions, 6);
    strip.SetSubMeshCount(1);
    // Eight strip indices form six overlapping triples. The four from (1, 2, 2) to (3, 3, 4)
    // repeat an index and drop out, which leaves (0, 1, 2) and (3, 4, 5).
    const uint16_t stripIndices[] = {0, 1, 2, 2, 3, 3, 4, 5};
    ASSERT_TRUE(strip.SetIndices(stripIndices, 8, 0, kPrimitiveTriangleStrip));
    const MeshEmitterSource stripView(strip);
    ASSERT_TRUE(stripView.Get().hasTriangles);
    // A triangle list must hold whole triples, or the division by 3 below would lose indices.
    ASSERT_EQ(stripView.Get().triangleIndexCount % 3, 0u);
    ShapeModule stripShape;
    Awake(stripShape, &strip);
    EXPECT_TRUE(stripShape.HasMesh());
    const size_t triangles = stripView.Get().triangleIndexCount / 3;
    EXPECT_EQ(stripShape.GetMeshTriangles().size(), triangles);
    EXPECT_GE(triangles, 2u);

    // A first sub-mesh of lines drops the mesh; one without indices keeps it
    // but has no triangle: neither emits, also in vertex placement.
    Mesh& lines = NewMesh("lines");
    lines.SetVertices(kPositions, 6);
    lines.SetSubMeshCount(1);
    ASSERT_TRUE(lines.SetIndices(kTriangles, 6, 0, kPrimitiveLines));
    // The temporary view lives to the end of the full expression, long enough to read a value from
    // it but not to keep a pointer.
    EXPECT_FALSE(MeshEmitterSource(lines).Get().hasTriangles);
    Mesh& noIndices = NewMesh("no indices");
    noIndices.SetVertices(kPositions, 6);
    EXPECT_EQ(MeshEmitterSource(noIndices).Get().triangleIndexCount, 0u);
    for (Mesh* mesh : {&lines, &noIndices})
    {
        ShapeModule none;
        Awake(none, mesh, ShapeModule::kVertex);
        // Of the two meshes, only the one without indices counts as present, although neither has
        // a triangle to emit from.
        EXPECT_EQ(none.HasMesh(), mesh == &noIndices) << mesh->GetName();
        EXPECT_TRUE(none.GetMeshTriangles().empty()) << mesh->GetName();
        ParticleSystemParticles still;
        Emit(none, still, 5);
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(still.position[i], Vector3f::zero);
    }
}

TEST_F(ParticleMeshSource, AChangedMeshIsReadAgain)
{
    Mesh& mesh = TwoTriangles();
    ShapeModule shape;
    Awake(shape, &mesh);
    ASSERT_EQ(shape.GetMeshTriangles().size(), 2u);
    // The mesh loses its second triangle; the module rebuilds from the new data.
    ASSERT_TRUE(mesh.SetIndices(kTriangles, 3, 0, kPrimitiveTriangles));
    // The view is built after SetIndices, because one made earlier would still describe the old
    // index data.
    const MeshEmitterSource view(mesh);
    shape.DidModifyMeshData(&view.Get());
    ASSERT_EQ(shape.GetMeshTriangles().size(), 1u);
    // Only the triangle of area 1 is left, so the total falls from 4 to 1.
    EXPECT_EQ(shape.GetTotalTriangleArea(), 1.0f);
}

// Follows one link through the life of its mesh: moved from an old mesh, told of a change,
// unlinked by destruction, and left out when the reference is empty.
TEST_F(ParticleMeshSource, TheStoredReferenceNamesTheMeshAndItsUsersHearOfIt)
{
    Mesh& previous = NewMesh("previous");
    Mesh& mesh = TwoTriangles();
    ListNode<Object> link;
    AddUser(previous, link); // the system's link, still in the mesh it emitted from before
    ShapeModule shape;
    shape.SetType(ShapeModule::kMesh);
    shape.SetPlacementMode(ShapeModule::kTriangle);
    shape.SetMesh(mesh.GetInstanceID());
    ParticleSystemReadOnlyState settings;
    EXPECT_EQ(AwakeShapeModuleMesh(shape, nullptr, settings, link), &mesh);
    // An intrusive link sits in one list at a time, so the old mesh must lose its user when the
    // new one gains it.
    EXPECT_TRUE(previous.GetObjectUsers().empty());
    EXPECT_EQ(mesh.GetObjectUsers().size_slow(), 1u);
    ASSERT_TRUE(shape.HasMesh());
    EXPECT_EQ(shape.GetMeshTriangles().size(), 2u);

    // A change of the mesh reaches its users; the module then reads it again.
    ReceivedMessages().clear();
    // Starting three entries in selects the second triangle, so the area of 3 below tells the new
    // data from the old total of 4.
    ASSERT_TRUE(mesh.SetIndices(kTriangles + 3, 3, 0, kPrimitiveTriangles));
    const std::vector<std::string> told = MessagesReceived();
    // The test looks for this one message among those received, since others may arrive with it.
    EXPECT_NE(std::find(told.begin(), told.end(), std::string(kDidModifyMesh.messageName)), told.end()) << told.size();
    // The owner passed above is null, so the test makes the call that the owning system would make
    // on this message.
    RebuildShapeModuleMesh(shape, &mesh);
    ASSERT_EQ(shape.GetMeshTriangles().size(), 1u);
    EXPECT_EQ(shape.GetTotalTriangleArea(), 3.0f);

    // Destroying the mesh tells its users and leaves them unlinked.
    meshes.erase(std::find(meshes.begin(), meshes.end(), &mesh));
    // Clearing the record first means that a message seen below comes from the destruction, not
    // from the earlier change.
    ReceivedMessages().clear();
    DestroySingleObject(&mesh);
    EXPECT_FALSE(MessagesReceived().empty());
    EXPECT_FALSE(link.IsInList());
    // The module is told by hand that its mesh is gone, again in place of the missing owner. After
    // this it emits from the emitter's origin.
    shape.DidDeleteMesh(nullptr);
    ParticleSystemParticles particles;
    Emit(shape, particles, 5);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(particles.position[i], Vector3f::zero);

    // A reference that names nothing: no mesh, no link.
    shape.SetMesh(0);
    // The link is already out of any list here, so this also covers unlinking it a second time.
    EXPECT_EQ(AwakeShapeModuleMesh(shape, nullptr, settings, link), nullptr);
    EXPECT_FALSE(link.IsInList());
    EXPECT_FALSE(shape.HasMesh());
}

namespace
{
// Resets the source from a destructor, so it also happens when a failed ASSERT leaves the test
// early and later tests do not read the manager's zones.
struct ActiveZones
{
    ~ActiveZones() { SetWindZoneSource(nullptr); }
};
} // namespace

TEST(ParticleWindZones, TheManagersZonesReachTheModuleInListOrder)
{
    ActiveZones cleanup;
    StartSceneForTests();
    std::vector<Tovix::GameObject*> made;
    // Places a new zone with the given position and rotation and records its game object in made,
    // which the end of the test uses for cleanup.
    auto zone = [&made](const Matrix4x4f& place) -> WindZone& {
        Tovix::GameObject& go = NewGameObject("Wind");
        made.push_back(&go);
        Quaternionf rotation;
        MatrixToQuaternion(place, rotation);
        go.GetTransform().SetPositionAndRotation(place.GetPosition(), rotation);
        WindZone* z = static_cast<WindZone*>(Object::Produce(ClassID(WindZone), 0, kMemBaseObject, kCreateObjectDefault));
        // Reset gives the zone its default settings before it joins the game object; the checks on
        // the first zone below read them.
        z->Reset();
        go.AddComponentInternal(z);
        return *z;
    };
    WindZone& defaults = zone(Matrix4x4f::identity);
    EXPECT_EQ(defaults.GetMode(), WindZone::kDirectional);
    EXPECT_EQ(defaults.GetRadius(), 20.0f);
    EXPECT_EQ(defaults.GetWindMain(), 1.0f);
    EXPECT_EQ(defaults.GetWindTurbulence(), 1.0f);
    EXPECT_EQ(defaults.GetWindPulseMagnitude(), 0.5f);
    EXPECT_EQ(defaults.GetWindPulseFrequency(), 0.01f);
    EXPECT_TRUE(defaults.IsInManager()) << "enabled on an active game object";
    // Disabling the first zone takes it out of the list, so the counts below cover only a, b and
    // c.
    defaults.SetEnabled(false);

    WindZone& a = zone(TurnedTransform());
    WindZone& b = zone(Matrix4x4f::identity);
    WindZone& c = zone(Matrix4x4f::identity);
    a.SetMode(WindZone::kSpherical);
    a.SetRadius(4.0f);
    b.SetWindMain(3.0f);
    b.SetWindPulseMagnitude(0.0f);
    // After the three joins the order is c, a, b. Removing c leaves a, b, and when a joins again
    // the list becomes b, a, the reverse of creation order.
    c.AddToManager();
    a.AddToManager();
    b.AddToManager();
    c.RemoveFromManager(); // inactive zones are not in the list
    a.AddToManager();      // joining again moves it to the end
    EXPECT_FALSE(c.IsInManager());

    ParticleSystemWindZone zones[1];
    EXPECT_EQ(CollectParticleSystemWindZones(zones, 1), 2u); // the count, even past the capacity
    // The single slot holds b, the first in the list, known by its wind strength of 3.
    EXPECT_EQ(zones[0].windMain, 3.0f);

    InstallParticleSystemWindZoneSource();
    ExternalForcesModule module;
    ParticleSystemReadOnlyState settings;
    ParticleSystemState state;
    // The module asks the source installed just before, so the zones must be in the manager by
    // now.
    module.AllocateAndCache(settings, state);
    ASSERT_EQ(state.numCachedForces, 2);
    EXPECT_EQ(state.cachedForces[0].forceType, WindZone::kDirectional);
    // With b's pulse magnitude at 0, the expected force is its main wind of 3 alone.
    EXPECT_FLOAT_EQ(state.cachedForces[0].forceMain, 3.0f);
    EXPECT_EQ(state.cachedForces[1].forceType, WindZone::kSpherical);
    EXPECT_EQ(state.cachedForces[1].radius, 4.0f);
    ExpectNearVector(state.cachedForces[1].position, TurnedTransform().GetPosition());
    // A zone blows along the z axis of its transform, and the turned transform makes a wrong axis
    // show.
    ExpectNearVector(state.cachedForces[1].direction, TurnedTransform().GetAxisZ());
    // Releases what AllocateAndCache stored in the state.
    ExternalForcesModule::FreeCache(state);

    // A destroyed zone leaves the list.
    WindZone& brief = zone(Matrix4x4f::identity);
    brief.AddToManager();
    // A capacity of 0 only counts, so nothing is written to the array: a, b and the new zone make
    // 3.
    EXPECT_EQ(CollectParticleSystemWindZones(zones, 0), 3u);
    // The newest object is last in made and owns this zone. It is popped afterwards so that the
    // loop below does not destroy it twice.
    DestroyHierarchy(*made.back());
    made.pop_back();
    EXPECT_EQ(CollectParticleSystemWindZones(zones, 0), 2u);
    for (Tovix::GameObject* go : made)
        DestroyHierarchy(*go);
    EXPECT_EQ(CollectParticleSystemWindZones(zones, 0), 0u);
}

namespace
{
// The vector has two different non-zero components, so a swapped or dropped one would show.
class GravityOnly : public StrictPhysics
{
public:
    Vector3f GetGravity() override { return Vector3f(0, -9.81f, 1); }
};

// The time 12.5 is exact in binary, so the test can compare it without a tolerance.
class FixedClock : public ITimeManager
{
public:
    double GetCurTime() const override { return 12.5; }
    int GetFrameCount() const override { return 7; }
};
} // namespace

TEST(ParticleFrameServices, GravityAndTimeAreReadForTheFrame)
{
    ParticleSystemState state;
    // Non-zero values go in first, so the zeros below prove that the call wrote them.
    state.physicsGravity = Vector3f(5, 5, 5);
    state.currentTime = 3.0;
    ReadParticleSystemFrameServices(state); // no physics, no clock
    EXPECT_EQ(state.physicsGravity, Vector3f::zero);
    EXPECT_EQ(state.currentTime, 0.0);

    GravityOnly physics;
    FixedClock clock;
    SetIPhysics(&physics);
    SetITimeManager(&clock);
    ReadParticleSystemFrameServices(state);
    // Both objects live on this stack frame, so the global pointers are cleared before it ends.
    // The state holds copies and can still be checked.
    SetIPhysics(nullptr);
    SetITimeManager(nullptr);
    EXPECT_EQ(state.physicsGravity, Vector3f(0, -9.81f, 1));
    EXPECT_EQ(state.currentTime, 12.5);
}

TEST(ShapeModuleStoredForm, RoundTripsAndTheVersionOneCone)
{
    ShapeModule shape;
    shape.SetType(ShapeModule::kConeVolume);
    shape.SetRadius(2.5f);
    shape.SetAngle(30.0f);
    shape.SetLength(4.0f);
    shape.SetBoxSize(Vector3f(1, 2, 3));
    shape.SetPlacementMode(ShapeModule::kEdge);
    // This number is only stored and written back. No step here resolves it, so no such mesh has
    // to exist.
    shape.SetMesh(4242);
    shape.SetRandomDirection(true);
    const Bytes plain = Write<false>(shape);
    // enabled + padding, type, radius, angle, length, three box sizes,
    // placement, the reference (two ints), the flag + padding.
    ASSERT_EQ(plain.size(), 4u + 4 * 8 + 8 + 4);
    // The type follows 4 bytes of flag and padding. Eight 4-byte fields end at 36, where the
    // reference starts, and its two ints put the random-direction flag at 44.
    int32_t type, fileID;
    std::memcpy(&type, &plain[4], 4);
    std::memcpy(&fileID, &plain[36], 4);
    EXPECT_EQ(type, ShapeModule::kConeVolume);
    EXPECT_EQ(fileID, 4242); // copies in memory keep the instance ID
    EXPECT_EQ(plain[44], 1);

    ShapeModule read;
    ASSERT_TRUE(Read<false>(plain, read));
    EXPECT_EQ(read.GetMesh().GetInstanceID(), 4242);
    // Writing the loaded module again and comparing all the bytes covers every stored field at
    // once.
    EXPECT_EQ(Write<false>(read), plain);
    ShapeModule swapped;
    ASSERT_TRUE(Read<true>(Write<true>(shape), swapped));
    // Data written and read with the other template setting must give the same module, so its
    // plain form matches byte for byte.
    EXPECT_EQ(Write<false>(swapped), plain);

    TypeTree tree;
    GenerateTypeTreeOf(shape, tree, 0);
    EXPECT_EQ(tree.m_Version, 2);
    const std::string text = TreeText(tree);
    size_t at = 0;
    for (const char* field : {"enabled", "type", "radius", "angle", "length", "boxX", "boxY", "boxZ", "placementMode",
                              "m_Mesh Type:PPtr<Mesh>", "m_FileID", "m_PathID", "randomDirection"})
    {
        // Each search starts where the last name was found, so a field listed out of order fails
        // the test.
        const size_t found = text.find(field, at);
        ASSERT_NE(found, std::string::npos) << field << "\n" << text;
        at = found;
    }
    ShapeModule safe;
    SafeRead(plain, tree, safe, false);
    // With a tree that matches the data, reading by field names must agree with the direct read.
    EXPECT_EQ(Write<false>(safe), plain);

    // Data of version 1: a cone takes random directions, other shapes keep
    // the stored flag.
    struct Row
    {
        int type;
        // The flag expected after loading as version 1. Only the plain cone changes, while its
        // shell variant keeps the stored value.
        bool want;
    } rows[] = {{ShapeModule::kCone, true}, {ShapeModule::kBox, false}, {ShapeModule::kConeShell, false}};
    for (const Row& row : rows)
    {
        ShapeModule old;
        old.SetType(row.type);
        // The stored flag is off in every row, so a true after loading can only come from the
        // version rule.
        old.SetRandomDirection(false);
        const Bytes bytes = Write<false>(old);
        TypeTree oldTree;
        GenerateTypeTreeOf(old, oldTree, 0);
        // Only the version number is changed; the bytes and the field layout stay those of the
        // current form.
        oldTree.m_Version = 1;
        ShapeModule loaded;
        SafeRead(bytes, oldTree, loaded, false);
        EXPECT_EQ(loaded.GetRandomDirection(), row.want) << row.type;
        ShapeModule current;
        // The same bytes read with the version 2 tree keep the flag off, which shows that the
        // version alone makes the difference.
        SafeRead(bytes, tree, current, false);
        EXPECT_FALSE(current.GetRandomDirection()) << row.type;
    }
}
