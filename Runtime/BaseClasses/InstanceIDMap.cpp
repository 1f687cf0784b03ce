/*
 * Adds and removes entries of the ID table and grows the page directories behind it. Even IDs go
 * by sign to one of two directories, and half the ID picks the page and the slot there; odd IDs go
 * to a hash map made on first need. Insert grows the directory and swaps in a page of its own
 * before writing, and Erase gives a page back once its count reaches zero. Both keep m_Size in
 * step with the stored entries.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"

#include <cstring>

// Compared by address to tell an absent page from a real one. It is shared by both directories, so
// a write into it would show up under many IDs at once.
Object* const InstanceIdToObjectPtrHashMap::kEmptyPage[kPageSize] = {};

namespace
{
// The odd-number map holds odd keys only, so even numbers mark its empty and
// deleted buckets.
const SInt32 kOddEmptyKey = 0;
const SInt32 kOddDeletedKey = 2;
} // namespace

// Only the negative directory is sized, and only its entries: 5000 expected items give (5000 +
// 4095) >> 12 = 2 pages, both still the shared empty one.
InstanceIdToObjectPtrHashMap::InstanceIdToObjectPtrHashMap(size_t expectedItems)
{
    // Room for the expected run of run-time IDs before the first growth.
    Grow(m_Directories[1], UInt32((expectedItems + kPageSize - 1) >> kPageBits));
}

InstanceIdToObjectPtrHashMap::~InstanceIdToObjectPtrHashMap()
{
    for (Directory& directory : m_Directories)
    {
        // The shared empty page has static storage and must not reach the heap's free.
        for (UInt32 page = 0; page < directory.count; ++page)
            if (directory.pages[page] != kEmptyPage)
                TOVIX_FREE(kMemSTL, const_cast<Object**>(directory.pages[page]));
        TOVIX_FREE(kMemSTL, directory.pages);
        TOVIX_FREE(kMemSTL, directory.used);
    }
    delete m_Odd;
}

void InstanceIdToObjectPtrHashMap::Grow(Directory& directory, UInt32 pages)
{
    // A directory never shrinks, so Insert can call this each time without a test of its own.
    if (pages <= directory.count)
        return;
    if (pages > directory.capacity)
    {
        // Capacity starts at 16 and doubles: a request for 40 pages goes 16, 32, 64.
        UInt32 capacity = directory.capacity < 16 ? 16 : directory.capacity;
        while (capacity < pages)
            capacity *= 2;
        Object* const** grownPages = static_cast<Object* const**>(TOVIX_MALLOC(kMemSTL, sizeof(Object* const*) * capacity));
        UInt16* grownUsed = static_cast<UInt16*>(TOVIX_MALLOC(kMemSTL, sizeof(UInt16) * capacity));
        if (directory.count != 0)
        {
            std::memcpy(grownPages, directory.pages, sizeof(Object* const*) * directory.count);
            std::memcpy(grownUsed, directory.used, sizeof(UInt16) * directory.count);
        }
        TOVIX_FREE(kMemSTL, directory.pages);
        TOVIX_FREE(kMemSTL, directory.used);
        directory.pages = grownPages;
        directory.used = grownUsed;
        directory.capacity = capacity;
    }
    // New entries need the empty page rather than null, because Find reads through the pointer
    // without testing it.
    for (UInt32 page = directory.count; page < pages; ++page)
    {
        directory.pages[page] = kEmptyPage;
        directory.used[page] = 0;
    }
    directory.count = pages;
}

bool InstanceIdToObjectPtrHashMap::Insert(SInt32 id, Object* obj)
{
    if (obj == nullptr)
        return false;
    if (id & 1)
    {
        if (m_Odd == nullptr)
            m_Odd = new InstanceIDHashMap(32, kOddEmptyKey, kOddDeletedKey);
        if (!m_Odd->insert(std::make_pair(id, obj)).second)
            return false;
        ++m_Size;
        return true;
    }
    // Folds both signs onto indices from 0. ID 10 gives half 5, side 0, index 5; ID -12 gives half
    // -6, whose top bit sets side 1, and flipping the bits gives index 5 in the other directory.
    const UInt32 half = UInt32(id >> 1);
    const UInt32 side = half >> 31;
    const UInt32 index = half ^ (0u - side);
    Directory& directory = m_Directories[side];
    const UInt32 page = index >> kPageBits;
    Grow(directory, page + 1);
    // Zeroed memory matters here, since a null slot means a free one.
    if (directory.pages[page] == kEmptyPage)
        directory.pages[page] = static_cast<Object**>(TOVIX_CALLOC(kMemSTL, kPageSize, sizeof(Object*)));
    Object** slots = const_cast<Object**>(directory.pages[page]);
    Object*& slot = slots[index & kPageMask];
    if (slot != nullptr)
        return false;
    slot = obj;
    ++directory.used[page];
    ++m_Size;
    return true;
}

size_t InstanceIdToObjectPtrHashMap::Erase(SInt32 id)
{
    if (id & 1)
    {
        if (m_Odd == nullptr || m_Odd->erase(id) == 0)
            return 0;
        --m_Size;
        return 1;
    }
    const UInt32 half = UInt32(id >> 1);
    const UInt32 side = half >> 31;
    const UInt32 index = half ^ (0u - side);
    Directory& directory = m_Directories[side];
    const UInt32 page = index >> kPageBits;
    if (page >= directory.count || directory.pages[page] == kEmptyPage)
        return 0;
    Object** slots = const_cast<Object**>(directory.pages[page]);
    Object*& slot = slots[index & kPageMask];
    // An absent ID must leave before the count drops, or the page could be freed while other
    // objects are still on it.
    if (slot == nullptr)
        return 0;
    slot = nullptr;
    --m_Size;
    // IDs are not handed out twice, so the page of a run that has gone is
    // given back rather than kept.
    if (--directory.used[page] == 0)
    {
        // The entry goes back to the shared page so that Find and ForEach stay clear of the freed
        // memory.
        TOVIX_FREE(kMemSTL, slots);
        directory.pages[page] = kEmptyPage;
    }
    return 1;
}

Object* InstanceIdToObjectPtrHashMap::FindOdd(SInt32 id) const
{
    if (m_Odd == nullptr)
        return nullptr;
    InstanceIDHashMap::const_iterator it = m_Odd->find(id);
    return it != m_Odd->end() ? it->second : nullptr;
}
