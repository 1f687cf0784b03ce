#pragma once
// The HTTP transport of downloads: one thread per request runs a libcurl
// easy transfer and all its callbacks, appending the body to a buffer that
// grows as bytes arrive, and feeding a web stream when the body is a
// container. Redirects stay on http and https, at most 20 of them; peers'
// certificates are checked with the library's trust store.
//
// Thread warnings: the request mutex guards the buffer's address and
// capacity, the response headers and the error text; progress, the counts and
// the abort flag are atomics written by the download thread.

#include "Runtime/Export/WWW/WWW.h"
#include "Runtime/Export/WWW/WWWReceiveBuffer.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

#include <atomic>
#include <cstdint>
#include <string>

struct curl_slist;

class WWWCurl : public WWW
{
public:
    WWWCurl(const char* url, const char* postData, int postLength, const WWWHeaders& headers, bool cached,
            int cacheVersion, std::uint32_t crc);

    const unsigned char* GetData() override;
    const unsigned char* GetPartialData() const override { return m_Body.GetData(); }
    size_t GetSize() override;
    size_t GetPartialSize() const override { return m_Received.load(std::memory_order_acquire); }
    double GetETA() const override;
    void LockPartialData() override { m_Mutex.Lock(); }
    void UnlockPartialData() override { m_Mutex.Unlock(); }
    void Cancel() override;
    float GetProgress() const override { return m_Progress.load(); }
    float GetUploadProgress() const override { return m_UploadProgress.load(); }
    std::string GetError() override;
    void SetError(const std::string& error) override;
    const char* GetUrl() const override { return m_Url.c_str(); }
    std::string GetResponseHeaders() override;
    bool HasDownloadedOrMayBlock() override;
    void BlockUntilDone() override;
    Type GetType() const override { return kWWWTypeCurl; }
    void SetThreadPriority(ThreadPriority priority) override;

    // The libcurl result of the finished transfer: 0 while it runs, -1 when
    // the request was refused, 1 when no libcurl handle could be made.
    int GetResult() const { return m_Result.load(); }
    // The request header lines as handed to libcurl.
    static curl_slist* BuildHeaderSList(const WWWHeaders& headers);
    // Pre-sizing of the receive buffer stops here; bigger bodies grow as they arrive.
    static constexpr std::uint64_t kMaxPresize = 64u << 20;

protected:
    ~WWWCurl() override;
    bool IsDownloadingDone() const override { return !m_Thread.IsRunning(); }
    const unsigned char* GetReceivedBytes(size_t& count) override;

private:
    static void* WWW_ThreadEntryPoint(void* self);
    int GetURL(const char* url);
    size_t AppendBytes(const void* bytes, size_t length);
    bool Reserve(size_t capacity);

    static size_t WriteCallback(void* bytes, size_t size, size_t count, void* self);
    static size_t HeaderCallback(char* line, size_t size, size_t count, void* self);
    static size_t ReadCallback(char* target, size_t size, size_t count, void* self);
    static int ProgressCallback(void* self, std::int64_t downloadTotal, std::int64_t downloaded,
                                std::int64_t uploadTotal, std::int64_t uploaded);

    curl_slist* m_HeaderList;
    mutable Mutex m_Mutex;
    std::atomic<size_t> m_Received;
    WWWReceiveBuffer m_Body;
    std::atomic<bool> m_Abort;
    std::atomic<float> m_Progress;
    std::atomic<float> m_UploadProgress;
    std::atomic<std::int64_t> m_TotalSize;
    std::atomic<double> m_ETA;
    double m_StartTime;
    char* m_PostData;
    int m_PostLength;
    int m_PostSent;
    WWWHeaders m_Headers;
    Thread m_Thread;
    std::string m_Url;
    std::atomic<int> m_Result;
    // The library has stopped writing its error buffer.
    std::atomic<bool> m_TransferEnded{false};
    // Set by a status line of 400 or more, cleared by a later good one.
    bool m_StatusError;
    char m_CurlErrorBuffer[256];
};
