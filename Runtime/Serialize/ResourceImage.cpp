#include "Runtime/Serialize/ResourceImage.h"

#include "Runtime/Utilities/LogAssert.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/File.h"

#include <string>

namespace
{
// Images are handed out as arrays of vectors and matrices: 16-byte aligned.
constexpr int kResourceImageAlignment = 16;
} // namespace

ResourceImage::ResourceImage(const std::string& path, bool isStreamed)
    : m_Path(path)
{
    if (isStreamed)
        return;
    const int length = GetFileLength(PathToAbsolutePath(path));
    const size_t size = length > 0 ? static_cast<size_t>(length) : 0;
    std::uint8_t* data = static_cast<std::uint8_t*>(TOVIX_MALLOC_ALIGNED(kMemResource, size == 0 ? 1 : size, kResourceImageAlignment));
    if (length <= 0 || !ReadFromFile(path, data, 0, length))
    {
        ErrorString("Resource image couldn't be loaded completely");
        // A partial image would hand out garbage for the offsets beyond it.
        TOVIX_FREE(kMemResource, data);
        return;
    }
    m_Data = data;
    m_Size = size;
}

ResourceImage::~ResourceImage()
{
    if (m_Data != nullptr)
        TOVIX_FREE(kMemResource, m_Data);
}

const std::uint8_t* ResourceImage::Fetch(size_t offset, size_t size) const
{
    if (m_Data == nullptr || offset > m_Size || size > m_Size - offset)
    {
        std::string message = "Resource image '" + m_Path + "' does not hold the requested range (offset " +
                              std::to_string(offset) + ", size " + std::to_string(size) + ", image size " +
                              std::to_string(m_Size) + ")";
        ErrorString(message.c_str());
        return nullptr;
    }
    return m_Data + offset;
}
