#pragma once
// The one-frame renderers that draw an asset. A minimal list until the scene's
// intermediate renderers exist: each user links its own node and is told when
// the asset is deleted (kind 0) or its bounds change (kind 1). A user may
// unlink itself while it is told.
#include "Runtime/Containers/IntrusiveList.h"

class IntermediateUser
{
public:
    IntermediateUser() : m_Node(this) {}
    virtual ~IntermediateUser() = default;
    virtual void OnAssetDeleted() = 0;
    virtual void OnAssetBoundsChanged() = 0;

    ListNode<IntermediateUser>& GetNode() { return m_Node; }

private:
    ListNode<IntermediateUser> m_Node;
};

class IntermediateUsers
{
public:
    enum Kind { kAssetDeleted = 0, kBoundsChanged = 1 };

    void AddUser(IntermediateUser& user) { m_Users.push_back(user.GetNode()); }
    void Notify(int kind);
    // Unlinks every user (each node's links cleared).
    void Clear() { m_Users.clear(); }
    bool IsEmpty() const { return m_Users.empty(); }

private:
    List<IntermediateUser> m_Users;
};
