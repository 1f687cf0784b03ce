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
    explicit TestDownload(std::string url) : WWW(false, 0, 0), m_Url(std::move(url)) {}
    void Append(const std::vector<unsigned char>& bytes, float progress);
    void Finish();

    const char* GetUrl() const override { return m_Url.c_str(); }
    void LockPartialData() override { m_Lock.lock(); }
    void UnlockPartialData() override { m_Lock.unlock(); }
    const unsigned char* GetPartialData() const override { return m_Data.data(); }
    size_t GetPartialSize() const override { return m_Data.size(); }
    float GetProgress() const override;
    double GetETA() const override { return IsDone() ? 0.0 : 1.0; }
    const unsigned char* GetData() override { return m_Data.data(); }
    size_t GetSize() override { return m_Data.size(); }
    void Cancel() override {}
    float GetUploadProgress() const override { return 1; }
    bool HasDownloadedOrMayBlock() override { return IsDone(); }
    void BlockUntilDone() override {}
    Type GetType() const override { return kWWWTypeCurl; }

protected:
    bool IsDownloadingDone() const override;
    const unsigned char* GetReceivedBytes(size_t& count) override
    {
        count = m_Data.size();
        return m_Data.data();
    }

private:
    std::string m_Url;
    mutable std::mutex m_StateLock;
    std::mutex m_Lock;
    std::vector<unsigned char> m_Data;
    float m_Progress = 0;
    bool m_Done = false;
};
