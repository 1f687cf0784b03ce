#pragma once
// The layer's message IDs: the first byte of every packet that Receive hands
// out. The numbers are part of the engine's protocol; 126 is the first ID left
// to the game.

enum LayerMessageID
{
    ID_LAYER_PING = 1,
    ID_LAYER_RPC = 11,
    ID_CONNECTION_ACCEPTED = 14,
    ID_CONNECTION_ATTEMPT_FAILED = 15,
    ID_ALREADY_CONNECTED = 16,
    ID_NEW_INCOMING_CONNECTION = 17,
    ID_NO_FREE_INCOMING_CONNECTIONS = 18,
    ID_DISCONNECTION_NOTICE = 19,
    ID_CONNECTION_LOST = 20,
    ID_PUBLIC_KEY_MISMATCH = 21,
    ID_CONNECTION_BANNED = 22,
    ID_INVALID_PASSWORD = 23,
    ID_MODIFIED_PACKET = 26,
    ID_TIMESTAMP = 27,
    ID_PONG = 28,
    ID_NAT_TARGET_NOT_CONNECTED = 69,
    ID_NAT_TARGET_UNRESPONSIVE = 70,
    ID_NAT_CONNECTION_TO_TARGET_LOST = 71,
    ID_NAT_ALREADY_IN_PROGRESS = 72,
    ID_NAT_PUNCHTHROUGH_FAILED = 73,
    ID_NAT_PUNCHTHROUGH_SUCCEEDED = 74,
    ID_DATABASE_QUERY_REQUEST = 75,
    ID_DATABASE_UPDATE_ROW = 76,
    ID_DATABASE_REMOVE_ROW = 77,
    ID_DATABASE_QUERY_REPLY = 78,
    ID_DATABASE_UNKNOWN_TABLE = 79,
    ID_DATABASE_INCORRECT_PASSWORD = 80,
    ID_NAT_TYPE_DETECTION_RESULT = 108,
    ID_USER_PACKET_ENUM = 126
};

// The notices only the layer itself raises: connection events, the pong of
// an unconnected ping, the tamper notice and the NAT results. A peer's data
// that starts with one of them (plainly or behind a time stamp) is dropped,
// so that no peer can make another believe it connected, failed, left or
// punched through.
inline bool IsLayerNotice(unsigned char id)
{
    return (id >= ID_CONNECTION_ACCEPTED && id <= ID_MODIFIED_PACKET) || id == ID_PONG ||
           (id >= ID_NAT_TARGET_NOT_CONNECTED && id <= ID_NAT_PUNCHTHROUGH_SUCCEEDED);
}
