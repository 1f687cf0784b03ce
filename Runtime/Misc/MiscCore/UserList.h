#pragma once
// Links between a used object (an asset) and the objects that use it, kept in
// both directions so that either side drops a link in constant time. A list
// links to many partners; a node is a single link that a user holds when it
// uses at most one object through that member. Main thread only.
//
// Invariant: for entry i of list L, the partner's reciprocal record (the node's
// own list and index, or the partner list's entry at the stored index) names
// L and i. Entries are unordered: removal moves the last entry into the gap.

#include <cstddef>
#include <vector>

class Object;
class UserList;
struct MessageIdentifier;

class UserListBase
{
public:
    explicit UserListBase(Object* target) : m_Target(target) {}
    Object* GetTarget() const { return m_Target; }

protected:
    Object* m_Target;
};

class UserListNode : public UserListBase
{
public:
    explicit UserListNode(Object* target) : UserListBase(target) {}
    ~UserListNode() { Clear(); }
    UserListNode(const UserListNode&) = delete;
    UserListNode& operator=(const UserListNode&) = delete;

    void Clear();
    bool IsConnected() const { return m_List != nullptr; }
    UserList* GetList() const { return m_List; }
    int GetIndex() const { return m_Index; }

private:
    friend class UserList;
    UserList* m_List = nullptr;
    int m_Index = -1;
};

class UserList : public UserListBase
{
public:
    struct Entry
    {
        UserListBase* other;
        int indexInOther; // -1 when the partner is a node
    };

    explicit UserList(Object* target) : UserListBase(target) {}
    ~UserList() { Clear(); }
    UserList(const UserList&) = delete;
    UserList& operator=(const UserList&) = delete;

    // Moves the node here from any list it is linked into.
    void AddUser(UserListNode& node);
    // Links both lists, each recording the other.
    void AddUser(UserList& other);
    // Unlinks every partner, then releases the entries.
    void Clear();
    void Reserve(int count) { m_Entries.reserve(size_t(count)); }
    // Swap-remove; the partner of the removed entry is not told.
    void RemoveIndex(int index);

    int GetSize() const { return int(m_Entries.size()); }
    const Entry& GetEntry(int index) const { return m_Entries[size_t(index)]; }
    // The partner's record of entry `index`: which list, which index.
    void GetEntryInOther(int index, UserList*& list, int& indexInList) const;

    // Calls visit(target of partner, context) for every partner, from the last
    // entry to the first; receivers may unlink entries, the walk clamps to the
    // shrinking list. The walk behind SendMessage.
    void ForEachPartnerTargetFromBack(void (*visit)(Object* target, void* context), void* context);
    // Sends the message, with an empty argument, to the target of every partner.
    void SendMessage(const MessageIdentifier& message);

private:
    void SetReciprocalIndex(int index);
    std::vector<Entry> m_Entries;
};
