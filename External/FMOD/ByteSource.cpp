/*
 * Gives encoded sound data one read and seek interface, whether it lies in memory, in part of a
 * file or behind user callbacks. Each source sets its size when made, and its read and seek move
 * the shared position, on which seekFrom builds C-style seeks. Memory and file sources report the
 * end of file with any short read, while the callback source passes on the callback's own result.
 * The Create functions return objects made with new, and deleting a file or callback source closes
 * what it reads from.
 */
#include "External/FMOD/ByteSource.h"

#include <algorithm>
#include <cstring>

namespace FMOD
{
// Works in 64 bits so that a sum can be tested before it is narrowed. With 1000 bytes, -100 from
// the end gives 900; from position 250, -300 gives -50 and is refused.
long long ByteSource::seekFrom(long long offset, int whence)
{
    long long target = offset;
    if (whence == SEEK_CUR)
        target += m_Position;
    else if (whence == SEEK_END)
    {
        if (m_Size == 0 || m_Size == 0xFFFFFFFFu)
            return -1; // no known end
        target += m_Size;
    }
    if (target < 0 || target > 0xFFFFFFFFll || seek(unsigned(target)) != FMOD_OK)
        return -1;
    return target;
}

namespace
{
class MemoryByteSource : public ByteSource
{
public:
    MemoryByteSource(const void* data, unsigned size) : m_Data(static_cast<const unsigned char*>(data)) { m_Size = size; }
    FMOD_RESULT read(void* buffer, unsigned size, unsigned* got) override
    {
        // seek never lets the position pass the size, so the subtraction cannot wrap. With 10
        // bytes left, a request for 20 delivers 10 along with the end-of-file result, so callers
        // must use the count even then.
        unsigned n = std::min(size, m_Size - m_Position);
        std::memcpy(buffer, m_Data + m_Position, n);
        m_Position += n;
        *got = n;
        return n < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
    }
    FMOD_RESULT seek(unsigned position) override
    {
        if (position > m_Size)
            return FMOD_ERR_FILE_COULDNOTSEEK;
        m_Position = position;
        return FMOD_OK;
    }

private:
    const unsigned char* m_Data;
};

class FileByteSource : public ByteSource
{
public:
    FileByteSource(std::FILE* file, unsigned offset, unsigned size) : m_File(file), m_Offset(offset) { m_Size = size; }
    ~FileByteSource() override { std::fclose(m_File); }
    FMOD_RESULT read(void* buffer, unsigned size, unsigned* got) override
    {
        // Limits the read to the chosen part, although the file itself may go on after it.
        unsigned wanted = std::min(size, m_Size - m_Position);
        size_t n = std::fread(buffer, 1, wanted, m_File);
        m_Position += unsigned(n);
        *got = unsigned(n);
        return n < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
    }
    FMOD_RESULT seek(unsigned position) override
    {
        // Positions count from the start of the part: 100 in a part at offset 4096 is file byte
        // 4196. A failed seek leaves m_Position as it was.
        if (position > m_Size || std::fseek(m_File, long(m_Offset) + long(position), SEEK_SET) != 0)
            return FMOD_ERR_FILE_COULDNOTSEEK;
        m_Position = position;
        return FMOD_OK;
    }

private:
    std::FILE* m_File;
    unsigned m_Offset;
};

class UserByteSource : public ByteSource
{
public:
    // Copies the callbacks out of exinfo, which therefore need not outlive the source.
    UserByteSource(const FMOD_CREATESOUNDEXINFO& exinfo, void* handle, void* userdata, unsigned size)
        : m_Close(exinfo.userclose), m_Read(exinfo.userread), m_Seek(exinfo.userseek), m_Handle(handle), m_UserData(userdata)
    {
        m_Size = size;
    }
    ~UserByteSource() override
    {
        if (m_Close != nullptr)
            m_Close(m_Handle, m_UserData);
    }
    FMOD_RESULT read(void* buffer, unsigned size, unsigned* got) override
    {
        *got = 0;
        FMOD_RESULT result = m_Read(m_Handle, buffer, size, got, m_UserData);
        if (*got > size)
            *got = size; // a callback must never make us read past the buffer
        // The position advances whatever the result, because bytes can arrive together with an end
        // or not-ready answer.
        m_Position += *got;
        // A short read with FMOD_OK is data still arriving, not the end.
        return result;
    }
    FMOD_RESULT seek(unsigned position) override
    {
        if (m_Seek == nullptr)
            return FMOD_ERR_FILE_COULDNOTSEEK;
        FMOD_RESULT result = m_Seek(m_Handle, position, m_UserData);
        if (result == FMOD_OK)
            m_Position = position;
        return result;
    }

private:
    FMOD_FILE_CLOSECALLBACK m_Close;
    FMOD_FILE_READCALLBACK m_Read;
    FMOD_FILE_SEEKCALLBACK m_Seek;
    void* m_Handle;
    void* m_UserData;
};
} // namespace

ByteSource* CreateMemoryByteSource(const void* data, unsigned size)
{
    return new MemoryByteSource(data, size);
}

ByteSource* CreateFileByteSource(const char* utf8Path, unsigned offset, unsigned length, FMOD_RESULT* result)
{
    std::FILE* file = std::fopen(utf8Path, "rb");
    if (file == nullptr)
    {
        *result = FMOD_ERR_FILE_NOTFOUND;
        return nullptr;
    }
    std::fseek(file, 0, SEEK_END);
    long end = std::ftell(file);
    if (end < 0 || (unsigned long)end < offset || (unsigned long)end > 0xFFFFFFFFul)
    {
        std::fclose(file);
        *result = FMOD_ERR_FILE_BAD;
        return nullptr;
    }
    unsigned available = unsigned(end) - offset;
    // In a file of 10000 bytes with offset 4000, a length of 0 or of 8000 both give 6000.
    unsigned size = length != 0 ? std::min(length, available) : available;
    // Measuring left the file at its end, and the constructor does not seek, so the first read
    // depends on this.
    std::fseek(file, long(offset), SEEK_SET);
    *result = FMOD_OK;
    return new FileByteSource(file, offset, size);
}

ByteSource* CreateUserByteSource(const char* name, const FMOD_CREATESOUNDEXINFO& exinfo, FMOD_RESULT* result)
{
    if (exinfo.useropen == nullptr || exinfo.userread == nullptr)
    {
        *result = FMOD_ERR_INVALID_PARAM;
        return nullptr;
    }
    unsigned fileSize = 0;
    void* handle = nullptr;
    // The callback may replace the user data, and later callbacks then receive the replacement. If
    // opening fails, no source is made and userclose is not called.
    void* userdata = exinfo.userdata;
    *result = exinfo.useropen(name, 0, &fileSize, &handle, &userdata);
    if (*result != FMOD_OK)
        return nullptr;
    // An unknown size is 0xFFFFFFFF; reads then end where the callback says.
    return new UserByteSource(exinfo, handle, userdata, fileSize);
}
} // namespace FMOD
