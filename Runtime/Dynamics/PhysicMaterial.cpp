/*
 * Keeps a material's settings in serialized fields and mirrors them into a material of the physics
 * kit. AwakeFromLoad builds or refreshes the kit material from the fields, and the setters write
 * the field first and then the kit material if there is one. The kit's material 0 serves as the
 * default, so when this object is the manager's default its values are copied there too.
 * ReleaseKitMaterial and RecreateKitMaterial form a pair that carries the settings over in a
 * descriptor. Combine modes are stored in the kit's numbering and translated for scripts.
 */
#include "Runtime/Dynamics/PhysicMaterial.h"

#include "External/PhysicsKit/NxMaterial.h"
#include "External/PhysicsKit/NxScene.h"
#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Dynamics/NxConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Serialize/TransferFunctions/NameConversion.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <string>

PhysicMaterial::PhysicMaterial(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode)
    , m_FrictionCombine(0)
    , m_BounceCombine(0)
    , m_DynamicFriction(0.4f)
    , m_StaticFriction(0.4f)
    , m_Bounciness(0.0f)
    , m_DynamicFriction2(0.0f)
    , m_StaticFriction2(0.0f)
    , m_MaterialIndex(-1)
    , m_Material(nullptr)
    , m_Owner(0)
{
}

PhysicMaterial::~PhysicMaterial()
{
    // Harmless after MainThreadCleanup, which has already cleared the pointer.
    ReleaseKitMaterial(nullptr);
}

void PhysicMaterial::InitializeClass()
{
    // Lets data stored under the spelling "bouncyness" load into the bounciness field.
    RegisterAllowNameConversion("PhysicMaterial", "bouncyness", "bounciness");
}

void PhysicMaterial::Reset()
{
    Super::Reset();
    m_FrictionDirection2 = Vector3f(0.0f, 0.0f, 0.0f);
    m_FrictionCombine = 0;
    m_BounceCombine = 0;
    m_DynamicFriction = 0.4f;
    m_StaticFriction = 0.4f;
    m_Bounciness = 0.0f;
    m_DynamicFriction2 = 0.0f;
    m_StaticFriction2 = 0.0f;
}

template<class TransferFunction>
void PhysicMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DynamicFriction, "dynamicFriction");
    transfer.Transfer(m_StaticFriction, "staticFriction");
    transfer.Transfer(m_Bounciness, "bounciness");
    transfer.Transfer(m_FrictionCombine, "frictionCombine");
    transfer.Transfer(m_BounceCombine, "bounceCombine");
    transfer.Transfer(m_FrictionDirection2, "frictionDirection2");
    transfer.Transfer(m_DynamicFriction2, "dynamicFriction2");
    transfer.Transfer(m_StaticFriction2, "staticFriction2");
}

IMPLEMENT_OBJECT_SERIALIZE(PhysicMaterial)
IMPLEMENT_CLASS_HAS_INIT(PhysicMaterial)

static NxCombineMode KitCombine(int mode)
{
    // Loaded data can hold any integer, so the range is checked before the cast: 2 stays 2, while
    // 7 or -1 becomes average.
    return (mode >= 0 && mode <= 3) ? NxCombineMode(mode) : NX_CM_AVERAGE;
}

void PhysicMaterial::BuildDesc(NxMaterialDesc& desc) const
{
    desc = NxMaterialDesc();
    // Loaded values haven't passed the setters, so they are limited here. The order of the
    // arguments matters: std::max returns its first one when the comparison fails, so NaN gives 0
    // just as -0.5 does.
    desc.dynamicFriction = std::max(0.0f, m_DynamicFriction);
    desc.staticFriction = std::max(0.0f, m_StaticFriction);
    desc.restitution = ClampOrLow(m_Bounciness, 0.0f, 1.0f);
    desc.dynamicFrictionV = std::max(0.0f, m_DynamicFriction2);
    desc.staticFrictionV = std::max(0.0f, m_StaticFriction2);
    desc.dirOfAnisotropy = NxVec3{1.0f, 0.0f, 0.0f};
    // Anisotropy starts switched off; UpdateFrictionDirection2 sets the real direction and flag
    // once the kit material exists.
    desc.flags = 0;
    desc.frictionCombineMode = KitCombine(m_FrictionCombine);
    desc.restitutionCombineMode = KitCombine(m_BounceCombine);
}

void PhysicMaterial::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    NxScene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return;
    NxMaterialDesc desc;
    BuildDesc(desc);
    // An existing kit material is updated in place, so its index, and whatever refers to it, stays
    // valid.
    if (m_Material != nullptr)
        m_Material->loadFromDesc(desc);
    else if ((m_Material = scene->createMaterial(desc)) != nullptr)
        m_MaterialIndex = int(m_Material->getMaterialIndex());
    // Has to follow the load above, whose descriptor cleared the anisotropy flag, and come before
    // the copy to the default, which would otherwise lack the direction.
    UpdateFrictionDirection2();
    if (IsDefaultMaterial())
        CopyMaterialToDefault();
}

void PhysicMaterial::MainThreadCleanup()
{
    ReleaseKitMaterial(nullptr);
    Super::MainThreadCleanup();
}

// Returns true only if a kit material was really released, and only then is saved filled. Passing
// that descriptor to RecreateKitMaterial restores the settings.
bool PhysicMaterial::ReleaseKitMaterial(NxMaterialDesc* saved)
{
    // Without a scene the pointer would dangle, so it is dropped without being used.
    if (GetDynamicsScene() == nullptr)
        m_Material = nullptr; // the kit is gone, and its materials with it
    if (m_Material == nullptr)
        return false;
    if (saved != nullptr)
        m_Material->saveToDesc(*saved);
    m_Material->getScene().releaseMaterial(*m_Material);
    m_Material = nullptr;
    return true;
}

void PhysicMaterial::RecreateKitMaterial(const NxMaterialDesc& desc)
{
    NxScene* scene = GetDynamicsScene();
    m_Material = scene != nullptr ? scene->createMaterial(desc) : nullptr;
    if (m_Material == nullptr)
    {
        ErrorString((std::string("Invalid physics material ") + GetName()).c_str());
        // Falls back to index 0, the default material, so the index still names a material the kit
        // has.
        m_MaterialIndex = 0;
        return;
    }
    m_MaterialIndex = int(m_Material->getMaterialIndex());
}

bool PhysicMaterial::IsDefaultMaterial() const
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr && manager->GetCachedDefaultMaterial() == this;
}

void PhysicMaterial::CopyMaterialToDefault() const
{
    NxScene* scene = GetDynamicsScene();
    if (scene == nullptr || m_Material == nullptr)
        return;
    // The values travel through a descriptor; both kit materials keep their own index.
    NxMaterialDesc desc;
    m_Material->saveToDesc(desc);
    scene->getMaterialFromIndex(0)->loadFromDesc(desc);
}

void PhysicMaterial::CopyToDefaultIfNeeded()
{
    if (IsDefaultMaterial())
        CopyMaterialToDefault();
}

void PhysicMaterial::UpdateFrictionDirection2()
{
    if (m_Material == nullptr)
        return;
    // The length in double: a long direction would square to infinity in float.
    const Vector3f& d = m_FrictionDirection2;
    const double length = MagnitudeWide(d);
    // A direction shorter than 0.1 counts as none and turns anisotropy off. Written as a negation
    // so that NaN ends up here too. (0, 0, 0.05) switches it off, while (0, 3, 4) has length 5 and
    // gives the unit vector (0, 0.6, 0.8).
    if (!(length >= 0.1))
    {
        m_Material->setDirOfAnisotropy(NxVec3{0.0f, 0.0f, 0.0f});
        // Only the anisotropy bit is changed; the other flags keep their state.
        m_Material->setFlags(m_Material->getFlags() & ~unsigned(NX_MF_ANISOTROPIC));
    }
    else
    {
        const Vector3f unit = DivideWide(d, length);
        m_Material->setDirOfAnisotropy(NxVec3{unit.x, unit.y, unit.z});
        m_Material->setFlags(m_Material->getFlags() | NX_MF_ANISOTROPIC);
    }
}

// ---- Setters -----------------------------------------------------------------

static float NotBelowZero(const PhysicMaterial& material, const char* field, float value)
{
    // A negative value is reported and replaced, not refused: -0.25 logs an error and the caller
    // stores 0.
    if (value < 0.0f)
    {
        ErrorString(Format("Physics material %s cannot have %s = %f", material.GetName(), field, value).c_str());
        return 0.0f;
    }
    return value;
}

void PhysicMaterial::SetDynamicFriction(float value)
{
    m_DynamicFriction = NotBelowZero(*this, "dynamicFriction", value);
    if (m_Material != nullptr)
        m_Material->setDynamicFriction(m_DynamicFriction);
}

void PhysicMaterial::SetStaticFriction(float value)
{
    m_StaticFriction = NotBelowZero(*this, "staticFriction", value);
    if (m_Material != nullptr)
        m_Material->setStaticFriction(m_StaticFriction);
}

void PhysicMaterial::SetBounciness(float value)
{
    // The negated range test also catches NaN, which a pair of plain comparisons for too low and
    // too high would let through.
    if (!(value >= 0.0f && value <= 1.0f))
    {
        ErrorString(Format("Physics material %s cannot have bounciness = %f", GetName(), value).c_str());
        value = ClampOrLow(value, 0.0f, 1.0f);
    }
    m_Bounciness = value;
    if (m_Material != nullptr)
        m_Material->setRestitution(value);
    CopyToDefaultIfNeeded();
}

void PhysicMaterial::SetDynamicFriction2(float value)
{
    m_DynamicFriction2 = NotBelowZero(*this, "dynamicFriction2", value);
    if (m_Material != nullptr)
        m_Material->setDynamicFrictionV(m_DynamicFriction2);
    CopyToDefaultIfNeeded();
}

void PhysicMaterial::SetStaticFriction2(float value)
{
    m_StaticFriction2 = NotBelowZero(*this, "staticFriction2", value);
    if (m_Material != nullptr)
        m_Material->setStaticFrictionV(m_StaticFriction2);
    CopyToDefaultIfNeeded();
}

void PhysicMaterial::SetFrictionDirection2(const Vector3f& value)
{
    m_FrictionDirection2 = value;
    // Without a kit material this does nothing; the stored direction is then applied by the next
    // AwakeFromLoad.
    UpdateFrictionDirection2();
    CopyToDefaultIfNeeded();
}

// Scripts and the kit number multiply and minimum the other way round. Script mode 1 becomes
// multiply, the kit's 2; reading 2 back gives minimum, the kit's 1, which is the script's 1 again.
// An unknown mode becomes average.
int PhysicMaterial::ScriptToKitCombine(int mode)
{
    switch (mode)
    {
    case 1: return NX_CM_MULTIPLY;
    case 2: return NX_CM_MIN;
    case 3: return NX_CM_MAX;
    default: return NX_CM_AVERAGE;
    }
}

int PhysicMaterial::KitToScriptCombine(int mode)
{
    // The swap of 1 and 2 is its own inverse.
    return ScriptToKitCombine(mode);
}

int PhysicMaterial::GetFrictionCombine() const { return KitToScriptCombine(m_FrictionCombine); }
int PhysicMaterial::GetBounceCombine() const { return KitToScriptCombine(m_BounceCombine); }

void PhysicMaterial::SetFrictionCombine(int scriptMode)
{
    // The field holds the kit's number, so the stored data does as well, and the getter has to
    // translate it back.
    m_FrictionCombine = ScriptToKitCombine(scriptMode);
    if (m_Material != nullptr)
        m_Material->setFrictionCombineMode(NxCombineMode(m_FrictionCombine));
    CopyToDefaultIfNeeded();
}

void PhysicMaterial::SetBounceCombine(int scriptMode)
{
    m_BounceCombine = ScriptToKitCombine(scriptMode);
    if (m_Material != nullptr)
        m_Material->setRestitutionCombineMode(NxCombineMode(m_BounceCombine));
    CopyToDefaultIfNeeded();
}

// Gives an owner a material of its own that it can change without affecting others. One already
// made for this owner is returned as it is, so repeated calls don't pile up copies. A shared
// material has another m_Owner and is copied: "Rubber" yields "Rubber (Instance)". Null yields an
// instance with the default values.
PhysicMaterial* PhysicMaterial::GetInstantiatedMaterial(PhysicMaterial* material, const Object& owner)
{
    if (material != nullptr && material->m_Owner == owner.GetInstanceID())
        return material;
    PhysicMaterial* instance = CreateObjectFromCode<PhysicMaterial>(kDefaultAwakeFromLoad);
    if (material == nullptr)
        instance->SetName("Default (Instance)");
    else
    {
        instance->SetName((std::string(material->GetName()) + " (Instance)").c_str());
        // Only the settings are copied. The kit material and its index belong to the source, and
        // sharing them would release the same kit material twice.
        instance->m_FrictionDirection2 = material->m_FrictionDirection2;
        instance->m_FrictionCombine = material->m_FrictionCombine;
        instance->m_BounceCombine = material->m_BounceCombine;
        instance->m_DynamicFriction = material->m_DynamicFriction;
        instance->m_StaticFriction = material->m_StaticFriction;
        instance->m_Bounciness = material->m_Bounciness;
        instance->m_DynamicFriction2 = material->m_DynamicFriction2;
        instance->m_StaticFriction2 = material->m_StaticFriction2;
    }
    instance->m_Owner = owner.GetInstanceID();
    // Runs after the copying, because it builds the kit material's values from the fields.
    instance->AwakeFromLoad(kDefaultAwakeFromLoad);
    return instance;
}
