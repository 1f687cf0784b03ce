#pragma once
// A download that arrives in pieces the test appends; progress, ETA and
// "done" are the test's to set. The partial-data lock is a real mutex, so
// the kit's stream thread may read while the test appends.

#include "Runtime/Export/WWW/WWW.h"

#include <mutex>
#include <string>
#include <vector>

class TestDownload : public WWW
{
public:
    explicit TestDownload(std::string url) : m_Url(std::move(url)) {}
    void Append(const std::vector<unsigned char>& bytes, float progress);
    void Finish();

    const char* GetUrl() const override { return m_Url.c_str(); }
    bool IsDone() const override;
    void LockPartialData() override { m_Lock.lock(); }
    void UnlockPartialData() override { m_Lock.unlock(); }
    const unsigned char* GetPartialData() const override { return m_Data.data(); }
    size_t GetPartialSize() const override { return m_Data.size(); }
    float GetProgress() const override;
    double GetETA() const override { return IsDone() ? 0.0 : 1.0; }

private:
    std::string m_Url;
    mutable std::mutex m_StateLock;
    std::mutex m_Lock;
    std::vector<unsigned char> m_Data;
    float m_Progress = 0;
    bool m_Done = false;
};
