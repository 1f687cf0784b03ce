// Internal calls of the multiplayer classes: TovixEngine.NetworkPlayer,
// NetworkViewID, Ping, NetworkView, Network, BitStream, MasterServer and
// NetworkMessageInfo, in this order. Each reaches an operation of the network
// manager, a network view, the master-server interface, the packer of the
// serialization in progress or a ping, and converts its arguments. Every call
// but Ping.DestroyPing (the finaliser's) runs on the main thread only.
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/ScriptBindings/NetworkingBindings.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"
#include "Runtime/Scripting/Scripting_Mono.h"

#include <mono/metadata/object.h>

#include <string>
#include <vector>

namespace
{
// These wrappers stand for managed arguments and differ in how the native object is reached.
// ViewArg is an engine object and is resolved with GetRefOrRaise. StreamArg and PingArg read a
// native pointer kept in a field of the managed object; that field can be null, so it is read
// through PackerOrRaise and PingOrRaise, or tested on the spot as get_isDone does. A new call
// should follow the same pattern and not dereference GetPtr() untested.
typedef ReadOnlyScriptingObjectOfType<NetworkView> ViewArg;
typedef ScriptingObjectWithIntPtrField<BitstreamPacker> StreamArg;
typedef ScriptingObjectWithIntPtrField<Ping> PingArg;

// ---- NetworkPlayer

MonoString* NetworkPlayer_CUSTOM_Internal_GetIPAddress(int player)
{
    // The thread check is the first statement of each call that has one, so nothing of the manager
    // is touched before it. Its text is the member name as it stands after the "::" in the
    // registration table at the end; when a member is renamed, change both.
    TOVIX_BINDING_MAIN_THREAD("Internal_GetIPAddress");
    return scripting_string_new(GetNetworkManager().GetIPAddress(player));
}

int NetworkPlayer_CUSTOM_Internal_GetPort(int player)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_GetPort");
    return GetNetworkManager().GetPort(player);
}

MonoString* NetworkPlayer_CUSTOM_Internal_GetExternalIP()
{
    TOVIX_BINDING_MAIN_THREAD("Internal_GetExternalIP");
    return scripting_string_new(GetNetworkManager().GetExternalIP());
}

int NetworkPlayer_CUSTOM_Internal_GetExternalPort()
{
    TOVIX_BINDING_MAIN_THREAD("Internal_GetExternalPort");
    return GetNetworkManager().GetExternalPort();
}

MonoString* NetworkPlayer_CUSTOM_Internal_GetLocalIP()
{
    TOVIX_BINDING_MAIN_THREAD("Internal_GetLocalIP");
    // The address comes from the free function GetLocalIP, while the local port in the next call
    // is asked from the network manager.
    return scripting_string_new(GetLocalIP());
}

int NetworkPlayer_CUSTOM_Internal_GetLocalPort()
{
    TOVIX_BINDING_MAIN_THREAD("Internal_GetLocalPort");
    // GetPort without an argument is the manager's own port; the overload with a player, used by
    // Internal_GetPort above, is for the given player. Dropping or adding the argument compiles
    // either way but answers a different question.
    return GetNetworkManager().GetPort();
}

int NetworkPlayer_CUSTOM_Internal_GetPlayerIndex()
{
    TOVIX_BINDING_MAIN_THREAD("Internal_GetPlayerIndex");
    // The same value as Network's Internal_GetPlayer returns further down. Keep the two calls on
    // one source, or the local player's index and the player that Network reports would disagree.
    return GetNetworkManager().GetPlayerID();
}

MonoString* NetworkPlayer_CUSTOM_Internal_GetGUID(int player)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_GetGUID");
    return scripting_string_new(GetNetworkManager().GetGUID(player));
}

MonoString* NetworkPlayer_CUSTOM_Internal_GetLocalGUID()
{
    TOVIX_BINDING_MAIN_THREAD("Internal_GetLocalGUID");
    // As with the port, the overload without an argument is for this side and the one with a
    // player index, used just above, is for that player.
    return scripting_string_new(GetNetworkManager().GetGUID());
}

// ---- NetworkViewID

void NetworkViewID_Get_Custom_PropUnassigned(NetworkViewID& value)
{
    TOVIX_BINDING_MAIN_THREAD("get_unassigned");
    // The result is written through a reference to the caller's managed struct instead of being
    // returned. All the view ID calls here read or write that struct directly as a native
    // NetworkViewID, so the managed declaration must keep the same fields in the same order and
    // size. The unassigned ID is whatever the default constructor builds; changing that
    // constructor changes what scripts compare against.
    value = NetworkViewID();
}

ScriptingBool NetworkViewID_CUSTOM_INTERNAL_CALL_Internal_IsMine(const NetworkViewID& viewID)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Internal_IsMine");
    // Booleans cross the boundary as ScriptingBool: results are spelled out as 1 or 0, and
    // arguments elsewhere are tested with != 0, so any non-zero value counts as true.
    return GetNetworkManager().WasViewIdAllocatedByMe(viewID) ? 1 : 0;
}

void NetworkViewID_CUSTOM_INTERNAL_CALL_Internal_GetOwner(const NetworkViewID& viewID, int& player)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Internal_GetOwner");
    // A player crosses the boundary as a bare int, here as an output and in many calls below as
    // const int&. The managed player struct therefore has to begin with that int.
    player = GetNetworkManager().GetNetworkViewIDOwner(viewID);
}

MonoString* NetworkViewID_CUSTOM_INTERNAL_CALL_Internal_GetString(const NetworkViewID& viewID)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Internal_GetString");
    return scripting_string_new(viewID.ToString());
}

ScriptingBool NetworkViewID_CUSTOM_INTERNAL_CALL_Internal_Compare(const NetworkViewID& lhs, const NetworkViewID& rhs)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Internal_Compare");
    // Equality is decided by the native operator==, so a script comparing two IDs gets the same
    // answer as engine code does. A field added to NetworkViewID needs to be handled in that
    // operator only.
    return lhs == rhs ? 1 : 0;
}

// ---- Ping

void Ping_CUSTOM_ctor(MonoObject* self, ICallString address)
{
    TOVIX_BINDING_MAIN_THREAD(".ctor");
    // The native ping is created on the heap because it has to outlive this call: the managed
    // object keeps only its address, and DestroyPing gives the reference up later. The address
    // text is converted here, so the Ping constructor gets UTF-8.
    Ping* ping = TOVIX_NEW(Ping, kMemNetwork)(address.AsUTF8());
    // The pointer goes into the managed object before the manager is handed the ping. From this
    // line on the managed object can release it through DestroyPing, whatever the next call does.
    ExchangeScriptingIntPtrField(self, ping);
    GetNetworkManager().PingWrapper(ping);
}

// No main-thread check: the finaliser runs it.
void Ping_CUSTOM_DestroyPing(MonoObject* self)
{
    // Takes the pointer out of the managed object and leaves null in its place. A second call then
    // finds null and does nothing, so the reference is released once; reading the field without
    // clearing it would release twice. Release, not delete, is used because the manager was handed
    // the same ping in the constructor call.
    if (Ping* ping = static_cast<Ping*>(ExchangeScriptingIntPtrField(self, nullptr)))
        ping->Release();
}

Ping& PingOrRaise(PingArg self)
{
    // Shared by the getters that have no sensible answer without a native ping. The dereference at
    // the end relies on the raise not returning here, so a null pointer must never be reported in
    // a way that comes back.
    Ping* ping = self.GetPtr();
    if (ping == nullptr)
        Scripting::RaiseNullException("%s", "CHECK_PTR");
    return *ping;
}

ScriptingBool Ping_Get_Custom_PropIsDone(PingArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_isDone");
    Ping* ping = self.GetPtr();
    // Unlike time and ip, this getter does not raise on a null pointer but answers false. A script
    // that polls isDone in a loop on a ping already destroyed therefore sees "not done" and no
    // exception.
    return ping && ping->GetIsDone() ? 1 : 0;
}

int Ping_Get_Custom_PropTime(PingArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_time");
    return PingOrRaise(self).GetTime();
}

MonoString* Ping_Get_Custom_PropIp(PingArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_ip");
    // The text is first held in a local string, so it stays alive while the managed string is
    // built from it, whichever way GetIP hands it out.
    const std::string ip = PingOrRaise(self).GetIP();
    return scripting_string_new(ip);
}

// ---- NetworkView

void NetworkView_CUSTOM_Internal_RPC(ViewArg view, ICallString name, int mode, MonoArray* arguments)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_RPC");
    // The view is resolved before anything else is done with the arguments, so a view that cannot
    // be resolved raises before the name is converted or any RPC work begins. The other view calls
    // use the same helper for the same reason.
    NetworkView& self = GetRefOrRaise(view);
    self.RPCCall(name.AsUTF8(), mode, arguments);
}

void NetworkView_CUSTOM_Internal_RPC_Target(ViewArg view, ICallString name, const int& player, MonoArray* arguments)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_RPC_Target");
    NetworkView& self = GetRefOrRaise(view);
    // Differs from Internal_RPC in the third argument alone: a player in place of a mode. The
    // managed declaration passes the player by reference, hence const int&, while the mode above
    // is a plain int; swapping the two forms would make the native side read an address as a
    // number.
    self.RPCCallSpecificTarget(name.AsUTF8(), player, arguments);
}

MonoObject* NetworkView_Get_Custom_PropObserved(ViewArg view)
{
    TOVIX_BINDING_MAIN_THREAD("get_observed");
    // Managed code never sees the native pointer: the component is turned into its managed wrapper
    // object first. Find and Instantiate below return their results in the same way.
    return Scripting::ScriptingWrapperFor(GetRefOrRaise(view).GetObserved());
}

void NetworkView_Set_Custom_PropObserved(ViewArg view, ReadOnlyScriptingObjectOfType<Tovix::Component> component)
{
    TOVIX_BINDING_MAIN_THREAD("set_observed");
    // The view must exist, but the component is read with GetPtr() and not with GetRefOrRaise, so
    // a null component is handed on to SetObserved instead of raising here. Using the raising
    // helper for both would stop scripts from clearing the observed component.
    GetRefOrRaise(view).SetObserved(component.GetPtr());
}

int NetworkView_Get_Custom_PropStateSynchronization(ViewArg view)
{
    TOVIX_BINDING_MAIN_THREAD("get_stateSynchronization");
    return GetRefOrRaise(view).GetStateSynchronization();
}

void NetworkView_Set_Custom_PropStateSynchronization(ViewArg view, int mode)
{
    TOVIX_BINDING_MAIN_THREAD("set_stateSynchronization");
    GetRefOrRaise(view).SetStateSynchronization(mode);
}

void NetworkView_CUSTOM_Internal_GetViewID(ViewArg view, NetworkViewID& viewID)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_GetViewID");
    // The ID is copied into the caller's struct, so a script that changes its copy does not change
    // the view. To change the view it has to go through Internal_SetViewID.
    viewID = GetRefOrRaise(view).GetViewID();
}

void NetworkView_CUSTOM_INTERNAL_CALL_Internal_SetViewID(ViewArg view, const NetworkViewID& viewID)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Internal_SetViewID");
    GetRefOrRaise(view).SetViewID(viewID);
}

int NetworkView_Get_Custom_PropGroup(ViewArg view)
{
    TOVIX_BINDING_MAIN_THREAD("get_group");
    // The managed property is an int while the view works with an unsigned group, so the getter
    // and the setter each convert. Values from 0 to 2147483647 come back unchanged after a round
    // trip.
    return int(GetRefOrRaise(view).GetGroup());
}

void NetworkView_Set_Custom_PropGroup(ViewArg view, int group)
{
    TOVIX_BINDING_MAIN_THREAD("set_group");
    GetRefOrRaise(view).SetGroup(unsigned(group));
}

ScriptingBool NetworkView_CUSTOM_Internal_SetScope(ViewArg view, const int& player, ScriptingBool relevant)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_SetScope");
    // The incoming flag is reduced to a real bool before it reaches the view, and the bool that
    // SetPlayerScope gives back is returned to the script as 1 or 0.
    return GetRefOrRaise(view).SetPlayerScope(player, relevant != 0) ? 1 : 0;
}

MonoObject* NetworkView_CUSTOM_INTERNAL_CALL_Find(const NetworkViewID& viewID)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Find");
    // The lookup goes by ID through the manager, so no view argument is needed and nothing is
    // resolved with GetRefOrRaise here.
    return Scripting::ScriptingWrapperFor(GetNetworkManager().ViewIDToNetworkView(viewID));
}

// ---- Network

// A port is 16 bits: a larger int would name another port. A server takes at
// most the transport's peers less the two it keeps for itself.
const int64_t kMaxPort = 65535;
// Used by both InitializeServer calls below, so that the current and the deprecated form refuse
// the same counts. It is an int64_t, like the port limit, to suit the wide comparison in the
// argument checks.
const int64_t kMaxServerConnections = 65533;

void RequirePort(const char* member, int port)
{
    // The member text is the name a script author knows, such as "Network.Connect", and not the
    // name of the internal call. Both ends of the range are meant to pass: 0 and 65535 are
    // accepted, 65536 and -1 are refused. The setters that narrow a port to uint16_t depend on
    // this check having run first.
    RequireInRange(member, port, 0, kMaxPort);
}

int Network_CUSTOM_InitializeServer(int connections, int listenPort, ScriptingBool useNat)
{
    TOVIX_BINDING_MAIN_THREAD("InitializeServer");
    // Both arguments are checked before the manager is called, so a refused count or port leaves
    // the manager as it was. The raised message carries the public member name.
    RequireAtMost("Network.InitializeServer", connections, kMaxServerConnections);
    RequirePort("Network.InitializeServer", listenPort);
    return GetNetworkManager().InitializeServer(connections, listenPort, useNat != 0);
}

int Network_CUSTOM_Internal_InitializeServerDeprecated(int connections, int listenPort)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_InitializeServerDeprecated");
    RequireAtMost("Network.InitializeServer", connections, kMaxServerConnections);
    RequirePort("Network.InitializeServer", listenPort);
    // The older form has no NAT argument and passes false for it. The checks and the member name
    // in their messages are the same as for the three-argument form, since scripts call both under
    // the name InitializeServer.
    return GetNetworkManager().InitializeServer(connections, listenPort, false);
}

MonoString* Network_Get_Custom_PropIncomingPassword()
{
    TOVIX_BINDING_MAIN_THREAD("get_incomingPassword");
    return scripting_string_new(GetNetworkManager().GetIncomingPassword());
}

void Network_Set_Custom_PropIncomingPassword(ICallString password)
{
    TOVIX_BINDING_MAIN_THREAD("set_incomingPassword");
    GetNetworkManager().SetIncomingPassword(password.AsUTF8());
}

int Network_Get_Custom_PropLogLevel()
{
    TOVIX_BINDING_MAIN_THREAD("get_logLevel");
    return GetNetworkManager().GetDebugLevel();
}

void Network_Set_Custom_PropLogLevel(int level)
{
    TOVIX_BINDING_MAIN_THREAD("set_logLevel");
    GetNetworkManager().SetDebugLevel(level);
}

void Network_CUSTOM_InitializeSecurity()
{
    TOVIX_BINDING_MAIN_THREAD("InitializeSecurity");
    GetNetworkManager().InitializeSecurity();
}

int Network_CUSTOM_Internal_ConnectToSingleIP(ICallString ip, int remotePort, int localPort, ICallString password)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_ConnectToSingleIP");
    // Both ports are checked under the name Network.Connect, which the three internal connect
    // calls stand behind. The remote port is tested first, so when both are out of range the
    // message is about that one.
    RequirePort("Network.Connect", remotePort);
    RequirePort("Network.Connect", localPort);
    return GetNetworkManager().Connect(ip.AsUTF8(), remotePort, localPort, password.AsUTF8());
}

int Network_CUSTOM_Internal_ConnectToGuid(ICallString guid, ICallString password)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_ConnectToGuid");
    RakNetGUID server;
    // The server is named by its GUID text here, so there is no remote port to check. The text is
    // parsed into RakNet's own type before the call, which selects the Connect overload for a GUID
    // instead of the one for an address.
    server.FromString(guid.AsUTF8().c_str());
    return GetNetworkManager().Connect(server, 0, password.AsUTF8());
}

const int64_t kMaxConnectAddresses = 4096;

int Network_CUSTOM_Internal_ConnectToIPs(MonoArray* ips, int remotePort, int localPort, ICallString password)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_ConnectToIPs");
    RequirePort("Network.Connect", remotePort);
    RequirePort("Network.Connect", localPort);
    // The length is taken once and used for both the limit and the loop. It is unsigned and
    // pointer-sized, so it is widened to int64_t for the check; once that has passed, i is below
    // 4096 and the int(i) in the loop loses nothing.
    const uintptr_t count = scripting_array_length_safe(ips);
    // Each address is pinged in turn: a list this long is no list of hosts.
    RequireAtMost("Network.Connect", int64_t(count), kMaxConnectAddresses);
    // Built only after all three checks, so a call that is refused has not yet allocated anything
    // on the native side.
    std::vector<std::string> addresses;
    for (uintptr_t i = 0; i < count; ++i)
    {
        // The array holds references, so the element address is the address of a MonoString
        // pointer and is read through one more level. The element size passed here must stay that
        // of a pointer.
        MonoString* text = *static_cast<MonoString**>(scripting_array_element_ptr(ips, int(i), sizeof(MonoString*)));
        addresses.push_back(text ? MonoStringToCpp(text) : std::string());
    }
    return GetNetworkManager().Connect(addresses, remotePort, localPort, password.AsUTF8());
}

void Network_CUSTOM_Disconnect(int timeout)
{
    TOVIX_BINDING_MAIN_THREAD("Disconnect");
    GetNetworkManager().Disconnect(timeout, true);
}

void Network_CUSTOM_INTERNAL_CloseConnection(const int& player, ScriptingBool notify)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CloseConnection");
    // The player is given by reference and the notify flag as a ScriptingBool; the manager takes a
    // plain int and bool, so the conversion is done here.
    GetNetworkManager().CloseConnection(player, notify != 0);
}

MonoArray* Network_Get_Custom_PropConnections()
{
    TOVIX_BINDING_MAIN_THREAD("get_connections");
    std::vector<int> players;
    GetNetworkManager().GetConnections(players);
    // Each array element is a NetworkPlayer struct, yet it is sized and filled as one int. This
    // holds as long as the managed struct consists of that single int; a second field would make
    // the element size and the writes below wrong. With no connections the loop does not run and
    // the array has length 0.
    MonoArray* array = scripting_array_new(GetScriptingManager().GetCommonClasses().networkPlayer, sizeof(int), players.size());
    for (size_t i = 0; i < players.size(); ++i)
        *static_cast<int*>(scripting_array_element_ptr(array, int(i), sizeof(int))) = players[i];
    return array;
}

int Network_CUSTOM_Internal_GetPlayer()
{
    TOVIX_BINDING_MAIN_THREAD("Internal_GetPlayer");
    return GetNetworkManager().GetPlayerID();
}

void Network_CUSTOM_Internal_AllocateViewID(NetworkViewID& viewID)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_AllocateViewID");
    // Allocation takes effect in the manager, so each call may use up an ID even if the script
    // drops the result. The new ID is copied into the caller's struct, as in Internal_GetViewID.
    viewID = GetNetworkManager().AllocateViewID();
}

MonoObject* Network_CUSTOM_INTERNAL_CALL_Instantiate(ReadOnlyScriptingObjectOfType<Object> prefab, const Vector3f& position,
                                                     const Quaternionf& rotation, int group)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Instantiate");
    // The prefab is resolved before the manager is involved, so a null or destroyed one raises and
    // no network instantiation is started.
    Object& original = GetRefOrRaise(prefab);
    return Scripting::ScriptingWrapperFor(GetNetworkManager().Instantiate(original, position, rotation, uint32_t(group)));
}

void Network_CUSTOM_INTERNAL_CALL_Destroy(const NetworkViewID& viewID)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Destroy");
    // Handed to the manager's delayed path. Code that calls this should not count on the object
    // being gone as soon as the call returns.
    GetNetworkManager().DestroyDelayed(viewID);
}

void Network_CUSTOM_INTERNAL_DestroyPlayerObjects(const int& player)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_DestroyPlayerObjects");
    GetNetworkManager().DestroyPlayerObjects(player);
}

void Network_CUSTOM_INTERNAL_CALL_Internal_RemoveRPCs(const int& player, const NetworkViewID& viewID, unsigned groupMask)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Internal_RemoveRPCs");
    // All three filters go to the manager unchanged; what a given player, ID or mask matches is
    // decided there, not in this layer.
    GetNetworkManager().RemoveRPCs(player, viewID, groupMask);
}

ScriptingBool Network_Get_Custom_PropIsClient()
{
    TOVIX_BINDING_MAIN_THREAD("get_isClient");
    return GetNetworkManager().IsClient() ? 1 : 0;
}

ScriptingBool Network_Get_Custom_PropIsServer()
{
    TOVIX_BINDING_MAIN_THREAD("get_isServer");
    // Asked separately from IsClient, not derived as its opposite, so a script can see both as
    // false when the manager reports neither.
    return GetNetworkManager().IsServer() ? 1 : 0;
}

int Network_Get_Custom_PropPeerType()
{
    TOVIX_BINDING_MAIN_THREAD("get_peerType");
    return GetNetworkManager().GetPeerType();
}

void Network_CUSTOM_SetLevelPrefix(int prefix)
{
    TOVIX_BINDING_MAIN_THREAD("SetLevelPrefix");
    GetNetworkManager().SetLevelPrefix(prefix);
}

int Network_CUSTOM_INTERNAL_GetLastPing(const int& player)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_GetLastPing");
    return GetNetworkManager().GetLastPing(player);
}

int Network_CUSTOM_INTERNAL_GetAveragePing(const int& player)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_GetAveragePing");
    return GetNetworkManager().GetAveragePing(player);
}

float Network_Get_Custom_PropSendRate()
{
    TOVIX_BINDING_MAIN_THREAD("get_sendRate");
    return GetNetworkManager().GetSendRate();
}

void Network_Set_Custom_PropSendRate(float rate)
{
    TOVIX_BINDING_MAIN_THREAD("set_sendRate");
    // The send interval is 1 / rate: a NaN or infinite rate never comes due.
    RequireFinite("Network.sendRate", rate);
    // Reached only with a finite rate, so the manager can divide by it without meeting NaN or
    // infinity from a script.
    GetNetworkManager().SetSendRate(rate);
}

ScriptingBool Network_Get_Custom_PropIsMessageQueueRunning()
{
    TOVIX_BINDING_MAIN_THREAD("get_isMessageQueueRunning");
    return GetNetworkManager().GetMessageQueueRunning() ? 1 : 0;
}

void Network_Set_Custom_PropIsMessageQueueRunning(ScriptingBool running)
{
    TOVIX_BINDING_MAIN_THREAD("set_isMessageQueueRunning");
    GetNetworkManager().SetMessageQueueRunning(running != 0);
}

void Network_CUSTOM_INTERNAL_SetReceivingEnabled(const int& player, int group, ScriptingBool enabled)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_SetReceivingEnabled");
    // Receiving is switched for one player and one group together. Sending has two forms below:
    // one for a group as a whole and one for a group and player.
    GetNetworkManager().SetReceivingGroupEnabled(player, group, enabled != 0);
}

void Network_CUSTOM_Internal_SetSendingGlobal(int group, ScriptingBool enabled)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_SetSendingGlobal");
    // The overload with two arguments has no player and is the global switch. The next call uses
    // the overload with a player in front; since both take ints and a bool, a missing argument
    // would select the other overload without a compile error.
    GetNetworkManager().SetSendingGroupEnabled(group, enabled != 0);
}

void Network_CUSTOM_Internal_SetSendingSpecific(const int& player, int group, ScriptingBool enabled)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_SetSendingSpecific");
    GetNetworkManager().SetSendingGroupEnabled(player, group, enabled != 0);
}

void Network_CUSTOM_Internal_GetTime(double& time)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_GetTime");
    // The time is a double and goes back through a reference, in the same way as the view IDs;
    // narrowing it to float on the way would lose precision as a session runs on.
    time = GetNetworkManager().GetTime();
}

int Network_Get_Custom_PropMinimumAllocatableViewIDs()
{
    TOVIX_BINDING_MAIN_THREAD("get_minimumAllocatableViewIDs");
    return GetNetworkManager().GetMinimumAllocatableViewIDs();
}

void Network_Set_Custom_PropMinimumAllocatableViewIDs(int minimum)
{
    TOVIX_BINDING_MAIN_THREAD("set_minimumAllocatableViewIDs");
    // The limit is a named constant from the network headers, not a number kept here, so that this
    // check and the native code can share one value. A larger request raises and the previous
    // minimum stays in force.
    RequireAtMost("Network.minimumAllocatableViewIDs", minimum, kMaxMinimumAllocatableViewIDs);
    GetNetworkManager().SetMinimumAllocatableViewIDs(minimum);
}

ScriptingBool Network_Get_Custom_PropUseNat()
{
    TOVIX_BINDING_MAIN_THREAD("get_useNat");
    return GetNetworkManager().GetUseNat() ? 1 : 0;
}

void Network_Set_Custom_PropUseNat(ScriptingBool enabled)
{
    TOVIX_BINDING_MAIN_THREAD("set_useNat");
    GetNetworkManager().SetUseNat(enabled != 0);
}

MonoString* Network_Get_Custom_PropNatFacilitatorIP()
{
    TOVIX_BINDING_MAIN_THREAD("get_natFacilitatorIP");
    // The getters of the facilitator pass true to GetFacilitatorAddress and the setters pass
    // false. Keep that pairing when adding a call that reads or changes this address.
    return scripting_string_new(GetNetworkManager().GetFacilitatorAddress(true).ToString(true));
}

void Network_Set_Custom_PropNatFacilitatorIP(ICallString text)
{
    TOVIX_BINDING_MAIN_THREAD("set_natFacilitatorIP");
    // The address is changed in place through the reference the manager returns, so no setter call
    // follows. The UTF-8 text is used within the same expression: a temporary string lives until
    // the end of it, whereas a c_str() pointer kept in a variable for a later statement could
    // outlast its string.
    GetNetworkManager().GetFacilitatorAddress(false).SetBinaryAddress(text.AsUTF8().c_str());
}

int Network_Get_Custom_PropNatFacilitatorPort()
{
    TOVIX_BINDING_MAIN_THREAD("get_natFacilitatorPort");
    return GetNetworkManager().GetFacilitatorAddress(true).port;
}

void Network_Set_Custom_PropNatFacilitatorPort(int port)
{
    TOVIX_BINDING_MAIN_THREAD("set_natFacilitatorPort");
    RequirePort("Network.natFacilitatorPort", port);
    // The assignment reaches the manager's own address because the accessor returns a reference.
    // The narrowing loses nothing after the check above; without it 65616 would be stored as 80,
    // since 65616 - 65536 = 80.
    GetNetworkManager().GetFacilitatorAddress(false).port = uint16_t(port);
}

int Network_CUSTOM_TestConnection(ScriptingBool forceTest)
{
    TOVIX_BINDING_MAIN_THREAD("TestConnection");
    // One manager function serves both tests, and its first argument tells them apart: false here,
    // true in TestConnectionNAT. The script's force flag is the second argument, so the two bools
    // must not be swapped.
    return GetNetworkManager().TestConnection(false, forceTest != 0);
}

int Network_CUSTOM_TestConnectionNAT(ScriptingBool forceTest)
{
    TOVIX_BINDING_MAIN_THREAD("TestConnectionNAT");
    return GetNetworkManager().TestConnection(true, forceTest != 0);
}

MonoString* Network_Get_Custom_PropConnectionTesterIP()
{
    TOVIX_BINDING_MAIN_THREAD("get_connectionTesterIP");
    // In RakNet the false argument leaves the port out of the text. Scripts get the port from
    // connectionTesterPort, so the string holds the host part alone.
    return scripting_string_new(GetNetworkManager().GetConnTesterAddress().ToString(false));
}

void Network_Set_Custom_PropConnectionTesterIP(ICallString text)
{
    TOVIX_BINDING_MAIN_THREAD("set_connectionTesterIP");
    NetworkManager& manager = GetNetworkManager();
    // This address is changed on a local copy and handed back through SetConnTesterAddress, unlike
    // the facilitator and proxy addresses, which are changed in place. Without the final set call
    // the change would be lost with the copy. Starting from the current address and not from a
    // blank one keeps whatever SetBinaryAddress does not overwrite.
    SystemAddress address = manager.GetConnTesterAddress();
    address.SetBinaryAddress(text.AsUTF8().c_str());
    manager.SetConnTesterAddress(address);
}

int Network_Get_Custom_PropConnectionTesterPort()
{
    TOVIX_BINDING_MAIN_THREAD("get_connectionTesterPort");
    return GetNetworkManager().GetConnTesterAddress().port;
}

void Network_Set_Custom_PropConnectionTesterPort(int port)
{
    TOVIX_BINDING_MAIN_THREAD("set_connectionTesterPort");
    RequirePort("Network.connectionTesterPort", port);
    NetworkManager& manager = GetNetworkManager();
    SystemAddress address = manager.GetConnTesterAddress();
    // Only the port of the copy is replaced, so the host set through connectionTesterIP stays as
    // it was when the address is handed back.
    address.port = uint16_t(port);
    manager.SetConnTesterAddress(address);
}

ScriptingBool Network_CUSTOM_HavePublicAddress()
{
    TOVIX_BINDING_MAIN_THREAD("HavePublicAddress");
    // Answered by a free function and not by the manager, so the result does not come from manager
    // state read in this layer.
    return CheckForPublicAddress() ? 1 : 0;
}

int Network_Get_Custom_PropMaxConnections()
{
    TOVIX_BINDING_MAIN_THREAD("get_maxConnections");
    return GetNetworkManager().GetMaxConnections();
}

void Network_Set_Custom_PropMaxConnections(int connections)
{
    TOVIX_BINDING_MAIN_THREAD("set_maxConnections");
    GetNetworkManager().SetMaxConnections(connections);
}

MonoString* Network_Get_Custom_PropProxyIP()
{
    TOVIX_BINDING_MAIN_THREAD("get_proxyIP");
    return scripting_string_new(GetNetworkManager().GetProxyAddress().ToString(false));
}

void Network_Set_Custom_PropProxyIP(ICallString text)
{
    TOVIX_BINDING_MAIN_THREAD("set_proxyIP");
    // Changed in place through the reference, like the facilitator address, so there is no set
    // call. Setting the address does not switch the proxy on: that is the separate useProxy
    // property.
    GetNetworkManager().GetProxyAddress().SetBinaryAddress(text.AsUTF8().c_str());
}

int Network_Get_Custom_PropProxyPort()
{
    TOVIX_BINDING_MAIN_THREAD("get_proxyPort");
    return GetNetworkManager().GetProxyAddress().port;
}

void Network_Set_Custom_PropProxyPort(int port)
{
    TOVIX_BINDING_MAIN_THREAD("set_proxyPort");
    RequirePort("Network.proxyPort", port);
    // The port is checked first, so the cast to 16 bits keeps its value. A refused port raises
    // before the address is touched, and the old port remains.
    GetNetworkManager().GetProxyAddress().port = uint16_t(port);
}

ScriptingBool Network_Get_Custom_PropUseProxy()
{
    TOVIX_BINDING_MAIN_THREAD("get_useProxy");
    return GetNetworkManager().GetUseProxy() ? 1 : 0;
}

void Network_Set_Custom_PropUseProxy(ScriptingBool useProxy)
{
    TOVIX_BINDING_MAIN_THREAD("set_useProxy");
    GetNetworkManager().SetUseProxy(useProxy != 0);
}

MonoString* Network_Get_Custom_PropProxyPassword()
{
    TOVIX_BINDING_MAIN_THREAD("get_proxyPassword");
    return scripting_string_new(GetNetworkManager().GetProxyPassword());
}

void Network_Set_Custom_PropProxyPassword(ICallString password)
{
    TOVIX_BINDING_MAIN_THREAD("set_proxyPassword");
    GetNetworkManager().SetProxyPassword(password.AsUTF8());
}

// ---- BitStream

BitstreamPacker& PackerOrRaise(StreamArg self)
{
    // Every BitStream call gets its packer here. A BitStream object without a native packer behind
    // it raises instead of being dereferenced. As in PingOrRaise, the return below relies on the
    // raise not coming back.
    BitstreamPacker* packer = self.GetPtr();
    if (packer == nullptr)
        Scripting::RaiseNullException("%s", "CHECK_PTR");
    return *packer;
}

void BitStream_CUSTOM_Serializeb(StreamArg self, int& value)
{
    TOVIX_BINDING_MAIN_THREAD("Serializeb");
    // The managed side passes the bool as an int, while the packer works on a real bool. The same
    // call serves both directions: the flag goes in as the value to write and comes out as the
    // value read. Writing back 1 or 0 also normalises the int, so an incoming 2 that is written as
    // true leaves here as 1.
    bool flag = value != 0;
    PackerOrRaise(self).Serialize(flag);
    value = flag ? 1 : 0;
}

void BitStream_CUSTOM_Serializec(StreamArg self, uint16_t& value)
{
    TOVIX_BINDING_MAIN_THREAD("Serializec");
    // Only the low byte of the character travels; a read keeps the high byte.
    uint8_t low = uint8_t(value & 0xFF);
    PackerOrRaise(self).Serialize(low);
    // Example: the character 0x20AC gives low = 0xAC. When writing, low is unchanged and the value
    // stays 0x20AC. When reading a byte 0x41, the result is 0x2041, so a script that wants a plain
    // character should start a read from a value whose high byte is zero.
    value = uint16_t((value & 0xFF00) | low);
}

void BitStream_CUSTOM_Serializes(StreamArg self, int16_t& value)
{
    TOVIX_BINDING_MAIN_THREAD("Serializes");
    // The value is passed by reference straight to the packer, which either writes it or replaces
    // it. The parameter type picks the Serialize overload, so int16_t here and int32_t below
    // decide how much is packed; sender and receiver have to make the same calls in the same
    // order.
    PackerOrRaise(self).Serialize(value);
}

void BitStream_CUSTOM_Serializei(StreamArg self, int32_t& value)
{
    TOVIX_BINDING_MAIN_THREAD("Serializei");
    PackerOrRaise(self).Serialize(value);
}

void BitStream_CUSTOM_Serializef(StreamArg self, float& value, float maxDelta)
{
    TOVIX_BINDING_MAIN_THREAD("Serializef");
    // The extra maxDelta argument is handed on to the packer without being looked at here. The
    // quaternion and vector calls below do the same with their own overloads.
    PackerOrRaise(self).Serialize(value, maxDelta);
}

void BitStream_CUSTOM_INTERNAL_CALL_Serializeq(StreamArg self, Quaternionf& value, float maxDelta)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Serializeq");
    // The quaternion is the caller's managed struct seen through a native reference, so a read
    // lands directly in the script's variable. The managed and native layouts have to match for
    // this, as they do for Vector3f and NetworkViewID in the next two calls.
    PackerOrRaise(self).Serialize(value, maxDelta);
}

void BitStream_CUSTOM_INTERNAL_CALL_Serializev(StreamArg self, Vector3f& value, float maxDelta)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Serializev");
    PackerOrRaise(self).Serialize(value, maxDelta);
}

void BitStream_CUSTOM_INTERNAL_CALL_Serializen(StreamArg self, NetworkViewID& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Serializen");
    PackerOrRaise(self).Serialize(value);
}

ScriptingBool BitStream_Get_Custom_PropIsReading(StreamArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_isReading");
    return PackerOrRaise(self).IsReading() ? 1 : 0;
}

ScriptingBool BitStream_Get_Custom_PropIsWriting(StreamArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_isWriting");
    // Derived from IsReading, so for a given packer exactly one of the two properties is true.
    // There is no third state for a script to handle.
    return PackerOrRaise(self).IsReading() ? 0 : 1;
}

void BitStream_CUSTOM_Serialize(StreamArg self, MonoString*& value)
{
    TOVIX_BINDING_MAIN_THREAD("Serialize");
    BitstreamPacker& packer = PackerOrRaise(self);
    // When reading, the string passed in is ignored and the packer fills an empty one. When
    // writing, a null string is sent as an empty one, so the receiver gets "" and cannot tell that
    // null was meant.
    std::string text = packer.IsReading() || value == nullptr ? std::string() : MonoStringToCpp(value);
    packer.Serialize(text);
    // The script's variable is replaced only on a read. On a write it keeps its own reference, so
    // a null stays null there even though an empty string was sent.
    if (packer.IsReading())
        value = scripting_string_new(text);
}

// ---- MasterServer

MonoString* MasterServer_Get_Custom_PropIpAddress()
{
    TOVIX_BINDING_MAIN_THREAD("get_ipAddress");
    return scripting_string_new(GetMasterServerInterface().GetMasterServerAddress().ToString(false));
}

void MasterServer_Set_Custom_PropIpAddress(ICallString text)
{
    TOVIX_BINDING_MAIN_THREAD("set_ipAddress");
    // Changes the interface's own address in place, like the proxy setter. The converted text
    // lives until the end of this statement, which covers the use of the c_str() pointer.
    GetMasterServerInterface().GetMasterServerAddress().SetBinaryAddress(text.AsUTF8().c_str());
}

int MasterServer_Get_Custom_PropPort()
{
    TOVIX_BINDING_MAIN_THREAD("get_port");
    return GetMasterServerInterface().GetMasterServerAddress().port;
}

void MasterServer_Set_Custom_PropPort(int port)
{
    TOVIX_BINDING_MAIN_THREAD("set_port");
    RequirePort("MasterServer.port", port);
    // The accessor gives a reference, so this sets the port in use by the interface. The check
    // above keeps the cast from turning a number such as 65616 into port 80.
    GetMasterServerInterface().GetMasterServerAddress().port = uint16_t(port);
}

void MasterServer_CUSTOM_RequestHostList(ICallString gameType)
{
    TOVIX_BINDING_MAIN_THREAD("RequestHostList");
    // This call only starts the query and returns nothing. The hosts are picked up with
    // PollHostList, which a script calls separately.
    GetMasterServerInterface().QueryHostList(gameType.AsUTF8());
}

void SetObjectField(MonoObject* object, MonoClass* klass, const char* name, void* value)
{
    // A field that the class does not have is skipped without a message, so a managed field that
    // is renamed simply keeps its default value. Mono expects the address of the data for a
    // value-type field, but the object pointer itself for a reference field; callers must pass
    // value accordingly.
    if (MonoClassField* field = mono_class_get_field_from_name(klass, name))
        mono_field_set_value(object, field, value);
}

MonoArray* MasterServer_CUSTOM_PollHostList()
{
    TOVIX_BINDING_MAIN_THREAD("PollHostList");
    // A local vector, so the list being converted cannot change while managed objects are created
    // in the loop. With no hosts the result is an array of length 0.
    const std::vector<HostData> hosts = GetMasterServerInterface().PollHostList();
    const CommonScriptingClasses& classes = GetScriptingManager().GetCommonClasses();
    MonoArray* array = scripting_array_new(classes.hostData, sizeof(MonoObject*), hosts.size());
    for (size_t i = 0; i < hosts.size(); ++i)
    {
        const HostData& host = hosts[i];
        // No managed constructor runs: the fields are filled directly.
        MonoObject* element = scripting_object_new(classes.hostData);
        // The new object is stored in the array at once, before its fields are set. The steps that
        // follow allocate strings and an array, each of which may start a garbage collection, and
        // from here on the element can be reached through the array. mono_array_setref is used
        // because storing a reference has to go through the collector's write barrier.
        mono_array_setref(array, i, element);
        // Plain int locals are needed because Mono copies a value-type field from an address.
        // Their size matters too: it copies as many bytes as the managed field has, so none of
        // these fields may be wider than an int.
        int nat = host.useNat, connected = host.connectedPlayers, limit = host.playerLimit, port = host.port;
        int passwordProtected = host.passwordProtected ? 1 : 0;
        // Each host gets a string array of its own, since it can have several addresses. The inner
        // index ip runs over the addresses of this host and i over the hosts. A host without
        // addresses gets an empty array, not null.
        MonoArray* ips = scripting_array_new(classes.string, sizeof(MonoObject*), host.IP.size());
        for (size_t ip = 0; ip < host.IP.size(); ++ip)
            mono_array_setref(ips, ip, scripting_string_new(host.IP[ip]));
        // Here the address of the local is passed, as for the other numbers, while the strings and
        // the address array below are passed as object pointers. Adding or dropping an & would
        // still compile, because the parameter is void*, but would fill the field with garbage.
        SetObjectField(element, classes.hostData, "m_Nat", &nat);
        SetObjectField(element, classes.hostData, "m_GameType", scripting_string_new(host.gameType));
        SetObjectField(element, classes.hostData, "m_GameName", scripting_string_new(host.gameName));
        SetObjectField(element, classes.hostData, "m_ConnectedPlayers", &connected);
        SetObjectField(element, classes.hostData, "m_PlayerLimit", &limit);
        SetObjectField(element, classes.hostData, "m_IP", ips);
        SetObjectField(element, classes.hostData, "m_Port", &port);
        // Goes through an int like the other numbers, so the bool of the native host record
        // becomes 1 or 0 before it is copied into the managed field.
        SetObjectField(element, classes.hostData, "m_PasswordProtected", &passwordProtected);
        SetObjectField(element, classes.hostData, "m_Comment", scripting_string_new(host.comment));
        SetObjectField(element, classes.hostData, "m_GUID", scripting_string_new(host.guid));
    }
    return array;
}

void MasterServer_CUSTOM_RegisterHost(ICallString gameType, ICallString gameName, ICallString comment)
{
    TOVIX_BINDING_MAIN_THREAD("RegisterHost");
    // The three texts are all strings, so the compiler would not notice a change of order: game
    // type, game name, comment. The same names appear in the host records that PollHostList
    // converts.
    GetMasterServerInterface().RegisterHost(gameType.AsUTF8(), gameName.AsUTF8(), comment.AsUTF8());
}

void MasterServer_CUSTOM_UnregisterHost()
{
    TOVIX_BINDING_MAIN_THREAD("UnregisterHost");
    // Takes no argument: a script cannot name which registration to remove, so the interface has
    // to know the registered host itself.
    GetMasterServerInterface().UnregisterHost();
}

void MasterServer_CUSTOM_ClearHostList()
{
    TOVIX_BINDING_MAIN_THREAD("ClearHostList");
    // Empties the interface's list, not the arrays already returned. PollHostList builds new
    // managed objects on each call, so results a script still holds are unaffected.
    GetMasterServerInterface().ClearHostList();
}

int MasterServer_Get_Custom_PropUpdateRate()
{
    TOVIX_BINDING_MAIN_THREAD("get_updateRate");
    return GetMasterServerInterface().GetUpdateRate();
}

void MasterServer_Set_Custom_PropUpdateRate(int seconds)
{
    TOVIX_BINDING_MAIN_THREAD("set_updateRate");
    GetMasterServerInterface().SetUpdateRate(seconds);
}

ScriptingBool MasterServer_Get_Custom_PropDedicatedServer()
{
    TOVIX_BINDING_MAIN_THREAD("get_dedicatedServer");
    return GetMasterServerInterface().GetDedicatedServer() ? 1 : 0;
}

void MasterServer_Set_Custom_PropDedicatedServer(ScriptingBool dedicated)
{
    TOVIX_BINDING_MAIN_THREAD("set_dedicatedServer");
    GetMasterServerInterface().SetDedicatedServer(dedicated != 0);
}

// ---- NetworkMessageInfo

MonoObject* NetworkMessageInfo_CUSTOM_NullNetworkView()
{
    TOVIX_BINDING_MAIN_THREAD("NullNetworkView");
    // Managed code uses this where it needs a view reference but has none. Nothing is looked up,
    // so there is no wrapper to create.
    return nullptr; // a null reference, typed as NetworkView by the managed declaration
}

// One entry for each call: the managed name in the form Namespace.Class::Method, then the native
// function. The name must match the managed declaration exactly. Nothing here compares the
// parameter lists, so a changed signature has to be changed on both sides by hand. A new binding
// needs a line in this list; a function left out of it cannot be reached from scripts. Each line
// but the last ends in a backslash, as the list is a single macro.
#define TOVIX_NETWORKING_CALLS(X)                                                                              \
    X("TovixEngine.NetworkPlayer::Internal_GetIPAddress", NetworkPlayer_CUSTOM_Internal_GetIPAddress)           \
    X("TovixEngine.NetworkPlayer::Internal_GetPort", NetworkPlayer_CUSTOM_Internal_GetPort)                     \
    X("TovixEngine.NetworkPlayer::Internal_GetExternalIP", NetworkPlayer_CUSTOM_Internal_GetExternalIP)         \
    X("TovixEngine.NetworkPlayer::Internal_GetExternalPort", NetworkPlayer_CUSTOM_Internal_GetExternalPort)     \
    X("TovixEngine.NetworkPlayer::Internal_GetLocalIP", NetworkPlayer_CUSTOM_Internal_GetLocalIP)               \
    X("TovixEngine.NetworkPlayer::Internal_GetLocalPort", NetworkPlayer_CUSTOM_Internal_GetLocalPort)           \
    X("TovixEngine.NetworkPlayer::Internal_GetPlayerIndex", NetworkPlayer_CUSTOM_Internal_GetPlayerIndex)       \
    X("TovixEngine.NetworkPlayer::Internal_GetGUID", NetworkPlayer_CUSTOM_Internal_GetGUID)                     \
    X("TovixEngine.NetworkPlayer::Internal_GetLocalGUID", NetworkPlayer_CUSTOM_Internal_GetLocalGUID)           \
    X("TovixEngine.NetworkViewID::get_unassigned", NetworkViewID_Get_Custom_PropUnassigned)                     \
    X("TovixEngine.NetworkViewID::INTERNAL_CALL_Internal_IsMine", NetworkViewID_CUSTOM_INTERNAL_CALL_Internal_IsMine) \
    X("TovixEngine.NetworkViewID::INTERNAL_CALL_Internal_GetOwner", NetworkViewID_CUSTOM_INTERNAL_CALL_Internal_GetOwner) \
    X("TovixEngine.NetworkViewID::INTERNAL_CALL_Internal_GetString", NetworkViewID_CUSTOM_INTERNAL_CALL_Internal_GetString) \
    X("TovixEngine.NetworkViewID::INTERNAL_CALL_Internal_Compare", NetworkViewID_CUSTOM_INTERNAL_CALL_Internal_Compare) \
    X("TovixEngine.Ping::.ctor", Ping_CUSTOM_ctor)                                                              \
    X("TovixEngine.Ping::DestroyPing", Ping_CUSTOM_DestroyPing)                                                 \
    X("TovixEngine.Ping::get_isDone", Ping_Get_Custom_PropIsDone)                                               \
    X("TovixEngine.Ping::get_time", Ping_Get_Custom_PropTime)                                                   \
    X("TovixEngine.Ping::get_ip", Ping_Get_Custom_PropIp)                                                       \
    X("TovixEngine.NetworkView::Internal_RPC", NetworkView_CUSTOM_Internal_RPC)                                 \
    X("TovixEngine.NetworkView::Internal_RPC_Target", NetworkView_CUSTOM_Internal_RPC_Target)                   \
    X("TovixEngine.NetworkView::get_observed", NetworkView_Get_Custom_PropObserved)                             \
    X("TovixEngine.NetworkView::set_observed", NetworkView_Set_Custom_PropObserved)                             \
    X("TovixEngine.NetworkView::get_stateSynchronization", NetworkView_Get_Custom_PropStateSynchronization)     \
    X("TovixEngine.NetworkView::set_stateSynchronization", NetworkView_Set_Custom_PropStateSynchronization)     \
    X("TovixEngine.NetworkView::Internal_GetViewID", NetworkView_CUSTOM_Internal_GetViewID)                     \
    X("TovixEngine.NetworkView::INTERNAL_CALL_Internal_SetViewID", NetworkView_CUSTOM_INTERNAL_CALL_Internal_SetViewID) \
    X("TovixEngine.NetworkView::get_group", NetworkView_Get_Custom_PropGroup)                                   \
    X("TovixEngine.NetworkView::set_group", NetworkView_Set_Custom_PropGroup)                                   \
    X("TovixEngine.NetworkView::Internal_SetScope", NetworkView_CUSTOM_Internal_SetScope)                                         \
    X("TovixEngine.NetworkView::INTERNAL_CALL_Find", NetworkView_CUSTOM_INTERNAL_CALL_Find)                     \
    X("TovixEngine.Network::InitializeServer", Network_CUSTOM_InitializeServer)                                 \
    X("TovixEngine.Network::Internal_InitializeServerDeprecated", Network_CUSTOM_Internal_InitializeServerDeprecated) \
    X("TovixEngine.Network::get_incomingPassword", Network_Get_Custom_PropIncomingPassword)                     \
    X("TovixEngine.Network::set_incomingPassword", Network_Set_Custom_PropIncomingPassword)                     \
    X("TovixEngine.Network::get_logLevel", Network_Get_Custom_PropLogLevel)                                     \
    X("TovixEngine.Network::set_logLevel", Network_Set_Custom_PropLogLevel)                                     \
    X("TovixEngine.Network::InitializeSecurity", Network_CUSTOM_InitializeSecurity)                             \
    X("TovixEngine.Network::Internal_ConnectToSingleIP", Network_CUSTOM_Internal_ConnectToSingleIP)             \
    X("TovixEngine.Network::Internal_ConnectToGuid", Network_CUSTOM_Internal_ConnectToGuid)                     \
    X("TovixEngine.Network::Internal_ConnectToIPs", Network_CUSTOM_Internal_ConnectToIPs)                       \
    X("TovixEngine.Network::Disconnect", Network_CUSTOM_Disconnect)                                             \
    X("TovixEngine.Network::INTERNAL_CloseConnection", Network_CUSTOM_INTERNAL_CloseConnection)                                   \
    X("TovixEngine.Network::get_connections", Network_Get_Custom_PropConnections)                               \
    X("TovixEngine.Network::Internal_GetPlayer", Network_CUSTOM_Internal_GetPlayer)                             \
    X("TovixEngine.Network::Internal_AllocateViewID", Network_CUSTOM_Internal_AllocateViewID)                   \
    X("TovixEngine.Network::INTERNAL_CALL_Instantiate", Network_CUSTOM_INTERNAL_CALL_Instantiate)               \
    X("TovixEngine.Network::INTERNAL_CALL_Destroy", Network_CUSTOM_INTERNAL_CALL_Destroy)                       \
    X("TovixEngine.Network::INTERNAL_DestroyPlayerObjects", Network_CUSTOM_INTERNAL_DestroyPlayerObjects)                         \
    X("TovixEngine.Network::INTERNAL_CALL_Internal_RemoveRPCs", Network_CUSTOM_INTERNAL_CALL_Internal_RemoveRPCs) \
    X("TovixEngine.Network::get_isClient", Network_Get_Custom_PropIsClient)                                     \
    X("TovixEngine.Network::get_isServer", Network_Get_Custom_PropIsServer)                                     \
    X("TovixEngine.Network::get_peerType", Network_Get_Custom_PropPeerType)                                     \
    X("TovixEngine.Network::SetLevelPrefix", Network_CUSTOM_SetLevelPrefix)                                     \
    X("TovixEngine.Network::INTERNAL_GetLastPing", Network_CUSTOM_INTERNAL_GetLastPing)                                           \
    X("TovixEngine.Network::INTERNAL_GetAveragePing", Network_CUSTOM_INTERNAL_GetAveragePing)                                     \
    X("TovixEngine.Network::get_sendRate", Network_Get_Custom_PropSendRate)                                     \
    X("TovixEngine.Network::set_sendRate", Network_Set_Custom_PropSendRate)                                     \
    X("TovixEngine.Network::get_isMessageQueueRunning", Network_Get_Custom_PropIsMessageQueueRunning)           \
    X("TovixEngine.Network::set_isMessageQueueRunning", Network_Set_Custom_PropIsMessageQueueRunning)           \
    X("TovixEngine.Network::INTERNAL_SetReceivingEnabled", Network_CUSTOM_INTERNAL_SetReceivingEnabled)                           \
    X("TovixEngine.Network::Internal_SetSendingGlobal", Network_CUSTOM_Internal_SetSendingGlobal)               \
    X("TovixEngine.Network::Internal_SetSendingSpecific", Network_CUSTOM_Internal_SetSendingSpecific)           \
    X("TovixEngine.Network::Internal_GetTime", Network_CUSTOM_Internal_GetTime)                                 \
    X("TovixEngine.Network::get_minimumAllocatableViewIDs", Network_Get_Custom_PropMinimumAllocatableViewIDs)   \
    X("TovixEngine.Network::set_minimumAllocatableViewIDs", Network_Set_Custom_PropMinimumAllocatableViewIDs)   \
    X("TovixEngine.Network::get_useNat", Network_Get_Custom_PropUseNat)                                         \
    X("TovixEngine.Network::set_useNat", Network_Set_Custom_PropUseNat)                                         \
    X("TovixEngine.Network::get_natFacilitatorIP", Network_Get_Custom_PropNatFacilitatorIP)                     \
    X("TovixEngine.Network::set_natFacilitatorIP", Network_Set_Custom_PropNatFacilitatorIP)                     \
    X("TovixEngine.Network::get_natFacilitatorPort", Network_Get_Custom_PropNatFacilitatorPort)                 \
    X("TovixEngine.Network::set_natFacilitatorPort", Network_Set_Custom_PropNatFacilitatorPort)                 \
    X("TovixEngine.Network::TestConnection", Network_CUSTOM_TestConnection)                                     \
    X("TovixEngine.Network::TestConnectionNAT", Network_CUSTOM_TestConnectionNAT)                               \
    X("TovixEngine.Network::get_connectionTesterIP", Network_Get_Custom_PropConnectionTesterIP)                 \
    X("TovixEngine.Network::set_connectionTesterIP", Network_Set_Custom_PropConnectionTesterIP)                 \
    X("TovixEngine.Network::get_connectionTesterPort", Network_Get_Custom_PropConnectionTesterPort)             \
    X("TovixEngine.Network::set_connectionTesterPort", Network_Set_Custom_PropConnectionTesterPort)             \
    X("TovixEngine.Network::HavePublicAddress", Network_CUSTOM_HavePublicAddress)                               \
    X("TovixEngine.Network::get_maxConnections", Network_Get_Custom_PropMaxConnections)                         \
    X("TovixEngine.Network::set_maxConnections", Network_Set_Custom_PropMaxConnections)                         \
    X("TovixEngine.Network::get_proxyIP", Network_Get_Custom_PropProxyIP)                                       \
    X("TovixEngine.Network::set_proxyIP", Network_Set_Custom_PropProxyIP)                                       \
    X("TovixEngine.Network::get_proxyPort", Network_Get_Custom_PropProxyPort)                                   \
    X("TovixEngine.Network::set_proxyPort", Network_Set_Custom_PropProxyPort)                                   \
    X("TovixEngine.Network::get_useProxy", Network_Get_Custom_PropUseProxy)                                     \
    X("TovixEngine.Network::set_useProxy", Network_Set_Custom_PropUseProxy)                                     \
    X("TovixEngine.Network::get_proxyPassword", Network_Get_Custom_PropProxyPassword)                           \
    X("TovixEngine.Network::set_proxyPassword", Network_Set_Custom_PropProxyPassword)                           \
    X("TovixEngine.BitStream::Serializeb", BitStream_CUSTOM_Serializeb)                                         \
    X("TovixEngine.BitStream::Serializec", BitStream_CUSTOM_Serializec)                                         \
    X("TovixEngine.BitStream::Serializes", BitStream_CUSTOM_Serializes)                                         \
    X("TovixEngine.BitStream::Serializei", BitStream_CUSTOM_Serializei)                                         \
    X("TovixEngine.BitStream::Serializef", BitStream_CUSTOM_Serializef)                                         \
    X("TovixEngine.BitStream::INTERNAL_CALL_Serializeq", BitStream_CUSTOM_INTERNAL_CALL_Serializeq)             \
    X("TovixEngine.BitStream::INTERNAL_CALL_Serializev", BitStream_CUSTOM_INTERNAL_CALL_Serializev)             \
    X("TovixEngine.BitStream::INTERNAL_CALL_Serializen", BitStream_CUSTOM_INTERNAL_CALL_Serializen)             \
    X("TovixEngine.BitStream::get_isReading", BitStream_Get_Custom_PropIsReading)                               \
    X("TovixEngine.BitStream::get_isWriting", BitStream_Get_Custom_PropIsWriting)                               \
    X("TovixEngine.BitStream::Serialize", BitStream_CUSTOM_Serialize)                                           \
    X("TovixEngine.MasterServer::get_ipAddress", MasterServer_Get_Custom_PropIpAddress)                         \
    X("TovixEngine.MasterServer::set_ipAddress", MasterServer_Set_Custom_PropIpAddress)                         \
    X("TovixEngine.MasterServer::get_port", MasterServer_Get_Custom_PropPort)                                   \
    X("TovixEngine.MasterServer::set_port", MasterServer_Set_Custom_PropPort)                                   \
    X("TovixEngine.MasterServer::RequestHostList", MasterServer_CUSTOM_RequestHostList)                         \
    X("TovixEngine.MasterServer::PollHostList", MasterServer_CUSTOM_PollHostList)                               \
    X("TovixEngine.MasterServer::RegisterHost", MasterServer_CUSTOM_RegisterHost)                               \
    X("TovixEngine.MasterServer::UnregisterHost", MasterServer_CUSTOM_UnregisterHost)                           \
    X("TovixEngine.MasterServer::ClearHostList", MasterServer_CUSTOM_ClearHostList)                             \
    X("TovixEngine.MasterServer::get_updateRate", MasterServer_Get_Custom_PropUpdateRate)                       \
    X("TovixEngine.MasterServer::set_updateRate", MasterServer_Set_Custom_PropUpdateRate)                       \
    X("TovixEngine.MasterServer::get_dedicatedServer", MasterServer_Get_Custom_PropDedicatedServer)             \
    X("TovixEngine.MasterServer::set_dedicatedServer", MasterServer_Set_Custom_PropDedicatedServer)             \
    X("TovixEngine.NetworkMessageInfo::NullNetworkView", NetworkMessageInfo_CUSTOM_NullNetworkView)

// Passing the list as a macro lets the table macro apply its own X to each entry, so names and
// functions are written down once. The word Networking is the one that appears in
// RegisterNetworkingTable below. The list is undefined straight after, as nothing else uses it.
TOVIX_ICALL_TABLES(Networking, TOVIX_NETWORKING_CALLS)
#undef TOVIX_NETWORKING_CALLS
} // namespace

// The only function here with external linkage: all the others sit in the unnamed namespace and
// are reached through the table. It has to run before managed code makes the first of these calls,
// since until then their names are not bound to native functions.
void ExportNetworkingBindings()
{
    RegisterNetworkingTable();
}
