/*
 * Turns interleaved float samples into complete Ogg Vorbis, MP3, WAV or AIFF images, builds a
 * tracker module byte by byte, and moves such images to and from disk. Each encoder runs open,
 * feed, drain and close inside one call and keeps nothing between calls. The Vorbis and MP3
 * libraries hand out chunks that are appended to the result, while libsndfile writes through
 * callbacks into a growable buffer. An encoder setup that is refused gives an empty image instead
 * of an error code.
 */
#include "External/FMOD/Tests/Writer/AudioFixtureWriter.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <lame/lame.h>
#include <sndfile.h>
#include <vorbis/vorbisenc.h>

std::vector<float> MakeSine(int frames, int channels, int rate, double hz, float amplitude)
{
    std::vector<float> samples(size_t(frames) * size_t(channels));
    for (int i = 0; i < frames; ++i)
    {
        // The phase comes from the frame index, not a running sum, so rounding errors do not pile
        // up. With hz 12000 at rate 48000, frame 1 is a quarter turn and gives the full amplitude.
        float v = amplitude * float(std::sin(2.0 * 3.14159265358979323846 * hz * i / rate));
        for (int c = 0; c < channels; ++c)
            samples[size_t(i) * size_t(channels) + size_t(c)] = v;
    }
    return samples;
}

namespace
{
// Header and body lie in memory that libogg owns and reuses, so both are copied before the stream
// is touched again.
void AppendPage(AudioBytes& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}
} // namespace

AudioBytes WriteVorbis(const std::vector<float>& samples, int channels, int rate)
{
    AudioBytes out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.4f) != 0)
        return out;
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    ogg_packet header, commentPacket, codePacket;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codePacket);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codePacket);
    ogg_page page;
    // Flushing, unlike pageout, forces out pages that are not full. The three header packets thus
    // end their page, and audio starts on a new one as Ogg Vorbis requires.
    while (ogg_stream_flush(&stream, &page) != 0)
        AppendPage(out, page);
    // The division drops a trailing partial frame: 5 samples in stereo make 2 frames. The channel
    // count must not be zero.
    const size_t frames = samples.size() / size_t(channels);
    size_t done = 0;
    bool end = false;
    while (!end)
    {
        // 2500 frames go in as 1024, 1024 and 452; the next pass gets 0, which tells the encoder
        // that the input is over so that it releases what it still holds.
        size_t n = std::min<size_t>(1024, frames - done);
        if (n == 0)
            vorbis_analysis_wrote(&dsp, 0);
        else
        {
            float** buffer = vorbis_analysis_buffer(&dsp, int(n));
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = samples[(done + i) * size_t(channels) + size_t(c)];
            vorbis_analysis_wrote(&dsp, int(n));
            done += n;
        }
        // One write may complete no block or several, so blocks, packets and pages are each
        // drained until none is left.
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0)
            {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                {
                    AppendPage(out, page);
                    if (ogg_page_eos(&page))
                        end = true;
                }
            }
        }
        // No input follows the end mark, so the loop must stop here even if no end-of-stream page
        // appeared; leftovers are flushed first.
        if (n == 0 && !end)
        {
            while (ogg_stream_flush(&stream, &page) != 0)
                AppendPage(out, page);
            end = true;
        }
    }
    // The block refers to the dsp state and that to the info, so they are cleared in this order,
    // info last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

AudioBytes WriteMp3(const std::vector<float>& samples, int channels, int rate)
{
    AudioBytes out;
    lame_global_flags* lame = lame_init();
    lame_set_num_channels(lame, channels);
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(lame, 128);
    lame_set_quality(lame, 5);
    if (lame_init_params(lame) < 0)
    {
        lame_close(lame);
        return out;
    }
    const int frames = int(samples.size() / size_t(channels));
    std::vector<short> pcm(samples.size());
    // Clamping before scaling keeps the value inside a short: 1.5 becomes 32767 and -1 becomes
    // -32767.
    for (size_t i = 0; i < samples.size(); ++i)
        pcm[i] = short(std::lrint(std::max(-1.0f, std::min(1.0f, samples[i])) * 32767.0f));
    // LAME's documented worst case for one call: 1000 frames reserve 8450 bytes. The 7200 also
    // covers the flush below.
    std::vector<unsigned char> buffer(size_t(1.25 * frames + 7200));
    // The interleaved call reads left and right pairs, so mono takes the planar call with one
    // buffer given for both sides.
    int n = channels == 1 ? lame_encode_buffer(lame, pcm.data(), pcm.data(), frames, buffer.data(), int(buffer.size()))
                          : lame_encode_buffer_interleaved(lame, pcm.data(), frames, buffer.data(), int(buffer.size()));
    if (n > 0)
        out.insert(out.end(), buffer.begin(), buffer.begin() + n);
    // LAME holds back samples between calls; without the flush the end of the sound would be lost.
    n = lame_encode_flush(lame, buffer.data(), int(buffer.size()));
    if (n > 0)
        out.insert(out.end(), buffer.begin(), buffer.begin() + n);
    lame_close(lame);
    return out;
}

namespace
{
// The file libsndfile sees: all callbacks get it as their user pointer and share its one position.
struct MemoryFile
{
    AudioBytes bytes;
    sf_count_t position = 0;
};

sf_count_t MemLength(void* user) { return sf_count_t(static_cast<MemoryFile*>(user)->bytes.size()); }
sf_count_t MemSeek(sf_count_t offset, int whence, void* user)
{
    MemoryFile* file = static_cast<MemoryFile*>(user);
    // With 100 bytes, offset -4 from the end gives 96. A position past the end is allowed: a read
    // there returns 0, and a write fills the gap with zeros.
    sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file->position : sf_count_t(file->bytes.size());
    file->position = base + offset;
    return file->position;
}
sf_count_t MemRead(void* ptr, sf_count_t count, void* user)
{
    MemoryFile* file = static_cast<MemoryFile*>(user);
    sf_count_t available = std::max<sf_count_t>(0, sf_count_t(file->bytes.size()) - file->position);
    sf_count_t n = std::min(count, available);
    std::memcpy(ptr, file->bytes.data() + file->position, size_t(n));
    file->position += n;
    return n;
}
sf_count_t MemWrite(const void* ptr, sf_count_t count, void* user)
{
    MemoryFile* file = static_cast<MemoryFile*>(user);
    // Grows only when the write passes the end, so going back to patch a header leaves the data
    // behind it intact.
    if (size_t(file->position + count) > file->bytes.size())
        file->bytes.resize(size_t(file->position + count));
    std::memcpy(file->bytes.data() + file->position, ptr, size_t(count));
    file->position += count;
    return count;
}
sf_count_t MemTell(void* user) { return static_cast<MemoryFile*>(user)->position; }
} // namespace

AudioBytes WriteSndfile(const std::vector<float>& samples, int channels, int rate, int subtype, bool aiff)
{
    MemoryFile file;
    SF_VIRTUAL_IO io = {&MemLength, &MemSeek, &MemRead, &MemWrite, &MemTell};
    SF_INFO info = {};
    info.channels = channels;
    info.samplerate = rate;
    info.format = (aiff ? SF_FORMAT_AIFF : SF_FORMAT_WAV) | subtype;
    SNDFILE* sf = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    if (sf == nullptr)
        return AudioBytes();
    sf_writef_float(sf, samples.data(), sf_count_t(samples.size() / size_t(channels)));
    // Closing completes the header through the callbacks, so the bytes are taken only afterwards
    // and the memory file must outlive the handle.
    sf_close(sf);
    return file.bytes;
}

namespace
{
// Module words are big-endian: 428 (0x01AC) is stored as 0x01, 0xAC.
void PutBE16(AudioBytes& out, size_t at, unsigned value)
{
    out[at] = (unsigned char)(value >> 8);
    out[at + 1] = (unsigned char)value;
}
} // namespace

AudioBytes WriteMod(int rows)
{
    // Header: title (20), 31 sample records (30 each), song length, restart,
    // order table (128), "M.K.", one pattern of 64 rows x 4 channels, data.
    const unsigned sampleWords = 32; // a 64-byte square period
    // 2172 bytes in all. The zero fill already stands for blank names, empty cells and the order
    // table, so only the rest is written below.
    AudioBytes out(20 + 31 * 30 + 2 + 128 + 4 + 64 * 4 * 4 + sampleWords * 2, 0);
    std::memcpy(out.data(), "fixture module", 14);
    size_t record = 20;
    std::memcpy(&out[record], "square", 6);
    PutBE16(out, record + 22, sampleWords); // length in words
    out[record + 24] = 0;                    // finetune
    out[record + 25] = 48;                   // volume
    PutBE16(out, record + 26, 0);            // loop start
    PutBE16(out, record + 28, sampleWords);  // loop length
    for (int s = 1; s < 31; ++s)
        PutBE16(out, 20 + size_t(s) * 30 + 28, 1); // empty samples loop one word
    size_t at = 20 + 31 * 30;
    out[at] = 1;   // song length
    out[at + 1] = 127;
    // order table stays 0: pattern 0
    std::memcpy(&out[at + 2 + 128], "M.K.", 4);
    size_t pattern = at + 2 + 128 + 4;
    const unsigned periods[] = {428, 381, 339, 320}; // C-2, D-2, E-2, F-2
    // A note every fourth row, each on the next channel. Row 20 is the sixth note: index 5 % 4 =
    // 1, so period 381 on channel 1, at pattern + 324.
    for (int row = 0; row < rows && row < 64; row += 4)
    {
        unsigned period = periods[(row / 4) % 4];
        size_t cell = pattern + size_t(row) * 16 + size_t((row / 4) % 4) * 4;
        out[cell] = (unsigned char)(0x00 | (period >> 8));
        out[cell + 1] = (unsigned char)(period & 0xFF);
        out[cell + 2] = 0x10; // sample 1
    }
    // A full 64-row pattern ends by itself and needs no break. With 0 rows neither notes nor a
    // break are written.
    if (rows > 0 && rows < 64)
    {
        size_t cell = pattern + size_t(rows - 1) * 16 + 3 * 4;
        out[cell + 2] = 0x0D; // pattern break: the song ends after this row
    }
    size_t data = pattern + 64 * 16;
    // Samples are signed bytes, so the halves are +64 and -64.
    for (unsigned i = 0; i < sampleWords * 2; ++i)
        out[data + i] = (unsigned char)(i < sampleWords ? 0x40 : 0xC0);
    return out;
}

bool SaveBytes(const std::string& path, const AudioBytes& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The close comes first in the condition so that it runs even after a short write; it can
    // itself fail when buffered bytes are written out.
    return std::fclose(file) == 0 && ok;
}

AudioBytes LoadBytes(const std::string& path)
{
    AudioBytes bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    // A file that cannot be opened looks the same to the caller as an empty one.
    if (file == nullptr)
        return bytes;
    unsigned char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(file);
    return bytes;
}
