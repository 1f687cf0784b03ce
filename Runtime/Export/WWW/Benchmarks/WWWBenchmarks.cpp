// A 256 MB download from lighttpd on 127.0.0.1: through the engine's
// download (its thread, buffer growth and callbacks) against a bare libcurl
// easy transfer that discards the bytes, from the same server in the same run.
// Each side makes one untimed transfer first, so the timed ones meet a warm
// server; the engine's first download is reported as "first_download_ms".

#include "Runtime/Export/WWW/WWW.h"
#include "Tests/HttpServer/LocalLighttpd.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{
const long kFileSize = 256L << 20;

struct Served
{
    std::string folder;
    std::unique_ptr<LocalLighttpd> server;

    Served()
    {
        char pattern[] = "/tmp/tovix-bench-www-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return;
        folder = pattern;
        // A file of zeros: the page cache serves it, so the disk never paces the transfer.
        FILE* file = std::fopen((folder + "/big.bin").c_str(), "wb");
        if (file == nullptr || ftruncate(fileno(file), kFileSize) != 0)
            return;
        std::fclose(file);
        for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "TOVIX_PROXYSERVER"})
            unsetenv(name);
        server.reset(new LocalLighttpd(folder, folder));
    }
    ~Served()
    {
        server.reset();
        if (!folder.empty())
            std::system(("rm -rf '" + folder + "'").c_str());
    }
    bool Ready() const { return server && server->IsRunning(); }
};

Served& GetServed()
{
    static Served served;
    return served;
}

size_t Discard(void*, size_t size, size_t count, void*)
{
    return size * count;
}

void BM_Curl_Download256MB(benchmark::State& state)
{
    Served& served = GetServed();
    if (!served.Ready())
    {
        state.SkipWithError("lighttpd did not start");
        return;
    }
    const std::string url = served.server->Url("/big.bin");
    auto transfer = [&url] {
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Discard);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        const CURLcode result = curl_easy_perform(curl);
        curl_easy_cleanup(curl);
        return result;
    };
    transfer();
    for (auto _ : state)
    {
        const CURLcode result = transfer();
        if (result != CURLE_OK)
            state.SkipWithError(curl_easy_strerror(result));
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}
BENCHMARK(BM_Curl_Download256MB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_WWW_Download256MB(benchmark::State& state)
{
    Served& served = GetServed();
    if (!served.Ready())
    {
        state.SkipWithError("lighttpd did not start");
        return;
    }
    const std::string url = served.server->Url("/big.bin");
    auto download = [&url] {
        WWW* download = WWW::Create(url.c_str(), nullptr, -1, WWW::WWWHeaders());
        const size_t size = download->GetSize();
        std::string error = download->GetError();
        download->Release();
        if (error.empty() && size != size_t(kFileSize))
            error = "incomplete download";
        return error;
    };
    const auto start = std::chrono::steady_clock::now();
    download();
    const double firstMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    for (auto _ : state)
    {
        const std::string error = download();
        if (!error.empty())
            state.SkipWithError(error.c_str());
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
    state.counters["first_download_ms"] = firstMilliseconds;
}
BENCHMARK(BM_WWW_Download256MB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
} // namespace
