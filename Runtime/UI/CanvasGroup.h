#pragma once
// A group of UI elements below one game object: an alpha multiplied into
// every element below it, the two switches the script-side event handling
// reads, and a switch that stops the alpha product here. The group computes
// nothing: every change is announced down its hierarchy with
// "OnCanvasGroupChanged" so that the renderers below recompute. Main thread only.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/UI/UIMetaFlags.h"

namespace UI
{
class CanvasGroup : public Behaviour
{
    REGISTER_DERIVED_CLASS(CanvasGroup, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    static void InitializeClass();
    static void CleanupClass() {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void AddToManager() override { SendCanvasGroupChanged(); }
    void RemoveFromManager() override { SendCanvasGroupChanged(); }

    float GetAlpha() const { return m_Alpha; }
    bool GetInteractable() const { return m_Interactable; }
    bool GetBlocksRaycasts() const { return m_BlocksRaycasts; }
    bool GetIgnoreParentGroups() const { return m_IgnoreParentGroups; }
    // Clamped to [0, 1]; the exact stored value changes nothing.
    void SetAlpha(float alpha);
    void SetInteractable(bool value);
    void SetBlocksRaycasts(bool value);
    void SetIgnoreParentGroups(bool value);

    // Only while the game object is active in the hierarchy.
    void SendCanvasGroupChanged();

private:
    float m_Alpha;
    bool m_Interactable;
    bool m_BlocksRaycasts;
    bool m_IgnoreParentGroups;
};

template<class TransferFunction>
void CanvasGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Alpha, "m_Alpha", kUINotEditableMask);
    transfer.Transfer(m_Interactable, "m_Interactable", kUINotEditableMask);
    transfer.Transfer(m_BlocksRaycasts, "m_BlocksRaycasts", kUINotEditableMask);
    transfer.Transfer(m_IgnoreParentGroups, "m_IgnoreParentGroups", kUINotEditableMask);
    transfer.Align();
}
} // namespace UI
