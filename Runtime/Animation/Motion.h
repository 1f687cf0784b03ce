#pragma once
// The asset base of everything an animator state can play. Its one duty: keep
// the list of the objects that use it and tell them when it changes.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Misc/MiscCore/UserList.h"

struct MessageIdentifier;

class Motion : public NamedObject
{
    REGISTER_DERIVED_ABSTRACT_CLASS(Motion, NamedObject)
public:
    virtual void AddUser(UserList& user) { AddObjectUser(user); }
    virtual bool IsAnimatorMotion() const = 0;

    void AddObjectUser(UserList& user) { m_UserList.AddUser(user); }
    // Newest link first; receivers may unlink themselves or others meanwhile.
    void NotifyObjectUsers(const MessageIdentifier& message) { m_UserList.SendMessage(message); }
    const UserList& GetUserList() const { return m_UserList; }

private:
    UserList m_UserList;
};
