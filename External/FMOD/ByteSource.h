#pragma once
// Where a sound's encoded bytes come from: memory, a file, or the user's file
// callbacks. Reads may answer FMOD_ERR_NOTREADY (a download still arriving);
// the decoders pass that on so that the voice plays silence and keeps its
// place.

#include "External/FMOD/FMODTypes.h"
#include "External/FMOD/KitMemory.h"

#include <cstdio>

namespace FMOD
{
class ByteSource : public KitObjectOf<kKitMemoryFile>
{
public:
    virtual ~ByteSource() {}
    // Reads up to `size` bytes; `*got` may be short at the end (FMOD_ERR_FILE_EOF).
    virtual FMOD_RESULT read(void* buffer, unsigned size, unsigned* got) = 0;
    virtual FMOD_RESULT seek(unsigned position) = 0;
    unsigned tell() const { return m_Position; }
    // A seek the C way (SEEK_SET, SEEK_CUR, SEEK_END), as decoder libraries
    // ask for it: the new position, or -1 when it cannot be reached.
    long long seekFrom(long long offset, int whence);
    // 0 when not known.
    unsigned size() const { return m_Size; }

protected:
    unsigned m_Position = 0;
    unsigned m_Size = 0;
};

// The bytes stay the caller's (they must outlive the source).
ByteSource* CreateMemoryByteSource(const void* data, unsigned size);
// Null when the file cannot be opened. `offset` and `length` (0: to the end)
// select a part of the file.
ByteSource* CreateFileByteSource(const char* utf8Path, unsigned offset, unsigned length, FMOD_RESULT* result);
// Null with the callback's result when opening fails.
ByteSource* CreateUserByteSource(const char* name, const FMOD_CREATESOUNDEXINFO& exinfo, FMOD_RESULT* result);
} // namespace FMOD
