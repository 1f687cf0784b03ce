#pragma once
// The engine's own message IDs, after the peer layer's (126 is the first
// free one). Every engine message is a bit stream whose first byte is its ID.

enum NetworkMessageID
{
    kMsgStateUpdate = 127,        // owner to server, server to players
    kMsgInitialState = 128,       // as 127, the first state a player gets
    kMsgClientInit = 129,         // server to a new client
    kMsgRemoveRPCs = 130,         // client to server
    kMsgRequestInit = 131,        // new client to server
    kMsgProxiedRequestInit = 132, // client to relay proxy
    kMsgProxiedClientMessage = 133, // client to relay proxy: a whole message for the server
    kMsgProxyRelayPrefix = 134,   // server to relay proxy: destination, then a message
    kMsgProxyRelayWrapper = 135,  // relay proxy to server: origin, then the client's message
    kMsgProxyServerInit = 136     // server to relay proxy, and its answer
};
