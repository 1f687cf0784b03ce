/*
 * Routes the will-render message to the tree component: class setup registers a free function as
 * the handler, and that function casts the receiver back and calls the member. The member looks up
 * its game object and mesh renderer on every call, keeps nothing between calls, and does nothing
 * if either is missing.
 */
#include "Runtime/Terrain/Tree.h"

#include "External/tessaline/Library/FastPropertyName.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Wind/WindManager.h"

namespace
{
const int kSupportsOnWillRenderObject = 0x10;

void WillRenderObjectMessage(void* receiver, int, MessageData&)
{
    static_cast<Tree*>(receiver)->OnWillRenderObject();
}
} // namespace

Tree::Tree(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

Tree::~Tree() = default;

void Tree::InitializeClass()
{
    Tovix::GameObject::RegisterMessageHandler(ClassID(Tree), kOnWillRenderObject, &WillRenderObjectMessage,
                                              kNoParameter);
}

int Tree::CalculateSupportedMessages()
{
    return kSupportsOnWillRenderObject;
}

void Tree::OnWillRenderObject()
{
    Tovix::GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return;
    MeshRenderer* renderer = static_cast<MeshRenderer*>(go->QueryComponentExactTypeImplementation(ClassID(MeshRenderer)));
    if (renderer == nullptr)
        return;
    AABB bounds;
    renderer->GetWorldAABB(bounds);
    Vector4f wind = WindManager::GetInstance().ComputeWindForce(bounds);
    // Only the direction is turned into local space; wind.w passes through unchanged.
    const Vector3f local = go->GetTransform().InverseTransformDirection(Vector3f(wind.x, wind.y, wind.z));
    wind = Vector4f(local.x, local.y, local.z, wind.w);
    static const int kWindName = Tessaline::MakeFastPropertyName("_Wind").index;
    MaterialPropertyBlock& block = renderer->GetPropertyBlockRememberToUpdateHash();
    // The block is emptied before the one property goes in, so nothing set on it earlier survives.
    // The hash is recomputed last because it has to match the new content.
    block.Clear();
    block.AddPropertyVector(kWindName, wind);
    renderer->ComputeCustomPropertiesHash();
}

IMPLEMENT_OBJECT_SERIALIZE(Tree)
IMPLEMENT_CLASS_HAS_INIT(Tree)
