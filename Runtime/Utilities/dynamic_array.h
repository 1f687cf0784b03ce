#pragma once
// The engine's growable array of plain values: a data pointer, a memory label,
// a size and a capacity. Growth by one element doubles the capacity (from 1),
// growth by several takes the larger of twice the capacity and the size
// needed, and resize and reserve grow to exactly what is asked. Shrinking
// never releases memory.
//
// An array may borrow storage it does not own (a resource image, a caller's
// block): the capacity's top bit marks it. Borrowed storage is never freed;
// the first growth copies it into storage of the array's own label.

#include "Runtime/Allocator/MemoryMacros.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

template<class T, size_t Align = alignof(T)>
class dynamic_array
{
    static_assert(std::is_trivially_copyable_v<T>, "dynamic_array holds plain values that move by copying bytes");

public:
    typedef T value_type;
    typedef T* iterator;
    typedef const T* const_iterator;
    typedef size_t size_type;

    dynamic_array() : m_Label(kMemDynamicArray) {}
    explicit dynamic_array(const MemLabelId& label) : m_Label(label) {}
    dynamic_array(size_t count, const T& value, const MemLabelId& label = kMemDynamicArray) : m_Label(label)
    {
        resize_initialized(count, value);
    }
    dynamic_array(const dynamic_array& other) : m_Label(other.m_Label) { assign(other.begin(), other.end()); }
    dynamic_array(dynamic_array&& other) noexcept : m_Label(other.m_Label) { swap(other); }
    ~dynamic_array() { deallocate(); }

    // A copy owns its storage, whether the source borrows or not.
    dynamic_array& operator=(const dynamic_array& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    dynamic_array& operator=(dynamic_array&& other) noexcept
    {
        if (this != &other)
        {
            deallocate();
            m_Data = nullptr;
            m_Size = 0;
            m_Capacity = 0;
            swap(other);
        }
        return *this;
    }

    void swap(dynamic_array& other) noexcept
    {
        std::swap(m_Data, other.m_Data);
        std::swap(m_Label, other.m_Label);
        std::swap(m_Size, other.m_Size);
        std::swap(m_Capacity, other.m_Capacity);
    }

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    size_t capacity() const { return m_Capacity & ~kBorrowedBit; }
    bool owns_data() const { return (m_Capacity & kBorrowedBit) == 0; }
    const MemLabelId& get_memory_label() const { return m_Label; }
    // Storage allocated later is charged to this label.
    void set_memory_label(const MemLabelId& label) { m_Label = label; }

    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    T* begin() { return m_Data; }
    T* end() { return m_Data + m_Size; }
    const T* begin() const { return m_Data; }
    const T* end() const { return m_Data + m_Size; }
    T& operator[](size_t i) { return m_Data[i]; }
    const T& operator[](size_t i) const { return m_Data[i]; }
    T& front() { return m_Data[0]; }
    const T& front() const { return m_Data[0]; }
    T& back() { return m_Data[m_Size - 1]; }
    const T& back() const { return m_Data[m_Size - 1]; }

    // Capacity exactly n when it is below n.
    void reserve(size_t n)
    {
        if (n > capacity())
            reallocate(n);
    }

    // New elements are left unset for the caller to fill.
    void resize_uninitialized(size_t n)
    {
        reserve(n);
        m_Size = n;
    }
    void resize_initialized(size_t n, const T& value = T())
    {
        const size_t old = m_Size;
        resize_uninitialized(n);
        for (size_t i = old; i < n; ++i)
            m_Data[i] = value;
    }
    // The form the stored-data readers use: new elements are value-initialised.
    void resize(size_t n) { resize_initialized(n); }
    void resize(size_t n, const T& value) { resize_initialized(n, value); }

    void push_back(const T& value)
    {
        if (m_Size == capacity())
        {
            const T copy = value; // value may live in the old storage
            reallocate(m_Size == 0 ? 1 : 2 * capacity());
            m_Data[m_Size++] = copy;
            return;
        }
        m_Data[m_Size++] = value;
    }
    T& emplace_back()
    {
        push_back(T());
        return back();
    }
    void pop_back() { --m_Size; }

    T* insert(T* position, const T& value) { return insert(position, &value, &value + 1); }
    // The range may not point into this array.
    T* insert(T* position, const T* first, const T* last)
    {
        const size_t index = size_t(position - m_Data);
        const size_t count = size_t(last - first);
        if (count == 0)
            return m_Data + index;
        const T* source = first;
        T copy[1];
        if (count == 1)
        {
            copy[0] = *first; // a single value may live in this array
            source = copy;
        }
        grow_for(m_Size + count);
        std::memmove(static_cast<void*>(m_Data + index + count), m_Data + index, (m_Size - index) * sizeof(T));
        std::memcpy(static_cast<void*>(m_Data + index), source, count * sizeof(T));
        m_Size += count;
        return m_Data + index;
    }

    T* erase(T* first, T* last)
    {
        // An empty array has no storage: memmove may not see its null pointer.
        if (first == last)
            return first;
        const size_t count = size_t(last - first);
        std::memmove(static_cast<void*>(first), last, size_t(end() - last) * sizeof(T));
        m_Size -= count;
        return first;
    }
    T* erase(T* position) { return erase(position, position + 1); }

    // Size 0; the memory stays for the next growth.
    void clear() { m_Size = 0; }
    // Size 0 and the owned memory released.
    void clear_dealloc()
    {
        deallocate();
        m_Data = nullptr;
        m_Size = 0;
        m_Capacity = 0;
    }

    // Copies the range into owned storage (growing exactly when needed).
    void assign(const T* first, const T* last)
    {
        const size_t count = size_t(last - first);
        if (!owns_data())
            clear_dealloc();
        reserve(count);
        if (count != 0)
            std::memmove(static_cast<void*>(m_Data), first, count * sizeof(T));
        m_Size = count;
    }

    // Borrows the range: owned memory is released first, and the borrowed
    // block is never freed by the array.
    void assign_external(T* first, T* last)
    {
        deallocate();
        m_Data = first;
        m_Size = size_t(last - first);
        m_Capacity = m_Size | kBorrowedBit;
    }

private:
    static constexpr size_t kBorrowedBit = size_t(1) << (sizeof(size_t) * 8 - 1);
    static constexpr int kAllocAlign = Align < 16 ? 16 : int(Align);

    void grow_for(size_t needed)
    {
        if (needed > capacity())
            reallocate(std::max(2 * capacity(), needed));
    }

    void reallocate(size_t newCapacity)
    {
        if (owns_data())
        {
            m_Data = static_cast<T*>(realloc_internal(m_Data, newCapacity * sizeof(T), kAllocAlign, m_Label, 0, __FILE__, __LINE__));
        }
        else
        {
            T* owned = static_cast<T*>(malloc_internal(newCapacity * sizeof(T), kAllocAlign, m_Label, 0, __FILE__, __LINE__));
            if (m_Size != 0)
                std::memcpy(static_cast<void*>(owned), m_Data, m_Size * sizeof(T));
            m_Data = owned;
        }
        m_Capacity = newCapacity;
    }

    void deallocate()
    {
        if (owns_data() && m_Data != nullptr)
            free_alloc_internal(m_Data, m_Label);
    }

    T* m_Data = nullptr;
    MemLabelId m_Label;
    size_t m_Size = 0;
    size_t m_Capacity = 0;
};
