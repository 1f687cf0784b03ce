// The frame stream, read back by the profiler and by a decoder written here
// from the word format alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include "Runtime/Profiler/PerThreadProfiler.h"
#include "Runtime/Profiler/ProfilerFrameData.h"
#include "Runtime/Profiler/Tests/ProfilerTestSupport.h"
#include "Runtime/Profiler/TovixProfiler.h"
#include "Tests/Support/LogMessageCapture.h"

namespace
{
// The two informations that the filled record refers to. gPhysics is used by two samples, which
// lets the read-back test check that equal names share one record. gPitfall passes true for the
// warning, which comes out as 1 in the low byte of its packed word.
ProfilerInformation gPhysics("Physics.Simulate", kProfilerPhysics);
ProfilerInformation gPitfall("Static Collider.Move (Expensive delayed cost)", kProfilerPhysics, true);

// --- Independent decoder -------------------------------------------------
struct DecodedInfo
{
    // Stays false for a sample without information. Such an entry is a single 0 word, so the other
    // fields keep their defaults.
    bool present = false;
    std::string name;
    uint32_t group = 0, flags = 0, warning = 0;
};
struct DecodedThread
{
    std::string name;
    // This is the stream's order, not the record's: a sample stored as {1000, 16000, nullptr, 2}
    // appears here as 16000, 1000, 2.
    std::vector<uint32_t> samples; // duration, start, children per sample
    // Signed, because FillFrame stores a GPU time of -1 that has to come back as -1 and not as
    // 4294967295.
    std::vector<int32_t> gpu;      // time, related sample, section per GPU sample
    std::vector<uint32_t> allocations;
    // Runs parallel to the samples: entry i belongs to the i-th triple, whether or not it has an
    // information.
    std::vector<DecodedInfo> infos;
    std::vector<uint32_t> warnings;
};
struct DecodedFrame
{
    uint32_t reserved[2] = {};
    uint32_t start = 0, frameTime = 0, gpuTime = 0;
    std::vector<uint32_t> memoryKB;
    // Class id and count, for the listed classes alone; classArrayLength keeps the length of the
    // full array.
    std::vector<std::pair<int32_t, int32_t>> classCounts;
    uint32_t classArrayLength = 0;
    std::vector<int32_t> drawStats;
    std::vector<DecodedThread> threads;
    bool endMarker = false;
};

// A cursor over a borrowed vector, which must outlive it. Each read moves the position past what
// it consumed.
struct Decoder
{
    const std::vector<uint32_t>& w;
    size_t at = 0;
    // at() throws past the end, so a stream that is too short fails the test instead of yielding
    // stray values.
    uint32_t Next() { return w.at(at++); }
    std::string String()
    {
        const char* bytes = reinterpret_cast<const char*>(&w.at(at));
        std::string text(bytes);
        // The + 1 makes room for the terminator: 11 characters take 11 / 4 + 1 = 3 words, 12 take
        // 4, and an empty string still takes 1.
        at += text.size() / 4 + 1;
        return text;
    }
    // The caller must know that n words are left: the range is built from plain iterators, without
    // the check that at() makes.
    std::vector<uint32_t> Take(size_t n)
    {
        std::vector<uint32_t> out(w.begin() + at, w.begin() + at + n);
        at += n;
        return out;
    }
};

// Walks the stream once from front to back. No section stores its offset, so a field is found only
// by consuming everything before it, and blocks that no test compares are still taken at full
// size. A field added or dropped by the writer shifts all that follows, which the end marker and
// the final size check are there to notice.
DecodedFrame Decode(const std::vector<uint32_t>& words)
{
    DecodedFrame f;
    Decoder d{words};
    // A leading 1 tells that the words are in the reader's own byte order; the swapped test puts 0
    // here.
    EXPECT_EQ(1u, d.Next());
    EXPECT_EQ(0x20122123u, d.Next());
    f.reserved[0] = d.Next();
    f.reserved[1] = d.Next();
    f.start = d.Next();
    f.frameTime = d.Next();
    f.gpuTime = d.Next();
    f.memoryKB = d.Take(15);
    d.Take(14);
    f.classArrayLength = d.Next();
    // No pair count is stored; an id of -1 ends the list. FillFrame's two classes give the words
    // 1, 3, 21, 2, -1.
    for (int32_t id = int32_t(d.Next()); id != -1; id = int32_t(d.Next()))
        f.classCounts.push_back({id, int32_t(d.Next())});
    for (uint32_t v : d.Take(24))
        f.drawStats.push_back(int32_t(v));
    // Six blocks that no test inspects, 76 words together.
    d.Take(5 + 20 + 3 + 20 + 14 + 14);
    uint32_t threads = d.Next();
    for (uint32_t t = 0; t < threads; t++)
    {
        DecodedThread th;
        th.name = d.String();
        // Needed twice: for the triples that follow and for the information entries further down,
        // which have no count of their own.
        uint32_t s = d.Next();
        th.samples = d.Take(3 * s);
        uint32_t g = d.Next();
        for (uint32_t v : d.Take(3 * g))
            th.gpu.push_back(int32_t(v));
        uint32_t a = d.Next();
        th.allocations = d.Take(2 * a);
        for (uint32_t i = 0; i < s; i++)
        {
            DecodedInfo info;
            info.present = d.Next() == 1;
            if (info.present)
            {
                info.name = d.String();
                // One word holds all three values: 0x00030101 splits into group 3, flags 1 and
                // warning 1.
                uint32_t packed = d.Next();
                info.group = packed >> 16;
                info.flags = (packed >> 8) & 0xFF;
                info.warning = packed & 0xFF;
            }
            th.infos.push_back(info);
        }
        uint32_t wcount = d.Next();
        th.warnings = d.Take(wcount);
        f.threads.push_back(th);
    }
    f.endMarker = d.Next() == 0xAFAFAFAFu;
    // Nothing may be left over, so the end marker has to be the last word.
    EXPECT_EQ(words.size(), d.at);
    return f;
}

// A record filled by hand (start, duration, information, children): root,
// Physics (with a child pitfall), Physics.
void FillFrame(ProfilerFrameData& frame, const char* threadName)
{
    frame.m_Reserved[0] = 11;
    frame.m_Reserved[1] = 12;
    frame.m_StartTimeUS = 0x100000005ull; // only the low 32 bits are written
    frame.m_TotalCPUTimeInMicroSec = 16000;
    frame.m_TotalGPUTimeInMicroSec = 900;
    // 1535 is 1024 + 511: the stream holds 1 whole kilobyte, and reading it back gives 1024.
    frame.allStats.memoryStats.usedTotal = 1535;
    // Twenty of the 22 counts stay 0 and are left out of the stream. The length is written
    // separately, so a reader can still size the array.
    frame.allStats.memoryStats.classCount.assign(22, 0);
    frame.allStats.memoryStats.classCount[1] = 3;
    frame.allStats.memoryStats.classCount[21] = 2;
    frame.allStats.drawStats.drawCalls = 42;
    ProfilerFrameData::ThreadData& t = frame.m_ThreadData[0];
    t.m_ThreadName = threadName;
    // Samples stand in depth-first order, a parent directly before its subtree. The root's
    // children are therefore 1 and 3, because index 2 belongs to sample 1.
    t.m_AllSamples = {{1000, 16000, nullptr, 2}, {1100, 5000, &gPhysics, 1}, {1200, 100, &gPitfall, 0},
                      {7000, 3000, &gPhysics, 0}};
    // Sample index, a pointer that is not written, time, section. The indices here and in the next
    // two lists stay below 4, the number of samples; a reader refuses a stream with larger ones.
    t.m_GPUTimeSamples = {{1, nullptr, 500, 1}, {3, nullptr, -1, 2}};
    t.m_AllocatedGCMemorySamples = {{2, 64}};
    t.m_WarningSamples = {2};
}

class FrameStreamTest : public ::testing::Test
{
protected:
    void SetUp() override { TovixProfiler::Initialize(); }
    void TearDown() override { TovixProfiler::Cleanup(); }

    // Copies the words into a std::vector, so that a test can compare streams with EXPECT_EQ, cut
    // them or alter single words.
    static std::vector<uint32_t> Write(const ProfilerFrameData& frame)
    {
        ProfilerWordArray words;
        TovixProfiler::SerializeFrameData(frame, words);
        return std::vector<uint32_t>(words.begin(), words.end());
    }
};
}

// Checks the writer against the decoder above and not against the profiler's own reader, so a
// mistake made alike in writing and reading would still show.
TEST_F(FrameStreamTest, WrittenStreamDecodesWordForWord)
{
    ProfilerFrameData frame(1, 2);
    FillFrame(frame, "Main Thread");
    DecodedFrame d = Decode(Write(frame));

    EXPECT_EQ(11u, d.reserved[0]);
    EXPECT_EQ(12u, d.reserved[1]);
    EXPECT_EQ(5u, d.start);
    EXPECT_EQ(16000u, d.frameTime);
    EXPECT_EQ(900u, d.gpuTime);
    EXPECT_EQ(1u, d.memoryKB[0]); // 1535 bytes in whole kilobytes
    EXPECT_EQ(22u, d.classArrayLength);
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{1, 3}, {21, 2}}), d.classCounts);
    EXPECT_EQ(42, d.drawStats[0]);
    // The lines below index threads[0], so a wrong count has to end the test here.
    ASSERT_EQ(1u, d.threads.size());
    const DecodedThread& t = d.threads[0];
    EXPECT_EQ("Main Thread", t.name);
    // duration, start, children
    EXPECT_EQ((std::vector<uint32_t>{16000, 1000, 2, 5000, 1100, 1, 100, 1200, 0, 3000, 7000, 0}), t.samples);
    // The time moves to the front and the pointer drops out: {1, nullptr, 500, 1} becomes 500, 1,
    // 1.
    EXPECT_EQ((std::vector<int32_t>{500, 1, 1, -1, 3, 2}), t.gpu);
    EXPECT_EQ((std::vector<uint32_t>{2, 64}), t.allocations);
    ASSERT_EQ(4u, t.infos.size());
    EXPECT_FALSE(t.infos[0].present);
    EXPECT_EQ("Physics.Simulate", t.infos[1].name);
    EXPECT_EQ(3u, t.infos[1].group);
    EXPECT_EQ(gPitfall.name, t.infos[2].name);
    EXPECT_EQ(1u, t.infos[2].warning);
    EXPECT_EQ((std::vector<uint32_t>{2}), t.warnings);
    EXPECT_TRUE(d.endMarker);
}

TEST_F(FrameStreamTest, StringsAndInformationWords)
{
    struct Case { const char* text; size_t words; } cases[] = {{"", 1}, {"abc", 1}, {"Main Thread", 3},
                                                                {"Main Thread!", 4}};
    for (const Case& c : cases)
    {
        ProfilerWordArray words;
        WriteString(words, c.text);
        ASSERT_EQ(c.words, words.size()) << c.text;
        // One byte more than the text, so the terminator is compared too.
        EXPECT_EQ(0, std::memcmp(words.data(), c.text, std::strlen(c.text) + 1));
        // A length divisible by 4 gives the terminator a word of its own, which must be all zero.
        // For other lengths the mask is 0 and this line checks nothing.
        EXPECT_EQ(0u, words.back() & (std::strlen(c.text) % 4 == 0 ? 0xFFFFFFFFu : 0u));
    }
    ProfilerInformation info("X", 3);
    info.flags = 1;
    info.warning = true;
    ProfilerWordArray words;
    ProfilerFrameData::WriteConditionaly(words, &info);
    ProfilerFrameData::WriteConditionaly(words, nullptr);
    // The first entry is the mark 1, the name and 196608 + 256 + 1 = 196865; the null one is a
    // single 0. 'X' equals its whole word because the low byte comes first and the three bytes
    // after it are zero.
    EXPECT_EQ((std::vector<uint32_t>{1, 'X', 3 * 65536 + 1 * 256 + 1, 0}),
              std::vector<uint32_t>(words.begin(), words.end()));
}

TEST_F(FrameStreamTest, ReadBackGivesTheSameRecordAndGrowsThreadCount)
{
    ProfilerFrameData written(2, 3);
    FillFrame(written, "Main Thread");
    written.m_ThreadData[1].m_ThreadName = "Render Thread";
    std::vector<uint32_t> words = Write(written);

    // The target differs beforehand in what the read must replace: it has one thread, not two, and
    // gets 30 class counts of 7.
    ProfilerFrameData read(1, 9);
    read.allStats.memoryStats.classCount.assign(30, 7);
    ASSERT_TRUE(TovixProfiler::DeserializeFrameData(read, words.data(), words.size() * 4));
    EXPECT_EQ(2, read.m_ThreadCount);
    // Comparing a second writing, not the records, allows for what the stream rounds away: 1535
    // bytes and the 1024 read back both give 1 kilobyte.
    EXPECT_EQ(Write(written), Write(read));
    // Only the listed classes are non-zero after reading.
    EXPECT_EQ(22u, read.allStats.memoryStats.classCount.size());
    // Class 4 held 7 before and is not listed in the stream, so a 0 shows that old counts are
    // cleared.
    EXPECT_EQ(0, read.allStats.memoryStats.classCount[4]);
    EXPECT_EQ(1024u, read.allStats.memoryStats.usedTotal);
    // Informations resolve into this thread's name map, one record per name.
    const ProfilerFrameData::ThreadData& t = read.m_ThreadData[0];
    EXPECT_EQ(t.m_AllSamples[1].information, t.m_AllSamples[3].information);
    EXPECT_NE(&gPhysics, t.m_AllSamples[1].information);
    EXPECT_TRUE(t.m_AllSamples[2].information->warning);
    EXPECT_EQ(nullptr, t.m_AllSamples[0].information);
}

TEST_F(FrameStreamTest, SwappedStreamReadsLikeTheNativeOne)
{
    // What a writer of the other byte order produces: every integer word
    // swapped, string bytes in text order, and word 0 read as 0.
    ProfilerFrameData frame(1, 2);
    FillFrame(frame, "Worker Thread");
    std::vector<uint32_t> native = Write(frame);
    // Run for the expectations inside Decode, so that a malformed stream is reported before the
    // second pass relies on its layout.
    DecodedFrame layout = Decode(native);
    (void)layout;

    // Locate the string words with a second pass of the decoder logic.
    std::vector<bool> isText(native.size(), false);
    {
        Decoder d{native};
        // 36 words lie before the class array length: 2 of prefix, 5 frame values, 15 memory sizes
        // and 14 more.
        d.at = 2 + 5 + 15 + 14;
        d.Next();
        for (int32_t id = int32_t(d.Next()); id != -1; id = int32_t(d.Next()))
            d.Next();
        d.at += 24 + 5 + 20 + 3 + 20 + 14 + 14;
        d.Next();
        // Marks each word that String consumes, with the terminator and padding, because these
        // bytes keep their order in both streams.
        auto markString = [&]() {
            size_t from = d.at;
            d.String();
            for (size_t i = from; i < d.at; i++)
                isText[i] = true;
        };
        markString();
        uint32_t s = d.Next();
        d.at += 3 * s;
        d.at += 3 * d.Next();
        d.at += 2 * d.Next();
        // Behind these entries come only the warnings and the end marker, integers that need no
        // mark.
        for (uint32_t i = 0; i < s; i++)
        {
            if (d.Next() == 1)
            {
                markString();
                d.Next();
            }
        }
    }
    std::vector<uint32_t> swapped = native;
    swapped[0] = 0;
    // Starts at 1 because word 0 has already been set by hand.
    for (size_t i = 1; i < swapped.size(); i++)
    {
        if (!isText[i])
            swapped[i] = __builtin_bswap32(swapped[i]);
    }
    ProfilerFrameData fromNative(1, 0), fromSwapped(1, 0);
    ASSERT_TRUE(TovixProfiler::DeserializeFrameData(fromNative, native.data(), native.size() * 4));
    ASSERT_TRUE(TovixProfiler::DeserializeFrameData(fromSwapped, swapped.data(), swapped.size() * 4));
    EXPECT_EQ(Write(fromNative), Write(fromSwapped));
    EXPECT_EQ("Worker Thread", fromSwapped.m_ThreadData[0].m_ThreadName);
}

TEST_F(FrameStreamTest, WrongVersionAndDamagedStreamsAreRefused)
{
    ProfilerFrameData frame(1, 2);
    FillFrame(frame, "Main Thread");
    std::vector<uint32_t> words = Write(frame);

    // Word 0 still announces native order here, so the reversed version is simply a wrong one and
    // no hint to swap.
    std::vector<uint32_t> reversedVersion = words;
    reversedVersion[1] = __builtin_bswap32(reversedVersion[1]);
    ProfilerFrameData target(1, 5);
    target.m_TotalCPUTimeInMicroSec = 77;
    EXPECT_FALSE(TovixProfiler::DeserializeFrameData(target, reversedVersion.data(), reversedVersion.size() * 4));
    // The 77 survives, so the refusal comes before the frame time is stored.
    EXPECT_EQ(77, target.m_TotalCPUTimeInMicroSec);

    LogMessageCapture log;
    // Every cut of the stream fails cleanly, never reading past the length.
    for (size_t cut = 2; cut + 1 < words.size(); cut += 3)
    {
        std::vector<uint32_t> part(words.begin(), words.begin() + cut);
        ProfilerFrameData partial(1, 0);
        EXPECT_FALSE(TovixProfiler::DeserializeFrameData(partial, part.data(), part.size() * 4)) << cut;
    }
    // A hostile thread count and a hostile sample count allocate nothing large.
    std::vector<uint32_t> hostile = words;
    // Index 142. The 4 stands for the two class pairs and the 1 behind it for the closing -1, so
    // the sum holds only while FillFrame sets two non-zero classes.
    size_t threadCountAt = 2 + 5 + 15 + 14 + 1 + 4 + 1 + 24 + 5 + 20 + 3 + 20 + 14 + 14;
    // Guards the sum above: after a layout change the test stops here instead of altering some
    // other word.
    ASSERT_EQ(1u, hostile[threadCountAt]);
    hostile[threadCountAt] = 0x7FFFFFFF;
    ProfilerFrameData h1(1, 0);
    EXPECT_FALSE(TovixProfiler::DeserializeFrameData(h1, hostile.data(), hostile.size() * 4));
    hostile[threadCountAt] = 1;
    // The name takes 3 words after the thread count, which puts the sample count 4 words on. At 12
    // bytes a sample, 0x40000000 samples come to 3 * 2^32 bytes, which is 0 in 32-bit arithmetic,
    // so a length check on a wrapped product would let it pass.
    hostile[threadCountAt + 4] = 0x40000000; // the sample count behind "Main Thread"
    ProfilerFrameData h2(1, 0);
    EXPECT_FALSE(TovixProfiler::DeserializeFrameData(h2, hostile.data(), hostile.size() * 4));
}

// A stream is taken only when its child counts make whole subtrees that
// cover the samples and its other records name samples it has: walking an
// accepted record then stays inside it.
TEST_F(FrameStreamTest, ChildCountsAndSampleIndicesMustFitTheSamples)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> children;
        uint32_t gpuSample, allocationSample, warningSample;
        bool accepted;
    };
    // Each case has two samples, so 0 and 1 are the valid indices. In {1, 1} the second sample
    // would need a child at index 2, while {0, 0} is accepted because a thread may have several
    // roots.
    const Case cases[] = {
        {"a root and a leaf", {1, 0}, 1, 1, 1, true},
        {"two roots", {0, 0}, 0, 1, 0, true},
        {"the second claims one child", {1, 1}, 0, 0, 0, false},
        {"the second claims 0x7FFFFFFF children", {1, 0x7FFFFFFF}, 0, 0, 0, false},
        {"the root claims three", {3, 0}, 0, 0, 0, false},
        {"a GPU sample past the samples", {1, 0}, 2, 0, 0, false},
        {"an allocation past the samples", {1, 0}, 0, 2, 0, false},
        {"a warning past the samples", {1, 0}, 0, 0, 0x7FFFFFFF, false},
    };
    LogMessageCapture log;
    for (const Case& c : cases)
    {
        ProfilerFrameData frame(1, 2);
        FillFrame(frame, "Main Thread");
        ProfilerFrameData::ThreadData& t = frame.m_ThreadData[0];
        t.m_AllSamples.clear();
        for (uint32_t children : c.children)
            t.m_AllSamples.push_back({0, 10, nullptr, children});
        // One record of each kind, so that a case can spoil a single index and leave the rest
        // valid.
        t.m_GPUTimeSamples = {{c.gpuSample, nullptr, 5, 0}};
        t.m_AllocatedGCMemorySamples = {{c.allocationSample, 8}};
        t.m_WarningSamples = {c.warningSample};
        const std::vector<uint32_t> words = Write(frame);

        ProfilerFrameData read(1, 0);
        EXPECT_EQ(c.accepted, TovixProfiler::DeserializeFrameData(read, words.data(), words.size() * 4)) << c.name;
        // Walking whatever was read never leaves the samples.
        const ProfilerFrameData::ThreadData& r = read.m_ThreadData[0];
        // Also runs after a refusal, so whatever a refused stream leaves behind must be walkable
        // as well.
        for (uint32_t i = 0; i < r.m_AllSamples.size(); ++i)
        {
            ProfilerArray<uint32_t> children;
            r.ExtractAllChildSamples(i, children);
            for (uint32_t child : children)
                EXPECT_LT(child, r.m_AllSamples.size()) << c.name;
        }
    }
}

// Needs no fixture, since the walk uses nothing but the samples. After child 1 it has to jump over
// index 2, which sample 1 owns, to arrive at 3.
TEST(ChildSamples, ExtractSkipsSubtrees)
{
    ProfilerFrameData::ThreadData t;
    // root, A, A's child, B
    t.m_AllSamples = {{0, 0, nullptr, 2}, {0, 0, nullptr, 1}, {0, 0, nullptr, 0}, {0, 0, nullptr, 0}};
    ProfilerArray<uint32_t> children;
    t.ExtractAllChildSamples(0, children);
    EXPECT_EQ((std::vector<uint32_t>{1, 3}), std::vector<uint32_t>(children.begin(), children.end()));
    // Keeps the first result out of the check below, which expects nothing for the leaf at index
    // 2.
    children.clear();
    t.ExtractAllChildSamples(2, children);
    EXPECT_TRUE(children.empty());
}

// A stored chain of samples, each the only child of the one before, is
// accepted at any depth and walked without a stack frame per level. In a
// child process, since a walk that nests would end it.
TEST_F(FrameStreamTest, DeepChainsAreReadAndWalked)
{
    // In this style the child starts the test program afresh instead of carrying on from a plain
    // fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // At 64 bytes of stack per level, nesting would take 64 MB for the first depth and 256 MB for
    // the second.
    for (const uint32_t depth : {1000000u, 4000000u})
    {
        SCOPED_TRACE(depth);
        // Exit code 2 means the stream was refused, 1 that a walk gave a wrong answer, 0 that both
        // held. The chain fills indices 0 to depth - 1 and the extra root sits at depth, so
        // skipping from 0 must return depth, while sample 0 has the one direct child 1.
        EXPECT_EXIT(
            {
                ProfilerFrameData frame(1, 2);
                FillFrame(frame, "Main Thread");
                ProfilerFrameData::ThreadData& t = frame.m_ThreadData[0];
                t.m_AllSamples.assign(depth, ProfilerSample{0, 10, nullptr, 1});
                t.m_AllSamples.back().nbChildren = 0;
                // A second root behind the chain: finding it means skipping the whole chain.
                t.m_AllSamples.push_back({0, 10, nullptr, 0});
                t.m_GPUTimeSamples.clear();
                t.m_AllocatedGCMemorySamples.clear();
                t.m_WarningSamples.clear();
                ProfilerWordArray words;
                TovixProfiler::SerializeFrameData(frame, words);
                frame.SetThreadCount(0);
                ProfilerFrameData read(1, 0);
                if (!TovixProfiler::DeserializeFrameData(read, words.data(), words.size() * 4))
                    std::exit(2);
                const ProfilerFrameData::ThreadData& r = read.m_ThreadData[0];
                ProfilerArray<uint32_t> children;
                r.ExtractAllChildSamples(0, children);
                const bool chain = children.size() == 1 && children[0] == 1;
                std::exit(chain && SkipSampleRecurse(r.m_AllSamples.data(), depth + 1, 0) == depth ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    }
}
