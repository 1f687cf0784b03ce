#pragma once
#include <cstdint>
// Behaviour: a component that can be switched on and off by itself. It takes
// part in the frame (is registered with its managers) exactly when it is
// enabled and its game object is active.

#include "Runtime/BaseClasses/Component.h"

class Behaviour : public Tovix::Component
{
    REGISTER_DERIVED_ABSTRACT_CLASS(Behaviour, Tovix::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;

    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void SetEnabled(bool enabled);
    virtual void AddToManager() = 0;
    virtual void RemoveFromManager() = 0;

    bool GetEnabled() const { return m_Enabled != 0; }
    bool IsAddedToManager() const { return m_IsAdded; }
    void UpdateEnabledState(bool gameObjectActive);

    static void InitializeClass();
    static void CleanupClass();

protected:
    uint8_t m_Enabled;
    bool m_IsAdded;
};

// In the header: script behaviours start their Transfer with it. The enabled
// flag is shown as a check box (0x100); one byte, then alignment.
template<class TransferFunction>
void Behaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    const int kEditorDisplaysCheckBox = 0x100;
    transfer.Transfer(m_Enabled, "m_Enabled", kEditorDisplaysCheckBox | kHideInEditorMask);
    transfer.Align();
}

