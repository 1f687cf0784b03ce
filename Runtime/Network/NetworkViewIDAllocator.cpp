/*
 * Deals out view ID numbers in batches and works out a number's owner by dividing it by the batch
 * size. Clear must come first, as it sets that size and restarts the numbering. A batch is
 * recorded with AllocateBatch on the server, then fed to the side that will use it, where
 * AllocateViewID draws from it. An empty m_ReceivedBatches selects the server's way of looking up
 * owners.
 */
#include "Runtime/Network/NetworkViewIDAllocator.h"

#include <algorithm>

void NetworkViewIDAllocator::Clear(int batchSize, int minimumViewIDs, int serverPlayer, int clientPlayer)
{
    m_BatchOwner.clear();
    m_PlayerBatches.clear();
    m_ReceivedBatches.clear();
    m_AvailableBatches.clear();
    m_BatchSize = batchSize;
    m_MinimumViewIDs = minimumViewIDs;
    m_ServerPlayer = serverPlayer;
    m_ClientPlayer = clientPlayer;
    m_RequestedBatches = 0;
}

uint32_t NetworkViewIDAllocator::AllocateBatch(int player)
{
    // The index in m_BatchOwner is the batch number, so entries may only be appended.
    m_BatchOwner.push_back(player);
    const uint32_t batch = uint32_t(m_BatchOwner.size() - 1);
    m_PlayerBatches[player].batches.push_back(batch);
    return batch;
}

void NetworkViewIDAllocator::NoteInUse(const NetworkViewID& viewID)
{
    if (viewID.m_Type == NetworkViewID::kSceneID || m_BatchSize <= 0 || !m_ReceivedBatches.empty())
        return;
    const uint32_t batch = viewID.m_ID / uint32_t(m_BatchSize);
    if (batch >= m_BatchOwner.size())
        return;
    auto found = m_PlayerBatches.find(m_BatchOwner[batch]);
    if (found == m_PlayerBatches.end())
        return;
    PlayerBatches& player = found->second;
    // Batches are numbered in the order given, so each player's list is sorted.
    const auto at = std::lower_bound(player.batches.begin(), player.batches.end(), batch);
    if (at == player.batches.end() || *at != batch)
        return;
    // With size 50 and a player holding batches 1 and 4, ID 207 is offset 7 in its second batch: 1
    // * 50 + 7 + 1 = 58 taken. The maximum below keeps an older ID from lowering the count.
    const int64_t taken = int64_t(at - player.batches.begin()) * m_BatchSize + int64_t(viewID.m_ID % uint32_t(m_BatchSize)) + 1;
    player.used = std::max(player.used, taken);
}

int64_t NetworkViewIDAllocator::UnusedIDsOf(int player) const
{
    auto found = m_PlayerBatches.find(player);
    if (found == m_PlayerBatches.end())
        return 0;
    return int64_t(found->second.batches.size()) * m_BatchSize - found->second.used;
}

void NetworkViewIDAllocator::FeedAvailableBatchOnServer(uint32_t batch)
{
    // Number 0 would equal the unassigned ID, so batch 0 starts at 1 and holds one fewer.
    if (batch == 0)
        m_AvailableBatches.push_back({1, uint32_t(m_BatchSize - 1)});
    else
        m_AvailableBatches.push_back({batch * uint32_t(m_BatchSize), uint32_t(m_BatchSize)});
}

void NetworkViewIDAllocator::FeedAvailableBatchOnClient(uint32_t batch)
{
    m_ReceivedBatches.push_back(batch);
    m_AvailableBatches.push_back({batch * uint32_t(m_BatchSize), uint32_t(m_BatchSize)});
}

NetworkViewID NetworkViewIDAllocator::AllocateViewID()
{
    NetworkViewID id;
    // A batch can arrive empty: with a batch size of 1, batch 0 has a count of 0.
    while (!m_AvailableBatches.empty() && m_AvailableBatches.front().count == 0)
        m_AvailableBatches.erase(m_AvailableBatches.begin());
    if (m_AvailableBatches.empty())
        return id;
    AvailableBatch& batch = m_AvailableBatches.front();
    id.SetAllocatedID(batch.first);
    ++batch.first;
    if (--batch.count == 0)
        m_AvailableBatches.erase(m_AvailableBatches.begin());
    return id;
}

int NetworkViewIDAllocator::ShouldRequestMoreBatches() const
{
    if (m_BatchSize <= 0)
        return 0;
    long long available = (long long)m_BatchSize * m_RequestedBatches;
    for (const AvailableBatch& batch : m_AvailableBatches)
        available += batch.count;
    // Rounds up: a reserve of 100 with 30 available and size 50 gives 69 / 50 + 1 = 2. Once those
    // two are counted as requested, 130 are available and the result is 0.
    if (available < m_MinimumViewIDs)
        return int((m_MinimumViewIDs - available - 1) / m_BatchSize + 1);
    return 0;
}

int NetworkViewIDAllocator::FindOwner(const NetworkViewID& viewID) const
{
    if (viewID.m_Type == NetworkViewID::kSceneID)
        return m_ServerPlayer;
    if (m_BatchSize <= 0)
        return -1;
    const uint32_t batch = viewID.m_ID / uint32_t(m_BatchSize);
    if (m_ReceivedBatches.empty())
        return batch < m_BatchOwner.size() ? m_BatchOwner[batch] : -1;
    // A client knows just its own batches and attributes all other numbers to the server.
    return std::find(m_ReceivedBatches.begin(), m_ReceivedBatches.end(), batch) != m_ReceivedBatches.end()
               ? m_ClientPlayer
               : m_ServerPlayer;
}
