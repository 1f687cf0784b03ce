/*
 * Checks how view IDs are packed, read back, printed and ordered, and how an allocator hands them
 * out in batches. The ID tests write to a bit stream and read from it directly, with no
 * connection. In the allocator tests, server and client are plain objects set up by Clear, whose
 * last argument is -1 for a server and the player's number for a client. Batches pass between them
 * by hand: AllocateBatch on the server records an owner and returns a batch number, and one of the
 * Feed methods makes that batch's IDs available. Clear has to come before either.
 */
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Network/NetworkViewIDAllocator.h"
#include "Runtime/Network/Transport/BitStream.h"

#include <gtest/gtest.h>

namespace
{
// Takes numbers beyond what can be sent, too: the range is checked by Write, and
// OutOfRangeIDsWriteNothing builds its IDs through here.
NetworkViewID Scene(uint32_t id, uint32_t prefix)
{
    NetworkViewID view;
    view.SetSceneID(id);
    view.ReplaceLevelPrefix(prefix);
    return view;
}

NetworkViewID Allocated(uint32_t id)
{
    NetworkViewID view;
    view.SetAllocatedID(id);
    return view;
}
} // namespace

TEST(NetworkViewID, WireFormsAndTheirSizes)
{
    struct Case
    {
        NetworkViewID id;
        unsigned bits;
    };
    // The cases sit at the edges of the two forms. A scene ID fits 16 bits up to number 1023 with
    // prefix 15. One more in either field, as in (1024, 0) or (5, 16), takes 32. An allocated ID
    // stays short up to 16383.
    const Case cases[] = {
        {Scene(1023, 15), 16}, {Scene(1024, 0), 32}, {Scene(5, 16), 32}, {Scene(16383, 32767), 32},
        {Allocated(16383), 16}, {Allocated(16384), 32}, {Allocated(536870911u), 32}, {NetworkViewID(), 16},
    };
    for (const Case& c : cases)
    {
        RakNet::BitStream stream;
        // One bit ahead of the ID keeps it off the byte boundary, so the totals are 17 or 33 bits.
        stream.Write1(); // unaligned
        c.id.Write(stream);
        EXPECT_EQ(1 + c.bits, stream.GetNumberOfBitsUsed()) << c.id.ToString();
        bool bit;
        stream.Read(bit);
        // Starts from an ID that is none of the cases, so a Read that reports success but leaves
        // the fields alone is noticed.
        NetworkViewID back = Scene(9, 9);
        EXPECT_TRUE(back.Read(stream)) << c.id.ToString();
        EXPECT_EQ(c.id, back) << c.id.ToString();
    }
}

TEST(NetworkViewID, OutOfRangeIDsWriteNothing)
{
    RakNet::BitStream stream;
    // Each of the three is one past the largest value the 32-bit form takes: 16383, 32767 and
    // 536870911. Not even the marker bits may be written.
    Scene(16384, 0).Write(stream);
    Scene(1, 32768).Write(stream);
    Allocated(536870912u).Write(stream);
    EXPECT_EQ(0u, stream.GetNumberOfBitsUsed());
}

TEST(NetworkViewID, ShortStreamsFailAndTheReservedFormReadsAsZero)
{
    RakNet::BitStream fifteen;
    for (int i = 0; i < 15; ++i)
        fifteen.Write0();
    NetworkViewID id = Scene(3, 3);
    // One bit short of the 16-bit form. A failed read also resets the ID, so the caller is left
    // with the unset ID and not with the old Scene(3, 3).
    EXPECT_FALSE(id.Read(fifteen));
    EXPECT_EQ(NetworkViewID(), id);

    RakNet::BitStream longCut;
    longCut.Write1();
    longCut.Write0();
    for (int i = 0; i < 27; ++i) // 29 bits after the two markers, 30 needed
        longCut.Write1();
    EXPECT_FALSE(id.Read(longCut));

    RakNet::BitStream reserved;
    reserved.Write1();
    reserved.Write1();
    reserved.Write1();
    for (int i = 0; i < 13; ++i)
        reserved.Write0();
    for (int i = 0; i < 62; ++i)
        reserved.Write1();
    EXPECT_TRUE(id.Read(reserved));
    EXPECT_EQ(0u, id.m_ID);
    EXPECT_EQ(0u, id.m_LevelPrefix);
    // The read stops after the three ones at the front. The 75 bits behind them are left for
    // whatever reads the stream next.
    EXPECT_EQ(3u, reserved.GetReadOffset());
}

TEST(NetworkViewID, TextAndOrdering)
{
    EXPECT_EQ("SceneID: 7 Level Prefix: 2", Scene(7, 2).ToString());
    EXPECT_EQ("AllocatedID: 50", Allocated(50).ToString());
    EXPECT_EQ("AllocatedID: 0", NetworkViewID().ToString());
    EXPECT_TRUE(Allocated(1) < Scene(2, 0));
    EXPECT_TRUE(Scene(2, 0) < Scene(2, 1));
    // Number and prefix are equal here, so the kind alone decides: allocated IDs sort before scene
    // IDs.
    EXPECT_TRUE(Allocated(2) < Scene(2, 0));
    EXPECT_NE(Allocated(2), Scene(2, 0));
}

TEST(NetworkViewIDAllocator, ServerHandsOutBatchZeroFromOneThenItsNextBatch)
{
    NetworkViewIDAllocator allocator;
    allocator.Clear(50, 100, 0, -1);
    allocator.FeedAvailableBatchOnServer(allocator.AllocateBatch(0));
    // Batch 0 covers 0 to 49, but 0 is the unset ID and is not handed out, which leaves 49. The
    // next batch begins at 50.
    for (uint32_t expected = 1; expected <= 49; ++expected)
        EXPECT_EQ(Allocated(expected), allocator.AllocateViewID());
    EXPECT_EQ(NetworkViewID(), allocator.AllocateViewID()) << "nothing left";
    allocator.FeedAvailableBatchOnServer(allocator.AllocateBatch(0));
    EXPECT_EQ(Allocated(50), allocator.AllocateViewID());
}

TEST(NetworkViewIDAllocator, BatchesToRequestRestoreTheReserve)
{
    struct Case
    {
        int available;
        int requested;
        int expected;
    };
    // Available IDs plus 50 for each batch already requested are held against the reserve of 100,
    // and the gap is rounded up to whole batches. With 49 available and 1 requested that makes 99,
    // so one more is needed; with 1 and 0 the gap is 99, so two.
    const Case cases[] = {{0, 0, 2}, {99, 0, 1}, {100, 0, 0}, {49, 1, 1}, {0, 2, 0}, {1, 0, 2}};
    for (const Case& c : cases)
    {
        NetworkViewIDAllocator allocator;
        allocator.Clear(50, 100, 0, 3);
        if (c.available > 0)
        {
            // Two batches give 100 IDs, and the loop uses them up until c.available are left.
            allocator.FeedAvailableBatchOnClient(7);
            allocator.FeedAvailableBatchOnClient(8);
            for (int i = 0; i < 100 - c.available; ++i)
                allocator.AllocateViewID();
        }
        allocator.AddRequestedBatches(c.requested);
        EXPECT_EQ(c.expected, allocator.ShouldRequestMoreBatches()) << c.available << " available, " << c.requested << " requested";
    }
}

TEST(NetworkViewIDAllocator, OwnersOnServerAndClient)
{
    NetworkViewIDAllocator server;
    server.Clear(50, 100, 0, -1);
    server.AllocateBatch(0);
    server.AllocateBatch(4);
    EXPECT_EQ(0, server.FindOwner(Allocated(10)));
    EXPECT_EQ(4, server.FindOwner(Allocated(60)));
    // Batches are given in order: 0 to 49 went to player 0 and 50 to 99 to player 4. 100 lies in a
    // batch nobody was given, hence -1.
    EXPECT_EQ(-1, server.FindOwner(Allocated(100)));
    // A scene ID belongs to the server whatever its number; as an allocated ID, 60 would be player
    // 4's.
    EXPECT_EQ(0, server.FindOwner(Scene(60, 1)));

    NetworkViewIDAllocator client;
    client.Clear(50, 100, 0, 4);
    client.FeedAvailableBatchOnClient(1);
    EXPECT_EQ(4, client.FindOwner(Allocated(60)));
    EXPECT_EQ(0, client.FindOwner(Allocated(160))) << "a batch it did not receive is the server's";
    EXPECT_EQ(0, client.FindOwner(Scene(60, 0)));
}

// The server bounds what a player holds unused, not what it was ever given:
// a client that takes its IDs is served however many it uses, one that asks
// without using them is refused once it holds the largest reserve and a batch.
TEST(NetworkViewIDAllocator, AServerBoundsWhatAPlayerHoldsUnusedNotWhatItWasEverGiven)
{
    const int player = 3;
    // The server's answer to one request: a batch, fed to the client, or a refusal.
    const auto request = [](NetworkViewIDAllocator& server, NetworkViewIDAllocator& client) {
        if (!server.MayGrantBatchTo(player))
            return false;
        client.FeedAvailableBatchOnClient(server.AllocateBatch(player));
        // Takes the granted batch off the outstanding requests. Otherwise it would count both as
        // requested and as available, and the client would ask too seldom.
        client.AddRequestedBatches(-1);
        return true;
    };
    const auto join = [&](NetworkViewIDAllocator& server, NetworkViewIDAllocator& client) {
        server.Clear(50, 100, 0, -1);
        // The server takes batch 0 for itself first, so the player's batches start at 1.
        server.AllocateBatch(0);
        client.Clear(50, 100, 0, player);
        for (int i = 0; i < 2; ++i) // the client-init's batches for a reserve of 100
            client.FeedAvailableBatchOnClient(server.AllocateBatch(player));
    };

    {
        SCOPED_TRACE("a client that uses its IDs");
        NetworkViewIDAllocator server, client;
        join(server, client);
        int refused = 0;
        // 60000 IDs need about 1200 batches, more than the 1024 granted to an idle client below,
        // so a limit on the total ever given would show up as refusals.
        for (int i = 0; i < 60000; ++i)
        {
            const NetworkViewID id = client.AllocateViewID();
            ASSERT_NE(NetworkViewID(), id) << i;
            // Tells the server that the ID is no longer held unused. Without this its count for
            // the player would grow with each batch until it refused.
            server.NoteInUse(id); // a view of it, made or synchronised on the server
            // The first ID leaves 99, so one batch is asked for and 149 are held. The next request
            // comes 50 IDs later, which keeps the unused count within 150.
            const int wanted = client.ShouldRequestMoreBatches();
            client.AddRequestedBatches(wanted);
            for (int b = 0; b < wanted; ++b)
                refused += request(server, client) ? 0 : 1;
        }
        EXPECT_EQ(0, refused);
        EXPECT_LE(server.UnusedIDsOf(player), 150);
    }
    {
        SCOPED_TRACE("a client that asks without using");
        NetworkViewIDAllocator server, client;
        join(server, client);
        int granted = 0;
        for (int i = 0; i < 100000; ++i)
            granted += request(server, client) ? 1 : 0;
        EXPECT_EQ(1024, granted) << "up to the largest reserve and one batch";
        // The server's own batch, the two from joining and the 1024 granted. Refused requests add
        // no record, however many there are.
        EXPECT_EQ(1 + 2 + 1024u, server.GetBatchCount()) << "the host's record stays bounded";
        // Using them lets it ask again.
        for (int i = 0; i < 200; ++i)
            server.NoteInUse(client.AllocateViewID());
        EXPECT_TRUE(request(server, client));
    }
}
