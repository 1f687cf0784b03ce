/*
 * Builds the blob with a stack of open records, each remembering where it starts and how far it
 * has been visited. Push reserves zeroed room at the aligned blob end, and values are then written
 * at the top record's visited position. A pointer stores the offset of the place the next Push
 * will use, so nothing may be appended between the two. Once the pointee is written,
 * ReduceCopyImpl may redirect the pointer to equal earlier data and cut the new bytes off.
 */
#include "Runtime/Serialize/Blobification/BlobWrite.h"

#include "Runtime/Utilities/LogAssert.h"

#include <string>

bool IsBuildTarget64BitBlob(int targetPlatform)
{
    return targetPlatform == 19 || targetPlatform == 22 || targetPlatform == 24 || targetPlatform == 25;
}

BlobPointerLayout::BlobPointerLayout(int targetPlatform)
{
    if (HasOffsetPtrWithDebugPtr(targetPlatform))
    {
        offsetSize = 4;
        size = 8;
        alignment = 4;
    }
    else if (IsBuildTarget64BitBlob(targetPlatform))
    {
        offsetSize = 8;
        size = 8;
        alignment = 4;
    }
    else
    {
        offsetSize = 4;
        size = 4;
        alignment = 4;
    }
}

BlobWrite::BlobWrite(container_type& blob, int flags, int targetPlatform)
    : m_Blob(blob), m_TargetPlatform(targetPlatform), m_Pointer(targetPlatform), m_Swap((flags & kSwapEndianess) != 0)
{
    m_Flags = flags;
}

void BlobWrite::Push(size_t size, const void* source, size_t alignment)
{
    // With 10 bytes in the blob, alignment 4 and size 8, the record starts at 12 and the blob
    // grows to 20; the gap is zeros.
    const size_t position = AlignBlobSize(m_Blob.size(), alignment);
    m_Blob.resize(position + size, 0);
    m_Context.push_back({position, 0, source, size});
    // The fields that follow belong inside this record; only a pointer that is not null asks for a
    // new one.
    m_PushNext = false;
}

void BlobWrite::AlignVisited(size_t alignment)
{
    TypeContext& context = m_Context.back();
    // Rounds the absolute blob position, not the offset in the record: position 12 with 5 visited
    // gives 17, rounded to 20, so visited becomes 8.
    context.visited = AlignBlobSize(context.position + context.visited, alignment) - context.position;
}

void BlobWrite::WriteBytes(const void* data, size_t size)
{
    TypeContext& context = m_Context.back();
    const size_t position = context.position + context.visited;
    if (position + size > m_Blob.size())
        m_Blob.resize(position + size, 0);
    std::memcpy(m_Blob.data() + position, data, size);
    context.visited += size;
}

void BlobWrite::WritePtrValueAtLocation(size_t position, std::int64_t value)
{
    if (m_Pointer.offsetSize == 8)
    {
        if (m_Swap)
            SwapEndianBytes(value);
        std::memcpy(m_Blob.data() + position, &value, 8);
    }
    else
    {
        // Narrowed before swapping, so the four low bytes are the ones reversed and negative
        // offsets keep their sign.
        std::int32_t low = static_cast<std::int32_t>(value);
        if (m_Swap)
            SwapEndianBytes(low);
        std::memcpy(m_Blob.data() + position, &low, 4);
    }
}

void BlobWrite::TransferPtrImpl(bool isNotNull, ReduceCopyData* copy, size_t targetAlignment)
{
    m_PushNext = isNotNull;
    AlignVisited(m_Pointer.alignment);
    TypeContext& context = m_Context.back();
    const size_t field = context.position + context.visited;
    // The target goes where the next Push will place it: the blob end rounded
    // to the target's own alignment.
    const size_t target = AlignBlobSize(m_Blob.size(), targetAlignment);
    if (field + m_Pointer.size > m_Blob.size())
        m_Blob.resize(field + m_Pointer.size, 0);
    // The offset counts from the pointer field itself: a field at 8 and a target at 32 store 24.
    // Zero means null.
    WritePtrValueAtLocation(field, isNotNull ? static_cast<std::int64_t>(target - field) : 0);
    if (isNotNull)
        *copy = {field, target, m_Blob.size()};
    else
        *copy = {kNoReduceCopy, kNoReduceCopy, kNoReduceCopy};
    context.visited += m_Pointer.size; // the debug word stays zero
}

void BlobWrite::ReportArrayWithoutElements(std::uint32_t count)
{
    ErrorString(("Blob array of " + std::to_string(count) + " elements has no data; written as zero elements").c_str());
}

bool BlobWrite::IsFinal(size_t start, size_t length) const
{
    // Every open record is written up to its pointer in progress (whose value
    // a reduce-copy may still change); from there on it is zeros for now.
    for (const TypeContext& context : m_Context)
    {
        const size_t written = context.position + context.visited;
        // Backs up one pointer because that field may still be redirected: with position 0, 16
        // visited and 8-byte pointers, bytes from 8 on are not final.
        const size_t pending = written > m_Pointer.size ? written - m_Pointer.size : 0;
        if (start < context.position + context.size && pending < start + length)
            return false;
    }
    return true;
}

void BlobWrite::ReduceCopyImpl(const ReduceCopyData& copy, size_t alignment)
{
    if (!m_ReduceCopy || copy.dataStart == kNoReduceCopy || copy.dataStart >= m_Blob.size())
        return;
    // The length covers the pointee and all it points to, since those follow it. Offsets are
    // self-relative, so equal structures at different places can match byte for byte.
    const size_t length = m_Blob.size() - copy.dataStart;
    // A match must lie wholly before the pointee (it is cut off below) and
    // in bytes that are final.
    for (size_t start = 0; start + length <= copy.dataStart; start += alignment)
    {
        if (IsFinal(start, length) && std::memcmp(m_Blob.data() + start, m_Blob.data() + copy.dataStart, length) == 0)
        {
            WritePtrValueAtLocation(copy.ptrPosition, static_cast<std::int64_t>(start) - static_cast<std::int64_t>(copy.ptrPosition));
            // This size was taken before the pointee was placed, so its alignment padding goes as
            // well.
            m_Blob.resize(copy.blobSize);
            return;
        }
    }
}
