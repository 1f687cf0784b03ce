#pragma once
// The background operation that loads a cached download-cache entry as an
// asset bundle: the files are registered on the loading thread, the bundle
// object is finished on the main thread.

#include "Runtime/Misc/MiscCore/AsyncOperation.h"

#include <cstdint>
#include <string>

class AssetBundle;

class AsyncCachedTovixWebStream : public PreloadManagerOperation
{
public:
    AsyncCachedTovixWebStream(const std::string& url, int version, std::uint32_t crc);

    void Perform() override;
    bool HasIntegrateMainThread() override { return true; }
    void IntegrateMainThread() override;
    std::string GetDebugName() override { return "AsyncCachedTovixWebStream"; }

    // 0 until integrated, or when nothing was loaded.
    int GetAssetBundleInstanceID() const { return m_AssetBundle; }
    AssetBundle* GetAssetBundle() const;
    // Valid once done; empty on success.
    const std::string& GetError() const { return m_Error; }
    bool HasFileConflict() const { return m_FileConflict; }

private:
    void LoadCachedTovixWebStream();

    int m_AssetBundle;
    AssetBundle* m_LoadingBundle;
    std::string m_URL;
    std::string m_Error;
    int m_Version;
    std::uint32_t m_CRC;
    bool m_FileConflict;
};
