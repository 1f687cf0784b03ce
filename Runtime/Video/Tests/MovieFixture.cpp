/*
 * Encodes small test movies in memory with libtheora and libvorbis and multiplexes them into one
 * Ogg byte stream. WriteMovieFixture sets up both encoders and their headers first, then encodes
 * the whole video followed by the whole sound track, collecting finished pages with their times. A
 * sort by time interleaves the two streams behind the headers. ClaimMovieFrameSize works on such
 * finished bytes: it overwrites the sizes in the Theora header and has the page checksums redone.
 */
#include "Runtime/Video/Tests/MovieFixture.h"

#include "Tests/Support/OggPageRepair.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
struct TimedPage
{
    double time;
    int order; // ties keep the writing order
    std::vector<std::uint8_t> bytes;
};

// The page's pointers lead into libogg's own buffers, which later calls on the stream reuse, so
// the bytes are copied out at once.
void AppendPage(std::vector<std::uint8_t>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

std::vector<std::uint8_t> PageBytes(const ogg_page& page)
{
    std::vector<std::uint8_t> bytes;
    AppendPage(bytes, page);
    return bytes;
}

// Either pointer may be null, so one function serves both streams. Both libraries copy the text
// they are given.
void AddComments(const MovieFixtureOptions& options, th_comment* theora, vorbis_comment* vorbis)
{
    for (const std::string& line : options.comments)
    {
        if (theora != nullptr)
            th_comment_add(theora, const_cast<char*>(line.c_str()));
        if (vorbis != nullptr)
            vorbis_comment_add(vorbis, line.c_str());
    }
    if (vorbis != nullptr)
        for (const std::string& line : options.vorbisComments)
            vorbis_comment_add(vorbis, line.c_str());
}
// A page on which no packet ends has no time: it keeps its stream's last one.
double PageTime(double& last, double time, ogg_int64_t granule)
{
    // A granule position of -1 marks a page on which no packet ends. Sorting it by its converted
    // time would put it ahead of the pages that begin its packet, so it takes the time carried in
    // last, which each stream keeps separately.
    if (granule >= 0)
        last = time;
    return last;
}
} // namespace

// With video off and audioChannels 0 the result is empty. The sound track's length comes from
// frames and fps even when there is no video, so fps must not be 0.
std::vector<std::uint8_t> WriteMovieFixture(const MovieFixtureOptions& options)
{
    // Ogg wants the first page of every stream before any other page. Those go to headers, the
    // remaining header pages to headerRest.
    std::vector<std::uint8_t> headers, headerRest;
    std::vector<TimedPage> pages;
    int order = 0;
    double videoTime = 0, audioTime = 0;

    // Video.
    th_enc_ctx* encoder = nullptr;
    ogg_stream_state videoStream;
    th_info info;
    // The encoder structures stay uninitialised when their stream is off, so each use and each
    // clear below sits behind video or audio.
    const bool video = options.video;
    if (video)
    {
        th_info_init(&info);
        // Theora codes whole 16-pixel blocks, so the frame is rounded up and the picture keeps the
        // size asked for: a width of 50 gives (50 + 15) & ~15 = 64.
        info.frame_width = unsigned((options.width + 15) & ~15);
        info.frame_height = unsigned((options.height + 15) & ~15);
        info.pic_width = unsigned(options.width);
        info.pic_height = unsigned(options.height);
        info.pic_x = 0;
        info.pic_y = 0;
        info.fps_numerator = unsigned(options.fps);
        info.fps_denominator = 1;
        info.aspect_numerator = 1;
        info.aspect_denominator = 1;
        info.colorspace = TH_CS_UNSPECIFIED;
        info.pixel_fmt = TH_PF_420;
        info.target_bitrate = options.targetBitrate;
        // A non-zero target bit rate turns on rate control, so quality counts only when it is 0.
        // 63 is the highest level, which keeps a flat frame's decoded luma near the value that
        // tells its index.
        info.quality = options.targetBitrate > 0 ? 0 : 63;
        info.keyframe_granule_shift = 6;
        encoder = th_encode_alloc(&info);
        ogg_stream_init(&videoStream, 0x7101);
        th_comment comment;
        th_comment_init(&comment);
        AddComments(options, &comment, nullptr);
        ogg_packet packet;
        bool first = true;
        // The encoder hands out its header packets one per call and returns 0 after the last. They
        // must all be taken before the first frame goes in.
        while (th_encode_flushheader(encoder, &comment, &packet) > 0)
        {
            ogg_stream_packetin(&videoStream, &packet);
            ogg_page page;
            if (first)
            {
                // The first header alone on the stream's first page.
                while (ogg_stream_flush(&videoStream, &page) > 0)
                    AppendPage(headers, page);
                first = false;
            }
        }
        ogg_page page;
        // Flushing here makes the first frame start on a fresh page, after the headers.
        while (ogg_stream_flush(&videoStream, &page) > 0)
            AppendPage(headerRest, page);
        th_comment_clear(&comment);
    }

    // Audio.
    vorbis_info vinfo;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state audioStream;
    const bool audio = options.audioChannels > 0;
    if (audio)
    {
        vorbis_info_init(&vinfo);
        vorbis_encode_init_vbr(&vinfo, options.audioChannels, options.audioRate, 0.4f);
        vorbis_comment comment;
        vorbis_comment_init(&comment);
        AddComments(options, nullptr, &comment);
        vorbis_analysis_init(&dsp, &vinfo);
        vorbis_block_init(&dsp, &block);
        ogg_stream_init(&audioStream, 0x5102);
        ogg_packet id, com, code;
        vorbis_analysis_headerout(&dsp, &comment, &id, &com, &code);
        ogg_stream_packetin(&audioStream, &id);
        ogg_page page;
        while (ogg_stream_flush(&audioStream, &page) > 0)
            AppendPage(headers, page);
        ogg_stream_packetin(&audioStream, &com);
        ogg_stream_packetin(&audioStream, &code);
        while (ogg_stream_flush(&audioStream, &page) > 0)
            AppendPage(headerRest, page);
        vorbis_comment_clear(&comment);
    }

    if (video)
    {
        const int fw = int(info.frame_width), fh = int(info.frame_height);
        std::vector<unsigned char> y(size_t(fw) * fh), u(size_t(fw / 2) * (fh / 2)), v(size_t(fw / 2) * (fh / 2));
        for (int f = 0; f < options.frames; ++f)
        {
            if (options.textured)
            {
                // The remainder keeps luma within 16 to 235. Column 2, row 1, frame 1 gives 12 ^ 3
                // = 15, so 31.
                for (int row = 0; row < fh; ++row)
                    for (int col = 0; col < fw; ++col)
                        y[size_t(row) * fw + col] = (unsigned char)(16 + ((col + row * 3 + f * 7) ^ (row * col + f)) % 220);
                for (size_t i = 0; i < u.size(); ++i)
                {
                    u[i] = (unsigned char)(64 + (i * 5 + size_t(f) * 3) % 128);
                    v[i] = (unsigned char)(64 + (i * 11 + size_t(f)) % 128);
                }
            }
            else
            {
                // Frame 3 gets luma 28, which FixtureFrameIndex turns back into 3. The values
                // repeat after 55 frames: frame 55 has 16 again, like frame 0.
                std::fill(y.begin(), y.end(), (unsigned char)FixtureFrameLuma(f));
                std::fill(u.begin(), u.end(), (unsigned char)options.cb);
                std::fill(v.begin(), v.end(), (unsigned char)options.cr);
            }
            th_ycbcr_buffer planes;
            planes[0] = {fw, fh, fw, y.data()};
            planes[1] = {fw / 2, fh / 2, fw / 2, u.data()};
            planes[2] = {fw / 2, fh / 2, fw / 2, v.data()};
            th_encode_ycbcr_in(encoder, planes);
            ogg_packet packet;
            const int last = f == options.frames - 1 ? 1 : 0;
            while (th_encode_packetout(encoder, last, &packet) > 0)
                ogg_stream_packetin(&videoStream, &packet);
            ogg_page page;
            // Before the last frame only full pages are taken; the last one flushes the remainder.
            // The encoder must still exist here, as it converts granule positions to seconds.
            while ((last ? ogg_stream_flush(&videoStream, &page) : ogg_stream_pageout(&videoStream, &page)) > 0)
                pages.push_back({PageTime(videoTime, th_granule_time(encoder, ogg_page_granulepos(&page)), ogg_page_granulepos(&page)), order++, PageBytes(page)});
        }
        th_encode_free(encoder);
        ogg_stream_clear(&videoStream);
        th_info_clear(&info);
    }

    if (audio)
    {
        const double seconds = double(options.frames) / double(options.fps);
        // Samples per channel: 50 frames at 25 fps and 44,100 Hz give 88,200.
        const long total = long(seconds * options.audioRate);
        const int chunk = 1024;
        long written = 0;
        while (true)
        {
            // 88,200 samples make 86 chunks of 1,024, one of 136, then a count of 0 that ends the
            // track.
            const int count = int(std::min<long>(chunk, total - written));
            // Writing 0 samples tells Vorbis that the input is over. The blocks it still holds
            // come out in the loop below, so the break comes after that loop.
            if (count <= 0)
                vorbis_analysis_wrote(&dsp, 0);
            else
            {
                float** buffer = vorbis_analysis_buffer(&dsp, count);
                for (int i = 0; i < count; ++i)
                {
                    // The phase follows the sample's index in the whole track, so the tone runs on
                    // without a jump between chunks.
                    const float s = 0.5f * float(std::sin(2.0 * M_PI * 440.0 * double(written + i) / options.audioRate));
                    for (int c = 0; c < options.audioChannels; ++c)
                        buffer[c][i] = s;
                }
                vorbis_analysis_wrote(&dsp, count);
                written += count;
            }
            while (vorbis_analysis_blockout(&dsp, &block) == 1)
            {
                vorbis_analysis(&block, nullptr);
                vorbis_bitrate_addblock(&block);
                ogg_packet packet;
                while (vorbis_bitrate_flushpacket(&dsp, &packet))
                {
                    ogg_stream_packetin(&audioStream, &packet);
                    ogg_page page;
                    while (ogg_stream_pageout(&audioStream, &page) > 0)
                        pages.push_back({PageTime(audioTime, vorbis_granule_time(&dsp, ogg_page_granulepos(&page)), ogg_page_granulepos(&page)), order++, PageBytes(page)});
                }
            }
            if (count <= 0)
                break;
        }
        ogg_page page;
        while (ogg_stream_flush(&audioStream, &page) > 0)
            pages.push_back({PageTime(audioTime, vorbis_granule_time(&dsp, ogg_page_granulepos(&page)), ogg_page_granulepos(&page)), order++, PageBytes(page)});
        vorbis_block_clear(&block);
        vorbis_dsp_clear(&dsp);
        ogg_stream_clear(&audioStream);
        vorbis_info_clear(&vinfo);
    }

    // Video pages were collected first, so the stable sort puts video before audio at equal times
    // and keeps each stream's pages in sequence.
    std::stable_sort(pages.begin(), pages.end(), [](const TimedPage& a, const TimedPage& b) { return a.time < b.time; });
    std::vector<std::uint8_t> out = headers;
    out.insert(out.end(), headerRest.begin(), headerRest.end());
    for (const TimedPage& page : pages)
        out.insert(out.end(), page.bytes.begin(), page.bytes.end());
    return out;
}

// Changes the bytes in place, and leaves them untouched when it returns false. Only the header's
// claim changes; the coded frames keep their real size.
bool ClaimMovieFrameSize(std::vector<std::uint8_t>& bytes, unsigned blocks, unsigned pictureWidth, unsigned pictureHeight)
{
    const std::uint8_t identification[] = {0x80, 't', 'h', 'e', 'o', 'r', 'a'};
    auto header = std::search(bytes.begin(), bytes.end(), std::begin(identification), std::end(identification));
    // The last byte written is at offset 21, so 22 bytes must be there.
    if (header == bytes.end() || bytes.end() - header < 22)
        return false;
    const size_t at = size_t(header - bytes.begin());
    // The frame size in blocks (16 bits each), then the picture size (24 bits
    // each) and its offset.
    for (size_t k = 0; k < 2; ++k)
    {
        // High byte first: 256 blocks are stored as 1, 0 and claim 4,096 pixels. Bits above the
        // lower 16 are dropped.
        bytes[at + 10 + 2 * k] = std::uint8_t(blocks >> 8);
        bytes[at + 11 + 2 * k] = std::uint8_t(blocks);
    }
    const unsigned picture[] = {pictureWidth, pictureHeight};
    for (size_t k = 0; k < 2; ++k)
        for (size_t b = 0; b < 3; ++b)
            bytes[at + 14 + 3 * k + b] = std::uint8_t(picture[k] >> (16 - 8 * b));
    bytes[at + 20] = bytes[at + 21] = 0;
    // An Ogg page's checksum covers its body, so a demultiplexer would reject the edited page
    // without this.
    RepairOggPageChecksums(bytes);
    return true;
}
