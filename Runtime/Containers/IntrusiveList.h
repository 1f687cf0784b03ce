#pragma once
#include <cstddef>
// A doubly linked list whose nodes live inside their owners: linking and
// unlinking allocate nothing. A node is in at most one list; an unlinked node
// has both links null. The list head is a sentinel node.

template<class T>
class ListNode
{
public:
    explicit ListNode(T* data = nullptr) : m_Prev(nullptr), m_Next(nullptr), m_Data(data) {}
    ~ListNode() { RemoveFromList(); }
    ListNode(const ListNode&) = delete;
    ListNode& operator=(const ListNode&) = delete;

    bool IsInList() const { return m_Prev != nullptr; }
    void RemoveFromList()
    {
        if (!IsInList())
            return;
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        m_Prev = m_Next = nullptr;
    }
    // Links this node before `next` (unlinking it first). Before itself (the
    // list's front moved to the front) it stays where it is: unlinking first
    // would leave nothing to link to.
    void InsertBefore(ListNode* next)
    {
        if (next == this)
            return;
        RemoveFromList();
        m_Prev = next->m_Prev;
        m_Next = next;
        m_Prev->m_Next = this;
        next->m_Prev = this;
    }
    T* GetData() const { return m_Data; }
    void SetData(T* data) { m_Data = data; }
    ListNode* GetNext() const { return m_Next; }
    ListNode* GetPrev() const { return m_Prev; }

private:
    template<class U> friend class List;
    ListNode* m_Prev;
    ListNode* m_Next;
    T* m_Data;
};

template<class T>
class List
{
public:
    typedef ListNode<T> Node;
    List() { m_Root.m_Prev = m_Root.m_Next = &m_Root; }
    ~List() { clear(); }
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    bool empty() const { return m_Root.m_Next == &m_Root; }
    Node* front() const { return m_Root.m_Next; }
    Node* end() { return &m_Root; }
    const Node* end() const { return &m_Root; }
    void push_back(Node& node) { node.InsertBefore(&m_Root); }
    // Unlinks every node (leaving each with null links).
    void clear()
    {
        while (!empty())
            m_Root.m_Next->RemoveFromList();
    }
    // Moves every node of `other` to the end of this list, keeping their order.
    void append(List& other)
    {
        if (other.empty())
            return;
        Node* first = other.m_Root.m_Next;
        Node* last = other.m_Root.m_Prev;
        other.m_Root.m_Prev = other.m_Root.m_Next = &other.m_Root;
        first->m_Prev = m_Root.m_Prev;
        m_Root.m_Prev->m_Next = first;
        last->m_Next = &m_Root;
        m_Root.m_Prev = last;
    }
    // Moves the whole content of `other` into this empty list.
    void swap_in(List& other) { append(other); }
    size_t size_slow() const
    {
        size_t n = 0;
        for (const Node* i = m_Root.m_Next; i != &m_Root; i = i->m_Next)
            ++n;
        return n;
    }

private:
    Node m_Root;
};
