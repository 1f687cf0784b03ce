#include "Runtime/Filters/Mesh/Tests/MeshTestSupport.h"

#include "Runtime/BaseClasses/MessageIdentifier.h"

#include <algorithm>

ListNode<Object>*& UnlinkWhenTold()
{
    static ListNode<Object>* node = nullptr;
    return node;
}

namespace
{
void RecordAndMaybeUnlink(void* receiver, int messageID, MessageData& data)
{
    RecordMessage(receiver, messageID, data);
    ListNode<Object>* node = UnlinkWhenTold();
    if (node != nullptr && node->GetData() == receiver)
        node->RemoveFromList();
}

void RegisterMeshHandlers()
{
    const int listener = ClassID(MeshRenderer);
    Tovix::GameObject::RegisterMessageHandler(listener, kDidModifyMesh, &RecordAndMaybeUnlink, kDidModifyMesh.parameterClassId);
    Tovix::GameObject::RegisterMessageHandler(listener, kDidModifyBounds, &RecordMessage, kDidModifyBounds.parameterClassId);
    Tovix::GameObject::RegisterMessageHandler(listener, kDidDeleteMesh, &RecordMessage, ClassID(Mesh));
}
const bool gRegistered = (SceneTestExtraHandlers() = &RegisterMeshHandlers, true);
} // namespace

void MeshTest::SetUp()
{
    StartSceneForTests();
    SetGfxDevice(&device);
    savedCaps = gGraphicsCaps;
    ReceivedMessages().clear();
}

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

Mesh& MeshTest::NewMesh(const char* name)
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->SetName(name);
    mesh->AwakeFromLoad(kDefaultAwakeFromLoad);
    meshes.push_back(mesh);
    return *mesh;
}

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

std::vector<Vector3f> LinePositions(uint32_t count)
{
    std::vector<Vector3f> positions(count);
    for (uint32_t i = 0; i < count; ++i)
        positions[i] = Vector3f(float(i), 2.0f * float(i), -float(i));
    return positions;
}
