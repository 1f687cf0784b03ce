// Handles: values, the synchronous start and its callbacks, memory through
// the allocation callbacks, budgets, image inputs, channel records, formats
// with their mipmap layout, and damaged linked blocks.
#include "External/Substance/SubstanceEncode.h"
#include "External/Substance/Tests/SubstanceFixture.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"

#include <gtest/gtest.h>
#include <squish.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <string>
#include <thread>

using namespace SubstanceFixture;

namespace
{
// Copies count bytes out of the record and leaves the buffer with its owner. A record without a
// buffer gives an empty vector; otherwise the buffer must hold at least count bytes.
std::vector<uint8_t> Bytes(const SubstanceTextureRecord& record, size_t count)
{
    const uint8_t* p = static_cast<const uint8_t*>(record.buffer);
    return p ? std::vector<uint8_t>(p, p + count) : std::vector<uint8_t>();
}

// A kit with the fixture pushed, the given outputs created (RGBA8, one
// level unless given) and linked.
struct Linked : Kit
{
    // The order is fixed: the package has to be pushed before outputs can be created from it, and
    // linking comes last. created[i] belongs to the i-th source. The checks are EXPECT because
    // ASSERT returns from the function, which a constructor does not allow.
    explicit Linked(std::initializer_list<uint32_t> sources)
    {
        EXPECT_EQ(0, Push(FixturePackage()));
        for (uint32_t source : sources)
            created.push_back(Create(Copy(source)));
        EXPECT_EQ(0, Link());
    }
    // Makes a single output, so created[0] is the one to render. Channels, format and level count
    // are settled here, before the link, which is why tests that vary them build a new kit for
    // each case.
    Linked(const SubstanceChannelRecord& channels, unsigned format, unsigned mipmaps)
    {
        EXPECT_EQ(0, Push(FixturePackage()));
        created.push_back(Create(channels, format, mipmaps));
        EXPECT_EQ(0, Link());
    }
    // Pushes four words whatever the kind, and takes the kind from the handle's own description,
    // so integer and integer2 inputs both work. The identifier must be one of the handle's inputs,
    // since InputIndex answers -1 for others.
    void SetInt(uint32_t identifier, int32_t x, int32_t y = 0)
    {
        const int32_t value[4] = {x, y, 0, 0};
        const int index = InputIndex(identifier);
        SubstanceInputDescription description;
        substanceHandleGetInputDesc(handle, unsigned(index), &description);
        EXPECT_EQ(0, substanceHandlePushSetInput(handle, 0, unsigned(index), description.inputKind, value, 0)) << identifier;
    }
    // The float counterpart of SetInt: unused components are pushed as 0.
    void SetFloat(uint32_t identifier, float x, float y = 0, float z = 0, float w = 0)
    {
        const float value[4] = {x, y, z, w};
        const int index = InputIndex(identifier);
        SubstanceInputDescription description;
        substanceHandleGetInputDesc(handle, unsigned(index), &description);
        EXPECT_EQ(0, substanceHandlePushSetInput(handle, 0, unsigned(index), description.inputKind, value, 0)) << identifier;
    }
    // The output's RGBA8 level 0, its buffer freed.
    std::vector<uint8_t> Pixels(uint32_t output, int* width = nullptr, int* height = nullptr)
    {
        const SubstanceTextureRecord record = Render(output);
        // Four bytes per pixel holds for RGBA8 only, so outputs in block formats go through Render
        // instead. A failed render leaves a zeroed record, which gives 0 x 0 and no pixels.
        std::vector<uint8_t> pixels = Bytes(record, size_t(record.width) * record.height * 4);
        if (width)
            *width = record.width;
        if (height)
            *height = record.height;
        // The pixels were copied above, so the buffer can go back now; without this the live count
        // would stay one too high for every render.
        CountingAllocator::Free(record.buffer);
        return pixels;
    }
    // Identifiers given by the linker, in the order of creation. Tests render by these, not by the
    // source identifiers of the package.
    std::vector<uint32_t> created;
};

// One callback as it arrived. The index is an input's for "lock" and "unlock" and an output's for
// "done".
struct Event
{
    std::string what;
    unsigned index;
    std::thread::id thread;
};
// The callbacks are plain functions without a user pointer, so they share their findings with the
// tests through these globals.
std::vector<Event> gEvents;
SubstanceTextureInput_ gPreferred;
// Kept to compare its address with the pushed descriptor; it owns nothing.
SubstanceTextureInput_* gCurrent = nullptr;
std::vector<uint8_t> gImage; // what the lock callback gives the kit

void OnLock(SubstanceHandle*, size_t, unsigned index, SubstanceTextureInput_* current, const SubstanceTextureInput_* preferred)
{
    gEvents.push_back({"lock", index, std::this_thread::get_id()});
    gPreferred = *preferred;
    gCurrent = current;
    // Without a descriptor or with an empty gImage nothing is supplied. The preferred record is
    // copied first because it would overwrite the buffer pointer set after it. gImage keeps
    // ownership and must not change while the kit reads it.
    if (current && !gImage.empty())
    {
        *current = *preferred;
        current->texture.buffer = gImage.data();
    }
}

void OnUnlock(SubstanceHandle*, size_t, unsigned index, SubstanceTextureInput_*)
{
    gEvents.push_back({"unlock", index, std::this_thread::get_id()});
}

void OnCompleted(SubstanceHandle*, unsigned index, size_t)
{
    gEvents.push_back({"done", index, std::this_thread::get_id()});
}

// Call this after the kit is built and before the pushes and starts whose events are to be
// counted. It also empties gImage, so a test that wants an image fills it afterwards. gPreferred
// keeps its last value until the next lock.
void SetEventCallbacks(SubstanceContext* context)
{
    gEvents.clear();
    gImage.clear();
    gCurrent = nullptr;
    substanceContextSetCallback(context, kSubstanceCallbackInputImageLock, reinterpret_cast<void*>(&OnLock));
    substanceContextSetCallback(context, kSubstanceCallbackInputImageUnlock, reinterpret_cast<void*>(&OnUnlock));
    substanceContextSetCallback(context, kSubstanceCallbackOutputCompleted, reinterpret_cast<void*>(&OnCompleted));
}

// Peak signal-to-noise ratio in decibels over the first channels of each RGBA pixel; b must be at
// least as long as a.
double PSNR(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int channels)
{
    double sum = 0;
    size_t count = 0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (int(i % 4) >= channels)
            continue;
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
        ++count;
    }
    // Equal images would divide by zero, so they get 99. A mean squared error of about 20.6 gives
    // 35 dB.
    return sum == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / (sum / double(count)));
}
} // namespace

TEST(SubstanceHandle, StartRendersOnTheCallingThreadWithImagesFirstThenEachOutput)
{
    Linked kit({kDetail, kNoise});
    SetEventCallbacks(kit.context);
    // Left zeroed, and gImage is empty, so the lock callback supplies no image; this test is about
    // the order of calls and not the pixels.
    SubstanceTextureInput_ descriptor = {};
    const int detail = kit.InputIndex(kTilesDetail);
    ASSERT_EQ(0, substanceHandlePushSetInput(kit.handle, 0, unsigned(detail), kSubstanceInputImage, &descriptor, 0));
    const unsigned queued[2] = {kit.created[0], kit.created[1]};
    ASSERT_EQ(0, substanceHandlePushOutputs(kit.handle, kSubstanceOutputsByIdentifier, queued, 2, 0));
    ASSERT_EQ(0, substanceHandleStart(kit.handle, 0));

    // Two outputs give four events, not six: only the detail output reads an image, so there is
    // one lock and unlock pair.
    ASSERT_EQ(4u, gEvents.size());
    const char* expected[4] = {"lock", "unlock", "done", "done"};
    // The first two are input indexes, the last two output indexes in the order of creation.
    const unsigned indexes[4] = {unsigned(detail), unsigned(detail), 0, 1};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(expected[i], gEvents[size_t(i)].what) << i;
        EXPECT_EQ(indexes[i], gEvents[size_t(i)].index) << i;
        EXPECT_EQ(std::this_thread::get_id(), gEvents[size_t(i)].thread) << i;
    }
    EXPECT_EQ(&descriptor, gCurrent) << "the lock sees the descriptor that was pushed";

    SubstanceTextureRecord record = {};
    ASSERT_EQ(0, substanceHandleGetOutputs(kit.handle, kSubstanceOutputsByIdentifier, kit.created[1], 1, &record));
    EXPECT_EQ(64, record.width) << "2^6 from \"$outputsize\"";
    EXPECT_EQ(64, record.height);
    EXPECT_EQ(uint8_t(kSubstancePixelRGBA8), record.pixelFormat);
    EXPECT_EQ(1, record.mipmapCount);
    // Sizes holds the live blocks by address, so finding the buffer there shows that the counting
    // allocator made it.
    EXPECT_EQ(1u, CountingAllocator::Sizes().count(record.buffer)) << "the buffer comes from callback 5";
    CountingAllocator::Free(record.buffer);
    EXPECT_EQ(int(kSubstanceErrorNoResult), substanceHandleGetOutputs(kit.handle, kSubstanceOutputsByIdentifier, kit.created[1], 1, &record))
        << "handed out once";
    // Asking for two records at once is refused even though this output's result has not been
    // taken yet.
    EXPECT_EQ(int(kSubstanceErrorInvalidArgument), substanceHandleGetOutputs(kit.handle, kSubstanceOutputsByIdentifier, kit.created[0], 2, &record));
    EXPECT_EQ(int(kSubstanceErrorUnknownIdentifier), substanceHandleGetOutputs(kit.handle, kSubstanceOutputsByIdentifier, 999, 1, &record));
}

TEST(SubstanceHandle, AllItsMemoryGoesThroughTheCallbacks)
{
    // The counters are shared by the whole test program, so all expectations are relative to this
    // value.
    const int before = CountingAllocator::Live();
    {
        Linked kit({kNoise, kDetail});
        EXPECT_GT(CountingAllocator::Live(), before) << "the handle's records";
        const SubstanceTextureRecord kept = kit.Render(kit.created[0]);
        ASSERT_NE(nullptr, kept.buffer);
        // Rendered and not taken: freed by the next start.
        unsigned id = kit.created[1];
        ASSERT_EQ(0, substanceHandlePushOutputs(kit.handle, kSubstanceOutputsByIdentifier, &id, 1, 0));
        ASSERT_EQ(0, substanceHandleStart(kit.handle, 0));
        const int afterRender = CountingAllocator::Live();
        // Nothing is queued for this start, so its only effect on the count is to free the detail
        // buffer that nobody took.
        ASSERT_EQ(0, substanceHandleStart(kit.handle, 0));
        EXPECT_EQ(afterRender - 1, CountingAllocator::Live());
        // Released by hand to look at the count without the handle. Clearing the pointer keeps the
        // destructor from releasing it a second time.
        substanceHandleRelease(kit.handle);
        kit.handle = nullptr;
        EXPECT_EQ(before + 1, CountingAllocator::Live()) << "only the buffer handed out is left";
        CountingAllocator::Free(kept.buffer);
    }
    EXPECT_EQ(before, CountingAllocator::Live());
}

TEST(SubstanceHandle, ValuesAreCheckedAgainstTheInput)
{
    Linked kit({kChecker});
    const int cells = kit.InputIndex(kTilesCells);
    const int32_t two[4] = {2, 0, 0, 0};
    // Each refused call below differs from a good one in a single argument, so the error code can
    // only come from that argument. "cells" is an integer input, hence the mismatch for a float.
    EXPECT_EQ(int(kSubstanceErrorTypeMismatch), substanceHandlePushSetInput(kit.handle, 0, unsigned(cells), kSubstanceInputFloat, two, 0));
    // "Tiles" has six inputs, so 6 is the first index past the end.
    EXPECT_EQ(int(kSubstanceErrorIndexOutOfRange), substanceHandlePushSetInput(kit.handle, 0, 6, kSubstanceInputInteger, two, 0));
    EXPECT_EQ(int(kSubstanceErrorInvalidArgument), substanceHandlePushSetInput(kit.handle, 0, unsigned(cells), kSubstanceInputInteger, nullptr, 0));
    EXPECT_EQ(int(kSubstanceErrorInvalidArgument), substanceHandlePushSetInput(kit.handle, 1, unsigned(cells), kSubstanceInputInteger, two, 0));
    EXPECT_EQ(0, substanceHandlePushSetInput(kit.handle, kSubstancePushHint, unsigned(cells), kSubstanceInputInteger, nullptr, 0))
        << "a hint carries no value";
    const unsigned unknown = 999;
    EXPECT_EQ(int(kSubstanceErrorUnknownIdentifier), substanceHandlePushOutputs(kit.handle, kSubstanceOutputsByIdentifier, &unknown, 1, 0));
    EXPECT_EQ(int(kSubstanceErrorInvalidArgument), substanceHandlePushOutputs(kit.handle, 3, &unknown, 1, 0));

    // Four cells across 64 pixels, then two.
    std::vector<uint8_t> pixels = kit.Pixels(kit.created[0]);
    // Row 0 with cells 16 pixels wide: pixel 16 lies in cell 1 and is white, pixel 32 in cell 2
    // and is black. This also shows that the refused pushes and the hint left the default of 4 in
    // place.
    EXPECT_EQ(0, pixels[0]);
    EXPECT_EQ(255, pixels[16 * 4]);
    EXPECT_EQ(0, pixels[32 * 4]);
    ASSERT_EQ(0, substanceHandlePushSetInput(kit.handle, 0, unsigned(cells), kSubstanceInputInteger, two, 0));
    pixels = kit.Pixels(kit.created[0]);
    // With two cells of 32 pixels, pixel 16 falls back into cell 0 and pixel 32 starts cell 1, so
    // both colours swap.
    EXPECT_EQ(0, pixels[16 * 4]);
    EXPECT_EQ(255, pixels[32 * 4]);
}

TEST(SubstanceHandle, TheSizeComesFromOutputSizeWithEachExponentClamped)
{
    Linked kit({kGradient});
    struct Case
    {
        int32_t x, y;
        int width, height;
    };
    // Zero gives one pixel, 3 and 1 give 8 x 2, 13 is clamped to 12 and so gives 4096, and
    // negative exponents become 0. Each axis is clamped on its own, so a bad value in one leaves
    // the other alone.
    for (const Case& c : {Case{0, 0, 1, 1}, Case{3, 1, 8, 2}, Case{13, -1, 4096, 1}, Case{-5, 12, 1, 4096}})
    {
        kit.SetInt(kTilesSize, c.x, c.y);
        int width = 0, height = 0;
        kit.Pixels(kit.created[0], &width, &height);
        EXPECT_EQ(c.width, width) << c.x;
        EXPECT_EQ(c.height, height) << c.y;
    }
}

TEST(SubstanceHandle, NoiseIsTheSameForTheSameSeed)
{
    Linked kit({kNoise});
    const std::vector<uint8_t> first = kit.Pixels(kit.created[0]);
    EXPECT_EQ(first, kit.Pixels(kit.created[0]));
    kit.SetInt(kTilesSeed, 8);
    const std::vector<uint8_t> other = kit.Pixels(kit.created[0]);
    EXPECT_NE(first, other);
    // 7 is the fixture's own seed, so going back to it must reproduce the first image exactly and
    // leave no trace of seed 8.
    kit.SetInt(kTilesSeed, 7);
    EXPECT_EQ(first, kit.Pixels(kit.created[0]));
    // The tint drives the noise's high colour: blue stays within 0.1..0.3.
    for (size_t i = 0; i < first.size(); i += 4)
    {
        // Blue runs from 0.1 to 0.3, which is 25.5 to 76.5 in bytes; the bounds allow for rounding
        // at both ends. Alpha is 1 in both colours, so the noise cannot move it.
        ASSERT_GE(first[i + 2], 25);
        ASSERT_LE(first[i + 2], 77);
        ASSERT_EQ(255, first[i + 3]);
    }
}

TEST(SubstanceHandle, TheHueFollowsTime)
{
    Linked kit({kHue});
    std::vector<uint8_t> pixels = kit.Pixels(kit.created[0]);
    // Hue 0 at full saturation and value is pure red.
    EXPECT_EQ((std::vector<uint8_t>{255, 0, 0, 255}), std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4));
    kit.SetFloat(kTilesTime, 1.0f); // hue 0.25
    pixels = kit.Pixels(kit.created[0]);
    // Hue 0.25 times 6 is 1.5: sector 1 with fraction 0.5, so red has fallen to 0.5, which rounds
    // to 128, green is full and blue is 0.
    EXPECT_EQ((std::vector<uint8_t>{128, 255, 0, 255}), std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4));
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4), std::vector<uint8_t>(pixels.end() - 4, pixels.end()))
        << "one colour for the whole image";
}

TEST(SubstanceHandle, ImageInputsAreAskedForInThePreferredFormatAndRead)
{
    Linked kit({kDetail});
    SetEventCallbacks(kit.context);
    kit.SetInt(kTilesSize, 2, 1); // 4 x 2
    std::vector<uint8_t> pixels = kit.Pixels(kit.created[0]);
    // The lock is called even though no descriptor was pushed; it then receives null as the
    // current one.
    ASSERT_EQ(3u, gEvents.size()) << "lock, unlock, done";
    EXPECT_EQ(nullptr, gCurrent) << "no descriptor pushed";
    EXPECT_EQ(std::vector<uint8_t>(32, 0), pixels) << "black without an image";
    EXPECT_EQ(uint8_t(kSubstancePixelRGBA8), gPreferred.pixelFormat);
    EXPECT_EQ(4u, gPreferred.level0Width);
    EXPECT_EQ(2u, gPreferred.level0Height);
    EXPECT_EQ(4, gPreferred.texture.width);
    EXPECT_EQ(1, gPreferred.mipmapCount);

    // Pushed once and kept by the handle: each render in the loop locks it again, and the callback
    // refills it in the format preferred at that time.
    SubstanceTextureInput_ descriptor = {};
    ASSERT_EQ(0, substanceHandlePushSetInput(kit.handle, 0, unsigned(kit.InputIndex(kTilesDetail)), kSubstanceInputImage, &descriptor, 0));
    struct Case
    {
        unsigned format;
        int channels, bytesPerChannel;
    };
    for (const Case& c : {Case{kSubstancePixelRGBA8, 4, 1}, Case{kSubstancePixelRGBA16, 4, 2}, Case{kSubstancePixelRGB16, 3, 2}})
    {
        ASSERT_EQ(0, substanceContextSetPreferredImageFormat(kit.context, c.format));
        // Eight pixels for the 4 x 2 image. The vector is resized between renders only, when the
        // kit is not reading it.
        gImage.assign(size_t(8 * c.channels * c.bytesPerChannel), 0);
        for (int p = 0; p < 8; ++p)
            for (int ch = 0; ch < c.channels; ++ch)
            {
                // The largest value is 7 * 30 + 3 * 5 = 225, so each fits a byte and every pixel
                // and channel of the image can be told apart by its neighbours.
                const uint16_t v = uint16_t(p * 30 + ch * 5);
                uint8_t* at = gImage.data() + (p * c.channels + ch) * c.bytesPerChannel;
                if (c.bytesPerChannel == 1)
                    *at = uint8_t(v);
                else
                {
                    // 65535 / 255 is 257, so this is the exact 16-bit equal of the byte: 225
                    // becomes 57825 and must come back as 225.
                    const uint16_t wide = uint16_t(v * 257);
                    std::memcpy(at, &wide, 2);
                }
            }
        pixels = kit.Pixels(kit.created[0]);
        EXPECT_EQ(c.format, gPreferred.pixelFormat);
        // The fixture's tint is white, so the image's bytes must pass through unchanged. A format
        // without alpha reads as opaque, hence 255 for the fourth channel.
        for (int p = 0; p < 8; ++p)
            for (int ch = 0; ch < 4; ++ch)
                EXPECT_EQ(ch < c.channels ? p * 30 + ch * 5 : 255, pixels[size_t(p * 4 + ch)]) << c.format << " " << p << " " << ch;
    }
}

TEST(SubstanceHandle, ChannelRecordsShuffleAndRemap)
{
    // The plain colour (0.2, 0.6, 0.4, 0.8) is (51, 153, 102, 204).
    struct Case
    {
        const char* what;
        SubstanceChannelRecord channels;
        uint8_t expected[4];
    };
    const float l = 0, h = 1;
    // A slot is source, channel, and the values that 0 and 1 map to; the number after the slots
    // turns that mapping on. Green 0.6 through (1, 0) becomes 0.4, or 102. In the last case red is
    // 0.2 * 10 = 2 and clamps to 255, green is -1 + 0.6 = -0.4 and clamps to 0, and blue is 0.5
    // whatever its source, or 128.
    const Case cases[] = {
        {"copied", {{{kPlain, 0, l, h}, {kPlain, 1, l, h}, {kPlain, 2, l, h}, {kPlain, 3, l, h}}, 0}, {51, 153, 102, 204}},
        {"alpha first", {{{kPlain, 3, l, h}, {kPlain, 0, l, h}, {kPlain, 1, l, h}, {kPlain, 2, l, h}}, 0}, {204, 51, 153, 102}},
        {"ranges ignored without useLevels", {{{kPlain, 0, 1, 0}, {kPlain, 1, 1, 0}, {kPlain, 2, 1, 0}, {kPlain, 3, 1, 0}}, 0}, {51, 153, 102, 204}},
        {"1 - G, 1 - G, 1 - G, R", {{{kPlain, 1, 1, 0}, {kPlain, 1, 1, 0}, {kPlain, 1, 1, 0}, {kPlain, 0, 0, 1}}, 1}, {102, 102, 102, 51}},
        {"green flipped", {{{kPlain, 0, 0, 1}, {kPlain, 1, 1, 0}, {kPlain, 2, 0, 1}, {kPlain, 3, 0, 1}}, 1}, {51, 102, 102, 204}},
        {"a range above 1 clamps", {{{kPlain, 0, 0, 10}, {kPlain, 1, -1, 0}, {kPlain, 2, 0.5f, 0.5f}, {kPlain, 3, 0, 1}}, 1}, {255, 0, 128, 204}},
    };
    for (const Case& c : cases)
    {
        Linked kit(c.channels, kSubstancePixelRGBA8, 1);
        const std::vector<uint8_t> pixels = kit.Pixels(kit.created[0]);
        // "Plain" asks for 2^4 by 2^4 pixels.
        ASSERT_EQ(16u * 16u * 4u, pixels.size()) << c.what;
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_EQ(c.expected[ch], pixels[size_t(ch)]) << c.what << " channel " << ch;
        EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4), std::vector<uint8_t>(pixels.end() - 4, pixels.end())) << c.what;
    }
}

TEST(SubstanceHandle, MipmapChainsAreLaidOutAsTheEngineCountsThem)
{
    struct Case
    {
        unsigned format;
        // The same format in the engine's numbering, needed for the engine's size calculation.
        int engineFormat;
    };
    // The level counts cover a full chain (0), one level, a partial chain and more levels than any
    // of these sizes has.
    for (const Case& c : {Case{kSubstancePixelRGBA8, kTexFormatRGBA32}, Case{kSubstancePixelDXT1, kTexFormatDXT1}, Case{kSubstancePixelDXT5, kTexFormatDXT5}})
        for (unsigned mipmaps : {0u, 1u, 3u, 20u})
            for (int log2 : {0, 1, 3, 6})
            {
                Linked kit(Copy(kGradient), c.format, mipmaps);
                // Gives 1 x 1, 2 x 1, 8 x 2 and 64 x 16, so the chains include levels smaller than
                // a 4 x 4 block and sides that reach 1 before the other does.
                kit.SetInt(kTilesSize, log2, log2 > 1 ? log2 - 2 : 0);
                const SubstanceTextureRecord record = kit.Render(kit.created[0]);
                ASSERT_NE(nullptr, record.buffer);
                const int full = CalculateMipMapCount3D(record.width, record.height, 1);
                // Zero and counts beyond the full chain both mean the full chain; smaller counts
                // are taken as they are.
                const int levels = mipmaps == 0 || int(mipmaps) > full ? full : int(mipmaps);
                EXPECT_EQ(levels, record.mipmapCount) << c.format << " " << mipmaps << " " << log2;
                EXPECT_EQ(uint8_t(c.format), record.pixelFormat);
                // The offset just after the last level is the size of the whole chain. It is
                // compared with the bytes asked for, which the allocator records before rounding
                // up to the alignment.
                EXPECT_EQ(size_t(CalculateMipMapOffset(record.width, record.height, uint32_t(c.engineFormat), levels)),
                          CountingAllocator::Sizes()[record.buffer])
                    << c.format << " " << mipmaps << " " << log2;
                CountingAllocator::Free(record.buffer);
            }

    // Each RGBA level is the 2 x 2 mean of the one above it.
    Linked kit(Copy(kNoise), kSubstancePixelRGBA8, 0);
    kit.SetInt(kTilesSize, 3, 2); // 8 x 4
    const SubstanceTextureRecord record = kit.Render(kit.created[0]);
    // 8 x 4, 4 x 2, 2 x 1 and 1 x 1.
    ASSERT_EQ(4, record.mipmapCount);
    const uint8_t* level0 = static_cast<const uint8_t*>(record.buffer);
    // Level 1 follows level 0 directly, 8 * 4 pixels of 4 bytes further on.
    const uint8_t* level1 = level0 + 8 * 4 * 4;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            for (int ch = 0; ch < 4; ++ch)
            {
                auto at = [&](int px, int py) { return int(level0[(py * 8 + px) * 4 + ch]); };
                // Adding 2 before the division rounds halves up: a sum of 10, mean 2.5, gives 3.
                const int mean = (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1) + 2) / 4;
                EXPECT_EQ(mean, level1[(y * 4 + x) * 4 + ch]);
            }
    CountingAllocator::Free(record.buffer);
}

TEST(SubstanceHandle, TheFixtureOutputIsPinnedAndItsBlocksStayCloseToIt)
{
    Linked kit(Copy(kNoise), kSubstancePixelRGBA8, 1);
    const std::vector<uint8_t> rgba = kit.Pixels(kit.created[0]);
    ASSERT_EQ(64u * 64u * 4u, rgba.size());
    // Pins every byte of the 64 x 64 noise at the default seed, so a change to the hash, the
    // interpolation or the rounding shows up here. The message prints the actual checksum in hex
    // for comparison.
    EXPECT_EQ(0xCAFD8FFBu, crc32(0, rgba.data(), uInt(rgba.size()))) << std::hex << crc32(0, rgba.data(), uInt(rgba.size()));

    struct Case
    {
        unsigned format;
        int squishFlags, channels;
    };
    // DXT1 is compared on three channels, leaving alpha out; DXT5 is compared on all four.
    for (const Case& c : {Case{kSubstancePixelDXT1, squish::kDxt1, 3}, Case{kSubstancePixelDXT5, squish::kDxt5, 4}})
    {
        Linked blocks(Copy(kNoise), c.format, 1);
        const SubstanceTextureRecord record = blocks.Render(blocks.created[0]);
        ASSERT_NE(nullptr, record.buffer);
        // Decoding yields RGBA8 again, so the buffer needs exactly the size of the uncompressed
        // image.
        std::vector<uint8_t> decoded(rgba.size());
        squish::DecompressImage(decoded.data(), 64, 64, record.buffer, c.squishFlags);
        EXPECT_GE(PSNR(rgba, decoded, c.channels), 35.0) << c.format;
        CountingAllocator::Free(record.buffer);
    }
}

namespace
{
int gOutOfMemoryCalls = 0;
// The budget the callback sets, or 0 to leave the budget as it is.
uint32_t gRaiseTo = 0;

void OnOutOfMemory(SubstanceHandle* handle, int)
{
    ++gOutOfMemoryCalls;
    if (gRaiseTo == 0)
        return;
    // Reads the current record and changes the budget alone, so the processor usage set by the
    // test survives the switch. This runs inside the start that ran out, and the new budget counts
    // for that same start.
    SubstanceResourceRecord resources;
    substanceHandleGetResources(handle, &resources);
    resources.memoryBudget = gRaiseTo;
    substanceHandleSwitchHard(handle, 0, &resources, 0, 0);
}

// Results of starting and releasing from inside a start. They begin as 0, the success code, so the
// later checks for busy also show that the callback ran.
int gReentry[2];
void OnCompletedReenter(SubstanceHandle* handle, unsigned, size_t)
{
    gReentry[0] = substanceHandleStart(handle, 0);
    gReentry[1] = substanceHandleRelease(handle);
}
} // namespace

TEST(SubstanceHandle, AStartOverTheBudgetAsksForMoreWhileTheBudgetGrows)
{
    Linked kit({kNoise}); // 64 x 64 RGBA: 16 KiB of work
    substanceContextSetCallback(kit.context, kSubstanceCallbackOutOfMemory, reinterpret_cast<void*>(&OnOutOfMemory));
    struct Case
    {
        uint32_t budget, raiseTo;
        int calls;
    };
    // A budget of 0 sets no limit, and 1 MiB covers the 16 KiB, so neither asks. At 1000 the
    // callback is asked once if it declines or raises the budget far enough. Raising it to 2000 is
    // still too little, so it is asked again, and that second call brings no growth.
    for (const Case& c : {Case{0, 0, 0}, Case{1 << 20, 0, 0}, Case{1000, 0, 1}, Case{1000, 1 << 20, 1}, Case{1000, 2000, 2}})
    {
        SubstanceResourceRecord resources = {};
        // Distinct values in the first entry and the rest let the check after the render notice a
        // record that was reset or shifted.
        for (uint8_t& usage : resources.processorUsage)
            usage = 1;
        resources.processorUsage[0] = 9;
        resources.memoryBudget = c.budget;
        ASSERT_EQ(0, substanceHandleSwitchHard(kit.handle, 0, &resources, 0, 0));
        // Reset for each case after the switch, so only calls made by the render are counted.
        gOutOfMemoryCalls = 0;
        gRaiseTo = c.raiseTo;
        const SubstanceTextureRecord record = kit.Render(kit.created[0]);
        EXPECT_NE(nullptr, record.buffer) << "rendered whatever the budget";
        CountingAllocator::Free(record.buffer);
        // Raised to 2000, then "raised" to 2000 again: asked only while it grows.
        EXPECT_EQ(c.calls, gOutOfMemoryCalls) << c.budget << " " << c.raiseTo;
        SubstanceResourceRecord now;
        ASSERT_EQ(0, substanceHandleGetResources(kit.handle, &now));
        EXPECT_EQ(9, now.processorUsage[0]);
        EXPECT_EQ(1, now.processorUsage[31]);
    }
    SubstanceResourceRecord resources = {};
    EXPECT_EQ(int(kSubstanceErrorInvalidArgument), substanceHandleSwitchHard(kit.handle, 1, &resources, 0, 0));
    EXPECT_EQ(int(kSubstanceErrorInvalidArgument), substanceHandleSwitchHard(kit.handle, 0, nullptr, 0, 0));
}

TEST(SubstanceHandle, FlushDropsWhatIsQueuedAndAStartCannotBeReentered)
{
    Linked kit({kNoise});
    SetEventCallbacks(kit.context);
    unsigned id = kit.created[0];
    ASSERT_EQ(0, substanceHandlePushOutputs(kit.handle, kSubstanceOutputsByIdentifier | kSubstancePushHint, &id, 1, 0));
    ASSERT_EQ(0, substanceHandlePushOutputs(kit.handle, kSubstanceOutputsByIdentifier, &id, 1, 0));
    ASSERT_EQ(0, substanceHandlePushOutputs(kit.handle, kSubstanceOutputsByIdentifier, &id, 1, 0)) << "queued once";
    ASSERT_EQ(0, substanceHandleFlush(kit.handle));
    ASSERT_EQ(0, substanceHandleStart(kit.handle, 0));
    // The flush emptied the queue, so the start succeeded without completing any output.
    EXPECT_TRUE(gEvents.empty());

    substanceContextSetCallback(kit.context, kSubstanceCallbackOutputCompleted, reinterpret_cast<void*>(&OnCompletedReenter));
    // Queued again because the flush dropped the earlier request; without an output the completed
    // callback would not run.
    ASSERT_EQ(0, substanceHandlePushOutputs(kit.handle, kSubstanceOutputsByIdentifier, &id, 1, 0));
    ASSERT_EQ(0, substanceHandleStart(kit.handle, 0));
    EXPECT_EQ(int(kSubstanceErrorBusy), gReentry[0]);
    // The refused release leaves the handle valid, so the kit's destructor can still release it.
    EXPECT_EQ(int(kSubstanceErrorBusy), gReentry[1]);
}

TEST(SubstanceHandle, DamagedLinkedBlocksAreRefused)
{
    Linked kit({kNoise, kDetail});
    const std::vector<unsigned char> block = kit.linked;
    SubstanceHandle* handle = nullptr;
    const int live = CountingAllocator::Live();
    // Starts at 1 because a size of 0 has a meaning of its own, tested at the end. Every proper
    // prefix must be refused.
    for (size_t size = 1; size < block.size(); ++size)
    {
        // Allocated at exactly the cut size, so reading past the cut leaves the allocation instead
        // of finding the rest of the good block.
        std::unique_ptr<unsigned char[]> cut(new unsigned char[size]);
        std::memcpy(cut.get(), block.data(), size);
        EXPECT_EQ(int(kSubstanceErrorBadData), substanceHandleInit(&handle, kit.context, cut.get(), size, nullptr)) << size;
    }
    EXPECT_EQ(live, CountingAllocator::Live()) << "a refused block leaves nothing allocated";

    // Overwrites one 32-bit word in a fresh copy of the good block, so damage from one call does
    // not carry over to the next.
    auto damaged = [&](size_t word, uint32_t value) {
        std::vector<unsigned char> copy = block;
        std::memcpy(copy.data() + word * 4, &value, 4);
        return substanceHandleInit(&handle, kit.context, copy.data(), copy.size(), nullptr);
    };
    EXPECT_EQ(int(kSubstanceErrorBadData), damaged(0, 0));          // magic
    EXPECT_EQ(int(kSubstanceErrorBadData), damaged(3, 0xFFFFFFFFu)); // graph count
    // The block was linked with two outputs, so a count of 3 no longer agrees with its contents.
    EXPECT_EQ(int(kSubstanceErrorBadData), damaged(6, 3));           // output count
    // The first output's first slot names a node past the last.
    const uint32_t* words = reinterpret_cast<const uint32_t*>(block.data());
    // The word at which the output records start: 8 header words, then records of 18, 8 and 26
    // words, as many as words 3, 4 and 5 say. It has to follow any change to the linked layout.
    const size_t outputs = 8 + words[3] * 18 + words[4] * 8 + words[5] * 26;
    // Word 5 is the node count, so as an index it is the first one out of range.
    EXPECT_EQ(int(kSubstanceErrorBadData), damaged(outputs + 5, words[5]));
    EXPECT_EQ(int(kSubstanceErrorBadData), damaged(outputs + 2, 7)); // format code

    ASSERT_EQ(0, substanceHandleInit(&handle, kit.context, block.data(), 0, nullptr)) << "size 0: the block's own";
    SubstanceOutputDescription description;
    EXPECT_EQ(0, substanceHandleGetOutputDesc(handle, 1, &description));
    // Two outputs were created, so index 1 is the last valid one.
    EXPECT_EQ(int(kSubstanceErrorIndexOutOfRange), substanceHandleGetOutputDesc(handle, 2, &description));
    // This handle is separate from the kit's own, so the destructor does not release it.
    EXPECT_EQ(0, substanceHandleRelease(handle));
}
