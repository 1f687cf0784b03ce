#pragma once
// A web stream: container bytes fed as they arrive (from a download or from
// memory), queued in pool buffers and decompressed on a thread of its own
// into a file sink that keeps the files in memory or writes them into the
// download cache. Each frame the main thread counts the levels that have
// become loadable.
//
//   TovixWebStream* stream = TOVIX_NEW_AS_ROOT(TovixWebStream(nullptr, 0, 0), kMemFile, "WebStream", "");
//   stream->Retain();
//   stream->FeedDownloadData(bytes, size, true);
//   stream->WaitForThreadDecompression();
//   ... stream->GetFileStream() ...
//   stream->Release();
//
// Thread warnings: fed from one feeder thread; UpdateProgress, the progress
// and the lookups on the main thread; Retain/Release on any thread.

#include "PlatformDependent/CommonWebPlugin/TovixWebStreamHeader.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <cstdint>
#include <list>
#include <string>
#include <utility>

class FileStream;

class TovixWebStream
{
public:
    // cacheURL null or empty: the files stay in memory. crc 0: no check.
    TovixWebStream(const char* cacheURL, int cacheVersion, std::uint32_t crc);
    // Only through Release (the allocator's delete needs it public).
    ~TovixWebStream();
    TovixWebStream(const TovixWebStream&) = delete;
    TovixWebStream& operator=(const TovixWebStream&) = delete;

    void Retain();
    // The release that brings the count to 0 stops the thread and frees the stream.
    void Release();

    // Queues bytes, waiting while the stream holds all the buffers it may.
    void FeedDownloadData(const std::uint8_t* bytes, size_t count, bool finished);

    bool IsFinished() const;
    float GetProgressUntilLoadable();
    // Main thread, once per frame.
    void UpdateProgress();
    static void UpdateAllTovixWebStreams();

    void WaitForThreadDecompression();
    void AbortThreadDecompression();
    // Ends a stream whose feeder failed before the last feed: the thread
    // stops and the stream reports the error (unless it had failed on its
    // own), so that it counts as finished.
    void AbortWithError(const std::string& error);
    // The decompression thread's priority (applied while it runs).
    void SetDecompressionPriority(ThreadPriority priority) { m_Thread.SetPriority(priority); }

    // Null until the header is parsed. Main thread, or after the thread ended.
    FileStream* GetFileStream();
    bool HasError() const { return m_Error.load(std::memory_order_acquire); }
    // Valid once HasError answers true.
    const std::string& GetError() const { return m_ErrorText; }
    bool IsReady() const { return m_Ready.load(std::memory_order_acquire); }
    bool IsDecompressionComplete() const { return m_Complete.load(std::memory_order_acquire); }
    bool IsHeaderParsed() const { return m_HeaderParsed.load(std::memory_order_acquire); }
    // Valid once the header is parsed.
    const TovixWebStreamHeader& GetHeader() const { return m_Header; }
    int GetLevelsLoaded() const { return m_LevelsLoaded; }
    std::uint32_t GetPayloadBytesFed() const { return m_PayloadBytesFed.load(std::memory_order_acquire); }
    int GetHeldBufferCount() const { return m_HeldBuffers.load(); }

    // Empty when the files stay in memory, also after a cache write failed
    // and the stream went on in memory.
    std::string GetCacheURL() const { return m_WritesToCache.load() ? m_CacheURL : std::string(); }
    int GetCacheVersion() const { return m_CacheVersion; }
    std::uint32_t GetExpectedCRC() const { return m_ExpectedCRC; }

    // The asset bundle made from this stream; 0 until one is.
    int GetAssetBundleInstanceID() const { return m_AssetBundleInstanceID; }
    void SetAssetBundleInstanceID(int instanceID) { m_AssetBundleInstanceID = instanceID; }

    // Whether a record-and-replay run is active: a replayed stream is ready
    // only when all its levels are. Set by the player loop.
    static void SetReplayQuery(bool (*isReplaying)());
    static int GetLiveStreamCount();

    static void InitializeTovixWebStreams();
    static void CleanupTovixWebStreams();

private:
    typedef std::pair<std::uint8_t*, std::uint32_t> QueuedBuffer;

    static void* RunDecompressionThread(void* self);
    void RunDecompression();
    // False once the thread must end.
    bool DecompressQueued(bool allReceived);
    bool DecompressBuffer(const std::uint8_t* bytes, size_t count);
    FileStream* CreateCompressedStream(bool toCache);
    void FinishDecompression();
    void Fail(const std::string& error);
    void Unlink();
    // Wakes the decompression thread before its 0.05 s are up.
    void WakeDecompression();
    void WaitForWork();
    float GetProgressForLevel(int level);

    // The global list of live streams.
    TovixWebStream* m_Previous;
    TovixWebStream* m_Next;
    bool m_Linked;
    std::atomic<int> m_HeldBuffers;
    std::string m_CacheURL;
    int m_CacheVersion;
    int m_LevelsLoaded;
    int m_RefCount;
    std::atomic<std::uint32_t> m_PayloadBytesFed;
    int m_AssetBundleInstanceID;
    std::uint32_t m_ExpectedCRC;
    std::atomic<bool> m_Ready;
    std::atomic<bool> m_HeaderParsed;
    std::atomic<bool> m_AbortRequested;
    std::atomic<bool> m_AllDataReceived;
    std::atomic<bool> m_Complete;
    std::atomic<bool> m_Error;
    // A feeder waiting for a buffer gives up once the stream failed or was aborted.
    std::atomic<bool> m_GiveUpFeeding;
    std::atomic<bool> m_WritesToCache;
    std::string m_ErrorText;
    TovixWebStreamHeader m_Header;
    Thread m_Thread;
    FileStream* m_FileStream;
    std::list<QueuedBuffer> m_Queue;
    Mutex m_QueueMutex;
    std::mutex m_WakeMutex;
    std::condition_variable m_Wake;
    bool m_WakeRequested;
};
