/*
 * Stores a bundle's path table and preload table, answers lookups in them, and keeps hold of
 * whatever backs the bundle's data. Transfer fills the tables from stored data, converting the
 * oldest layout as it reads, and SetTables fills them directly. A lookup goes from path to
 * entries, and an entry's slice then indexes the preload table to give instance IDs. The three
 * backing members have different ownership: the stream is reference counted, while the two file
 * records belong to the bundle.
 */
#include "Runtime/Misc/AssetBundle.h"

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "PlatformDependent/CommonWebPlugin/TovixWebStream.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Misc/SceneUnloading.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

AssetBundle::AssetBundle(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_RuntimeCompatibility(1), m_WebStream(nullptr), m_CachedFiles(nullptr),
      m_UncompressedFiles(nullptr)
{
    SetHideFlags(kDontSaveHideFlag);
}

AssetBundle::~AssetBundle()
{
    // Setting null drops the stream reference and frees both owned records through the same code
    // that replaces them.
    SetWebStream(nullptr);
    SetCachedFiles(nullptr);
    SetUncompressedFiles(nullptr);
}

template<class TransferFunction>
void AssetBundle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    if constexpr (TransferFunction::IsReading())
        m_RuntimeCompatibility = 0; // data without the field was built for an older runtime
    if (transfer.IsVersionSmallerOrEqual(1))
    {
        // Bare references: every asset with an empty preload slice.
        std::multimap<std::string, PPtr<Object>> container;
        PPtr<Object> mainAsset;
        transfer.Transfer(container, "m_Container");
        transfer.Transfer(mainAsset, "m_MainAsset");
        m_Container.clear();
        for (const std::pair<const std::string, PPtr<Object>>& entry : container)
        {
            // A fresh entry has index 0 and size 0, which passes the bounds check even against an
            // empty preload table and yields no IDs.
            AssetInfo info;
            info.asset = entry.second;
            m_Container.insert(std::make_pair(entry.first, info));
        }
        m_MainAsset = AssetInfo();
        m_MainAsset.asset = mainAsset;
        return;
    }
    transfer.Transfer(m_PreloadTable, "m_PreloadTable");
    transfer.Transfer(m_Container, "m_Container");
    transfer.Transfer(m_MainAsset, "m_MainAsset");
    transfer.Transfer(m_ScriptCompatibility, "m_ScriptCompatibility");
    transfer.Transfer(m_ClassCompatibility, "m_ClassCompatibility");
    transfer.Transfer(m_RuntimeCompatibility, "m_RuntimeCompatibility");
}

AssetBundle::Range AssetBundle::GetPathRange(const std::string& path) const
{
    // Only the query is lower-cased, so a key stored with capitals is never found. An unknown path
    // gives two equal iterators.
    return m_Container.equal_range(ToLower(path));
}

Object* AssetBundle::GetImpl(int classID, const std::string& path) const
{
    const Range range = GetPathRange(path);
    for (Container::const_iterator i = range.first; i != range.second; ++i)
    {
        // Several objects can share a path; one that is missing or of another class is passed
        // over, and the search goes on.
        Object* object = PPtrToObject(i->second.asset.GetInstanceID());
        if (object != nullptr && object->IsDerivedFrom(classID))
            return object;
    }
    return nullptr;
}

void AssetBundle::DebugPrintContents() const
{
    for (const Container::value_type& entry : m_Container)
        printf_console("- %s\n", entry.first.c_str());
}

void AssetBundle::GetPreloadInstanceIDs(const AssetInfo& info, std::vector<int>& instanceIDs) const
{
    instanceIDs.clear();
    // Widened to 64 bits before adding, so index 2147483647 with size 1 ends at 2147483648 instead
    // of wrapping negative and passing the check. With 5 table entries, index 2 and size 3 just
    // fits.
    const std::int64_t begin = info.preloadIndex;
    const std::int64_t end = begin + std::int64_t(info.preloadSize);
    if (begin < 0 || info.preloadSize < 0 || end > std::int64_t(m_PreloadTable.size()))
    {
        ErrorString((Format("Asset bundle '%s' names preload entries %lld to %lld outside its table of %d",
                           GetName(), (long long)begin, (long long)end, int(m_PreloadTable.size()))).c_str());
        return;
    }
    // Null references are dropped, so the result can be shorter than preloadSize.
    for (std::int64_t i = begin; i < end; ++i)
        if (const int instanceID = m_PreloadTable[size_t(i)].GetInstanceID())
            instanceIDs.push_back(instanceID);
}

bool AssetBundle::GetBackingFiles(std::vector<std::string>& paths) const
{
    paths.clear();
    FileStream* sink = m_WebStream != nullptr ? m_WebStream->GetFileStream() : nullptr;
    // A stream without a file stream, or one not held in memory, falls through to the other
    // records.
    if (sink != nullptr && sink->IsMemoryStream())
    {
        paths = sink->GetFileNames();
        return true;
    }
    if (m_CachedFiles != nullptr)
    {
        paths = m_CachedFiles->names;
        return true;
    }
    if (m_UncompressedFiles != nullptr)
    {
        for (const UncompressedFileInfo& file : *m_UncompressedFiles)
            paths.push_back(file.path);
        return true;
    }
    return false;
}

void AssetBundle::SetWebStream(TovixWebStream* stream)
{
    // Retain comes before release: setting the stream already held would otherwise drop its count
    // to zero first if this were the last reference.
    if (stream != nullptr)
        stream->Retain();
    if (m_WebStream != nullptr)
        m_WebStream->Release();
    m_WebStream = stream;
}

void AssetBundle::SetCachedFiles(CachedFiles* files)
{
    // Passing the record already held must not free it, since the pointer is stored again just
    // below.
    if (files != m_CachedFiles)
        TOVIX_DELETE(m_CachedFiles, kMemFile);
    m_CachedFiles = files;
}

void AssetBundle::SetUncompressedFiles(std::vector<UncompressedFileInfo>* files)
{
    // The same guard as for the cached files; after the call the caller must not free the records.
    if (files != m_UncompressedFiles)
        TOVIX_DELETE(m_UncompressedFiles, kMemFile);
    m_UncompressedFiles = files;
}

void AssetBundle::SetTables(const Container& container, const std::vector<PPtr<Object>>& preloadTable,
                            const AssetInfo& mainAsset)
{
    // Copies are taken, and keys go in as given, so callers must supply them in lower case.
    m_Container = container;
    m_PreloadTable = preloadTable;
    m_MainAsset = mainAsset;
}

IMPLEMENT_OBJECT_SERIALIZE(AssetBundle)
IMPLEMENT_CLASS(AssetBundle)
