#pragma once
// Script remote procedure calls: finding the script method an RPC name
// denotes on a game object, checking and packing the managed arguments
// against its declaration, and on arrival unpacking them and invoking the
// method; script state through OnSerializeNetworkView and the scripts'
// OnNetworkInstantiate. Installed into the network host calls with the
// network view's class.

void InstallScriptRPCCalls();

class NetworkManager;
// Registers the script RPC names known so far with a new manager.
void RegisterKnownScriptRPCs(NetworkManager& manager);
// Registers one script RPC name (the script runtime calls it for each method
// with the RPC attribute), with the current manager when there is one.
void RegisterScriptRPC(const char* methodName);
