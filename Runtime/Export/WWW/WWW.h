#pragma once
// A reference-counted download. The download thread appends to the partial
// data under the partial-data lock; readers take the same lock around every
// access, since the buffer may move between locks. The HTTP download
// implements these members; nothing else of it is needed here.

#include <atomic>
#include <string>

class WWW
{
public:
    // The last release deletes the download.
    void Retain() { m_RefCount.fetch_add(1); }
    void Release()
    {
        if (m_RefCount.fetch_sub(1) == 1)
            delete this;
    }

    virtual const char* GetUrl() const = 0;
    // The download has finished (successfully or not).
    virtual bool IsDone() const = 0;
    virtual void LockPartialData() = 0;
    virtual void UnlockPartialData() = 0;
    // The first byte and the bytes received so far: under the lock only.
    virtual const unsigned char* GetPartialData() const = 0;
    virtual size_t GetPartialSize() const = 0;
    // 0 to 1.
    virtual float GetProgress() const = 0;
    // Expected seconds of download left; 0 once done.
    virtual double GetETA() const = 0;

protected:
    WWW() = default;
    virtual ~WWW() {}

private:
    std::atomic<int> m_RefCount{1};
};
