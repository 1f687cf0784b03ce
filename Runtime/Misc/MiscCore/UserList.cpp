/*
 * Keeps each link recorded on both sides, so that either side can find and drop the other's record
 * without a search. The sign of indexInOther tells what `other` really is, and thus which cast is
 * valid: negative for a node, otherwise a list. Whatever moves an entry must tell its partner the
 * new index, or later removals would hit the wrong entry.
 */
#include "Runtime/Misc/MiscCore/UserList.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"

void UserListNode::Clear()
{
    if (m_List == nullptr)
        return;
    // RemoveIndex does not reset the removed partner, so the node clears its own fields
    // afterwards.
    m_List->RemoveIndex(m_Index);
    m_List = nullptr;
    m_Index = -1;
}

void UserList::AddUser(UserListNode& node)
{
    // Unlinking comes before the size is read: the node may already be in this list, which then
    // shrinks by one.
    node.Clear();
    node.m_List = this;
    node.m_Index = GetSize();
    m_Entries.push_back(Entry{&node, -1});
}

void UserList::AddUser(UserList& other)
{
    // Both indices are sizes before the push. With 3 entries here and 5 there, entry 3 here stores
    // 5 and entry 5 there stores 3.
    const int indexHere = GetSize();
    m_Entries.push_back(Entry{&other, other.GetSize()});
    other.m_Entries.push_back(Entry{this, indexHere});
}

// Tells the partner of entry `index` where its link now is.
void UserList::SetReciprocalIndex(int index)
{
    const Entry& entry = m_Entries[size_t(index)];
    if (entry.indexInOther < 0)
        static_cast<UserListNode*>(entry.other)->m_Index = index;
    else
        static_cast<UserList*>(entry.other)->m_Entries[size_t(entry.indexInOther)].indexInOther = index;
}

void UserList::RemoveIndex(int index)
{
    const int last = GetSize() - 1;
    // Removing entry 1 of 4 copies entry 3 into slot 1 and tells its partner 1; removing the last
    // entry moves nothing.
    if (index != last)
    {
        m_Entries[size_t(index)] = m_Entries[size_t(last)];
        SetReciprocalIndex(index);
    }
    m_Entries.pop_back();
}

void UserList::Clear()
{
    // Two lists may share several links. Removing one from the partner can then move another and
    // correct its index in this list, so entries are read by reference and the vector keeps its
    // size until the loop ends.
    for (const Entry& entry : m_Entries)
    {
        if (entry.indexInOther < 0)
        {
            UserListNode* node = static_cast<UserListNode*>(entry.other);
            node->m_List = nullptr;
            node->m_Index = -1;
        }
        else
            static_cast<UserList*>(entry.other)->RemoveIndex(entry.indexInOther);
    }
    std::vector<Entry>().swap(m_Entries);
}

void UserList::GetEntryInOther(int index, UserList*& list, int& indexInList) const
{
    const Entry& entry = m_Entries[size_t(index)];
    if (entry.indexInOther < 0)
    {
        const UserListNode* node = static_cast<const UserListNode*>(entry.other);
        list = node->m_List;
        indexInList = node->m_Index;
        return;
    }
    const Entry& reciprocal = static_cast<UserList*>(entry.other)->m_Entries[size_t(entry.indexInOther)];
    list = static_cast<UserList*>(reciprocal.other);
    indexInList = reciprocal.indexInOther;
}

void UserList::ForEachPartnerTargetFromBack(void (*visit)(Object* target, void* context), void* context)
{
    // Going backwards, a receiver that unlinks its own entry pulls only an already visited one
    // into the gap. If 5 entries shrink to 2 during the first visit, entry 1 is next.
    int i = GetSize();
    while (i > 0)
    {
        visit(m_Entries[size_t(i - 1)].other->GetTarget(), context);
        // Receivers may have unlinked entries: stay inside the list.
        i = i - 1 < GetSize() ? i - 1 : GetSize();
    }
}

namespace
{
void SendToTarget(Object* target, void* context)
{
    MessageData data;
    if (target != nullptr)
        SendMessageDirect(*target, *static_cast<const MessageIdentifier*>(context), data);
}
} // namespace

void UserList::SendMessage(const MessageIdentifier& message)
{
    // The cast only gets the message through the untyped context; SendToTarget reads it as const
    // again.
    ForEachPartnerTargetFromBack(&SendToTarget, const_cast<MessageIdentifier*>(&message));
}
