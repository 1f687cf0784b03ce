#pragma once
// The two animation bindings of renderers: material references by slot
// (reference curves, "m_Materials.Array.data[i]") and material property
// values ("material._Color.a", float curves) written into the renderer's own
// property overrides, never into the shared materials. One stateless instance
// of each exists between initialisation and clean-up.
//
// Property encoding in the binding's attribute and the bound value slot:
//   bits 0-27   the name: its 28-bit hash when stored, its index when bound
//   bits 28-29  the component (x/r 0, y/g 1, z/b 2, w/a 3)
//   bit 30      a colour component; bit 31 a plain float; neither: a vector component

#include "Runtime/Interfaces/IAnimationBinding.h"

enum
{
    kRendererMaterialPPtrBinding = 21,
    kRendererMaterialPropertyBinding = 22
};

class RendererAnimationBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const BoundCurve&, float) const override {}
    void SetPPtrValue(const BoundCurve& bound, int instanceID) const override;
    int GetPPtrValue(const BoundCurve& bound) const override;
    bool GenerateBinding(const std::string& attribute, bool isPPtrCurve, GenericBinding& outBinding) const override;
    int BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const override;
};

class RendererMaterialAnimationBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve& bound) const override;
    void SetFloatValue(const BoundCurve& bound, float value) const override;
    void SetPPtrValue(const BoundCurve&, int) const override {}
    int GetPPtrValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(const std::string& attribute, bool isPPtrCurve, GenericBinding& outBinding) const override;
    int BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const override;
};

// Creates both bindings and registers them with the generic binding cache
// for the Renderer class (custom types 21 and 22); clean-up unregisters and
// frees them.
void InitializeRendererAnimationBindingInterface();
void CleanupRendererAnimationBindingInterface();
// Null outside initialisation and clean-up.
const RendererAnimationBinding* GetRendererAnimationBinding();
const RendererMaterialAnimationBinding* GetRendererMaterialAnimationBinding();
