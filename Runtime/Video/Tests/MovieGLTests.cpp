// Movies uploaded through the OpenGL device on EGL surfaceless: every
// presented picture read back from GL equals the BT.601 tables applied to
// the planes libtheora decodes from the same file, and those planes equal
// what ffmpeg decodes (yuv420p).

#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengl/Tests/GLDeviceFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Video/Tests/VideoTestSupport.h"

#include <theora/theoradec.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace
{
// One decoded picture: the visible planes, tightly packed.
struct Planes
{
    // Chroma sides round up: a 63 x 47 picture has 2961 luma bytes and 32 * 24 = 768 bytes in u
    // and again in v.
    int width = 0, height = 0;
    std::vector<std::uint8_t> y, u, v;
};

// Decodes every picture with libtheora's own decoder, independently of the player.
std::vector<Planes> DecodeReference(const std::vector<std::uint8_t>& file)
{
    std::vector<Planes> out;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    // The buffer belongs to sync, and ogg_sync_wrote has to be told how much was filled. The whole
    // file goes in at once, so pageout never waits for more input.
    char* buffer = ogg_sync_buffer(&sync, long(file.size()));
    std::memcpy(buffer, file.data(), file.size());
    ogg_sync_wrote(&sync, long(file.size()));
    th_info info;
    th_comment comment;
    th_setup_info* setup = nullptr;
    th_info_init(&info);
    th_comment_init(&comment);
    th_dec_ctx* decoder = nullptr;
    ogg_stream_state stream;
    bool haveStream = false;
    int serial = -1;
    ogg_page page;
    // A result of 0 means no complete page is left and a negative one means bytes were skipped to
    // regain sync; both end the loop.
    while (ogg_sync_pageout(&sync, &page) > 0)
    {
        // Until the Theora stream is found, a page is tried as the start of a stream.
        // th_decode_headerin gives a negative result for another codec's packet, and the trial
        // stream state is cleared again.
        if (!haveStream)
        {
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            ogg_stream_pagein(&stream, &page);
            ogg_packet packet;
            if (ogg_stream_packetout(&stream, &packet) == 1 && th_decode_headerin(&info, &comment, &setup, &packet) > 0)
            {
                haveStream = true;
                serial = ogg_page_serialno(&page);
            }
            else
                ogg_stream_clear(&stream);
            continue;
        }
        // Pages of other streams, such as audio, are passed over by serial number.
        if (ogg_page_serialno(&page) != serial)
            continue;
        ogg_stream_pagein(&stream, &page);
        ogg_packet packet;
        while (ogg_stream_packetout(&stream, &packet) == 1)
        {
            if (decoder == nullptr)
            {
                // The result is positive for the remaining header packets and 0 at the first
                // picture packet. That packet must fall through to the decoder below, or the first
                // picture would be lost.
                if (th_decode_headerin(&info, &comment, &setup, &packet) > 0)
                    continue;
                decoder = th_decode_alloc(&info, setup);
            }
            // A duplicate-frame result is not 0 either, so out gains an entry only when a packet
            // decodes to a new picture.
            if (th_decode_packetin(decoder, &packet, nullptr) != 0)
                continue;
            th_ycbcr_buffer planes;
            // The planes point into the decoder's own frame, which later packets change, so the
            // picture is copied out row by row.
            th_decode_ycbcr_out(decoder, planes);
            Planes p;
            p.width = int(info.pic_width);
            p.height = int(info.pic_height);
            const int cw = (p.width + 1) / 2, ch = (p.height + 1) / 2;
            // The coded frame is a multiple of 16 on both sides (64 x 48 for a 63 x 47 picture),
            // so the picture is cut out at pic_x, pic_y and rows are stepped by the stride.
            for (int r = 0; r < p.height; ++r)
                p.y.insert(p.y.end(), planes[0].data + (info.pic_y + r) * planes[0].stride + info.pic_x,
                           planes[0].data + (info.pic_y + r) * planes[0].stride + info.pic_x + p.width);
            for (int r = 0; r < ch; ++r)
            {
                // With 4:2:0 sampling the picture's offset is halved in the chroma planes.
                const int row = info.pic_y / 2 + r, column = info.pic_x / 2;
                p.u.insert(p.u.end(), planes[1].data + row * planes[1].stride + column, planes[1].data + row * planes[1].stride + column + cw);
                p.v.insert(p.v.end(), planes[2].data + row * planes[2].stride + column, planes[2].data + row * planes[2].stride + column + cw);
            }
            out.push_back(std::move(p));
        }
    }
    if (decoder != nullptr)
        th_decode_free(decoder);
    th_setup_free(setup);
    th_comment_clear(&comment);
    th_info_clear(&info);
    // The stream state is live only once a Theora stream was accepted; failed trials were cleared
    // in the loop.
    if (haveStream)
        ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    return out;
}

// ffmpeg's yuv420p frames of the file, or empty without ffmpeg.
std::vector<std::uint8_t> DecodeWithFfmpeg(const std::vector<std::uint8_t>& file)
{
    // mkstemp writes the final name into this array, so it has to be writable; the command and the
    // unlink below use the changed name.
    char path[] = "/tmp/tovix-movie-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return {};
    // After a short write ffmpeg is not run, and the caller gets the empty result.
    const bool written = write(fd, file.data(), file.size()) == ssize_t(file.size());
    close(fd);
    std::vector<std::uint8_t> out;
    if (written)
    {
        const std::string command = std::string("timeout 60 ffmpeg -v error -i ") + path + " -f rawvideo -pix_fmt yuv420p - 2>/dev/null";
        if (FILE* pipe = popen(command.c_str(), "r"))
        {
            std::uint8_t chunk[65536];
            size_t n;
            // Reads until ffmpeg closes its end. With stderr dropped and the exit status not
            // looked at, a failed start shows up as no bytes.
            while ((n = std::fread(chunk, 1, sizeof(chunk), pipe)) > 0)
                out.insert(out.end(), chunk, chunk + n);
            pclose(pipe);
        }
    }
    unlink(path);
    return out;
}

// The picture as the tables convert it: ARGB bytes, rows bottom-up.
std::vector<std::uint8_t> Expected(const Planes& p)
{
    // Three bytes a pixel in the order R, G, B, the same layout ReadPicture returns, so the two
    // compare directly.
    std::vector<std::uint8_t> rgb(size_t(p.width) * p.height * 3);
    const int cw = (p.width + 1) / 2;
    for (int r = 0; r < p.height; ++r)
        for (int x = 0; x < p.width; ++x)
        {
            // Picture row 0 becomes the last output row: at 64 x 48 it starts at byte 47 * 64 * 3
            // = 9024.
            std::uint8_t* out = &rgb[(size_t(p.height - 1 - r) * p.width + x) * 3];
            BaseVideoTexture::ConvertPixel(p.y[size_t(r) * p.width + x], p.u[size_t(r / 2) * cw + x / 2], p.v[size_t(r / 2) * cw + x / 2], out[0],
                                           out[1], out[2]);
        }
    return rgb;
}

// Runs movies on the real GL device with a clock that moves when the test moves it. Tests put the
// movies they create into made, which TearDown destroys.
class MovieGL : public GLDeviceTest
{
protected:
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be checked here
        // before Device() is used.
        if (IsSkipped())
            return;
        StartObjectModelForTests();
        SetGfxDevice(&Device());
        SetRealGfxDevice(&Device());
        MoviePlayback::SetRealtimeSourceForTests([] { return gVideoTestClock; });
        gVideoTestClock = 0;
    }
    void TearDown() override
    {
        // Runs while the device is still installed. After a skipped SetUp made is empty and the
        // loop does nothing.
        for (Object* object : made)
            DestroySingleObject(object);
        made.clear();
        MoviePlayback::SetRealtimeSourceForTests(nullptr);
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        GLDeviceTest::TearDown();
    }
    // The picture part of the texture's level 0, as R, G, B rows bottom-up.
    static std::vector<std::uint8_t> ReadPicture(const MovieTexture& movie)
    {
        glBindTexture(GL_TEXTURE_2D, GLuint(TextureIdMap::QueryNativeTexture(movie.GetTextureID())));
        const int tw = movie.GetTextureWidth(), th = movie.GetTextureHeight();
        std::vector<std::uint8_t> all(size_t(tw) * th * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, all.data());
        std::vector<std::uint8_t> rgb;
        // glGetTexImage returns the whole level, so rows are stepped by the texture width while
        // only the picture's own pixels are kept, without alpha.
        for (int r = 0; r < movie.GetDataHeight(); ++r)
            for (int x = 0; x < movie.GetDataWidth(); ++x)
                rgb.insert(rgb.end(), &all[(size_t(r) * tw + x) * 4], &all[(size_t(r) * tw + x) * 4] + 3);
        return rgb;
    }
    std::vector<Object*> made;
};
} // namespace

TEST_F(MovieGL, PresentedPicturesEqualTheTablesOverTheDecodedPlanes)
{
    // One even and one odd size; the odd one brings in the rounded-up chroma planes.
    for (const auto& size : {std::make_pair(64, 48), std::make_pair(63, 47)})
    {
        SCOPED_TRACE(size.first);
        MovieFixtureOptions options;
        options.width = size.first;
        options.height = size.second;
        options.textured = true;
        options.frames = 20;
        options.audioChannels = 0;
        const std::vector<std::uint8_t> file = WriteMovieFixture(options);
        const std::vector<Planes> reference = DecodeReference(file);
        ASSERT_EQ(size_t(options.frames), reference.size());

        // The planes equal ffmpeg's decoding of the same file.
        const std::vector<std::uint8_t> ffmpeg = DecodeWithFfmpeg(file);
        // Missing ffmpeg output is a failure but not a fatal one, so the GL comparison below still
        // runs.
        if (ffmpeg.empty())
        {
            ADD_FAILURE() << "ffmpeg gave nothing";
        }
        else
        {
            std::vector<std::uint8_t> ours;
            // Raw yuv420p is Y, U, V picture after picture: 64 x 48 takes 3072 + 768 + 768 = 4608
            // bytes, or 92160 for twenty.
            for (const Planes& p : reference)
            {
                ours.insert(ours.end(), p.y.begin(), p.y.end());
                ours.insert(ours.end(), p.u.begin(), p.u.end());
                ours.insert(ours.end(), p.v.begin(), p.v.end());
            }
            EXPECT_TRUE(ours == ffmpeg) << ours.size() << " vs " << ffmpeg.size();
        }

        std::vector<std::vector<std::uint8_t>> expected;
        for (const Planes& p : reference)
            expected.push_back(Expected(p));
        MovieTexture* movie = static_cast<MovieTexture*>(Object::Produce(ClassID(MovieTexture), 0, kMemBaseObject, kCreateObjectDefault));
        Object::AllocateAndAssignInstanceID(movie);
        movie->Reset();
        made.push_back(movie);
        movie->SetMovieData(file.data(), long(file.size()));
        movie->AwakeFromLoad(kDefaultAwakeFromLoad);
        movie->Play();
        int presented = 0, last = -1;
        // The step limit allows two seconds of clock, so a movie that fails to end cannot hang the
        // test.
        for (int step = 0; step < 200 && movie->IsPlaying(); ++step)
        {
            gVideoTestClock += 0.01;
            BaseVideoTexture::UpdateVideoTextures();
            if (!movie->DidUpdateThisFrame())
                continue;
            const std::vector<std::uint8_t> shown = ReadPicture(*movie);
            // The lowest equal index wins, so the order check relies on the fixture's pictures
            // differing from one another.
            int match = -1;
            for (size_t i = 0; i < expected.size() && match < 0; ++i)
                if (expected[i] == shown)
                    match = int(i);
            ASSERT_GE(match, 0) << "presentation " << presented;
            // Pictures may be skipped when the clock runs ahead, but none may repeat or go back.
            EXPECT_GT(match, last);
            last = match;
            ++presented;
        }
        // Leaves room for five of the twenty pictures to be dropped.
        EXPECT_GE(presented, 15);
    }
}
