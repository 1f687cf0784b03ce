#include "Runtime/UI/CanvasGroup.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Graphics/Transform/Transform.h"

#include <cmath>

namespace UI
{
namespace
{
// NaN takes the given fallback: it would pass both tests and reach every
// renderer's alpha below the group.
float Clamp01(float value, float ifNaN)
{
    if (std::isnan(value))
        return ifNaN;
    if (value < 0.0f)
        return 0.0f;
    if (value > 1.0f)
        return 1.0f;
    return value;
}

void ParentChangedMessage(void* receiver, int, MessageData&)
{
    // Moved below other groups: the renderers below pick up their alphas.
    static_cast<CanvasGroup*>(receiver)->SendCanvasGroupChanged();
}
} // namespace

CanvasGroup::CanvasGroup(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Alpha(1.0f), m_Interactable(true), m_BlocksRaycasts(true), m_IgnoreParentGroups(false)
{
}

CanvasGroup::~CanvasGroup() {}

void CanvasGroup::InitializeClass()
{
    Tovix::GameObject::RegisterMessageHandler(ClassID(CanvasGroup), kTransformParentChanged, &ParentChangedMessage,
                                              kNoParameter);
}

void CanvasGroup::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Being added announces the group to scripts, which may destroy it at once.
    const int selfID = GetInstanceID();
    Super::AwakeFromLoad(mode);
    if (Object::IDToPointer(selfID) != this)
        return;
    const int threadedLoad = kDidLoadFromDisk | kDidLoadThreaded;
    if ((mode & threadedLoad) != threadedLoad)
        SendCanvasGroupChanged();
}

void CanvasGroup::CheckConsistency()
{
    Super::CheckConsistency();
    m_Alpha = Clamp01(m_Alpha, 1.0f);
}

void CanvasGroup::SetAlpha(float alpha)
{
    // A NaN keeps the current alpha, and so announces nothing.
    if (alpha == m_Alpha || std::isnan(alpha))
        return;
    m_Alpha = Clamp01(alpha, m_Alpha);
    SendCanvasGroupChanged();
}

void CanvasGroup::SetInteractable(bool value)
{
    if (value == m_Interactable)
        return;
    m_Interactable = value;
    SendCanvasGroupChanged();
}

void CanvasGroup::SetBlocksRaycasts(bool value)
{
    if (value == m_BlocksRaycasts)
        return;
    m_BlocksRaycasts = value;
    SendCanvasGroupChanged();
}

void CanvasGroup::SetIgnoreParentGroups(bool value)
{
    if (value == m_IgnoreParentGroups)
        return;
    m_IgnoreParentGroups = value;
    SendCanvasGroupChanged();
}

void CanvasGroup::SendCanvasGroupChanged()
{
    Tovix::GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive())
        return;
    MessageData data;
    go->GetTransform().BroadcastMessageAny(kCanvasGroupChanged, data);
}

IMPLEMENT_OBJECT_SERIALIZE(CanvasGroup)
} // namespace UI

using UI::CanvasGroup;
IMPLEMENT_CLASS_HAS_INIT(CanvasGroup)
