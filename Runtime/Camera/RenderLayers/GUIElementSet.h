#pragma once
// The process-wide set of GUI elements, with changes held back: elements ask
// to enter or leave at any time, and the requests are applied only when a GUI
// layer draws; until then hit tests see the membership of the last draw. An
// element keeps one pending change, its last request (what the whole run of
// its requests would leave), so that the list stays bounded while no GUI
// layer draws. The set is ordered by instance ID; its nodes come from a
// pool of records sized for them (a node holds three pointers and a colour
// word besides the reference, so its size is taken from the node type, not
// assumed). Main thread only, no lock.

#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/BaseClasses/PPtr.h"

#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

class GUIElement;

// The pool of one node type: records of exactly sizeof(T), in 32 KB bubbles,
// made on first use and kept for the run (freed by runtime clean-up).
template<class T>
struct GUIElementNodeAllocator
{
    typedef T value_type;
    template<class U> struct rebind { typedef GUIElementNodeAllocator<U> other; };
    GUIElementNodeAllocator() = default;
    template<class U> GUIElementNodeAllocator(const GUIElementNodeAllocator<U>&) {}

    T* allocate(size_t n)
    {
        if (n != 1) // the set asks for one node at a time
            return stl_allocator<T, kMemPoolAllocId>().allocate(n);
        return static_cast<T*>(Pool().Allocate());
    }
    void deallocate(T* p, size_t n)
    {
        if (n != 1)
            stl_allocator<T, kMemPoolAllocId>().deallocate(p, n);
        else
            Pool().Deallocate(p);
    }
    template<class U> bool operator==(const GUIElementNodeAllocator<U>&) const { return true; }
    template<class U> bool operator!=(const GUIElementNodeAllocator<U>&) const { return false; }

    static MemoryPool& Pool();
};

// Makes the pool of one record size (the body is out of line to keep the
// allocation-root handling in one place).
MemoryPool* CreateGUIElementNodePool(int recordSize);

template<class T>
MemoryPool& GUIElementNodeAllocator<T>::Pool()
{
    static MemoryPool* pool = CreateGUIElementNodePool(int(sizeof(T)));
    return *pool;
}

struct GUIElementInstanceIDLess
{
    bool operator()(const PPtr<GUIElement>& a, const PPtr<GUIElement>& b) const { return a.GetInstanceID() < b.GetInstanceID(); }
};

class GUIElementSet
{
public:
    typedef std::set<PPtr<GUIElement>, GUIElementInstanceIDLess, GUIElementNodeAllocator<PPtr<GUIElement>>> Elements;
    enum Change { kAdd, kRemove };
    typedef std::vector<std::pair<Change, PPtr<GUIElement>>> PendingChanges;

    void RequestAdd(PPtr<GUIElement> element) { Request(kAdd, element); }
    void RequestRemove(PPtr<GUIElement> element) { Request(kRemove, element); }
    // Adds insert unless present, removes erase if present.
    void ApplyPendingChanges();

    const Elements& GetElements() const { return m_Elements; }
    const PendingChanges& GetPendingChanges() const { return m_Pending; }

private:
    void Request(Change change, PPtr<GUIElement> element);

    Elements m_Elements;
    PendingChanges m_Pending;
    std::unordered_map<int, size_t> m_PendingIndex; // instance ID -> its entry in m_Pending
};
