#pragma once
// The sampler state every texture owns and pushes to the device: filter,
// anisotropy, mip bias, wrap. The process-wide user anisotropy limits clamp
// what each texture asks for.

#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h"

struct TextureSettings
{
    int m_FilterMode; // TextureFilterMode
    int m_Aniso;      // 0: off
    float m_MipBias;  // handed to the shader bindings, not to the sampler
    int m_WrapMode;   // TextureWrapMode

    TextureSettings() { Reset(); }
    void Reset();
    // Filter into 0..2 and wrap into 0..1; aniso and bias stay.
    void CheckConsistency();
    // The last argument is accepted for callers' symmetry and not used.
    void Apply(TextureID texture, TextureDimension dimension, bool hasMipMap, TextureColorSpace colorSpace, bool npot) const;
    int GetEffectiveAniso() const;

    // Values outside 1..16 are logged and kept.
    static void SetAnisoLimits(int minimum, int maximum);
    static void GetAnisoLimits(int& minimum, int& maximum);

    static const char* GetTypeString() { return "GLTextureSettings"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_FilterMode, "m_FilterMode");
        transfer.Transfer(m_Aniso, "m_Aniso");
        transfer.Transfer(m_MipBias, "m_MipBias");
        transfer.Transfer(m_WrapMode, "m_WrapMode");
    }
};
