/*
 * Carries the state of one observed component and the remote calls of its view between machines.
 * Send sorts the player rows into those that already have an initial state and those that need
 * one, packs at most one message for each set and sends it directly or through the proxy. Pack and
 * Unpack both go through SerializeObserved, so writer and reader follow the same field order. In
 * delta mode m_LastPackState and m_LastUnpackState hold the base of the next difference, and an
 * initial state must come before updates. Scope and initial-state flags are indexed by a player's
 * initIndex.
 */
#include "Runtime/Network/NetworkView.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Interfaces/IAnimationStateNetworkProvider.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Network/ScriptRPC.h"
#include "Runtime/Network/Transport/MessageIdentifiers.h"
#include "Runtime/Network/Transport/RakPeerInterface.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>
#include <vector>

NetworkHostCalls& GetNetworkHostCalls()
{
    static NetworkHostCalls calls;
    return calls;
}

void NetworkView::InitializeClass()
{
    InstallScriptRPCCalls();
}

void NetworkView::CleanupClass()
{
}

NetworkView::NetworkView(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Group(0)
    , m_StateSynchronization(kReliableDeltaCompressed)
    , m_Node(this)
    , m_AllNode(this)
    , m_HasReceivedInitialState(false)
    , m_LoggedRefusedState(false)
{
    m_OwnerAddress.binaryAddress = 0;
}

NetworkView::~NetworkView()
{
    // Both nodes can sit in lists outside the view; left there, they would lead to a destroyed
    // object.
    m_Node.RemoveFromList();
    m_AllNode.RemoveFromList();
}

// Besides the base class's data only these three fields are transferred. Group, scope, owner and
// the delta bases are not part of it.
template<class TransferFunction>
void NetworkView::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_StateSynchronization, "m_StateSynchronization");
    transfer.Transfer(m_Observed, "m_Observed");
    transfer.Transfer(m_ViewID, "m_ViewID", 16);
}

void NetworkView::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return;
    manager->AddAllNetworkView(m_AllNode);
    if (GetGameObjectPtr() && GetGameObject().IsActive())
        SetupSceneViewID();
    if ((mode & kDidLoadFromDisk) && m_ViewID.IsSceneID())
        m_ViewID.ReplaceLevelPrefix(uint32_t(manager->GetLevelPrefix()));
}

void NetworkView::SetupSceneViewID()
{
    if (IsWorldPlaying())
        return;
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return;
    // A default-constructed ID means that none was assigned. An existing one is passed to the
    // manager, which returns the ID to use, so it may differ from the old one.
    if (m_ViewID == NetworkViewID())
    {
        if (manager->GetDebugLevel() > 0)
            LogString("Allocating scene view ID to new object");
        m_ViewID = manager->AllocateSceneViewID();
    }
    else
        m_ViewID = manager->ValidateSceneViewID(this, m_ViewID);
}

void NetworkView::Reset()
{
    Super::Reset();
    if (m_Observed.Get() == nullptr && GetGameObjectPtr())
        m_Observed = GetGameObject().QueryComponentTransform();
}

void NetworkView::AddToManager()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return;
    // One node serves both lists, so the mode at this moment decides which one the view is in. A
    // later change of m_StateSynchronization does not move the view until it is added again.
    if (m_StateSynchronization != kNoStateSynch)
        manager->AddNetworkView(m_Node);
    else
        manager->AddNonSyncNetworkView(m_Node);
}

void NetworkView::RemoveFromManager()
{
    m_Node.RemoveFromList();
}

void NetworkView::SetObserved(Tovix::Component* component)
{
    m_Observed = component;
}

Tovix::Component* NetworkView::GetObserved()
{
    return m_Observed.Get();
}

void NetworkView::SetGroup(unsigned group)
{
    if (group >= 32)
    {
        ErrorString("Groups must be between 0 and 31.");
        return;
    }
    m_Group = group;
}

void NetworkView::SetViewID(const NetworkViewID& viewID)
{
    NetworkManager& manager = GetNetworkManager();
    NetworkLog(this, "Assigning a view ID: old view ID '%s', new view ID '%s'\n", m_ViewID.ToString().c_str(),
               viewID.ToString().c_str());
    // The owner is this machine if it allocated the ID. For other IDs the server looks up the
    // owner through its player index, while a client stores 0.
    if (manager.WasViewIdAllocatedByMe(viewID))
        m_OwnerAddress = manager.GetPlayerAddress();
    else if (manager.IsServer())
    {
        m_OwnerAddress = manager.GetSystemAddressFromIndex(manager.GetNetworkViewIDOwner(viewID));
        manager.NoteViewIDInUse(viewID); // the player has taken it: it may be given more
    }
    else
        m_OwnerAddress.binaryAddress = 0;
    // Players already numbered get an entry that is in scope, and existing entries keep their
    // value: with 2 entries and 4 indices in use, entries 2 and 3 are added as true.
    const size_t indices = size_t(manager.GetUsedInitIndexCount());
    if (m_Scope.size() < indices)
        m_Scope.resize(indices, true);
    m_ViewID = viewID;
}

static const char* ScopeText(bool inScope)
{
    return inScope ? "in" : "out of";
}

void NetworkView::SetScope(unsigned initIndex, bool inScope)
{
    if (initIndex < m_Scope.size())
    {
        m_Scope[initIndex] = inScope;
        NetworkInfo(this, "Scope index %d is now %s scope for %s", int(initIndex), ScopeText(inScope), m_ViewID.ToString().c_str());
        return;
    }
    // Indices skipped by the growth come out of scope: with 1 entry, setting index 4 adds 1 to 3
    // as false and then stores the given value at 4.
    m_Scope.resize(size_t(initIndex) + 1, false);
    m_Scope[initIndex] = inScope;
    NetworkInfo(this, "New scope index %d is now %s scope for %s", int(initIndex), ScopeText(inScope), m_ViewID.ToString().c_str());
}

bool NetworkView::SetPlayerScope(int player, bool inScope)
{
    const PlayerTable* row = GetNetworkManager().GetPlayerEntry(player);
    // A row with initIndex -1 has no slot in m_Scope; converted to unsigned it would ask SetScope
    // for over four billion entries.
    if (row == nullptr || row->initIndex == -1)
    {
        NetworkError(this, "Player index %d not found when setting scope in network view %s", player, m_ViewID.ToString().c_str());
        return false;
    }
    SetScope(unsigned(row->initIndex), inScope);
    return true;
}

// An index not seen before is put in scope by the question itself, so the call can change m_Scope.
bool NetworkView::CheckScope(unsigned initIndex)
{
    if (initIndex >= m_Scope.size())
        SetScope(initIndex, true);
    return m_Scope[initIndex];
}

void NetworkView::SetInitState(unsigned initIndex, bool isSet)
{
    if (initIndex < m_InitState.size())
    {
        m_InitState[initIndex] = isSet;
        NetworkInfo(this, "Initial state being sent to index %d", int(initIndex));
        return;
    }
    // A missing entry already reads as not set in GetInitStateStatus, so there is nothing to
    // store.
    if (!isSet)
        return;
    m_InitState.resize(size_t(initIndex) + 1, false);
    m_InitState[initIndex] = true;
}

bool NetworkView::GetInitStateStatus(unsigned initIndex) const
{
    return initIndex < m_InitState.size() && m_InitState[initIndex];
}

// With the flags gone, the next Send treats each player it serves as new and sends an initial
// state again.
void NetworkView::ClearInitStateAndOwner()
{
    m_InitState.clear();
    m_OwnerAddress.binaryAddress = 0;
}

// The kinds of observed component that carry state.
enum ObservedKind
{
    kObservedNone,
    kObservedRigidbody,
    kObservedTransform,
    kObservedAnimation,
    kObservedScript,
    kObservedUnsupported
};

// Null and unsupported are kept apart because Pack gives up silently on the first and logs an
// error for the second.
static ObservedKind Classify(Tovix::Component* observed)
{
    if (observed == nullptr)
        return kObservedNone;
    if (observed->IsDerivedFrom(54))
        return kObservedRigidbody;
    if (observed->IsDerivedFrom(ClassID(Transform)))
        return kObservedTransform;
    if (observed->IsDerivedFrom(111))
        return kObservedAnimation;
    if (observed->IsDerivedFrom(114))
        return kObservedScript;
    return kObservedUnsupported;
}

enum { kStackScratchBytes = 2000 };

// Received state beyond this is refused: a float there has no fraction left
// and no level is that large, so only a broken or hostile peer sends it. A
// NaN or an infinity would spread to everything the object touches.
static const float kMaxStateMagnitude = 1e7f;

static bool IsSaneState(float value)
{
    return IsFinite(value) && std::fabs(value) <= kMaxStateMagnitude;
}

static bool IsSaneState(const Vector3f& v)
{
    return IsSaneState(v.x) && IsSaneState(v.y) && IsSaneState(v.z);
}

static bool IsSaneState(const Quaternionf& q)
{
    return IsUsableRotation(q) && IsSaneState(q.x) && IsSaneState(q.y) && IsSaneState(q.z) && IsSaneState(q.w);
}

// Reading and writing share one sequence of Serialize calls, so a change of order or type changes
// the message on both sides. For the rigid body, transform and animation, the values read are all
// checked before the component is touched, so a refused message applies nothing. The refused flag
// is written only when reading, which is why Pack may pass null. The result matters to the writer,
// where false means that there is nothing new to send.
bool NetworkView::SerializeObserved(BitstreamPacker& packer, NetworkMessageInfo& info, bool reading, bool* refused)
{
    Tovix::Component* observed = m_Observed.Get();
    switch (Classify(observed))
    {
    case kObservedRigidbody:
    {
        IPhysics* physics = GetIPhysics();
        if (physics == nullptr)
            return false;
        Rigidbody& body = reinterpret_cast<Rigidbody&>(*observed);
        IPhysics::RigidBodyState state;
        std::memset(static_cast<void*>(&state), 0, sizeof(state));
        if (!reading)
            physics->GetRigidBodyState(body, &state);
        packer.Serialize(state.position, 0.00001f);
        packer.Serialize(state.rotation, 0.0001f);
        packer.Serialize(state.velocity, 0.00001f);
        packer.Serialize(state.angularVelocity, 0.00001f);
        if (reading)
        {
            if (!(IsSaneState(state.position) && IsSaneState(state.rotation) && IsSaneState(state.velocity) &&
                  IsSaneState(state.angularVelocity)))
            {
                *refused = true;
                return false;
            }
            physics->SetRigidBodyState(body, state);
        }
        return packer.HasChanged();
    }
    case kObservedTransform:
    {
        Transform& transform = static_cast<Transform&>(*observed);
        Vector3f position = transform.GetLocalPosition();
        Quaternionf rotation = transform.GetLocalRotation();
        Vector3f scale = transform.GetLocalScale();
        packer.Serialize(position, 0.00001f);
        packer.Serialize(rotation, 0.0001f);
        packer.Serialize(scale, 0.00001f);
        if (reading)
        {
            if (!(IsSaneState(position) && IsSaneState(rotation) && IsSaneState(scale)))
            {
                *refused = true;
                return false;
            }
            transform.SetLocalTRS(position, rotation, scale);
        }
        return packer.HasChanged();
    }
    case kObservedAnimation:
    {
        IAnimationStateNetworkProvider* provider = GetIAnimationStateNetworkProvider();
        if (provider == nullptr)
            return false;
        Animation& animation = reinterpret_cast<Animation&>(*observed);
        // The count is not sent. Each machine uses that of its own animation, so the two must
        // agree or the reader takes more or fewer values than were written.
        const int count = provider->GetNetworkAnimationStateCount(animation);
        if (count <= 0)
            return false;
        AnimationStateForNetwork stackStates[kStackScratchBytes / sizeof(AnimationStateForNetwork)];
        std::vector<AnimationStateForNetwork> heapStates;
        AnimationStateForNetwork* states = stackStates;
        // Few states use the stack, many the heap; the margin of 15 bytes switches slightly early.
        // If a state took 12 bytes, the array would hold 166: 165 states give 1995 and stay on the
        // stack, 166 give 2007 and go to the heap.
        if (size_t(count) * sizeof(AnimationStateForNetwork) + 15 >= kStackScratchBytes)
        {
            heapStates.resize(size_t(count));
            states = heapStates.data();
        }
        if (!reading)
            provider->GetNetworkAnimationState(animation, states, count);
        else
            std::memset(states, 0, size_t(count) * sizeof(AnimationStateForNetwork));
        for (int i = 0; i < count; ++i)
        {
            packer.Serialize(states[i].enabled);
            packer.Serialize(states[i].weight, 0.01f);
            packer.Serialize(states[i].time, 0.01f);
        }
        if (reading)
        {
            // The whole list is checked before any of it is applied, so one bad value cannot leave
            // the animation half updated.
            for (int i = 0; i < count; ++i)
            {
                if (!IsSaneState(states[i].weight) || !IsSaneState(states[i].time))
                {
                    *refused = true;
                    return false;
                }
            }
            provider->SetNetworkAnimationState(animation, states, count);
        }
        return packer.HasChanged();
    }
    case kObservedScript:
        if (GetNetworkHostCalls().serializeScript)
            return GetNetworkHostCalls().serializeScript(*observed, packer, info);
        return false;
    default:
        return false;
    }
}

bool NetworkView::Pack(RakNet::BitStream& stream, std::vector<char>* newState, const char* previousState, int previousSize,
                       unsigned char messageID)
{
    Tovix::Component* observed = m_Observed.Get();
    const ObservedKind kind = Classify(observed);
    // Both early returns come before the stream is reset, so the caller's stream is left as it
    // was; Send relies on an empty stream to see that nothing was packed.
    if (kind == kObservedNone)
        return false;
    if (kind == kObservedUnsupported)
    {
        NetworkError(this, "Network View synchronization of  %s is not supported. Pack the state manually from a script.",
                     observed->GetClassName().c_str());
        return false;
    }
    NetworkManager& manager = GetNetworkManager();
    stream.Reset();
    // Header order: for a client using the proxy the wrapper ID first, then the timestamp ID and
    // the 64-bit time, the message ID, the view ID and the state. The reader must take them in the
    // same order.
    if (manager.IsClient() && manager.GetUseProxy())
        stream.Write(uint8_t(kMsgProxiedClientMessage));
    stream.Write(uint8_t(ID_TIMESTAMP));
    stream.Write(uint64_t(manager.GetTimestamp()));
    stream.Write(uint8_t(messageID));
    m_ViewID.Write(stream);
    BitstreamPacker packer(stream, newState, previousState, previousSize, false);
    NetworkMessageInfo info;
    info.viewID = m_ViewID;
    return SerializeObserved(packer, info, false, nullptr);
}

void NetworkView::Unpack(RakNet::BitStream& stream, NetworkMessageInfo& info, unsigned char messageID)
{
    const bool initial = messageID == kMsgInitialState;
    // A delta needs a base: without an accepted initial state there is nothing to which the update
    // could be applied.
    if (!initial && m_StateSynchronization == kReliableDeltaCompressed && !m_HasReceivedInitialState)
    {
        NetworkError(this, "Received state update for view ID %s but no initial state has ever been sent. Ignoring message.\n",
                     m_ViewID.ToString().c_str());
        return;
    }
    // An initial state is read against nothing; a refused message leaves
    // every base as it was, so the next one reads as if it never came.
    std::vector<char> newState;
    BitstreamPacker packer(stream, true);
    // A delta-mode message is read against the last accepted state and recorded into newState; an
    // initial one starts with no base. The other modes keep no base, so each message stands alone.
    if (m_StateSynchronization == kReliableDeltaCompressed)
        packer.Init(stream, &newState, initial ? nullptr : m_LastUnpackState.data(),
                    initial ? 0 : int(m_LastUnpackState.size()), true);
    else
        packer.Init(stream, nullptr, nullptr, 0, true);
    Tovix::Component* observed = m_Observed.Get();
    const ObservedKind kind = Classify(observed);
    if (kind == kObservedNone)
        DebugStringToFile("Receiving state for an object whose network view exists but the observed object no longer exists",
                          0, __FILE__, __LINE__, kLogModeLog, GetInstanceID());
    else if (kind == kObservedUnsupported)
        DebugStringToFile("Network View synchronization error. Received packet but the observed class is not supported as a synchronization type",
                          0, __FILE__, __LINE__, kLogModeError, GetInstanceID());
    else
    {
        // A script reading the state may destroy this view: nothing of it is
        // touched afterwards then.
        const int selfID = GetInstanceID();
        bool refused = false;
        SerializeObserved(packer, info, true, &refused);
        if (Object::IDToPointer(selfID) != this)
            return;
        if (refused)
        {
            if (!m_LoggedRefusedState)
                NetworkError(this, "State for view ID %s from player %d was dropped: it holds a value that is not finite or beyond 1e7. Later ones for this view are dropped without a message.",
                             m_ViewID.ToString().c_str(), info.sender);
            m_LoggedRefusedState = true;
            return;
        }
    }
    // Reached only when the state was not refused, so in delta mode a dropped first initial state
    // still blocks the updates that follow.
    if (initial)
        m_HasReceivedInitialState = true;
    NetworkLog(this, "Received state update for view ID %s\n", m_ViewID.ToString().c_str());
    m_LastUnpackState.swap(newState);
}

// The proxy gets the destination first and the complete message after it, and the packet goes to
// the proxy's address, not the player's. relayLog is a format and must hold exactly one %s, for
// the destination.
void NetworkView::SendRelayed(const RakNet::BitStream& message, const SystemAddress& destination,
                              PacketReliability reliability, const char* failure, const char* relayLog)
{
    NetworkManager& manager = GetNetworkManager();
    RakNet::BitStream wrapped;
    wrapped.Write(uint8_t(kMsgProxyRelayPrefix));
    wrapped.Write(destination);
    wrapped.Write(message);
    NetworkLog(this, relayLog, destination.ToString().c_str());
    if (!manager.GetPeer()->Send(&wrapped, HIGH_PRIORITY, reliability, 0, manager.GetProxyAddress(), false))
        NetworkError(this, "%s", failure);
}

// With broadcast, target is the one address left out; without it, the only one served. Of players
// A, B and C with target A, broadcast reaches B and C, the other call A alone. Scope and, except
// on a client, MaySendToPlayer can still drop a row.
void NetworkView::Send(const SystemAddress& target, bool broadcast)
{
    NetworkManager& manager = GetNetworkManager();
    const NetworkManager::PlayerAddresses rows = manager.GetPlayerAddresses();
    std::vector<const PlayerTable*> updates, initials;
    for (const PlayerTable& row : rows)
    {
        const bool matches = broadcast ? row.playerAddress != target : row.playerAddress == target;
        if (!matches)
            continue;
        if (!manager.IsClient() && !manager.MaySendToPlayer(row.playerAddress, int(m_Group)))
            continue;
        const unsigned index = unsigned(row.initIndex < 0 ? 0 : row.initIndex);
        if (index >= m_Scope.size())
            SetScope(index, true);
        else if (!m_Scope[index])
            continue;
        if (GetInitStateStatus(index))
            updates.push_back(&row);
        else
        {
            initials.push_back(&row);
            SetInitState(index, true);
        }
    }
    RakPeerInterface* peer = manager.GetPeer();
    RakNet::BitStream message;
    const bool delta = m_StateSynchronization == kReliableDeltaCompressed;
    // Packing runs the observing script's OnSerializeNetworkView, which may
    // destroy this view: after each pack it is looked up again, and the send
    // ends when it is gone.
    const int selfID = GetInstanceID();
    const auto gone = [this, selfID] { return Object::IDToPointer(selfID) != this; };
    const char* broadcastText = broadcast ? "on" : "off";
    // Updates go out before initial states because in delta mode both use m_LastPackState. If x
    // was 1 in the base and is now 5, packing the initial state first would make the base 5; the
    // update would then find no change and the older players would stay at 1.
    if (!updates.empty())
    {
        std::vector<char> newState;
        bool changed;
        if (delta)
        {
            newState.reserve(m_LastPackState.capacity());
            changed = Pack(message, &newState, m_LastPackState.data(), int(m_LastPackState.size()), kMsgStateUpdate);
        }
        else
            changed = Pack(message, nullptr, nullptr, 0, kMsgStateUpdate);
        if (gone())
            return;
        if (changed)
        {
            // Each delta builds on the one before, so none may be lost or overtaken. A full state
            // replaces the last one, so a lost packet does no lasting harm and late ones are
            // dropped.
            const PacketReliability reliability = delta ? RELIABLE_ORDERED : UNRELIABLE_SEQUENCED;
            for (const PlayerTable* row : updates)
            {
                if (row->relayed)
                    SendRelayed(message, row->playerAddress, reliability, "Failed to send relayed state update",
                                "Sending state update relay message through proxy, destination is %s");
                else if (!peer->Send(&message, HIGH_PRIORITY, reliability, 0, row->playerAddress, false))
                    NetworkError(this, "Failed to send state update");
            }
            NetworkLog(this, "Sending generic state update, broadcast %s, view ID '%s'\n", broadcastText, m_ViewID.ToString().c_str());
            if (delta)
                m_LastPackState.swap(newState);
        }
    }
    if (!initials.empty())
    {
        std::vector<char> newState;
        // The stream may still hold the update. Pack leaves it untouched when it gives up early,
        // so without this reset the old update could be sent as an initial state.
        message.Reset();
        if (delta)
            Pack(message, &newState, nullptr, 0, kMsgInitialState);
        else
            Pack(message, nullptr, nullptr, 0, kMsgInitialState);
        if (gone())
            return;
        // Pack's result is ignored: a new player needs the state even when nothing changed. Only a
        // stream left empty, because the observed component is gone or unsupported, stops the
        // send.
        if (message.GetNumberOfBitsUsed() > 0)
        {
            // Reliable and ordered in each mode, on the same channel 0 as the delta updates, so
            // the initial state arrives before the updates that need it.
            for (const PlayerTable* row : initials)
            {
                if (row->relayed)
                    SendRelayed(message, row->playerAddress, RELIABLE_ORDERED, "Failed to send relayed initial update",
                                "Sending initial state relay message through proxy, destination is %s");
                else if (!peer->Send(&message, HIGH_PRIORITY, RELIABLE_ORDERED, 0, row->playerAddress, false))
                    NetworkError(this, "Failed to send initial update");
            }
            NetworkLog(this, "Sending generic initial state update, broadcast %s, view ID '%s'\n", broadcastText,
                       m_ViewID.ToString().c_str());
        }
        if (delta)
            m_LastPackState.swap(newState);
    }
}

bool NetworkView::MayCallRPC(const std::string& name)
{
    NetworkManager& manager = GetNetworkManager();
    if (manager.GetPeerType() == kDisconnected)
    {
        NetworkError(this, "Can't send RPC function since no connection was started.");
        return false;
    }
    if (!manager.MaySend(int(m_Group)))
    {
        NetworkInfo(this, "RPC %s is ignored since the group of its network view is disabled.", name.c_str());
        return false;
    }
    return true;
}

// The stream is the view ID, 3 mode bits, then the packed parameters. Nothing is called or sent
// when the host cannot pack the arguments.
void NetworkView::RPCCall(const std::string& name, int mode, ScriptingArrayPtr arguments)
{
    if (!MayCallRPC(name))
        return;
    NetworkManager& manager = GetNetworkManager();
    RakNet::BitStream stream;
    m_ViewID.Write(stream);
    const uint32_t modeBits = uint32_t(mode) & 7u;
    stream.WriteBits(reinterpret_cast<const unsigned char*>(&modeBits), 3, true);
    const unsigned headerBits = stream.GetNumberOfBitsUsed();
    NetworkHostCalls& calls = GetNetworkHostCalls();
    if (calls.packParameters == nullptr || !calls.packParameters(GetGameObject(), name, stream, arguments, this))
        return;
    // Only the two low bits are tested, so modes 2 and 6 both run the call on this machine too,
    // before it is sent. Reading starts at headerBits, behind the view ID and the mode.
    if ((mode & 3) == 2 && calls.unpackAndInvoke)
    {
        stream.SetReadOffset(headerBits);
        calls.unpackAndInvoke(GetGameObject(), name, stream, manager.GetPlayerAddress(), m_ViewID, manager.GetTimestamp(), this);
    }
    stream.ResetReadPointer();
    manager.PerformRPC(name, mode, stream, m_ViewID, m_Group);
}

// After the 3 mode bits comes one more: 0 for a player this machine has a row for, 1 followed by a
// 32-bit player index when the server must pass the call on. The server itself refuses a player
// without a row.
void NetworkView::RPCCallSpecificTarget(const std::string& name, int player, ScriptingArrayPtr arguments)
{
    if (!MayCallRPC(name))
        return;
    NetworkManager& manager = GetNetworkManager();
    const PlayerTable* row = manager.GetPlayerEntry(player);
    if (row == nullptr && manager.IsServer())
    {
        NetworkError(this, "Can't send RPC function because the target is not connected to the server.");
        return;
    }
    RakNet::BitStream stream;
    m_ViewID.Write(stream);
    const uint32_t modeBits = 3;
    stream.WriteBits(reinterpret_cast<const unsigned char*>(&modeBits), 3, true);
    // A copy of the row, so the host code run by packParameters may change the player table
    // without affecting the target.
    PlayerTable target;
    if (row)
    {
        stream.Write0();
        target = *row;
    }
    else
    {
        // A client relays through the server for a player it has no row for.
        stream.Write1();
        stream.Write(int32_t(player));
        const PlayerTable* server = manager.GetPlayerEntry(0);
        if (server == nullptr)
            return;
        target = *server;
    }
    NetworkHostCalls& calls = GetNetworkHostCalls();
    if (calls.packParameters == nullptr || !calls.packParameters(GetGameObject(), name, stream, arguments, this))
        return;
    stream.ResetReadPointer();
    manager.PerformRPCSpecificTarget(name.c_str(), target, stream, m_Group);
}

IMPLEMENT_OBJECT_SERIALIZE(NetworkView)
IMPLEMENT_CLASS_HAS_INIT(NetworkView)
