#pragma once
// Hands out allocated view IDs from numbered batches of consecutive numbers.
// The server owns batch 0 (numbers 1 to size-1: 0 is never handed out) and
// gives further batches to players; it records the owner of every batch, a
// client the batches it received, so both can answer who owns an ID.

#include "Runtime/Network/NetworkViewID.h"

#include <cstdint>
#include <vector>

class NetworkViewIDAllocator
{
public:
    struct AvailableBatch
    {
        uint32_t first; // next free number
        uint32_t count; // numbers left
    };

    void Clear(int batchSize, int minimumViewIDs, int serverPlayer, int clientPlayer);
    // Appends the player as the owner of a new batch; returns its number.
    uint32_t AllocateBatch(int player);
    void FeedAvailableBatchOnServer(uint32_t batch);
    void FeedAvailableBatchOnClient(uint32_t batch);
    // The next allocated ID, or the zero ID when no batch is left.
    NetworkViewID AllocateViewID();
    // Further batches needed to restore the reserve, counting the requested ones.
    int ShouldRequestMoreBatches() const;
    // The owning player, or -1.
    int FindOwner(const NetworkViewID& viewID) const;

    int GetBatchSize() const { return m_BatchSize; }
    void SetMinimumViewIDs(int minimum) { m_MinimumViewIDs = minimum; }
    int GetMinimumViewIDs() const { return m_MinimumViewIDs; }
    void AddRequestedBatches(int count) { m_RequestedBatches += count; }
    int GetRequestedBatches() const { return m_RequestedBatches; }
    const std::vector<AvailableBatch>& GetAvailableBatches() const { return m_AvailableBatches; }
    // Batches handed out so far (the server's record).
    size_t GetBatchCount() const { return m_BatchOwner.size(); }

private:
    std::vector<int32_t> m_BatchOwner;
    std::vector<uint32_t> m_ReceivedBatches;
    std::vector<AvailableBatch> m_AvailableBatches;
    int m_BatchSize = 50;
    int m_MinimumViewIDs = 100;
    int m_RequestedBatches = 0;
    int m_ClientPlayer = -1;
    int m_ServerPlayer = 0;
};
