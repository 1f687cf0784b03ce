/*
 * Append adds bytes and sets progress, Finish ends the download, and the getters read both values
 * under the state lock.
 */
#include "Runtime/Audio/Tests/Download/TestDownload.h"

void TestDownload::Append(const std::vector<unsigned char>& bytes, float progress)
{
    LockPartialData();
    m_Data.insert(m_Data.end(), bytes.begin(), bytes.end());
    UnlockPartialData();
    // The data lock is already released, so the two locks never nest.
    std::lock_guard<std::mutex> guard(m_StateLock);
    m_Progress = progress;
}

void TestDownload::Finish()
{
    std::lock_guard<std::mutex> guard(m_StateLock);
    m_Progress = 1;
    m_Done = true;
}

bool TestDownload::IsDownloadingDone() const
{
    std::lock_guard<std::mutex> guard(m_StateLock);
    return m_Done;
}

float TestDownload::GetProgress() const
{
    std::lock_guard<std::mutex> guard(m_StateLock);
    return m_Progress;
}
