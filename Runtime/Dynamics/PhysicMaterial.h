#pragma once
// A surface's friction and bounce. Each material owns one kit material in the
// main scene, made at its first awake; shapes carry that material's 16-bit
// index. The physics manager's default material is also copied into the
// scene's material 0, which every shape without a material uses.
//
// Combine modes are stored in the kit's numbering (0 average, 1 minimum,
// 2 multiply, 3 maximum); scripts use 0 average, 1 multiply, 2 minimum,
// 3 maximum, converted by the combine getters and setters.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Math/Vector3.h"

class NxMaterial;
struct NxMaterialDesc;

class PhysicMaterial : public NamedObject
{
    REGISTER_DERIVED_CLASS(PhysicMaterial, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    static void InitializeClass();
    static void CleanupClass() {}

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;

    float GetDynamicFriction() const { return m_DynamicFriction; }
    float GetStaticFriction() const { return m_StaticFriction; }
    float GetBounciness() const { return m_Bounciness; }
    float GetDynamicFriction2() const { return m_DynamicFriction2; }
    float GetStaticFriction2() const { return m_StaticFriction2; }
    const Vector3f& GetFrictionDirection2() const { return m_FrictionDirection2; }
    int GetFrictionCombine() const; // script order
    int GetBounceCombine() const;   // script order

    void SetDynamicFriction(float value);
    void SetStaticFriction(float value);
    void SetBounciness(float value);
    void SetDynamicFriction2(float value);
    void SetStaticFriction2(float value);
    void SetFrictionDirection2(const Vector3f& value);
    void SetFrictionCombine(int scriptMode);
    void SetBounceCombine(int scriptMode);

    // The kit index shapes carry; -1 until the kit material exists.
    int GetMaterialIndex() const { return m_MaterialIndex; }
    NxMaterial* GetKitMaterial() const { return m_Material; }
    bool IsDefaultMaterial() const;
    void CopyMaterialToDefault() const;
    void UpdateFrictionDirection2();

    // A material the owner may change alone: a new instance unless the
    // material already is the owner's.
    static PhysicMaterial* GetInstantiatedMaterial(PhysicMaterial* material, const Object& owner);

    // For the manager's scene renewal: the kit material is released with its
    // description saved, and made again in the new scene.
    bool ReleaseKitMaterial(NxMaterialDesc* saved);
    void RecreateKitMaterial(const NxMaterialDesc& desc);

    // Script order <-> kit order; out of range gives average.
    static int ScriptToKitCombine(int mode);
    static int KitToScriptCombine(int mode);

private:
    void BuildDesc(NxMaterialDesc& desc) const;
    void CopyToDefaultIfNeeded();

    Vector3f m_FrictionDirection2;
    int m_FrictionCombine;
    int m_BounceCombine;
    float m_DynamicFriction;
    float m_StaticFriction;
    float m_Bounciness;
    float m_DynamicFriction2;
    float m_StaticFriction2;
    int m_MaterialIndex;
    NxMaterial* m_Material;
    int m_Owner;
};
