#pragma once
// A reference-counted download: scripts make one for a URL (with form data
// and headers), the hardware report posts through one, and audio clips,
// movies, bundles and web streams read the bytes it receives. The bytes that
// begin with a web-stream container header are also fed, as they arrive, into
// a TovixWebStream that decompresses them on its own thread.
//
//   WWW* download = WWW::Create("http://host/file", nullptr, -1, WWW::WWWHeaders());
//   download->BlockUntilDone();
//   ... download->GetData(), download->GetSize(), download->GetError() ...
//   download->Release();
//
// The download thread appends to the partial data under the partial-data
// lock; readers take the same lock around every access, since the buffer may
// move between locks. Retain and Release on any thread; the rest on the main
// thread unless noted.

#include "Runtime/Threads/Thread.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

class Object;
class TovixWebStream;

class WWW
{
public:
    // Ordered by byte-wise comparison of the names.
    typedef std::map<std::string, std::string> WWWHeaders;

    enum Type
    {
        kWWWTypeCurl = 0,
        kWWWTypeCached = 2
    };

    // postData null with postLength -1: a plain request. The transfer starts
    // at once; the caller owns the one reference. cached, version and crc go
    // to the web stream that a container download gets.
    static WWW* Create(const char* url, const char* postData, int postLength, const WWWHeaders& headers,
                       bool crossDomainChecked = true, bool cached = false, int cacheVersion = 0,
                       std::uint32_t crc = 0);

    // The last release deletes the download. Full barriers: any thread.
    void Retain() { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }
    void Release()
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
            delete this;
    }

    // The download has finished (successfully or not): with a web stream,
    // once the stream has finished decompressing.
    bool IsDone() const;

    // Called when a download thread has new bytes (finished: no more follow).
    void FeedTovixWebStream(bool finished);

    // Calls callback (object, userData) on the main thread once the download
    // is done, through a delayed call that polls every update; cleanup runs
    // with userData when that call is removed. Needs the delayed calls of
    // the game code.
    typedef void DoneFunction(Object* object, void* userData);
    typedef void CleanupFunction(void* userData);
    void CallWhenDone(DoneFunction* callback, Object* object, void* userData, CleanupFunction* cleanup);

    // 0: the request's own status, else whether the status line of the last
    // response says 400 or above; sets the error then.
    bool SetErrorFromResponseHeaders();

    // Blocks until done, then the received bytes.
    virtual const unsigned char* GetData() = 0;
    // The bytes received so far: under the lock only.
    virtual const unsigned char* GetPartialData() const = 0;
    virtual size_t GetSize() = 0;
    virtual size_t GetPartialSize() const = 0;
    // Expected seconds of download left; 0 once done.
    virtual double GetETA() const = 0;
    virtual void LockPartialData() = 0;
    virtual void UnlockPartialData() = 0;
    virtual void Cancel() = 0;
    // 0 to 1.
    virtual float GetProgress() const = 0;
    virtual float GetUploadProgress() const = 0;
    // Empty: no error.
    virtual std::string GetError();
    virtual void SetError(const std::string& error);
    virtual const char* GetUrl() const = 0;
    virtual std::string GetResponseHeaders();
    // Whether the data may be read now (or after a wait for "file://" URLs);
    // logs why not.
    virtual bool HasDownloadedOrMayBlock() = 0;
    virtual void BlockUntilDone() = 0;
    // 1: access allowed; the bindings refuse data access for anything else.
    virtual int GetSecurityPolicy() const { return 1; }
    virtual Type GetType() const = 0;
    virtual TovixWebStream* GetTovixWebStream() const { return m_TovixWebStream.load(std::memory_order_acquire); }
    virtual bool IsCached() const;
    virtual void SetThreadPriority(ThreadPriority priority);
    ThreadPriority GetThreadPriority() const { return m_ThreadPriority; }

protected:
    WWW(bool cached, int cacheVersion, std::uint32_t crc);
    virtual ~WWW();
    virtual bool IsDownloadingDone() const = 0;
    // The received bytes at this moment and their count; called with the
    // partial-data lock held by FeedTovixWebStream.
    virtual const unsigned char* GetReceivedBytes(size_t& count) = 0;
    // True, with the error logged, when the download failed: its data
    // must not be read.
    bool LogDownloadError();

    // Set once by the download thread, read by the main thread.
    std::atomic<TovixWebStream*> m_TovixWebStream;
    bool m_HeaderHandled;
    // The bytes received when an incomplete header was last looked at.
    size_t m_HeaderTriedAt;
    size_t m_TovixWebStreamFedCount;
    std::string m_Error;
    bool m_Cached;
    int m_CacheVersion;
    std::uint32_t m_RequestedCRC;
    ThreadPriority m_ThreadPriority;
    std::string m_ResponseHeaders;

private:
    std::atomic<int> m_RefCount{1};
};

extern const char kWWWErrZeroPostData[];
extern const char kWWWErrNULLPostDataWithPositiveLength[];
extern const char kWWWErrCancelled[];

// The engine version the user agent and "X-Tovix-Version" carry.
extern const char kTovixEngineVersion[];

// Called when a download object is destroyed (the reproduction log's wait
// set installs it); any thread. Null: nothing is called.
typedef void WWWDestroyedHook(WWW* download);
void SetWWWDestroyedHook(WWWDestroyedHook* hook);

// True when the URL begins with "file://", in any case.
bool IsFileURL(const char* url);
