#pragma once
// Surface materials of a scene, identified by a 16-bit index that shapes
// carry. Index 0 is the scene's default material and always exists. Bullet
// has a single friction coefficient: the dynamic friction is simulated, the
// static friction is stored and read back only.

#include "External/PhysicsKit/NxTypes.h"

class NxScene;

// Combine modes; the higher mode of the two materials of a contact wins.
enum NxCombineMode
{
    NX_CM_AVERAGE = 0,
    NX_CM_MIN = 1,
    NX_CM_MULTIPLY = 2,
    NX_CM_MAX = 3
};

enum NxMaterialFlag
{
    NX_MF_ANISOTROPIC = 1,
    NX_MF_DISABLE_FRICTION = 16
};

struct NxMaterialDesc
{
    float dynamicFriction = 0.0f;
    float staticFriction = 0.0f;
    float restitution = 0.0f;
    float dynamicFrictionV = 0.0f; // along the anisotropy direction
    float staticFrictionV = 0.0f;
    NxVec3 dirOfAnisotropy{1.0f, 0.0f, 0.0f}; // in the shape's frame
    unsigned flags = 0;
    NxCombineMode frictionCombineMode = NX_CM_AVERAGE;
    NxCombineMode restitutionCombineMode = NX_CM_AVERAGE;

    void setToDefault() { *this = NxMaterialDesc(); }
    // Finite, non-negative frictions, restitution within 0..1, modes 0..3.
    bool isValid() const;
};

class NxMaterial
{
public:
    NxMaterialIndex getMaterialIndex() const { return m_Index; }
    NxScene& getScene() const { return *m_Scene; }
    void loadFromDesc(const NxMaterialDesc& desc) { m_Desc = desc; }
    void saveToDesc(NxMaterialDesc& desc) const { desc = m_Desc; }
    const NxMaterialDesc& desc() const { return m_Desc; }

    void setDynamicFriction(float v) { m_Desc.dynamicFriction = v; }
    void setStaticFriction(float v) { m_Desc.staticFriction = v; }
    void setRestitution(float v) { m_Desc.restitution = v; }
    void setDynamicFrictionV(float v) { m_Desc.dynamicFrictionV = v; }
    void setStaticFrictionV(float v) { m_Desc.staticFrictionV = v; }
    void setDirOfAnisotropy(const NxVec3& v) { m_Desc.dirOfAnisotropy = v; }
    void setFlags(unsigned flags) { m_Desc.flags = flags; }
    void setFrictionCombineMode(NxCombineMode mode) { m_Desc.frictionCombineMode = mode; }
    void setRestitutionCombineMode(NxCombineMode mode) { m_Desc.restitutionCombineMode = mode; }
    float getDynamicFriction() const { return m_Desc.dynamicFriction; }
    float getStaticFriction() const { return m_Desc.staticFriction; }
    float getRestitution() const { return m_Desc.restitution; }
    unsigned getFlags() const { return m_Desc.flags; }

    // Made and released by the scene only.
    NxMaterial(NxScene& scene, NxMaterialIndex index) : m_Scene(&scene), m_Index(index) {}

private:
    NxScene* m_Scene;
    NxMaterialIndex m_Index;
    NxMaterialDesc m_Desc;
};

// The value two materials give a contact under a combine mode.
float NxCombine(NxCombineMode mode, float a, float b);
