#include "Runtime/Serialize/ResourceImage.h"

#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

namespace
{
// Images are handed out as arrays of vectors and matrices: 16-byte aligned.
constexpr size_t kResourceImageAlignment = 16;

// Reads the whole file; false when it cannot be opened or read to its end.
bool ReadWholeFile(const std::string& path, std::uint8_t*& data, size_t& size)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long length = ok ? std::ftell(file) : -1;
    ok = ok && length >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok)
    {
        size = static_cast<size_t>(length);
        data = static_cast<std::uint8_t*>(::operator new(size == 0 ? 1 : size, std::align_val_t(kResourceImageAlignment)));
        ok = std::fread(data, 1, size, file) == size;
    }
    std::fclose(file);
    return ok;
}
} // namespace

ResourceImage::ResourceImage(const std::string& path, bool isStreamed)
    : m_Path(path)
{
    if (isStreamed)
        return;
    std::uint8_t* data = nullptr;
    size_t size = 0;
    if (!ReadWholeFile(path, data, size))
    {
        ErrorString("Resource image couldn't be loaded completely");
        // A partial image would hand out garbage for the offsets beyond it.
        if (data != nullptr)
            ::operator delete(data, std::align_val_t(kResourceImageAlignment));
        return;
    }
    m_Data = data;
    m_Size = size;
}

ResourceImage::~ResourceImage()
{
    if (m_Data != nullptr)
        ::operator delete(m_Data, std::align_val_t(kResourceImageAlignment));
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
