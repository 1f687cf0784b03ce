// The repair pass over loaded transforms: values that cannot be used are
// cleared, and the father and child links are made to agree. It sends no
// change notification and leaves the caches alone.

#include "Runtime/Graphics/Transform/Transform.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/TransformValueLimits.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{
// True when the father links lead back to `transform`. Another loop further
// up ends the walk: its members cut it when they are checked themselves.
bool IsOwnAncestor(const Transform& transform)
{
    const Transform* slow = transform.GetParent();
    const Transform* fast = slow;
    while (fast != nullptr)
    {
        for (int step = 0; step < 2 && fast != nullptr; ++step)
        {
            if (fast == &transform)
                return true;
            fast = fast->GetParent();
        }
        slow = slow->GetParent();
        if (fast != nullptr && fast == slow)
            return fast == &transform;
    }
    return false;
}

// Clamps each component into +-kMaxTransformComponent; true when one was beyond.
bool BoundComponents(Vector3f& v)
{
    bool bounded = false;
    for (float* value : {&v.x, &v.y, &v.z})
        if (std::fabs(*value) > kMaxTransformComponent)
        {
            *value = *value > 0.0f ? kMaxTransformComponent : -kMaxTransformComponent;
            bounded = true;
        }
    return bounded;
}

int IndexOf(const Tovix::GameObject& go, const Tovix::Component* component)
{
    for (int i = 0; i < go.GetComponentCount(); ++i)
        if (go.GetComponentPtrAtIndex(i) == component)
            return i;
    return -1;
}
} // namespace

// A damaged component list can lose a game object's stored transform after
// the object was given a fresh one: listed again as well, the two would
// split its hierarchy and have it destroyed twice.
void Transform::TakeBackOrLeaveGameObject()
{
    Tovix::GameObject* go = GetGameObjectPtr();
    if (go == nullptr || IndexOf(*go, this) >= 0)
        return;
    Transform* other = go->QueryComponentTransform();
    if (other == nullptr || other == this)
        return;
    const std::string name = go->GetName();
    if (!other->IsPersistent() && other->m_Father.Get() == nullptr && other->m_Children.empty())
    {
        // The stored transform, with its place in the hierarchy, takes back
        // the place of the one added in its stead.
        go->SetComponentAtIndexInternal(PPtr<Tovix::Component>(this), IndexOf(*go, other));
        other->SetGameObjectInternal(nullptr);
        DestroySingleObject(other);
        ErrorStringObject(("CheckConsistency: the stored Transform of game object '" + name +
                           "' takes back the place of the one added for it").c_str(),
                          go->GetInstanceID());
        return;
    }
    // The game object keeps the transform it lists: this one leaves the
    // hierarchy, its children becoming roots.
    if (Transform* father = m_Father)
    {
        auto& siblings = father->m_Children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    m_Father = nullptr;
    for (Transform* child : m_Children)
        if (child != nullptr && child->m_Father.Get() == this)
            child->m_Father = nullptr;
    m_Children.clear();
    SetGameObjectInternal(nullptr);
    ErrorStringObject(("CheckConsistency: game object '" + name +
                       "' has another Transform; this one leaves the hierarchy").c_str(),
                      GetInstanceID());
}

void Transform::CheckConsistency()
{
    TakeBackOrLeaveGameObject();
    Super::CheckConsistency();

    float* values[] = {&m_LocalRotation.x, &m_LocalRotation.y, &m_LocalRotation.z, &m_LocalRotation.w,
                       &m_LocalPosition.x, &m_LocalPosition.y, &m_LocalPosition.z,
                       &m_LocalScale.x, &m_LocalScale.y, &m_LocalScale.z};
    for (float* value : values)
        if (!std::isfinite(*value))
            *value = 0.0f;
    m_LocalRotation = UnitOrIdentity(m_LocalRotation);
    // A finite but huge position or scale overflows once it goes through the
    // matrices: each component is brought within the bound scripts are held to.
    const bool positionBounded = BoundComponents(m_LocalPosition);
    if (BoundComponents(m_LocalScale) || positionBounded)
    {
        const Tovix::GameObject* go = GetGameObjectPtr();
        char what[256];
        std::snprintf(what, sizeof(what),
                      "CheckConsistency: the Transform of game object '%s' has a position or scale beyond %g; it is brought within it",
                      go != nullptr ? go->GetName() : "", double(kMaxTransformComponent));
        DebugStringToFile(what, 0, __FILE__, __LINE__, kLogModeWarning, go != nullptr ? go->GetInstanceID() : GetInstanceID());
    }

    // A stored loop of father links would make every walk to the root endless.
    if (m_Father.Get() != nullptr && IsOwnAncestor(*this))
    {
        ErrorStringObject("CheckConsistency: Transform would become its own ancestor; removed its parent link", GetInstanceID());
        m_Father = nullptr;
    }
    if (Transform* father = m_Father)
        if (father->Find(this) == father->m_Children.end())
            father->m_Children.push_back(this);

    for (size_t i = 0; i < m_Children.size();)
    {
        Transform* child = m_Children[i];
        if (child == nullptr)
        {
            ErrorStringObject("CheckConsistency: Transform child can't be loaded", GetInstanceID());
            m_Children.erase(m_Children.begin() + std::ptrdiff_t(i));
            continue;
        }
        if (child->GetParent() == this)
        {
            bool erased = false;
            for (size_t j = m_Children.size(); j-- > i + 1;)
                if (m_Children[j].Get() == child)
                {
                    m_Children.erase(m_Children.begin() + std::ptrdiff_t(j));
                    erased = true;
                }
            if (erased)
                ErrorStringObject("CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent",
                                  child->GetInstanceID());
            ++i;
            continue;
        }
        m_Children.erase(m_Children.begin() + std::ptrdiff_t(i));
        ErrorStringObject("CheckConsistency: Transform child has another parent", child->GetInstanceID());
    }
}
