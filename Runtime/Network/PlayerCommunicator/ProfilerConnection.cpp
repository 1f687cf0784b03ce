/*
 * Links one remote tool to the profiler in both directions. Initialize registers static callbacks
 * with the player connection; those callbacks and the frame sink share m_ConnectedProfiler, which
 * names the current target or holds ms_EditorGuid when there is none. Registration and removal
 * both go through PlayerConnection::Get(), so the player connection has to exist before Initialize
 * and still exist at Cleanup for either to take effect.
 */
#include "Runtime/Network/PlayerCommunicator/ProfilerConnection.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Network/PlayerCommunicator/PlayerConnection.h"
#include "Runtime/Profiler/ObjectMemoryProfiler.h"
#include "Runtime/Profiler/TovixProfiler.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

ProfilerConnection* ProfilerConnection::ms_Instance = nullptr;

void ProfilerConnection::Initialize()
{
    // The instance is created even when there is no player connection, but then without handlers.
    // A second Initialize returns here, so only a direct PrepareConnections call can register them
    // later.
    if (ms_Instance != nullptr)
        return;
    ms_Instance = TOVIX_NEW(ProfilerConnection, kMemNetwork);
    ms_Instance->PrepareConnections();
}

void ProfilerConnection::Cleanup()
{
    if (ms_Instance == nullptr)
        return;
    ms_Instance->RemoveConnections();
    TOVIX_DELETE(ms_Instance, kMemNetwork);
    ms_Instance = nullptr;
}

void ProfilerConnection::PrepareConnections()
{
    PlayerConnection* connection = PlayerConnection::Get();
    if (connection == nullptr)
        return;
    connection->RegisterConnectionHandler(&HandleConnectionMessage);
    connection->RegisterMessageHandler(GeneralConnection::kProfileSetSupportedStatsMessage, &EnableProfilerMessage);
    connection->RegisterMessageHandler(GeneralConnection::kObjectMemoryProfileSnapshot, &GetObjectMemoryProfile);
    connection->RegisterMessageHandler(GeneralConnection::kCaptureHeaphshotMessage, &HandleCaptureHeapshotMessage);
}

void ProfilerConnection::RemoveConnections()
{
    PlayerConnection* connection = PlayerConnection::Get();
    if (connection == nullptr)
        return;
    connection->UnregisterConnectionHandler(&HandleConnectionMessage);
    connection->UnregisterMessageHandler(GeneralConnection::kProfileSetSupportedStatsMessage, &EnableProfilerMessage);
    connection->UnregisterMessageHandler(GeneralConnection::kObjectMemoryProfileSnapshot, &GetObjectMemoryProfile);
    connection->UnregisterMessageHandler(GeneralConnection::kCaptureHeaphshotMessage, &HandleCaptureHeapshotMessage);
}

void ProfilerConnection::HandleConnectionMessage(uint32_t guid)
{
    // The callbacks are static and can't rely on an object, so they test ms_Instance themselves.
    if (ms_Instance != nullptr)
        ms_Instance->m_ConnectedProfiler = guid;
}

void ProfilerConnection::EnableProfilerMessage(const void* data, uint32_t size, uint32_t guid)
{
    if (ms_Instance == nullptr)
        return;
    // Guards the 4-byte copy below; a longer payload passes and its extra bytes are ignored.
    if (size < 4)
    {
        ErrorString("Profiler enable message without its 4-byte value; ignored");
        return;
    }
    int32_t enable;
    memcpy(&enable, data, 4);
    TovixProfiler* profiler = TovixProfiler::GetPtr();
    // Switching on also takes over the target, while switching off counts only from the current
    // one. If tool 7 enables and then tool 9 does, a zero from 7 changes nothing and a zero from 9
    // stops the profiler. The target stays 9 afterwards.
    if (enable != 0)
    {
        ms_Instance->m_ConnectedProfiler = guid;
        if (profiler != nullptr)
            profiler->SetEnabled(true);
    }
    else if (guid == ms_Instance->m_ConnectedProfiler && profiler != nullptr)
        profiler->SetEnabled(false);
}

void ProfilerConnection::GetObjectMemoryProfile(const void*, uint32_t, uint32_t guid)
{
    PlayerConnection* connection = PlayerConnection::Get();
    // A request from a tool that isn't the target is dropped without a reply.
    if (ms_Instance == nullptr || connection == nullptr || guid != ms_Instance->m_ConnectedProfiler)
        return;
    ProfilerWordArray words;
    ObjectMemoryProfiler::TakeMemorySnapshot(words);
    connection->SendMessage(ms_Instance->m_ConnectedProfiler, GeneralConnection::kObjectMemoryProfileDataMessage,
                            words.data(), uint32_t(words.size() * sizeof(uint32_t)));
}

void ProfilerConnection::HandleCaptureHeapshotMessage(const void*, uint32_t, uint32_t) {}

void ProfilerConnection::SendFrameDataToEditor(const ProfilerFrameData& frame)
{
    PlayerConnection* connection = PlayerConnection::Get();
    // Checked before serializing, so a frame without a target costs almost nothing.
    if (ms_Instance == nullptr || connection == nullptr || ms_Instance->m_ConnectedProfiler == ms_EditorGuid)
        return;
    ProfilerWordArray words;
    TovixProfiler::SerializeFrameData(frame, words);
    // An oversized frame is dropped whole and silently, not cut. The limit of 131071 words is
    // 524284 bytes, and a frame of exactly that size is still sent.
    if (words.size() > size_t(kMaxFrameWords))
        return;
    connection->SendMessage(ms_Instance->m_ConnectedProfiler, GeneralConnection::kProfileDataMessage, words.data(),
                            uint32_t(words.size() * sizeof(uint32_t)));
}
