// Decoding a 64 MB compressed web stream into memory, fed from memory as a
// download would feed it, against liblzma's own LZMA-alone decoder over the
// same payload in the same run.

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "PlatformDependent/CommonWebPlugin/TovixWebStream.h"
#include "PlatformDependent/CommonWebPlugin/TovixWebStreamHeader.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Tools/WebStreamWriter/WebStreamWriter.h"

#include <benchmark/benchmark.h>
#include <lzma.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{
const size_t kDataSize = 64 * 1024 * 1024;
const size_t kFeedChunk = 64 * 1024;

// Asset-like bytes: runs of structured values with some noise, about 4:1 under LZMA.
std::vector<std::uint8_t> MakeData()
{
    std::vector<std::uint8_t> bytes(kDataSize);
    std::uint32_t state = 12345;
    for (size_t i = 0; i < kDataSize; ++i)
    {
        state = state * 1664525u + 1013904223u;
        const size_t record = i / 16;
        // Every fourth byte is the generator's top byte; the other three follow the 16-byte record
        // and repeat closely enough to compress. Byte 17, in record 1, is 31 + 1 = 32, while byte
        // 19 is noise.
        bytes[i] = (i % 4 == 3) ? std::uint8_t(state >> 24) : std::uint8_t(record * 31 + (i % 16));
    }
    return bytes;
}

struct Payload
{
    std::vector<std::uint8_t> container;
    size_t headerSize = 0;
};

const Payload& GetPayload()
{
    // Packed once, on the first call, and shared by both benchmarks; each calls this before its
    // timed loop, so the packing is not measured.
    static Payload payload;
    if (payload.container.empty())
    {
        GetMemoryManager();
        std::vector<WebStreamFile> files = {{"CAB-benchmark", MakeData()}};
        // The directory and one file: 64 MB of data less the directory (the
        // file starts at a multiple of 4).
        files[0].bytes.resize(kDataSize - ((WebStreamDirectorySize(files) + 3) & ~size_t(3)));
        WebStreamLayout layout;
        layout.preset = 1;
        payload.container = PackWebStream(files, layout);
        TovixWebStreamHeader header;
        ParseStreamHeader(header, payload.container.data(), payload.container.data() + payload.container.size());
        // The compressed data starts this many bytes in; the liblzma benchmark has to skip the
        // container's own header to reach it.
        payload.headerSize = header.headerSize;
    }
    return payload;
}

void BM_WebStream_Decode64MB(benchmark::State& state)
{
    const Payload& payload = GetPayload();
    for (auto _ : state)
    {
        TovixWebStream* stream = TOVIX_NEW_AS_ROOT(TovixWebStream(nullptr, 0, 0), kMemFile, "WebStream", "");
        stream->Retain();
        const std::vector<std::uint8_t>& bytes = payload.container;
        for (size_t at = 0; at < bytes.size(); at += kFeedChunk)
        {
            const size_t piece = std::min(kFeedChunk, bytes.size() - at);
            // The last argument is true only for the piece that reaches the end. A 100,000-byte
            // container would go in as 65,536 and 34,464 bytes, the second one marked last.
            stream->FeedDownloadData(bytes.data() + at, piece, at + piece == bytes.size());
        }
        // The output is complete only once the decompression thread is done, so the checks below
        // have to wait for it.
        stream->WaitForThreadDecompression();
        if (stream->HasError() || stream->GetFileStream()->GetProcessedBytes() != kDataSize)
        {
            // The text is taken before Release, which may destroy the stream that holds it. After
            // SkipWithError the loop has to be left by an explicit break.
            state.SkipWithError(stream->HasError() ? stream->GetError().c_str() : "short output");
            stream->Release();
            break;
        }
        stream->Release();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * kDataSize));
}
// Real time, because the decoding runs on another thread whose CPU time the main thread's clock
// would miss.
BENCHMARK(BM_WebStream_Decode64MB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_LibLzma_Decode64MB(benchmark::State& state)
{
    const Payload& payload = GetPayload();
    std::vector<std::uint8_t> output(kDataSize);
    for (auto _ : state)
    {
        lzma_stream stream = LZMA_STREAM_INIT;
        if (lzma_alone_decoder(&stream, UINT64_MAX) != LZMA_OK)
        {
            state.SkipWithError("lzma_alone_decoder");
            break;
        }
        stream.next_in = payload.container.data() + payload.headerSize;
        stream.avail_in = payload.container.size() - payload.headerSize;
        stream.next_out = output.data();
        stream.avail_out = output.size();
        lzma_ret result = LZMA_OK;
        // All the input is already in place, hence LZMA_FINISH from the first call. The loop ends
        // on a full output buffer, on the end of the stream or on an error; the byte count below
        // tells whether enough came out.
        while (result == LZMA_OK && stream.avail_out > 0)
            result = lzma_code(&stream, LZMA_FINISH);
        const size_t produced = output.size() - stream.avail_out;
        lzma_end(&stream);
        if (produced != kDataSize)
        {
            state.SkipWithError("short output");
            break;
        }
        benchmark::DoNotOptimize(output.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * kDataSize));
}
BENCHMARK(BM_LibLzma_Decode64MB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
} // namespace
