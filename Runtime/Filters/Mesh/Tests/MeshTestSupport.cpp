/*
 * Gives each mesh test a small scene with a recording device, and builds the meshes, game objects
 * and listeners it works on. A static initialiser hands the scene support a function that
 * registers the mesh message handlers. Those handlers write to one shared list, which
 * MessagesReceived reads back as names. Whatever the fixture makes goes into its meshes and
 * gameObjects vectors, and TearDown destroys what is still in them. The free helpers take the
 * owning vector as an argument, so fixtures of another kind can use them too.
 */
#include "Runtime/Filters/Mesh/Tests/MeshTestSupport.h"

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

#include <algorithm>

// Returns a reference to a function-local static, so a test sets the node by assigning to the
// call. Null turns unlinking off. The value outlives a test and TearDown does not reset it, so a
// test that sets it puts null back.
ListNode<Object>*& UnlinkWhenTold()
{
    static ListNode<Object>* node = nullptr;
    return node;
}

namespace
{
// Records first and unlinks afterwards, so the message that triggers the unlinking is still
// counted. The node's data is compared with the receiver, so other listeners on the same mesh stay
// linked.
void RecordAndMaybeUnlink(void* receiver, int messageID, MessageData& data)
{
    RecordMessage(receiver, messageID, data);
    ListNode<Object>* node = UnlinkWhenTold();
    if (node != nullptr && node->GetData() == receiver)
        node->RemoveFromList();
}

// Only the mesh-changed message gets the unlinking handler; bounds and delete messages are just
// recorded.
void RegisterMeshHandlers()
{
    const int listener = kListenerClassID;
    Tovix::GameObject::RegisterMessageHandler(listener, kDidModifyMesh, &RecordAndMaybeUnlink, kDidModifyMesh.parameterClassId);
    Tovix::GameObject::RegisterMessageHandler(listener, kDidModifyBounds, &RecordMessage, kDidModifyBounds.parameterClassId);
    Tovix::GameObject::RegisterMessageHandler(listener, kDidDeleteMesh, &RecordMessage, ClassID(Mesh));
}
// The comma expression stores the function pointer during static initialisation and then yields
// true. The handlers are registered when the hook is called, not here.
const bool gRegistered = (SceneTestExtraHandlers() = &RegisterMeshHandlers, true);
} // namespace

void MeshTest::SetUp()
{
    StartSceneForTests();
    SetGfxDevice(&device);
    // Tests may change the global capabilities, so a copy is kept for TearDown to put back.
    savedCaps = gGraphicsCaps;
    ReceivedMessages().clear();
}

// Meshes and objects go while the device is still set. The message list is cleared last, because
// destruction can itself record messages. A test that destroys a mesh on its own must first take
// it out of meshes, or it would be destroyed twice here.
void MeshTest::TearDown()
{
    for (Mesh* mesh : meshes)
        DestroySingleObject(mesh);
    for (Tovix::GameObject* go : gameObjects)
        DestroyHierarchy(*go);
    gGraphicsCaps = savedCaps;
    SetGfxDevice(nullptr);
    ReceivedMessages().clear();
}

Mesh& ProduceMesh(const char* name, std::vector<Mesh*>& owned)
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->SetName(name);
    mesh->AwakeFromLoad(kDefaultAwakeFromLoad);
    owned.push_back(mesh);
    return *mesh;
}

namespace
{
// The component is attached before AwakeFromLoad, so it wakes with its game object known.
template<class T> T& AddComponent(Tovix::GameObject& go)
{
    T* component = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    go.AddComponentInternal(component);
    component->AwakeFromLoad(kDefaultAwakeFromLoad);
    return *component;
}
} // namespace

// The filter gets its mesh before the renderer is added, so the renderer wakes on an object that
// already has something to show.
MeshRenderer& NewMeshRendererObject(Mesh& mesh, std::vector<Tovix::GameObject*>& owned)
{
    Tovix::GameObject& go = NewGameObject("object");
    owned.push_back(&go);
    AddComponent<MeshFilter>(go).SetSharedMesh(PPtr<Mesh>(&mesh));
    return AddComponent<MeshRenderer>(go);
}

Mesh& MeshTest::NewMesh(const char* name) { return ProduceMesh(name, meshes); }

Mesh& MeshTest::FilledMesh(const char* name)
{
    Mesh& mesh = NewMesh(name);
    const std::vector<Vector3f> positions = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0.5f),
                                             Vector3f(-1, 2, -3)};
    // Positions come first: the other channel setters refuse an array whose count differs from the
    // vertex count.
    mesh.SetVertices(positions.data(), 5);
    const Vector3f normals[5] = {Vector3f(0, 0, 1), Vector3f(0, 0, -1), Vector3f(0.6f, 0, 0.8f), Vector3f(0, 1, 0),
                                 Vector3f(0, -0.8f, 0.6f)};
    mesh.SetNormals(normals, 5);
    const Vector4f tangents[5] = {Vector4f(1, 0, 0, 1), Vector4f(1, 0, 0, -1), Vector4f(0, 1, 0, 1), Vector4f(0, 0, 1, -1),
                                  Vector4f(0.8f, 0.6f, 0, 1)};
    mesh.SetTangents(tangents, 5);
    const Vector2f uv0[5] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1), Vector2f(0.25f, 0.75f)};
    const Vector2f uv1[5] = {Vector2f(0.5f, 0), Vector2f(0.5f, 0.5f), Vector2f(0, 0.5f), Vector2f(1, 0.25f), Vector2f(0.125f, 1)};
    mesh.SetUv(0, uv0, 5);
    mesh.SetUv(1, uv1, 5);
    const ColorRGBA32 colors[5] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 128), ColorRGBA32(0, 0, 255, 0),
                                   ColorRGBA32(10, 20, 30, 40), ColorRGBA32(1, 2, 3, 4)};
    mesh.SetColors(colors, 5);
    // A new mesh has one sub-mesh, so the count is raised before indices go to sub-mesh 1.
    mesh.SetSubMeshCount(2);
    const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
    const uint16_t lines[4] = {3, 4, 4, 0};
    mesh.SetIndices(triangles, 6, 0, kPrimitiveTriangles);
    mesh.SetIndices(lines, 4, 1, kPrimitiveLines);
    // One case each: a single bone, an even pair, four equal bones, unequal weights with bone
    // indices in falling order, and no weight at all.
    const BoneInfluence weights[5] = {{{1, 0, 0, 0}, {0, 0, 0, 0}},
                                      {{0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}},
                                      {{0.25f, 0.25f, 0.25f, 0.25f}, {0, 1, 2, 3}},
                                      {{0.7f, 0.2f, 0.1f, 0}, {3, 2, 1, 0}},
                                      {{0, 0, 0, 0}, {2, 0, 0, 0}}};
    mesh.SetBoneWeights(weights, 5);
    Matrix4x4f poses[4];
    for (int i = 0; i < 4; ++i)
    {
        poses[i] = Matrix4x4f::identity;
        // Makes each pose different: pose 2, for example, has 2 at (0, 3) and 1 at (2, 1), while
        // pose 0 stays the identity.
        poses[i].Get(0, 3) = float(i);
        poses[i].Get(2, 1) = 0.5f * float(i);
    }
    mesh.SetBindposes(poses, 4);
    BlendShapeData shapes;
    BlendShape frame;
    SetBlendShapeVertices({Vector3f(0, 0, 1), Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0)},
                          {}, {}, shapes.vertices, frame);
    shapes.shapes.push_back(frame);
    shapes.fullWeights.push_back(100.0f);
    shapes.channels.emplace_back();
    InitializeChannel("smile", 0, 1, shapes.channels.back());
    mesh.SwapBlendShapeData(shapes);
    return mesh;
}

// The caller's node itself is linked, not a copy, so it must live as long as the link is needed.
// Component 1 of the new object is the listener.
Object& MeshTest::AddUser(Mesh& mesh, ListNode<Object>& node)
{
    Tovix::GameObject& go = NewGameObject("user", nullptr, true);
    gameObjects.push_back(&go);
    Object* listener = go.GetComponentPtrAtIndex(1);
    node.SetData(listener);
    mesh.GetObjectUsers().push_back(node);
    return *listener;
}

std::vector<std::string> MeshTest::MessagesReceived() const
{
    std::vector<std::string> names;
    for (const ReceivedMessage& m : ReceivedMessages())
        names.push_back(m.message);
    return names;
}

// Whole numbers of this size are exact in float, so tests can compare positions with ==.
std::vector<Vector3f> LinePositions(uint32_t count)
{
    std::vector<Vector3f> positions(count);
    for (uint32_t i = 0; i < count; ++i)
        positions[i] = Vector3f(float(i), 2.0f * float(i), -float(i));
    return positions;
}
