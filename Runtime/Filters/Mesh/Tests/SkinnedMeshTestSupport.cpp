/*
 * Builds the scene that the skinned mesh tests run in: a procedural two-bone bar, a renderer bound
 * to it, and a graphics device whose buffers can be read back. FillBarMesh and AddSkinnedRenderer
 * depend on each other's numbers, because the bind poses of the one match the bone positions of
 * the other. SkinnedStream then returns the bytes that skinning left in the renderer's buffer.
 */
#include "Runtime/Filters/Mesh/Tests/SkinnedMeshTestSupport.h"

#include "Runtime/Filters/Mesh/MeshBlendShape.h"
#include "Runtime/Filters/Mesh/MeshDeviceHooks.h"
#include "Runtime/Math/Vector4.h"

void SkinnedMeshTest::SetUp()
{
    // The base setup goes first so that memoryDevice is the device left in place; TearDown removes
    // the hooks before the base teardown.
    MeshTest::SetUp();
    SetGfxDevice(&memoryDevice);
    InstallMeshDeviceHooks();
}

void SkinnedMeshTest::TearDown()
{
    UninstallMeshDeviceHooks();
    MeshTest::TearDown();
}

Tovix::GameObject& SkinnedMeshTest::NewObject(const char* name, Transform* parent)
{
    Tovix::GameObject& go = NewGameObject(name, parent);
    // Only root objects are listed in gameObjects, just as AddSkinnedRenderer lists the renderer's
    // object but not its bones.
    if (parent == nullptr)
        gameObjects.push_back(&go);
    return go;
}

// Needs at least one segment, because x divides by the count, and few enough that vertex numbers
// fit in 16 bits. The default of 4 gives 5 rings, 20 vertices and 32 triangles; the ends stay
// open.
void FillBarMesh(Mesh& mesh, int segments)
{
    std::vector<Vector3f> positions, normals;
    std::vector<Vector4f> tangents;
    std::vector<BoneInfluence> weights;
    for (int s = 0; s <= segments; ++s)
    {
        const float x = float(s) / float(segments);
        const Vector3f ring[4] = {Vector3f(0, 0.1f, 0), Vector3f(0, 0, 0.1f), Vector3f(0, -0.1f, 0), Vector3f(0, 0, -0.1f)};
        for (const Vector3f& r : ring)
        {
            positions.push_back(Vector3f(x, r.y, r.z));
            // The ring radius is 0.1, so a factor of 10 gives unit normals.
            normals.push_back(Vector3f(0, r.y * 10.0f, r.z * 10.0f));
            tangents.push_back(Vector4f(1, 0, 0, s % 2 ? -1.0f : 1.0f));
            // Ring 1 of 4 has x = 0.25 and so weighs 0.75 on bone 0 and 0.25 on bone 1.
            weights.push_back(BoneInfluence{{1.0f - x, x, 0, 0}, {0, 1, 0, 0}});
        }
    }
    const uint32_t count = uint32_t(positions.size());
    mesh.SetVertices(positions.data(), count);
    mesh.SetNormals(normals.data(), count);
    mesh.SetTangents(tangents.data(), count);
    std::vector<uint16_t> triangles;
    for (int s = 0; s < segments; ++s)
        for (int k = 0; k < 4; ++k)
        {
            // The modulo closes the ring: for s = 0 and k = 3, a = 3, b = 0, c = 7 and d = 4,
            // giving triangles 3, 7, 0 and 0, 7, 4.
            const uint16_t a = uint16_t(s * 4 + k), b = uint16_t(s * 4 + (k + 1) % 4);
            const uint16_t c = uint16_t(a + 4), d = uint16_t(b + 4);
            triangles.insert(triangles.end(), {a, c, b, b, c, d});
        }
    mesh.SetSubMeshCount(1);
    mesh.SetIndices(triangles.data(), uint32_t(triangles.size()), 0, kPrimitiveTriangles);
    mesh.SetBoneWeights(weights.data(), count);
    Matrix4x4f poses[2];
    poses[0].SetIdentity();
    // Cancels the 0.5 offset that AddSkinnedRenderer gives bone 1, so the unmoved bones leave the
    // bar in its bind shape.
    poses[1].SetTranslate(Vector3f(-0.5f, 0, 0));
    mesh.SetBindposes(poses, 2);

    BlendShapeData shapes;
    BlendShape frame;
    std::vector<Vector3f> lift(count, Vector3f(0, 0, 0));
    for (uint32_t v = count - 4; v < count; ++v)
        lift[v] = Vector3f(0, 0.5f, 0);
    SetBlendShapeVertices(lift, {}, {}, shapes.vertices, frame);
    shapes.shapes.push_back(frame);
    shapes.fullWeights.push_back(100.0f);
    shapes.channels.emplace_back();
    InitializeChannel("Smile", 0, 1, shapes.channels.back());
    mesh.SwapBlendShapeData(shapes);
}

SkinnedMeshRenderer& AddSkinnedRenderer(Mesh& mesh, std::vector<Tovix::GameObject*>& owned, std::vector<Transform*>* bonesOut)
{
    Tovix::GameObject& go = NewGameObject("skinned");
    owned.push_back(&go);
    Tovix::GameObject& bone0 = NewGameObject("bone0", go.QueryComponent<Transform>());
    // Bone 1 hangs under bone 0, so moving bone 0 carries both.
    Tovix::GameObject& bone1 = NewGameObject("bone1", bone0.QueryComponent<Transform>());
    bone1.QueryComponent<Transform>()->SetLocalPosition(Vector3f(0.5f, 0, 0));
    SkinnedMeshRenderer* renderer =
        static_cast<SkinnedMeshRenderer*>(Object::Produce(ClassID(SkinnedMeshRenderer), 0, kMemBaseObject, kCreateObjectDefault));
    renderer->Reset();
    go.AddComponentInternal(renderer);
    renderer->Setup(&mesh, {PPtr<Transform>(bone0.QueryComponent<Transform>()), PPtr<Transform>(bone1.QueryComponent<Transform>())});
    renderer->AwakeFromLoad(kDefaultAwakeFromLoad);
    if (bonesOut != nullptr)
        *bonesOut = {bone0.QueryComponent<Transform>(), bone1.QueryComponent<Transform>()};
    return *renderer;
}

std::vector<uint8_t> SkinnedMeshTest::SkinnedStream(const SkinnedMeshRenderer& renderer, const Mesh& mesh) const
{
    // The cast also gives null when the renderer has no buffer yet, and the result is then empty.
    // The mesh must be the one being skinned, since its vertex count and stride set the number of
    // bytes copied.
    const MemoryVBO* vbo = dynamic_cast<const MemoryVBO*>(renderer.GetVBO());
    if (vbo == nullptr || vbo->GetVertexData() == nullptr)
        return {};
    const size_t bytes = size_t(mesh.GetVertexCount()) * mesh.GetVertexData().m_Streams[0].stride;
    const uint8_t* stream = vbo->GetStreamBuffer(0);
    return std::vector<uint8_t>(stream, stream + bytes);
}
