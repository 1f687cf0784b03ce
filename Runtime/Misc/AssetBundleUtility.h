#pragma once
// Turning container bytes into a loaded asset bundle: from memory (at once or
// as a queued request), from a finished web stream, and from an uncompressed
// bundle file at an offset; and the checks that decide whether a bundle fits
// the running scripts, classes and runtime. Main thread, except where noted.

#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/MiscCore/AsyncOperation.h"

#include <cstdint>
#include <string>
#include <vector>

class TovixWebStream;

// Prefixes of the file names that mark a container as a bundle.
extern const char kBuildPlayerPrefix[];    // the files of a bundle of scenes
extern const char kCustomAssetBundlePrefix[];
extern const char kCABPrefix[];

// Null, with the parse error logged, for bytes that are not a complete container.
AssetBundle* ExtractAssetBundle(const std::uint8_t* bytes, size_t length, bool enableCompatibilityChecks);
// One stream yields one bundle, however often it is asked.
AssetBundle* ExtractAssetBundle(TovixWebStream* stream, const std::string& name, bool enableCompatibilityChecks);
// A "TovixRaw" bundle file; the offset must be a multiple of 4.
AssetBundle* ExtractAssetBundle(const std::string& path, std::uint64_t offset);

// Finds the bundle object in the first file (local identifier 1, or 2 after
// a bundle of scenes' preload data) or makes an empty one, attaches the list
// (owned from here on, also on failure) and the stream, and checks it.
AssetBundle* InitializeAssetBundle(const std::string& name, const std::string& firstFilePath,
                                   std::vector<AssetBundle::UncompressedFileInfo>* list, TovixWebStream* stream,
                                   bool enableCompatibilityChecks);
// Script records first: any mismatch there ends the test. False with the
// error text set when the bundle does not fit.
bool TestAssetBundleCompatibility(AssetBundle& bundle, const std::string& name, std::string& error);
// A directory read from an uncompressed bundle file: offsets come out
// counted from the start of the container.
bool ParseUncompressedFileHeader(std::vector<AssetBundle::UncompressedFileInfo>& list, const std::uint8_t* begin,
                                 const std::uint8_t* end, std::uint32_t headerSize);

// A stream over bytes held in memory, fed and finished; one reference held
// by the caller. Its decompression runs at the loading thread's priority.
TovixWebStream* CreateWebStreamFromMemory(const std::uint8_t* bytes, size_t length);

// Unloads the bundle's backing files with the bundle object.
void UnloadAssetBundle(AssetBundle& bundle, bool unloadAllLoadedObjects);

// The asynchronous creation from memory: decompressed by the stream's own
// thread while the loading thread waits for it, extracted on the main thread.
class AssetBundleCreateRequest : public PreloadManagerOperation
{
public:
    // Queued when the bytes are a complete container; otherwise done at once
    // with no bundle. The bytes are copied; the loading thread feeds them.
    AssetBundleCreateRequest(const std::uint8_t* bytes, size_t length);

    void Perform() override;
    bool HasIntegrateMainThread() override { return true; }
    void IntegrateMainThread() override;
    float GetProgress() override;
    std::string GetDebugName() override { return "AssetBundleCreateRequest"; }

    // The script call that turns the checks off.
    void DisableCompatibilityChecks() { m_EnableCompatibilityChecks = false; }
    bool GetEnableCompatibilityChecks() const { return m_EnableCompatibilityChecks; }
    // 0 until extracted, or when extraction failed.
    int GetAssetBundleInstanceID() const { return m_AssetBundle; }
    AssetBundle* GetAssetBundle() const;

protected:
    ~AssetBundleCreateRequest() override;

private:
    TovixWebStream* m_WebStream;
    // The caller's bytes, until the loading thread has fed them.
    std::uint8_t* m_Bytes;
    size_t m_Length;
    int m_AssetBundle;
    bool m_EnableCompatibilityChecks;
};
