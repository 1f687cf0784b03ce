#include "Runtime/Export/WWW/WWW.h"

#include "PlatformDependent/CommonWebPlugin/TovixWebStream.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

const char kWWWErrZeroPostData[] =
    "Error when creating request. POST request with a zero-sized post buffer is not supported.";
const char kWWWErrNULLPostDataWithPositiveLength[] =
    "Internal error when creating request. Post data is NULL but length is larger than 0";
const char kWWWErrCancelled[] = "WWW request was cancelled";
const char kTovixEngineVersion[] = "4.3.0";

namespace
{
std::atomic<WWWDestroyedHook*> gDestroyedHook{nullptr};
}

void SetWWWDestroyedHook(WWWDestroyedHook* hook)
{
    gDestroyedHook.store(hook);
}

bool IsFileURL(const char* url)
{
    return url != nullptr && BeginsWithCaseInsensitive(url, "file://");
}

WWW::WWW(bool cached, int cacheVersion, std::uint32_t crc)
    : m_TovixWebStream(nullptr), m_HeaderHandled(false), m_HeaderTriedAt(0), m_TovixWebStreamFedCount(0), m_Cached(cached),
      m_CacheVersion(cacheVersion), m_RequestedCRC(crc), m_ThreadPriority(kNormalPriority)
{
}

WWW::~WWW()
{
    if (TovixWebStream* stream = m_TovixWebStream.exchange(nullptr))
        stream->Release();
    if (WWWDestroyedHook* hook = gDestroyedHook.load())
        hook(this);
}

bool WWW::IsDone() const
{
    if (TovixWebStream* stream = GetTovixWebStream())
        return stream->IsFinished();
    return IsDownloadingDone();
}

bool WWW::IsCached() const
{
    if (TovixWebStream* stream = GetTovixWebStream())
        return !stream->GetCacheURL().empty();
    return m_Cached;
}

void WWW::SetThreadPriority(ThreadPriority priority)
{
    m_ThreadPriority = priority;
    if (TovixWebStream* stream = GetTovixWebStream())
        stream->SetDecompressionPriority(priority);
}

std::string WWW::GetError()
{
    if (!m_Error.empty())
        return m_Error;
    TovixWebStream* stream = GetTovixWebStream();
    if (stream != nullptr && stream->HasError())
    {
        m_Error = stream->GetError() + " URL: " + GetUrl();
        return m_Error;
    }
    return std::string();
}

void WWW::SetError(const std::string& error)
{
    m_Error = error;
}

std::string WWW::GetResponseHeaders()
{
    return m_ResponseHeaders;
}

bool WWW::LogDownloadError()
{
    const std::string error = GetError();
    if (error.empty())
        return false;
    ErrorString(Format("You are trying to load data from a www stream which had the following error when "
                       "downloading.\n%s",
                       error.c_str())
                    .c_str());
    return true;
}

bool WWW::SetErrorFromResponseHeaders()
{
    // Each response of a redirect chain starts with its own status line: the
    // last one is the answer that the received body belongs to.
    const std::string& headers = m_ResponseHeaders;
    size_t line = std::string::npos;
    for (size_t at = 0; at < headers.size();)
    {
        if (headers.compare(at, 4, "HTTP") == 0)
            line = at;
        const size_t end = headers.find('\n', at);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    if (line == std::string::npos)
        return false;
    const size_t end = headers.find('\n', line);
    const std::string status = headers.substr(line, end == std::string::npos ? std::string::npos : end - line);
    const size_t space = status.find(' ');
    if (space == std::string::npos)
        return false;
    const std::string rest = status.substr(space + 1);
    int code = 0;
    if (std::sscanf(rest.c_str(), "%d", &code) != 1 || code < 400)
        return false;
    m_Error = rest;
    return true;
}

void WWW::FeedTovixWebStream(bool finished)
{
    LockPartialData();
    size_t count = 0;
    const unsigned char* bytes = GetReceivedBytes(count);
    // An incomplete header is looked at again once the body has doubled: a
    // header whose texts run on costs time in proportion to the body, not
    // to its square. The stream is fed from the first byte whenever it starts.
    if (!m_HeaderHandled && (finished || count >= 2 * m_HeaderTriedAt))
    {
        m_HeaderTriedAt = count;
        TovixWebStreamHeader header;
        const int parsed = ParseStreamHeader(header, bytes, bytes + count);
        if (parsed == kParseHeaderNotAContainer)
            m_HeaderHandled = true;
        else if (parsed == kParseHeaderComplete)
        {
            TovixWebStream* stream =
                m_Cached ? TOVIX_NEW_AS_ROOT(TovixWebStream(GetUrl(), m_CacheVersion, m_RequestedCRC), kMemFile,
                                             "WebStream", GetUrl())
                         : TOVIX_NEW_AS_ROOT(TovixWebStream(nullptr, 0, m_RequestedCRC), kMemFile, "WebStream",
                                             GetUrl());
            stream->SetDecompressionPriority(m_ThreadPriority);
            stream->Retain();
            m_TovixWebStream.store(stream, std::memory_order_release);
            m_HeaderHandled = true;
        }
    }
    TovixWebStream* stream = m_TovixWebStream.load(std::memory_order_relaxed);
    if (stream != nullptr && (count > m_TovixWebStreamFedCount || finished))
    {
        const size_t from = m_TovixWebStreamFedCount;
        m_TovixWebStreamFedCount = count;
        // The stream copies what it is fed; it may wait here for room.
        stream->FeedDownloadData(bytes + from, count - from, finished);
    }
    UnlockPartialData();
}
