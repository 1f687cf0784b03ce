#pragma once
// An immutable name in one word. Bit 0 clear: the word points at a common
// string owned by the ConstantStringManager (borrowed, never counted). Bit 0
// set: the word without bit 0 points at the characters of a shared block that
// copies share through an atomic reference count; the last owner frees it.
//
// Shared block: a 32-bit reference count, the 32-bit label number, then the
// characters and their NUL. The count has a word of its own so that it can
// never carry into the label however many holders there are.
//
// Copies and releases may happen on any thread.

#include "Runtime/Allocator/ObjectAllocation.h"

class ConstantString
{
public:
    ConstantString();                       // the shared empty string
    ConstantString(const char* text, MemLabelId label);
    ConstantString(const ConstantString& other);
    ConstantString& operator=(const ConstantString& other);
    ~ConstantString() { cleanup(); }

    void create_empty();
    void assign(const char* text, MemLabelId label);
    void assign(const ConstantString& other);
    void cleanup();

    const char* c_str() const { return reinterpret_cast<const char*>(m_Word & ~uintptr_t(1)); }
    bool empty() const { return c_str()[0] == '\0'; }
    bool owns_string() const { return (m_Word & 1) != 0; }

    // Only for shared values.
    UInt32 GetRefCount() const;
    MemLabelId GetLabel() const;

private:
    struct AllocatedStringHeader;
    AllocatedStringHeader* GetHeader() const;

    uintptr_t m_Word;
};

class ConstantStringManager
{
public:
    ConstantStringManager();
    ~ConstantStringManager();

    const char* GetEmptyString() const { return m_CommonStrings[0]; }
    // The first common string equal to text, or null.
    const char* GetConstantString(const char* text) const;
    void AddConstantString(const char* text);
    void AddConstantStrings(const char* const* texts, int count);
    void ProfileCommonString(const char*) {}
    void DumpCommonStrings() {}

    static void StaticInitialize();
    static void StaticCleanup();

    // The label with the manager's allocation root ("SharedStrings"), under
    // which every shared string block is counted.
    MemLabelId SharedLabel(MemLabelIdentifier label) const { return MemLabelId(label, m_RootHeader); }

private:
    const char** m_CommonStrings;
    int m_Count;
    int m_Capacity;
    ProfilerAllocationHeader* m_RootHeader = nullptr; // null without a memory profiler
};

// Created on first use when StaticInitialize has not run yet.
ConstantStringManager& GetConstantStringManager();
