// Network instantiation and destruction, view-ID batches between client and
// server, scene view-ID checks and the look-ups from view ID to view.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/Transport/RakPeerInterface.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <vector>

// Instantiate packs a prefab's GUID, placement and freshly allocated view IDs into one bit stream,
// sends it, then hands the same stream to NetworkInstantiateImpl. Calls arriving through
// RPCNetworkInstantiate end there too, so local and remote clones are built by one path. The IDs
// come from batches that a client requests and the server grants, and the allocator's record of
// who owns an ID decides which instantiations and destroys the server accepts from a player.
// Look-up, destruction and scene ID checks walk the same two lists, m_Sources and
// m_NonSyncSources. Host calls and scripts can destroy objects, so what is needed afterwards is
// read beforehand or found again by ID.
static const ProfilerInformation kNetworkInstantiateSample("Network.Instantiate", kProfilerNetwork);

enum
{
    // Stands for the game object itself where a component index is expected, so the range check
    // against the component count has to let it through separately.
    kGameObjectComponentIndex = 255,
    // The fixed fields of the instantiation call before the view IDs: group,
    // GUID, component index, position, rotation, count.
    kInstantiateHeaderBits = 32 + 4 * 32 + 8 + 3 * 32 + 4 * 32 + 32,
    // A lower bound for one ID on the wire, used only to reject impossible counts. With 64 unread
    // bits a count of 4 passes (4 * 16 = 64) and a count of 5 is refused (80).
    kShortestViewIDBits = 16,
};

// Depth first: the game object's views in component order, then the children.
// Counting (set false) adds the views to count; setting gives each view the ID
// at the cursor while count lasts (count -1 when views outnumber the IDs).
static void GetSetNetworkViewIDs(Transform& transform, const NetworkViewID*& cursor, int& count, bool set)
{
    // The sender counts on the prefab and each receiver sets on its clone, so both must walk in
    // exactly this order. A different order on one peer would give the same ID to different views.
    Tovix::GameObject& go = transform.GetGameObject();
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        // Compares the exact class ID, so the cast below is valid for whatever gets past this
        // line.
        if (go.GetComponentClassIDAtIndex(i) != ClassID(NetworkView))
            continue;
        NetworkView& view = static_cast<NetworkView&>(go.GetComponentAtIndex(i));
        if (!set)
        {
            ++count;
            continue;
        }
        // The -1 stays to the end of the walk: every later view finds count below 1 and sets it to
        // -1 again. With 2 IDs and 3 views the count goes 2, 1, 0, -1; with 3 IDs and 2 views it
        // ends at 1. Zero therefore means an exact match.
        if (count < 1)
        {
            count = -1;
            return;
        }
        // The cursor is a reference shared by the whole recursion, so a child continues with the
        // ID after the last one its parent used. The counting pass never gets here, which is why
        // it may pass a null cursor.
        view.SetViewID(*cursor);
        ++cursor;
        --count;
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        GetSetNetworkViewIDs(transform.GetChild(i), cursor, count, set);
}

// Pre-order over the clone's hierarchy. OnNetworkInstantiate may destroy any
// part of it or change a child list: the walk holds transform IDs, takes a
// node's children once the node was told, and passes what is gone. An
// explicit stack, so that a deep hierarchy costs no native stack.
static void TellNetworkInstantiated(Transform& root, RakNetTime timestamp, const SystemAddress& sender)
{
    std::vector<int> waiting{root.GetInstanceID()};
    while (!waiting.empty())
    {
        const int id = waiting.back();
        waiting.pop_back();
        Transform* transform = FindLoadedTransform(id);
        // A node destroyed while it waited is dropped together with its subtree, since its
        // children were never pushed.
        if (transform == nullptr)
            continue;
        if (Tovix::GameObject* go = transform->GetGameObjectPtr(); go != nullptr && GetNetworkHostCalls().networkInstantiate)
        {
            GetNetworkHostCalls().networkInstantiate(*go, timestamp, sender);
            // The pointer from before the host call may dangle, so the transform is fetched again
            // by ID before its children are read.
            if ((transform = FindLoadedTransform(id)) == nullptr)
                continue;
        }
        // Pushed last to first because the stack pops from the back. Children A, B, C go in as C,
        // B, A, so A and its whole subtree are told before B.
        for (int i = transform->GetChildrenCount(); i-- > 0;)
            waiting.push_back(transform->GetChild(i).GetInstanceID());
    }
}

// The instantiation call's fields.
struct InstantiateCall
{
    uint32_t group = 0;
    TovixGUID guid;
    // Defaults to the game object; Instantiate overwrites it only when it was handed a component.
    uint8_t componentIndex = kGameObjectComponentIndex;
    Vector3f position;
    Quaternionf rotation;
    std::vector<NetworkViewID> viewIDs;
};

// Writes or reads depending on the packer's mode, so the two directions cannot drift apart. The
// order of these lines is the wire format, and group must stay first because RPCNetworkInstantiate
// reads it alone before parsing the rest. The count is a separate argument so that a reader can
// check it before sizing viewIDs.
static void SerializeCallHeader(BitstreamPacker& packer, InstantiateCall& call, uint32_t& count)
{
    packer.Serialize(call.group);
    for (uint32_t& word : call.guid.data)
        packer.Serialize(word);
    packer.Serialize(call.componentIndex);
    packer.Serialize(call.position, 0.0f);
    packer.Serialize(call.rotation, 0.0f);
    packer.Serialize(count);
}

// Reads a call; false when it is cut short. The view-ID count is bounded by
// what the remaining bits can hold before any storage is sized by it.
static bool ReadInstantiateCall(RakNet::BitStream& stream, InstantiateCall& call)
{
    BitstreamPacker packer(stream, true);
    uint32_t count = 0;
    SerializeCallHeader(packer, call, count);
    // A count taken from a truncated header means nothing, so errors are checked before it is
    // used.
    if (!packer.NoErrors())
        return false;
    // The product is formed in 64 bits because 32 would wrap: a count of 268435456 times 16 is
    // 2^32, which would become 0 and pass the check.
    if (uint64_t(count) * kShortestViewIDBits > stream.GetNumberOfUnreadBits())
        return false;
    call.viewIDs.resize(count);
    for (NetworkViewID& id : call.viewIDs)
        packer.Serialize(id);
    // The bound above assumes the shortest IDs, so a call with longer ones can still run out of
    // bits while they are read; this catches it.
    return packer.NoErrors();
}

// Returns the local clone, or its component matching the one passed in, and null when the call is
// refused or the clone does not survive its own scripts. All checks on the prefab come before any
// view ID is allocated, so a refused call uses up none.
Object* NetworkManager::Instantiate(Object& prefab, const Vector3f& position, const Quaternionf& rotation, uint32_t group)
{
    if (m_PeerType == kDisconnected)
    {
        NetworkError(nullptr, "Failed Network.Instantiate because we are not connected.");
        return nullptr;
    }
    Tovix::GameObject* go = nullptr;
    InstantiateCall call;
    call.group = group;
    call.position = position;
    call.rotation = rotation;
    if (prefab.IsDerivedFrom(ClassID(GameObject)))
        go = static_cast<Tovix::GameObject*>(&prefab);
    else if (prefab.IsDerivedFrom(ClassID(Component)) && static_cast<Tovix::Component&>(prefab).GetGameObjectPtr())
    {
        Tovix::Component& component = static_cast<Tovix::Component&>(prefab);
        go = component.GetGameObjectPtr();
        // The index is a position in the prefab's component list. Receivers apply it to their own
        // prefab, so it names the same component only if the order is the same there.
        call.componentIndex = uint8_t(go->GetComponentIndex(&component));
    }
    else
    {
        NetworkError(nullptr, "The prefab '%s' reference must be a component or game object.", prefab.GetName());
        return nullptr;
    }
    if (!GetAssetGUID(go->GetInstanceID(), call.guid))
    {
        NetworkError(nullptr, "The object %s must be a prefab in the project view.", go->GetName());
        return nullptr;
    }
    // The first pass only counts views, so that one ID can be allocated per view and the count
    // written ahead of the IDs.
    int count = 0;
    const NetworkViewID* none = nullptr;
    GetSetNetworkViewIDs(go->GetTransform(), none, count, false);
    call.viewIDs.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        call.viewIDs.push_back(AllocateViewID());

    RakNet::BitStream stream;
    BitstreamPacker packer(stream, false);
    uint32_t written = uint32_t(count);
    SerializeCallHeader(packer, call, written);
    for (NetworkViewID& id : call.viewIDs)
        packer.Serialize(id);
    // Sent before the local clone is made, so messages that the clone's scripts send while waking
    // are issued after the call that creates their views on the other peers.
    PerformRPC("__RPCNetworkInstantiate", 6, stream, count > 0 ? call.viewIDs[0] : NetworkViewID(), group);
    // The local read has to begin at the group field, wherever writing and sending left the read
    // pointer.
    stream.ResetReadPointer();
    return NetworkInstantiateImpl(stream, GetPlayerAddress(), GetTimestamp());
}

Object* NetworkManager::NetworkInstantiateImpl(RakNet::BitStream& parameters, const SystemAddress& sender,
                                               RakNetTime timestamp)
{
    // Every path must reach profiler_end at the bottom to close this sample. That is why failures
    // are chained as else branches; an early return would leave it open.
    profiler_begin(&kNetworkInstantiateSample, nullptr);
    Object* result = nullptr;
    InstantiateCall call;
    if (!ReadInstantiateCall(parameters, call))
        NetworkError(nullptr, "Network.Instantiate received a malformed call from %s", sender.ToString().c_str());
    else
    {
        AssetToPrefab::const_iterator found = m_AssetToPrefab.find(call.guid);
        Tovix::GameObject* prefab = found != m_AssetToPrefab.end() ? found->second.Get() : nullptr;
        // The missing entry is tested first because prefab is null in that case too and would
        // otherwise get the wrong message. The index test then admits 0 to 2 for a prefab with
        // three components, plus the value that means the game object.
        if (found == m_AssetToPrefab.end())
            NetworkError(nullptr, "Network.Instantiate on the receiving client failed because the asset couldn't be found in the project");
        else if (prefab == nullptr)
            NetworkError(nullptr, "Network.Instantiate sent component but found asset is not a prefab.");
        else if (call.componentIndex != kGameObjectComponentIndex && call.componentIndex >= prefab->GetComponentCount())
            NetworkError(nullptr, "Network.Instantiate component index is out of bounds.");
        else
        {
            Object& original = call.componentIndex == kGameObjectComponentIndex
                                   ? static_cast<Object&>(*prefab)
                                   : static_cast<Object&>(prefab->GetComponentAtIndex(call.componentIndex));
            // Filled while cloning and needed again by AwakeAndActivateClonedObjects, so it has to
            // live across both calls.
            TempRemapTable remap;
            result = InstantiateObject(original, call.position, call.rotation, remap);
            // The result may be a component, but view IDs and notifications concern the whole
            // clone, so its game object is fetched for them.
            Tovix::GameObject* cloneGO = result ? GetGameObjectPtr(*result) : nullptr;
            if (cloneGO)
            {
                const NetworkViewID* cursor = call.viewIDs.data();
                int count = int(call.viewIDs.size());
                // Done before the clone is activated, so its scripts already find the final view
                // IDs in Awake.
                GetSetNetworkViewIDs(cloneGO->GetTransform(), cursor, count, true);
                // A mismatch is only reported: the clone is kept, and views beyond the supplied
                // IDs keep the ID they were cloned with.
                if (count != 0)
                    NetworkError(nullptr, "Network.Instantiate received non-matching number of view id's as contained in prefab");
                // The clone's scripts (Awake, OnEnable, OnNetworkInstantiate)
                // may destroy it: what is returned is looked up again.
                const int resultID = result->GetInstanceID();
                // Taken before activation because cloneGO may not be valid afterwards. It is
                // separate from resultID, which can belong to a component other than the
                // transform.
                const int cloneID = cloneGO->GetTransform().GetInstanceID();
                AwakeAndActivateClonedObjects(remap);
                if (Transform* clone = FindLoadedTransform(cloneID))
                    TellNetworkInstantiated(*clone, timestamp, sender);
                // Yields null when a script destroyed the object, and RPCNetworkInstantiate then
                // treats the call as one that did not work.
                result = Object::IDToPointer(resultID);
            }
        }
    }
    profiler_end();
    return result;
}

// The stream is read three times, for the group, for the checks and for the instantiation, and
// then relayed, hence the resets of the read pointer between the steps.
void NetworkManager::RPCNetworkInstantiate(RPCParameters* parameters)
{
    NetworkManager& manager = GetNetworkManager();
    // The bit count is rounded up to whole bytes: 13 bits give (13 + 7) / 8 = 2 bytes. The write
    // offset then cuts the stream back to 13 bits, so that the padding cannot be read as data.
    RakNet::BitStream stream(parameters->input, (parameters->numberOfBitsOfData + 7) / 8);
    stream.SetWriteOffset(parameters->numberOfBitsOfData);
    uint32_t group = 0;
    stream.Read(group);
    // Returning here also skips the relay, so a call in a group closed to this sender goes no
    // further than the server.
    if (!manager.MayReceiveFromPlayer(parameters->sender, int(group)))
    {
        NetworkInfo(nullptr, "Network.Instantiate was ignored since the group of the network view is disabled.");
        return;
    }
    stream.ResetReadPointer();
    InstantiateCall call;
    if (!ReadInstantiateCall(stream, call))
    {
        NetworkError(nullptr, "Network.Instantiate received a malformed call from %s", parameters->sender.ToString().c_str());
        return;
    }
    // A client instantiates only with view IDs from its own batches; others'
    // would give it views that stand for another player's (or the host's).
    if (manager.IsServer())
    {
        const int player = manager.GetIndexFromSystemAddress(parameters->sender);
        // Every ID is checked before the second loop marks any as in use. If the third of three
        // IDs belongs to someone else, the call is refused with the first two still unmarked.
        for (const NetworkViewID& id : call.viewIDs)
        {
            if (manager.m_ViewIDAllocator.FindOwner(id) != player)
            {
                NetworkError(nullptr, "Network.Instantiate from player %d was refused: view ID '%s' is not one of its own.",
                             player, id.ToString().c_str());
                return;
            }
        }
        for (const NetworkViewID& id : call.viewIDs)
            manager.m_ViewIDAllocator.NoteInUse(id);
    }
    stream.ResetReadPointer();
    const bool instantiated = manager.NetworkInstantiateImpl(stream, parameters->sender, parameters->remoteTimestamp) != nullptr;
    stream.ResetReadPointer();
    // Passed on either way (the others may have the prefab); kept for later
    // joiners only when it worked here, so failed calls cannot fill the buffer.
    manager.PeformRPCRelayAll(parameters->functionName, instantiated ? 6 : 2, NetworkViewID(), group,
                              parameters->remoteTimestamp, parameters->sender, stream);
}

// Destroys the local object first and then tells the other peers. The ID is written to the stream
// after the destroy, so the argument must not refer to storage inside the view;
// DestroyPlayerObjects passes copies.
void NetworkManager::DestroyDelayed(const NetworkViewID& viewID)
{
    if (m_DebugLevel >= 1)
        LogString(Format("Destroying object with view ID '%s'", viewID.ToString().c_str()).c_str());
    NetworkView* view = ViewIDToNetworkView(viewID);
    if (view == nullptr)
    {
        ErrorString("Couldn't destroy object because the associate network view was not found");
        return;
    }
    // Read now because the view may be gone once the host call returns, and the message still
    // needs the group.
    const uint32_t group = view->GetGroup();
    if (GetNetworkHostCalls().destroyObject)
        GetNetworkHostCalls().destroyObject(view->GetGameObject());
    m_MessageStream.Reset();
    viewID.Write(m_MessageStream);
    // A client tells only the server, whose RPCNetworkDestroy checks ownership and passes the
    // request on; the server itself broadcasts directly.
    if (IsClient())
    {
        if (const PlayerTable* server = GetPlayerEntry(0))
            PerformRPCSpecificTarget("__RPCNetworkDestroy", *server, m_MessageStream, group);
    }
    else
        BroadcastRPC("__RPCNetworkDestroy", &m_MessageStream, HIGH_PRIORITY, UNASSIGNED_SYSTEM_ADDRESS, nullptr, group);
}

void NetworkManager::RPCNetworkDestroy(RPCParameters* parameters)
{
    NetworkManager& manager = GetNetworkManager();
    RakNet::BitStream stream(parameters->input, (parameters->numberOfBitsOfData + 7) / 8);
    stream.SetWriteOffset(parameters->numberOfBitsOfData);
    NetworkViewID viewID;
    viewID.Read(stream);
    NetworkLog(nullptr, "Network destroying view ID '%s'", viewID.ToString().c_str());
    // The server accepts a client's destroy only for views that client owns.
    if (manager.IsServer())
    {
        const int player = manager.GetIndexFromSystemAddress(parameters->sender);
        if (manager.m_ViewIDAllocator.FindOwner(viewID) != player)
        {
            NetworkError(nullptr, "Player %d tried to destroy the network view '%s' it does not own; the request was refused.",
                         player, viewID.ToString().c_str());
            return;
        }
    }
    NetworkView* view = manager.ViewIDToNetworkView(viewID);
    // Stays 0 when the view is not found here. The server relays the request even then, since
    // other peers may still have the object.
    uint32_t group = 0;
    if (view)
    {
        group = view->GetGroup();
        if (GetNetworkHostCalls().destroyObject)
            GetNetworkHostCalls().destroyObject(view->GetGameObject());
    }
    else
        NetworkError(nullptr, "Couldn't perform remote Network.Destroy because the network view '%s' could not be located.",
                     viewID.ToString().c_str());
    if (manager.IsServer())
    {
        // Reading the view ID moved the read pointer, so it goes back to the start before the same
        // stream is sent on.
        stream.ResetReadPointer();
        manager.BroadcastRPC("__RPCNetworkDestroy", &stream, HIGH_PRIORITY, parameters->sender, nullptr, group);
    }
}

// Finds a player's objects through the allocator's owner of each view ID, so objects without a
// network view are not touched.
void NetworkManager::DestroyPlayerObjects(int player)
{
    if (IsClient() && player != m_PlayerID)
    {
        NetworkError(nullptr, "A client can only destroy his own player objects, %d is a remote player", player);
        return;
    }
    NetworkInfo(nullptr, "Destroying objects belonging to player %d", player);
    // Gather first: destroyed views leave the lists.
    std::vector<NetworkViewID> owned;
    for (NetworkViewList* list : {&m_Sources, &m_NonSyncSources})
        for (NetworkViewNode* node = list->front(); node != list->end(); node = node->GetNext())
            if (m_ViewIDAllocator.FindOwner(node->GetData()->GetViewID()) == player)
                owned.push_back(node->GetData()->GetViewID());
    // Each ID is looked up anew. If its view already went with an earlier object, DestroyDelayed
    // reports it as not found and sends nothing.
    for (const NetworkViewID& id : owned)
        DestroyDelayed(id);
    if (owned.empty())
        LogString(Format("No objects for the given player ID were deleted %d", player).c_str());
}

// Tops up the pool first and then takes an ID from it. Returns the unassigned ID when the pool is
// empty, so a caller that must have a usable one has to compare.
NetworkViewID NetworkManager::AllocateViewID()
{
    // At most the largest reserve's worth: the setter bounds the minimum.
    const int batches = m_ViewIDAllocator.ShouldRequestMoreBatches();
    if (batches != 0)
    {
        if (IsClient())
        {
            // Counts batches that are asked for but not yet here. For two batches this adds 2, and
            // each answer takes 1 off in RPCReceiveViewIDBatch. The answers come later, so the
            // allocation below draws on what the client already holds.
            m_ViewIDAllocator.AddRequestedBatches(batches);
            for (int i = 0; i < batches; ++i)
                if (!m_Peer->RPC("__RPCRequestViewIDBatch", nullptr, HIGH_PRIORITY, RELIABLE_ORDERED, 0, m_ServerAddress,
                                 false, nullptr, UNASSIGNED_NETWORK_ID, nullptr))
                    ErrorString("Failed to request view id batch");
        }
        else
        {
            // The server grants itself batches directly, so the new IDs are ready for the
            // allocation below in the same call.
            for (int i = 0; i < batches; ++i)
                m_ViewIDAllocator.FeedAvailableBatchOnServer(m_ViewIDAllocator.AllocateBatch(m_PlayerID));
        }
    }
    const NetworkViewID id = m_ViewIDAllocator.AllocateViewID();
    if (id == NetworkViewID())
        ErrorString("Failed to allocate view id because no NetworkView's were available to allocate from. You should increase the minimum client NetworkViewID count.");
    NetworkInfo(nullptr, "Allocating view ID %s.\n", id.ToString().c_str());
    return id;
}

void NetworkManager::RPCRequestViewIDBatch(RPCParameters* parameters)
{
    NetworkManager& manager = GetNetworkManager();
    const int player = manager.GetIndexFromSystemAddress(parameters->sender);
    if (player == -1)
    {
        NetworkError(nullptr, "Failed to send RPC batch to because he is not in the player list!");
        return;
    }
    // What a player holds unused is bounded, not what it was ever given: a
    // client that takes its IDs is served however long the game runs, one
    // that asks without end is refused before it exhausts the ID space or
    // the host's memory. Logged once each time the refusals start.
    if (!manager.m_ViewIDAllocator.MayGrantBatchTo(player))
    {
        // insert reports true only for a player not yet in the set, and a granted request removes
        // the player again. For refused, refused, granted, refused, the error is logged at the
        // first and the fourth request.
        if (manager.m_BatchRequestsRefused.insert(player).second)
            NetworkError(nullptr,
                         "Player %d holds more than %d view IDs it has not used and asked for more view ID batches; its further requests are refused.",
                         player, kMaxMinimumAllocatableViewIDs);
        return;
    }
    manager.m_BatchRequestsRefused.erase(player);
    // Allocating in the player's name is what later lets FindOwner match these IDs to that player
    // when it instantiates or destroys.
    const uint32_t batch = manager.m_ViewIDAllocator.AllocateBatch(player);
    RakNet::BitStream answer;
    answer.Write(batch);
    if (manager.m_Peer->RPC("__RPCReceiveViewIDBatch", &answer, HIGH_PRIORITY, RELIABLE_ORDERED, 0, parameters->sender,
                            false, nullptr, UNASSIGNED_NETWORK_ID, nullptr))
        NetworkLog(nullptr, "Sent batch %d of size %d to %d\n", int(batch), manager.m_ViewIDAllocator.GetBatchSize(), player);
    else
        NetworkError(nullptr, "Failed to send RPC batch to client!");
}

void NetworkManager::RPCReceiveViewIDBatch(RPCParameters* parameters)
{
    NetworkManager& manager = GetNetworkManager();
    RakNet::BitStream stream(parameters->input, (parameters->numberOfBitsOfData + 7) / 8);
    stream.SetWriteOffset(parameters->numberOfBitsOfData);
    uint32_t batch = 0;
    // Batches come from the server; a server hands them out and takes none.
    if (manager.IsServer() || !stream.Read(batch) || parameters->sender != manager.m_ServerAddress)
    {
        NetworkError(nullptr, "Failed receiving RPC batch index");
        return;
    }
    manager.m_ViewIDAllocator.FeedAvailableBatchOnClient(batch);
    // Settles one of the requests that AllocateViewID counted, and only for an accepted batch.
    manager.m_ViewIDAllocator.AddRequestedBatches(-1);
}

// Returns one more than the highest scene ID in use: 3 and 7 give 8, and the gaps are not filled.
// Nothing is reserved, so the ID must be set on a registered view before the next call, or that
// call returns the same one.
NetworkViewID NetworkManager::AllocateSceneViewID()
{
    uint32_t highest = 0;
    for (NetworkViewNode* node = m_AllSources.front(); node != m_AllSources.end(); node = node->GetNext())
    {
        const NetworkViewID& id = node->GetData()->GetViewID();
        if (id.IsSceneID() && id.m_ID > highest)
            highest = id.m_ID;
    }
    NetworkViewID id;
    // With no scene views this gives 1, so numbering starts above 0, which ValidateSceneViewID
    // rejects.
    id.SetSceneID(highest + 1);
    return id;
}

// Returns the given ID if it is a nonzero scene ID that no other listed view holds, otherwise a
// new one. It does not change the view; the caller has to assign the result.
NetworkViewID NetworkManager::ValidateSceneViewID(NetworkView* view, const NetworkViewID& viewID)
{
    bool valid = viewID.IsSceneID() && viewID.m_ID != 0;
    // The view itself is skipped, since it may already carry this ID. If another view also has 5,
    // then 5 is refused and the view gets the next free number at the top.
    for (NetworkViewList* list : {&m_Sources, &m_NonSyncSources})
        for (NetworkViewNode* node = list->front(); valid && node != list->end(); node = node->GetNext())
            if (node->GetData() != view && node->GetData()->GetViewID() == viewID)
                valid = false;
    if (valid)
        return viewID;
    LogString(Format("Fixing invalid scene view ID %s", viewID.ToString().c_str()).c_str());
    return AllocateSceneViewID();
}

// A linear search over both lists that returns the first match. A miss is logged as an error, so
// this is no silent test for whether an ID exists, and callers must handle null.
NetworkView* NetworkManager::ViewIDToNetworkView(const NetworkViewID& viewID)
{
    for (NetworkViewList* list : {&m_Sources, &m_NonSyncSources})
        for (NetworkViewNode* node = list->front(); node != list->end(); node = node->GetNext())
            if (node->GetData()->GetViewID() == viewID)
                return node->GetData();
    ErrorString(Format("View ID %s not found during lookup. Strange behaviour may occur", viewID.ToString().c_str()).c_str());
    return nullptr;
}

NetworkViewID NetworkManager::NetworkViewToViewID(NetworkView* view)
{
    // A null view maps to the unassigned ID, so callers need no check of their own.
    return view ? view->GetViewID() : NetworkViewID();
}
