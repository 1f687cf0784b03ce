#pragma once
// The table of contents of an asset bundle: which object each path names,
// which objects must be read together with it, and which script and class
// versions the bundle was built for. One per bundle, in its first file.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class TovixWebStream;

struct AssetBundleScriptInfo
{
    DECLARE_SERIALIZE_NO_PPTR(AssetBundleScriptInfo)
    std::string className;
    std::string nameSpace;
    std::string assemblyName;
    unsigned hash = 0; // the script class's serialization hash at build
};

class AssetBundle : public NamedObject
{
    REGISTER_DERIVED_CLASS(AssetBundle, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    struct AssetInfo
    {
        DECLARE_SERIALIZE(AssetInfo)
        // The slice of the preload table read before the asset.
        int preloadIndex = 0;
        int preloadSize = 0;
        PPtr<Object> asset;
    };
    struct UncompressedFileInfo
    {
        std::string path;
        int offset = 0; // from the start of the container, header included
        int size = 0;
    };
    // Files of a bundle loaded from the download cache.
    struct CachedFiles
    {
        int version = 0;
        std::vector<std::string> names;
    };

    // Keys are lower case (the build tool stores them so); they may repeat.
    typedef std::multimap<std::string, AssetInfo> Container;
    typedef std::pair<Container::const_iterator, Container::const_iterator> Range;
    typedef std::vector<std::pair<int, unsigned>> ClassCompatibility;

    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }

    // Entries whose key equals the path with only ASCII "A" to "Z" lower-cased.
    Range GetPathRange(const std::string& path) const;
    const Container& GetAll() const { return m_Container; }
    // The first object under the path whose class derives from the class ID
    // (read when not in memory); null when none.
    Object* GetImpl(int classID, const std::string& path) const;
    void DebugPrintContents() const;
    // The non-zero instance IDs of the asset's preload slice, in order. A
    // slice outside the table logs an error and gives nothing.
    void GetPreloadInstanceIDs(const AssetInfo& info, std::vector<int>& instanceIDs) const;

    // The backing files to unload with the bundle: the stream's when it holds
    // them in memory, else the cached files, else the uncompressed ones.
    // False when the bundle has none.
    bool GetBackingFiles(std::vector<std::string>& paths) const;

    // Takes one reference to the stream (releasing one it held).
    void SetWebStream(TovixWebStream* stream);
    TovixWebStream* GetWebStream() const { return m_WebStream; }
    // The bundle takes ownership of the records (the old ones are freed).
    void SetCachedFiles(CachedFiles* files);
    const CachedFiles* GetCachedFiles() const { return m_CachedFiles; }
    void SetUncompressedFiles(std::vector<UncompressedFileInfo>* files);
    const std::vector<UncompressedFileInfo>* GetUncompressedFiles() const { return m_UncompressedFiles; }

    // The build tool's side, and tests.
    void SetTables(const Container& container, const std::vector<PPtr<Object>>& preloadTable, const AssetInfo& mainAsset);

    unsigned m_RuntimeCompatibility;
    std::vector<AssetBundleScriptInfo> m_ScriptCompatibility;
    ClassCompatibility m_ClassCompatibility;
    AssetInfo m_MainAsset;
    std::vector<PPtr<Object>> m_PreloadTable;
    Container m_Container;

private:
    TovixWebStream* m_WebStream;
    CachedFiles* m_CachedFiles;
    std::vector<UncompressedFileInfo>* m_UncompressedFiles;
};

// Public so that older stored forms can be written by tests and tools.
template<class TransferFunction>
inline void AssetBundleScriptInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(className, "className");
    transfer.Transfer(nameSpace, "nameSpace");
    transfer.Transfer(assemblyName, "assemblyName");
    transfer.Transfer(hash, "hash");
}

template<class TransferFunction>
inline void AssetBundle::AssetInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(preloadIndex, "preloadIndex");
    transfer.Transfer(preloadSize, "preloadSize");
    transfer.Transfer(asset, "asset");
}
