#pragma once
// Hands out allocated view IDs from numbered batches of consecutive numbers.
// The server owns batch 0 (numbers 1 to size-1: 0 is never handed out) and
// gives further batches to players; it records the owner of every batch, a
// client the batches it received, so both can answer who owns an ID.

#include "Runtime/Network/NetworkViewID.h"

#include <cstdint>
#include <map>
#include <vector>

// The largest reserve of view IDs a player may keep (the script's
// Network.minimumAllocatableViewIDs): 1024 batches of 50. The server serves
// a player's batch requests while the IDs it holds unused stay within this
// reserve and one batch, however many it has used over a long game.
constexpr int kMaxMinimumAllocatableViewIDs = 51200;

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
    // Server: an allocated ID of a player seen in use (in a view it made or
    // synchronises). A client takes its IDs in order, so every ID of its
    // batches before this one counts as used too.
    void NoteInUse(const NetworkViewID& viewID);
    // Server: IDs handed to the player that it has not been seen to use.
    int64_t UnusedIDsOf(int player) const;
    // Server: whether the player may be given one more batch.
    bool MayGrantBatchTo(int player) const { return UnusedIDsOf(player) <= int64_t(kMaxMinimumAllocatableViewIDs) + m_BatchSize; }

    int GetBatchSize() const { return m_BatchSize; }
    void SetMinimumViewIDs(int minimum) { m_MinimumViewIDs = minimum; }
    int GetMinimumViewIDs() const { return m_MinimumViewIDs; }
    void AddRequestedBatches(int count) { m_RequestedBatches += count; }
    int GetRequestedBatches() const { return m_RequestedBatches; }
    const std::vector<AvailableBatch>& GetAvailableBatches() const { return m_AvailableBatches; }
    // Batches handed out so far (the server's record).
    size_t GetBatchCount() const { return m_BatchOwner.size(); }

private:
    // The server's record of one player's batches, in the order given, and
    // of how many of their IDs it has seen taken.
    struct PlayerBatches
    {
        std::vector<uint32_t> batches;
        int64_t used = 0;
    };

    std::vector<int32_t> m_BatchOwner;
    std::map<int, PlayerBatches> m_PlayerBatches;
    std::vector<uint32_t> m_ReceivedBatches;
    std::vector<AvailableBatch> m_AvailableBatches;
    int m_BatchSize = 50;
    int m_MinimumViewIDs = 100;
    int m_RequestedBatches = 0;
    int m_ClientPlayer = -1;
    int m_ServerPlayer = 0;
};
