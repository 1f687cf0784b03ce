#pragma once
// Side files of a serialized file whose bytes objects address by offset
// ("resG", "res" and "resS" beside the file). An image for streaming keeps
// only its path; the others hold the whole file in memory.

#include <cstddef>
#include <cstdint>
#include <string>

enum ResourceImageGroupIndex
{
    kResourceImageGPU = 0,     // extension "resG"
    kResourceImageDefault = 1, // extension "res"
    kStreamingResourceImage = 2, // extension "resS"
    kResourceImageCount = 3
};

// Where streamed data lies: read later from the image file at the path.
struct StreamingInfo
{
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    std::string path;
};

class ResourceImage
{
public:
    // A streamed image stores the path only; otherwise the file is read whole.
    // An image that could not be read completely holds no data (IsValid false)
    // and every fetch from it fails.
    ResourceImage(const std::string& path, bool isStreamed);
    ~ResourceImage();
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    bool IsValid() const { return m_Data != nullptr; }
    const std::uint8_t* GetData() const { return m_Data; }
    size_t GetSize() const { return m_Size; }
    const std::string& GetPath() const { return m_Path; }

    // The bytes [offset, offset + size) of the image, or null (logged) when
    // the range does not lie inside the loaded image.
    const std::uint8_t* Fetch(size_t offset, size_t size) const;

private:
    std::uint8_t* m_Data = nullptr;
    size_t m_Size = 0;
    std::string m_Path;
};

struct ResourceImageGroup
{
    ResourceImage* resourceImages[kResourceImageCount] = {nullptr, nullptr, nullptr};
};
