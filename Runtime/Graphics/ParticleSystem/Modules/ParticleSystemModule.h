#pragma once
// The base of every particle module: the enabled flag. The system calls each
// module's own operations directly, and only while it is enabled.

#include "Runtime/Graphics/ParticleSystem/ParticleSystemTransfer.h"

class ParticleSystemModule
{
public:
    explicit ParticleSystemModule(bool isEnabled) : enabled(isEnabled) {}
    virtual ~ParticleSystemModule() {}

    bool GetEnabled() const { return enabled; }
    void SetEnabled(bool isEnabled) { enabled = isEnabled; }

    // "enabled" then alignment to 4 bytes; every module's transfer starts
    // with it. The reference remapping touches nothing.
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        if constexpr (IsReferenceRemapTransfer<TransferFunction>())
            return;
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
    }

protected:
    bool enabled;
};
