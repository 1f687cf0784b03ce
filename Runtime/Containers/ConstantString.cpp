/*
 * Stores text as one-word strings. Assigning looks the text up in the manager's table and borrows
 * a match, or else copies it into a counted block that further copies share. Replacing a value
 * goes through cleanup, which gives up the hold and frees the block with the last one. The manager
 * supplies the empty string and the labels for allocating and freeing, so even the default
 * constructor needs it; it is created at runtime initialisation or on first use.
 */
#include "Runtime/Containers/ConstantString.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include <atomic>
#include <cstring>

// Two 4-byte fields fill exactly the kHeaderSize bytes before the characters. A new field needs a
// larger kHeaderSize, or it would overlap the text.
struct ConstantString::AllocatedStringHeader
{
    std::atomic<UInt32> refCount;
    SInt32 label;
};

namespace
{
ConstantStringManager* gConstantStringManager = nullptr;
const size_t kHeaderSize = 8; // characters follow the header; keeps bit 0 of their address clear

// The 16-byte alignment leaves bit 0 of the address clear, which is what marks a common string as
// borrowed.
char* CopyString(const char* text, const MemLabelId& label)
{
    const size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(BaseObjectAllocate(size, 16, label));
    std::memcpy(copy, text, size);
    return copy;
}
} // namespace


static RegisterRuntimeInitializeAndCleanup sConstantStringManagerCallbacks(ConstantStringManager::StaticInitialize,
                                                                            ConstantStringManager::StaticCleanup);

// ---- ConstantString ------------------------------------------------------

ConstantString::ConstantString()
    : m_Word(reinterpret_cast<uintptr_t>(GetConstantStringManager().GetEmptyString()))
{
}

// The word must be 0 before assign, which ends by cleaning up the old value: garbage with bit 0
// set would be taken for a shared block.
ConstantString::ConstantString(const char* text, MemLabelId label)
    : m_Word(0)
{
    assign(text, label);
}

ConstantString::ConstantString(const ConstantString& other)
    : m_Word(0)
{
    assign(other);
}

ConstantString& ConstantString::operator=(const ConstantString& other)
{
    if (this != &other)
        assign(other);
    return *this;
}

ConstantString::AllocatedStringHeader* ConstantString::GetHeader() const
{
    // For a block at 0x1000 the characters are at 0x1008 and the word is 0x1009; clearing bit 0
    // and subtracting 8 gives 0x1000 again. Valid only when owns_string(), as common strings have
    // no header.
    return reinterpret_cast<AllocatedStringHeader*>((m_Word & ~uintptr_t(1)) - kHeaderSize);
}

void ConstantString::create_empty()
{
    cleanup();
    m_Word = reinterpret_cast<uintptr_t>(GetConstantStringManager().GetEmptyString());
}

void ConstantString::assign(const char* text, MemLabelId label)
{
    // The new value is made before the old one is released: text may be the
    // characters of the block this string holds.
    uintptr_t word;
    // A match, such as "", allocates nothing and ignores the label; GetLabel then reports
    // kMemStaticString. text must not be null, since it goes to strcmp.
    if (const char* common = GetConstantStringManager().GetConstantString(text))
        word = reinterpret_cast<uintptr_t>(common);
    else
    {
        const size_t length = std::strlen(text);
        char* block = static_cast<char*>(
            BaseObjectAllocate(kHeaderSize + length + 1, 16, GetConstantStringManager().SharedLabel(label.label)));
        // A failed allocation leaves the string empty instead of null.
        if (block == nullptr)
            word = reinterpret_cast<uintptr_t>(GetConstantStringManager().GetEmptyString());
        else
        {
            AllocatedStringHeader* header = new (block) AllocatedStringHeader;
            // Relaxed is enough: no other thread can reach the block before m_Word holds it.
            header->refCount.store(1, std::memory_order_relaxed);
            header->label = label.label;
            std::memcpy(block + kHeaderSize, text, length + 1);
            word = reinterpret_cast<uintptr_t>(block + kHeaderSize) | 1;
        }
    }
    cleanup();
    m_Word = word;
}

void ConstantString::assign(const ConstantString& other)
{
    // Without this check, cleanup would zero the word that is about to be copied.
    if (this == &other)
        return;
    // Releasing first is fine even if both share one block: other still holds it, so the count
    // goes from 2 to 1 and back to 2.
    cleanup();
    m_Word = other.m_Word;
    if (owns_string())
        GetHeader()->refCount.fetch_add(1, std::memory_order_acq_rel);
}

void ConstantString::cleanup()
{
    if (owns_string())
    {
        AllocatedStringHeader* header = GetHeader();
        // fetch_sub returns the count before the subtraction, so 1 means this was the last holder.
        // Acquire-release ordering makes the other holders' accesses happen before the free.
        if (header->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            // Read before the header is destroyed. Just the label number is stored, so the
            // manager's root is added again here.
            const MemLabelId label = GetConstantStringManager().SharedLabel(MemLabelIdentifier(header->label));
            header->~AllocatedStringHeader();
            BaseObjectFree(header, 16, label);
        }
    }
    // Leaves a null word, not the empty string: c_str() is null until a value is assigned. A
    // second cleanup does nothing.
    m_Word = 0;
}

UInt32 ConstantString::GetRefCount() const
{
    return owns_string() ? GetHeader()->refCount.load(std::memory_order_acquire) : 0;
}

MemLabelId ConstantString::GetLabel() const
{
    return owns_string() ? GetConstantStringManager().SharedLabel(MemLabelIdentifier(GetHeader()->label))
                         : kMemStaticString;
}

// ---- ConstantStringManager -----------------------------------------------

ConstantStringManager& GetConstantStringManager()
{
    if (gConstantStringManager == nullptr)
        ConstantStringManager::StaticInitialize();
    return *gConstantStringManager;
}

void ConstantStringManager::StaticInitialize()
{
    if (gConstantStringManager != nullptr)
        return;
    gConstantStringManager = TOVIX_NEW_AS_ROOT(ConstantStringManager, kMemString, "SharedStrings", "");
    // The root comes from the manager's own allocation, so it can be set only once the constructor
    // is done; the strings added there are allocated with a null root.
    gConstantStringManager->m_RootHeader = get_allocation_header_internal(gConstantStringManager, kMemString);
}

void ConstantStringManager::StaticCleanup()
{
    // Borrowed strings point into the table's copies, so they must not be read after this.
    TOVIX_DELETE(gConstantStringManager, kMemString);
    gConstantStringManager = nullptr;
}

ConstantStringManager::ConstantStringManager()
    : m_CommonStrings(nullptr)
    , m_Count(0)
    , m_Capacity(0)
{
    // "" must stay first, because GetEmptyString returns entry 0.
    static const char* const kCommon[] = {"", "TextMesh"};
    AddConstantStrings(kCommon, 2);
}

ConstantStringManager::~ConstantStringManager()
{
    for (int i = 0; i < m_Count; ++i)
        BaseObjectFree(const_cast<char*>(m_CommonStrings[i]), 16, SharedLabel(kMemStaticString.label));
    BaseObjectFree(m_CommonStrings, 16, SharedLabel(kMemDynamicArray.label));
}

const char* ConstantStringManager::GetConstantString(const char* text) const
{
    for (int i = 0; i < m_Count; ++i)
        if (std::strcmp(m_CommonStrings[i], text) == 0)
            return m_CommonStrings[i];
    return nullptr;
}

void ConstantStringManager::AddConstantString(const char* text)
{
    // Capacity goes 4, 8, 16. Growing moves the pointers but not the characters, so words that
    // already borrow a common string stay valid.
    if (m_Count == m_Capacity)
    {
        const int capacity = m_Capacity == 0 ? 4 : m_Capacity * 2;
        const char** grown = static_cast<const char**>(
            BaseObjectAllocate(sizeof(const char*) * size_t(capacity), 16, SharedLabel(kMemDynamicArray.label)));
        if (m_Count > 0)
            std::memcpy(grown, m_CommonStrings, sizeof(const char*) * size_t(m_Count));
        if (m_CommonStrings)
            BaseObjectFree(m_CommonStrings, 16, SharedLabel(kMemDynamicArray.label));
        m_CommonStrings = grown;
        m_Capacity = capacity;
    }
    // Duplicates are not filtered; lookups return the earlier entry.
    m_CommonStrings[m_Count++] = CopyString(text, SharedLabel(kMemStaticString.label));
}

void ConstantStringManager::AddConstantStrings(const char* const* texts, int count)
{
    for (int i = 0; i < count; ++i)
        AddConstantString(texts[i]);
}
