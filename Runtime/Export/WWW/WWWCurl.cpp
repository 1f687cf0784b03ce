#include "Runtime/Export/WWW/WWWCurl.h"
#include "Runtime/Export/WWW/WWWURLEscape.h"

#include "PlatformDependent/CommonWebPlugin/TovixWebStream.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PlatformServices.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>

namespace
{
const char kUserAgentAddress[] = "https://tovixengine.example";
const long kConnectTimeoutSeconds = 30;
// A redirect loop ends here with the library's error.
const long kMaxRedirects = 20;
const long kReceiveBufferSize = 1L << 20;

std::once_flag gCurlInitialized;

void InitializeCurl()
{
    std::call_once(gCurlInitialized, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

// Initialised once per process; left to the process's end, since a download
// thread may still be running when the runtime cleans up.
RegisterRuntimeInitializeAndCleanup gCurlRuntimeInitialization(&InitializeCurl, nullptr);

// "scheme://user:password@host:port" without the credentials.
std::string WithoutCredentials(const std::string& proxy)
{
    const size_t at = proxy.rfind('@');
    if (at == std::string::npos)
        return proxy;
    const size_t scheme = proxy.find("://");
    const size_t hostStart = (scheme != std::string::npos && scheme < at) ? scheme + 3 : 0;
    return proxy.substr(0, hostStart) + proxy.substr(at + 1);
}
} // namespace

void SetupCurlProxyServerBasedOnEnvironmentVariable(CURL* curl, const char* url)
{
    if (IsFileURL(url))
        return;
    if (const char* proxy = std::getenv("TOVIX_PROXYSERVER"))
    {
        // Credentials in the value stay off the console.
        printf_console("Setting up proxyserver from TOVIX_PROXYSERVER environment variable. Setting to: %s\n",
                       WithoutCredentials(proxy).c_str());
        curl_easy_setopt(curl, CURLOPT_PROXY, proxy);
        return;
    }
    std::string proxy, credentials;
    if (GetProxyForURL(url, proxy, credentials) && !proxy.empty())
    {
        curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
        if (!credentials.empty())
            curl_easy_setopt(curl, CURLOPT_PROXYUSERPWD, credentials.c_str());
    }
}

WWW* WWW::Create(const char* url, const char* postData, int postLength, const WWWHeaders& headers, bool,
                 bool cached, int cacheVersion, std::uint32_t crc)
{
    InitializeCurl();
    if (url == nullptr)
        url = "";
    if (std::strlen(url) >= 4 && std::strncmp(url, "http", 4) == 0)
    {
        WWWHeaders withVersion = headers;
        withVersion["X-Tovix-Version"] = kTovixEngineVersion;
        return new WWWCurl(url, postData, postLength, withVersion, cached, cacheVersion, crc);
    }
    return new WWWCurl(url, postData, postLength, headers, cached, cacheVersion, crc);
}

WWWCurl::WWWCurl(const char* url, const char* postData, int postLength, const WWWHeaders& headers, bool cached,
                 int cacheVersion, std::uint32_t crc)
    : WWW(cached, cacheVersion, crc), m_HeaderList(nullptr), m_Received(0),
      m_Abort(false), m_Progress(0), m_UploadProgress(0), m_TotalSize(0),
      m_ETA(std::numeric_limits<double>::infinity()), m_StartTime(GetTimeSinceStartup()), m_PostData(nullptr),
      m_PostLength(-1), m_PostSent(0), m_Url(url), m_Result(0), m_StatusError(false)
{
    m_CurlErrorBuffer[0] = 0;
    if ((postData == nullptr && postLength > 0) || (postData != nullptr && postLength == 0))
    {
        m_Error = postData == nullptr ? kWWWErrNULLPostDataWithPositiveLength : kWWWErrZeroPostData;
        m_Result.store(-1);
        m_Progress.store(1);
        m_UploadProgress.store(1);
        m_ETA.store(0);
        return;
    }
    m_Headers = headers;
    if (postData != nullptr && postLength >= 0)
    {
        m_PostData = static_cast<char*>(std::malloc(size_t(postLength)));
        std::memcpy(m_PostData, postData, size_t(postLength));
        m_PostLength = postLength;
    }
    m_Thread.SetName("WWW");
    m_Thread.Run(&WWW_ThreadEntryPoint, this);
}

WWWCurl::~WWWCurl()
{
    m_Abort.store(true);
    m_Thread.WaitForExit(false);
    if (TovixWebStream* stream = GetTovixWebStream())
        stream->AbortThreadDecompression();
    std::free(m_PostData);
    curl_slist_free_all(m_HeaderList);
}

void* WWWCurl::WWW_ThreadEntryPoint(void* self)
{
    WWWCurl& request = *static_cast<WWWCurl*>(self);
    request.m_Result.store(request.GetURL(request.m_Url.c_str()));
    const std::string error = request.GetError();
    if (!request.m_Abort.load() && error.empty())
        request.FeedTovixWebStream(true);
    else if (TovixWebStream* stream = request.GetTovixWebStream())
        // No final feed will come: the stream ends with the transport's error.
        stream->AbortWithError(error.empty() ? std::string(kWWWErrCancelled) : error);
    return nullptr;
}

curl_slist* WWWCurl::BuildHeaderSList(const WWWHeaders& headers)
{
    curl_slist* list = nullptr;
    for (const WWWHeaders::value_type& header : headers)
        list = curl_slist_append(list, (header.first + ": " + header.second).c_str());
    return list;
}

int WWWCurl::GetURL(const char* url)
{
    CURL* curl = curl_easy_init();
    if (curl == nullptr)
    {
        m_Progress.store(1);
        m_UploadProgress.store(1);
        m_ETA.store(0);
        return 1;
    }
    // The library copies the text.
    curl_easy_setopt(curl, CURLOPT_URL, EscapeURLForRequest(url).c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteCallback);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "identity");
    // Large reads: on a fast link the library's small default paces the body
    // by wakeups and callbacks, each one a switch away from the peer.
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kReceiveBufferSize);
    if (m_PostData != nullptr)
    {
        m_PostSent = 0;
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(m_PostLength));
        curl_easy_setopt(curl, CURLOPT_READDATA, this);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, &ReadCallback);
        char length[16];
        std::snprintf(length, sizeof(length), "%d", m_PostLength);
        m_Headers["Content-Length"] = length;
        // An empty value keeps the library from sending its own "Expect".
        m_Headers["Expect"] = "";
    }
    if (!m_Headers.empty())
    {
        curl_slist_free_all(m_HeaderList);
        m_HeaderList = BuildHeaderSList(m_Headers);
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, m_HeaderList);
    }
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &ProgressCallback);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    // Scripts' URLs reach the web and local files only; a redirect never
    // leaves the web.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,file");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, m_CurlErrorBuffer);
    const std::string userAgent =
        std::string("TovixPlayer/") + kTovixEngineVersion + " (" + kUserAgentAddress + ")";
    curl_easy_setopt(curl, CURLOPT_USERAGENT, userAgent.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &HeaderCallback);
    SetupCurlProxyServerBasedOnEnvironmentVariable(curl, url);

    const CURLcode result = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (result != CURLE_OK && m_CurlErrorBuffer[0] == 0)
        std::snprintf(m_CurlErrorBuffer, sizeof(m_CurlErrorBuffer), "%s", curl_easy_strerror(result));
    m_TransferEnded.store(true);
    m_Progress.store(1);
    m_UploadProgress.store(1);
    m_ETA.store(0);
    return int(result);
}

bool WWWCurl::Reserve(size_t capacity)
{
    return m_Body.Reserve(capacity, m_Received.load(std::memory_order_relaxed));
}

size_t WWWCurl::AppendBytes(const void* bytes, size_t length)
{
    const size_t received = m_Received.load(std::memory_order_relaxed);
    if (received + length > m_Body.GetCapacity())
    {
        Mutex::AutoLock lock(m_Mutex);
        std::uint64_t capacity = std::uint64_t(std::max<std::int64_t>(0, m_TotalSize.load()));
        TovixWebStream* stream = GetTovixWebStream();
        if (capacity == 0 && stream != nullptr && stream->IsHeaderParsed())
            capacity = stream->GetHeader().completeFileSize;
        // Announced sizes are the peer's word: they pre-size only so far.
        capacity = std::min(capacity, kMaxPresize);
        if (m_Body.GetCapacity() + length > capacity)
            capacity = std::uint64_t(double(m_Body.GetCapacity()) * 1.5 + double(length));
        if (!Reserve(size_t(capacity)))
        {
            ErrorString("WWW: out of memory");
            return 0;
        }
    }
    if (bytes == nullptr)
        return 0;
    // Only this thread moves the buffer; readers see no byte beyond the count.
    m_Body.Write(received, bytes, length);
    m_Received.store(received + length, std::memory_order_release);
    return length;
}

const unsigned char* WWWCurl::GetReceivedBytes(size_t& count)
{
    count = m_Received.load(std::memory_order_acquire);
    return m_Body.GetData();
}

size_t WWWCurl::WriteCallback(void* bytes, size_t size, size_t count, void* self)
{
    WWWCurl& request = *static_cast<WWWCurl*>(self);
    if (request.m_Abort.load())
        return size_t(-1);
    const size_t appended = request.AppendBytes(bytes, size * count);
    request.FeedTovixWebStream(false);
    return appended;
}

size_t WWWCurl::HeaderCallback(char* line, size_t size, size_t count, void* self)
{
    WWWCurl& request = *static_cast<WWWCurl*>(self);
    if (request.m_Abort.load())
        return size_t(-1);
    const std::string text(line, size * count);
    long long length = 0;
    if (std::sscanf(text.c_str(), "Content-Length:%lld", &length) == 1 && length > 0 &&
        std::uint64_t(length) > request.m_Body.GetCapacity())
    {
        Mutex::AutoLock lock(request.m_Mutex);
        request.m_TotalSize.store(length);
        // A failed reservation keeps the old buffer; growth goes on as bytes arrive.
        const std::uint64_t presize = std::min<std::uint64_t>(std::uint64_t(length), kMaxPresize);
        if (presize > request.m_Body.GetCapacity())
            request.Reserve(size_t(presize));
    }
    Mutex::AutoLock lock(request.m_Mutex);
    request.m_ResponseHeaders += text;
    request.m_ResponseHeaders += "\r\n";
    if (text.compare(0, 4, "HTTP") == 0)
    {
        // A redirect's status is replaced by the next response's.
        if (request.SetErrorFromResponseHeaders())
            request.m_StatusError = true;
        else if (request.m_StatusError)
        {
            request.m_Error.clear();
            request.m_StatusError = false;
        }
    }
    return size * count;
}

size_t WWWCurl::ReadCallback(char* target, size_t size, size_t count, void* self)
{
    WWWCurl& request = *static_cast<WWWCurl*>(self);
    if (request.m_Abort.load())
        return size_t(-1);
    const size_t left = size_t(request.m_PostLength - request.m_PostSent);
    const size_t bytes = std::min(left, size * count);
    std::memcpy(target, request.m_PostData + request.m_PostSent, bytes);
    request.m_PostSent += int(bytes);
    return bytes;
}

int WWWCurl::ProgressCallback(void* self, std::int64_t downloadTotal, std::int64_t downloaded,
                              std::int64_t uploadTotal, std::int64_t uploaded)
{
    WWWCurl& request = *static_cast<WWWCurl*>(self);
    if (request.m_Abort.load())
        return -1;
    if (downloadTotal > 0)
    {
        request.m_TotalSize.store(downloadTotal);
        request.m_Progress.store(float(double(downloaded) / double(downloadTotal)));
        const double total = std::floor(double(downloadTotal) + 0.5);
        const double done = std::floor(double(downloaded) + 0.5);
        const double remaining = std::max(0.0, total - done);
        const double rate = done / std::max(0.1, GetTimeSinceStartup() - request.m_StartTime);
        request.m_ETA.store(rate > 0 ? remaining / rate : std::numeric_limits<double>::infinity());
        request.m_UploadProgress.store(1);
    }
    else if (uploadTotal > 0)
        request.m_UploadProgress.store(float(double(uploaded) / double(uploadTotal)));
    return 0;
}

const unsigned char* WWWCurl::GetData()
{
    BlockUntilDone();
    return m_Body.GetData();
}

size_t WWWCurl::GetSize()
{
    BlockUntilDone();
    return m_Received.load();
}

double WWWCurl::GetETA() const
{
    return IsDone() ? 0.0 : m_ETA.load();
}

void WWWCurl::Cancel()
{
    SetError(kWWWErrCancelled);
    if (m_Thread.IsRunning())
        m_Abort.store(true);
}

std::string WWWCurl::GetError()
{
    Mutex::AutoLock lock(m_Mutex);
    std::string error = WWW::GetError();
    // The library writes its message at the end of the transfer.
    if (error.empty() && m_TransferEnded.load() && m_CurlErrorBuffer[0] != 0)
        error = m_CurlErrorBuffer;
    return error;
}

void WWWCurl::SetError(const std::string& error)
{
    Mutex::AutoLock lock(m_Mutex);
    WWW::SetError(error);
    m_StatusError = false;
}

std::string WWWCurl::GetResponseHeaders()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_ResponseHeaders;
}

bool WWWCurl::HasDownloadedOrMayBlock()
{
    if (LogDownloadError())
        return false;
    if (IsDone())
        return true;
    if (IsFileURL(GetUrl()))
        return true;
    ErrorString("You are trying to load data from a www stream which has not completed the download yet.\nYou need "
                "to yield the download or wait until isDone returns true.");
    return false;
}

void WWWCurl::BlockUntilDone()
{
    m_Thread.WaitForExit(false);
    if (TovixWebStream* stream = GetTovixWebStream())
        stream->WaitForThreadDecompression();
}

void WWWCurl::SetThreadPriority(ThreadPriority priority)
{
    WWW::SetThreadPriority(priority);
    m_Thread.SetPriority(priority);
}
