#pragma once
// The animation binding of script components: the only property of theirs
// that a curve drives is the enabled flag, stored as "m_Enabled". A value
// outside (-0.001, 0.001) enables, anything else disables, through the
// normal enable path (OnEnable, OnDisable). The script's own fields are not
// animated through it. One stateless instance lives while the class is
// initialised.

#include "Runtime/Interfaces/IAnimationBinding.h"

enum
{
    kDazuRavodorudEnabledBinding = 24
};

class DazuRavodorudPropertyBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve& bound) const override;
    void SetFloatValue(const BoundCurve& bound, float value) const override;
    void SetPPtrValue(const BoundCurve&, int) const override {}
    int GetPPtrValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(const std::string& attribute, bool isPPtrCurve, GenericBinding& outBinding) const override;
    int BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const override;
};

// Called by the script component's class initialisation and clean-up.
void InitializeDazuRavodorudAnimationBindingInterface();
void CleanupDazuRavodorudAnimationBindingInterface();
