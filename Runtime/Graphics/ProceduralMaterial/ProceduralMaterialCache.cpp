// The disk cache of generated textures, for materials of loading behaviour 4
// and 5: one folder per material (named by its hash) in the download cache,
// one file per output, read before a generation and written after one.

#include "Runtime/File/File.h"
#include "Runtime/Graphics/ProceduralMaterial/ProceduralCacheStore.h"
#include "Runtime/Graphics/ProceduralMaterial/ProceduralMaterial.h"
#include "Runtime/Graphics/ProceduralMaterial/ProceduralTexture.h"
#include "Runtime/Graphics/ProceduralMaterial/SubstanceSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// Installed by SetProceduralCacheStore and held as a plain pointer that is not freed here. While
// it is null the cache is off: PreProcess, PostProcess and IsCachedDataAvailable return early and
// GetCacheFolder gives an empty string.
const ProceduralCacheStore* s_Store = nullptr;
const int kHeaderBytes = 16;

bool UsesDiskCache(int behavior)
{
    return behavior == kProceduralCache || behavior == kProceduralDoNothingAndCache;
}

void RemoveName(std::vector<std::string>& names, const std::string& path)
{
    // std::remove only moves the kept names forward; the erase then drops the tail, so repeated
    // entries of the path go too. A path that is not listed leaves the list as it was.
    names.erase(std::remove(names.begin(), names.end(), path), names.end());
}

// Bytes 0 to 11: the record as one block. The pointer slot is written as 0:
// it means nothing in a file and would only give an address away.
void WriteRecordHeader(const SubstanceTextureRecord& record, uint32_t byteCount, uint8_t* out)
{
    // Clearing first also sets byte 11, which no field fills. Numbers keep the machine's own byte
    // order: width 256 and height 128 put 00 01 80 00 into bytes 4 to 7 on a little-endian
    // machine.
    std::memset(out, 0, kHeaderBytes);
    std::memcpy(out + 4, &record.width, 2);
    std::memcpy(out + 6, &record.height, 2);
    out[8] = record.pixelFormat;
    out[9] = record.channelsOrder;
    out[10] = record.mipmapCount;
    std::memcpy(out + 12, &byteCount, 4);
}

void ReadRecordHeader(const uint8_t* in, SubstanceTextureRecord& record, uint32_t& byteCount)
{
    record = SubstanceTextureRecord();
    std::memcpy(&record.width, in + 4, 2);
    std::memcpy(&record.height, in + 6, 2);
    record.pixelFormat = in[8];
    record.channelsOrder = in[9];
    record.mipmapCount = in[10];
    std::memcpy(&byteCount, in + 12, 4);
}
} // namespace

void SetProceduralCacheStore(const ProceduralCacheStore* store)
{
    s_Store = store;
}

const ProceduralCacheStore* GetProceduralCacheStore()
{
    return s_Store;
}

std::string ProceduralMaterial::GetCacheFolder() const
{
    if (s_Store == nullptr || s_Store->getFolder == nullptr)
        return std::string();
    std::string name;
    // Each of the 16 hash bytes is written as a decimal number. The cast to uint8_t keeps a byte
    // of 255 at 255, where a signed char would give -1 and put a minus sign into the name.
    for (int i = 0; i < 16; ++i)
        name += std::to_string(int(uint8_t(m_Hash.bytes[i])));
    return s_Store->getFolder(name, true);
}

std::string ProceduralMaterial::GetCacheFilename(const ProceduralTexture& texture) const
{
    // The name rests on the graph identifier, not on the linked one that a link can replace, so a
    // file is found again after another link. Ten digits, the ending and the null take at most 17
    // of the 32 bytes.
    char name[32];
    std::snprintf(name, sizeof name, "%u.cache", texture.GetGraphOutputUID());
    return name;
}

// Sets path before anything can fail, because PreProcess deletes the file by it. With checkOnly
// the test ends at the header and the file length: no pixel memory is taken, records stays
// untouched and the texture's format is not compared.
bool ProceduralMaterial::ReadCachedTexture(std::string& path, SubstanceTextureMap& records, const std::string& folder,
                                           ProceduralTexture& texture, bool checkOnly)
{
    path = folder + "/" + GetCacheFilename(texture);
    File file;
    if (!file.Open(path, File::kReadPermission, File::kSilentReturnOnOpenFail))
        return false;
    uint8_t header[kHeaderBytes];
    bool ok = file.Read(0, header, kHeaderBytes) == kHeaderBytes;
    SubstanceTextureRecord record;
    uint32_t byteCount = 0;
    if (ok)
        ReadRecordHeader(header, record, byteCount);
    // A file counts only when it is whole and holds exactly the bytes the
    // texture's current format makes for the stored size and mipmaps.
    ok = ok && uint64_t(file.GetFileLength()) == uint64_t(byteCount) + kHeaderBytes;
    if (ok && !checkOnly)
    {
        // The stored count is only a claim until RecordByteCount agrees. With 4 bytes per pixel,
        // 64 by 64 and one level make 16384 bytes, so the file is 16400 bytes long. A format that
        // makes another count refuses the file before any allocation.
        const int expected = texture.RecordByteCount(record);
        ok = expected >= 0 && uint32_t(expected) == byteCount;
        void* pixels = ok ? SubstanceSystem::OnMalloc(byteCount, 16) : nullptr;
        ok = pixels != nullptr && file.Read(kHeaderBytes, pixels, int(byteCount)) == int(byteCount);
        if (ok)
        {
            record.buffer = pixels;
            // The map is touched only after a full read, so a failed one leaves no empty entry. A
            // texture listed twice reaches the same entry, and its first buffer is freed before
            // being replaced.
            SubstanceTextureRecord& entry = records[&texture];
            SubstanceSystem::OnFree(entry.buffer);
            entry = record;
        }
        else
            SubstanceSystem::OnFree(pixels);
    }
    file.Close();
    return ok;
}

bool ProceduralMaterial::WriteCachedTexture(std::string& path, const std::string& folder, ProceduralTexture& texture,
                                            const SubstanceTextureRecord& record)
{
    // Set ahead of every return, since PostProcess uses the path on success and on failure. The
    // caller must have checked s_Store, which is used below without a test.
    path = folder + "/" + GetCacheFilename(texture);
    const int state = texture.GetUploadState();
    if (IsFileCreated(path) && (state == ProceduralTexture::kUploadBaked || state == ProceduralTexture::kUploadGenerated))
        return true;
    const int byteCount = texture.RecordByteCount(record);
    if (byteCount < 0 || record.buffer == nullptr)
        return false;
    if (s_Store->freeSpace != nullptr && !s_Store->freeSpace(uint64_t(byteCount) + kHeaderBytes))
        return false;
    uint8_t header[kHeaderBytes];
    WriteRecordHeader(record, uint32_t(byteCount), header);
    File file;
    if (!file.Open(path, File::kWritePermission, File::kSilentReturnOnOpenFail))
        return false;
    const bool ok = file.Write(header, kHeaderBytes) && file.Write(record.buffer, byteCount);
    // Close stands first so that it runs even after a failed write. A false result can leave a
    // partial file, which PostProcess deletes.
    return file.Close() && ok;
}

// True means that no pinged output was missed, and the caller then skips the kit. A partial hit
// returns false but leaves the found identifiers in cached, so ApplyOutputs does not request them
// and PostProcess does not write them again.
bool ProceduralMaterial::PreProcess(std::set<uint32_t>& cached)
{
    if (!UsesDiskCache(m_LoadingBehavior) || IsFlag(kProceduralInputsChanged) || s_Store == nullptr)
        return false;
    const std::string folder = GetCacheFolder();
    std::vector<std::string> names;
    if (folder.empty() || !s_Store->readInfoFile(folder, nullptr, &names) || names.empty())
        return false;
    SubstanceTextureMap records;
    bool missed = false;
    for (ProceduralTexture* texture : m_PingedTextures)
    {
        if (texture == nullptr)
            continue;
        std::string path;
        if (ReadCachedTexture(path, records, folder, *texture, false))
            cached.insert(texture->GetGraphOutputUID());
        else
        {
            DeleteFile(path);
            RemoveName(names, path);
            missed = true;
        }
    }
    // Buffers that were read are handed on even after a partial hit. Without a system they are
    // freed here, since records holds plain pointers.
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->ForceSubstanceResults(records);
    else
        for (auto& entry : records)
            SubstanceSystem::OnFree(entry.second.buffer);
    if (names.empty())
    {
        DeleteFilesAndDirsRecursive(folder);
        return false;
    }
    const int64_t stamp = s_Store->generateTimeStamp();
    s_Store->writeInfoFile(folder, names, stamp);
    if (s_Store->updateTimestamp != nullptr)
        s_Store->updateTimestamp(folder, stamp);
    return !missed;
}

void ProceduralMaterial::PostProcess(const SubstanceTextureMap& records, const std::set<uint32_t>& cached)
{
    if (!UsesDiskCache(m_LoadingBehavior) || IsFlag(kProceduralCacheWritten) || IsFlag(kProceduralInputsChanged) ||
        s_Store == nullptr)
        return;
    const std::string folder = GetCacheFolder();
    if (folder.empty())
        return;
    std::vector<std::string> names;
    // The result is not tested: without a readable list, names starts empty and the files written
    // below make up the first list.
    s_Store->readInfoFile(folder, nullptr, &names);
    for (const auto& entry : records)
    {
        ProceduralTexture* texture = entry.first;
        if (texture == nullptr || cached.count(texture->GetGraphOutputUID()) != 0)
            continue;
        std::string path;
        if (WriteCachedTexture(path, folder, *texture, entry.second))
        {
            if (std::find(names.begin(), names.end(), path) == names.end())
                names.push_back(path);
        }
        else
        {
            DeleteFile(path);
            RemoveName(names, path);
        }
    }
    if (names.empty())
    {
        DeleteFilesAndDirsRecursive(folder);
        return;
    }
    s_Store->writeInfoFile(folder, names, s_Store->generateTimeStamp());
    // Set only after the list is written, and it makes later calls return at the top. A run that
    // ends with no names leaves it clear, so the next generation tries again.
    EnableFlag(kProceduralCacheWritten);
}

bool ProceduralMaterial::IsCachedDataAvailable()
{
    if (s_Store == nullptr)
        return false;
    const std::string folder = GetCacheFolder();
    std::vector<std::string> names;
    if (folder.empty() || !s_Store->readInfoFile(folder, nullptr, &names) || names.empty())
        return false;
    SubstanceTextureMap unused;
    for (ProceduralTexture* texture : m_PingedTextures)
    {
        std::string path;
        if (texture != nullptr && !ReadCachedTexture(path, unused, folder, *texture, true))
            return false;
    }
    return true;
}
