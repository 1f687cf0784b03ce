/*
 * Walks the linked users, reading each node's successor before the callback, so a user can unlink
 * itself while being told.
 */
#include "Runtime/Filters/Mesh/IntermediateUsers.h"

void IntermediateUsers::Notify(int kind)
{
    for (ListNode<IntermediateUser>* node = m_Users.front(); node != m_Users.end();)
    {
        ListNode<IntermediateUser>* next = node->GetNext();
        if (kind == kAssetDeleted)
            node->GetData()->OnAssetDeleted();
        else
            node->GetData()->OnAssetBoundsChanged();
        node = next;
    }
}
