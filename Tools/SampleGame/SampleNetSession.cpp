/*
 * Gives a game object one NetworkView with a fixed scene number and no state synchronization,
 * installing a temporary network manager where there is none.
 */
#include "Tools/SampleGame/SampleNetSession.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"

bool AddSampleSessionView(Tovix::GameObject& go, std::vector<Object*>& made)
{
    Object* object = Object::Produce(ClassID(NetworkView), 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
        return false;
    // Recorded before the later steps can fail, so the caller knows the view even when the result
    // is false.
    made.push_back(object);
    object->Reset();
    NetworkView& view = static_cast<NetworkView&>(*object);
    Tovix::GameObject::AddComponentInternal(go, view);
    view.SetObserved(nullptr);
    view.SetStateSynchronization(NetworkView::kNoStateSynch);

    // Assigning an ID asks the network manager about its owner; the writer
    // has none while the level is built, so a blank one stands in meanwhile.
    NetworkManager* manager = GetNetworkManagerPtr();
    Object* standIn = nullptr;
    if (manager == nullptr)
    {
        standIn = Object::Produce(ClassID(NetworkManager), 0, kMemBaseObject, kCreateObjectDefault);
        if (standIn == nullptr)
            return false;
        SetManagerPtrInContext(ManagerContext::kNetworkManager, standIn);
    }
    NetworkViewID id;
    id.SetSceneID(kSampleSessionViewNumber);
    view.SetViewID(id);
    if (standIn != nullptr)
    {
        // The slot is cleared before the object is destroyed, so the context is not left pointing
        // at a dead manager. A manager that was already there is not touched.
        SetManagerPtrInContext(ManagerContext::kNetworkManager, nullptr);
        DestroySingleObject(standIn);
    }
    // Reads the ID back, so false also means that the view did not take it.
    return view.GetViewID() == id;
}
