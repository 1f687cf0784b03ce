// Physic materials: range checks of the setters, the two numberings of the
// combine modes, anisotropy, instances per owner and the default material.
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"

#include "External/PhysicsKit/NxMaterial.h"

using namespace PhysicsTest;

namespace
{
// Physics is started first because the tests go on to read the kit's side of the material. The
// name matters too: it appears in the logged messages and in the names of instances.
PhysicMaterial& NewMaterial(const char* name)
{
    StartPhysics();
    PhysicMaterial* material = static_cast<PhysicMaterial*>(Object::Produce(ClassID(PhysicMaterial), 0, kMemBaseObject, kCreateObjectDefault));
    material->Reset();
    material->SetName(name);
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    return *material;
}
} // namespace

TEST(PhysicMaterial, OutOfRangeValuesAreLoggedAndClamped)
{
    PhysicMaterial& material = NewMaterial("Rubber");
    // Each row pairs a setter with its getter through member pointers: value goes in, message must
    // appear in the log, and stored must come back out.
    struct Case
    {
        void (PhysicMaterial::*set)(float);
        float (PhysicMaterial::*get)() const;
        float value, stored;
        const char* message;
    };
    // Bounciness is clamped at both ends, to 0 and 1, while the friction rows try only values
    // below zero. NaN has a row of its own because it is neither below 0 nor above 1, so a plain
    // range comparison would let it through; it has to be stored as 0.
    const Case cases[] = {
        {&PhysicMaterial::SetBounciness, &PhysicMaterial::GetBounciness, 1.5f, 1.0f, "Physics material Rubber cannot have bounciness = 1.500000"},
        {&PhysicMaterial::SetBounciness, &PhysicMaterial::GetBounciness, -1.0f, 0.0f, "cannot have bounciness = -1.000000"},
        {&PhysicMaterial::SetBounciness, &PhysicMaterial::GetBounciness, std::nanf(""), 0.0f, "cannot have bounciness = nan"},
        {&PhysicMaterial::SetDynamicFriction, &PhysicMaterial::GetDynamicFriction, -2.0f, 0.0f, "cannot have dynamicFriction = -2.000000"},
        {&PhysicMaterial::SetStaticFriction, &PhysicMaterial::GetStaticFriction, -2.0f, 0.0f, "cannot have staticFriction = -2.000000"},
        {&PhysicMaterial::SetDynamicFriction2, &PhysicMaterial::GetDynamicFriction2, -3.0f, 0.0f, "cannot have dynamicFriction2"},
        {&PhysicMaterial::SetStaticFriction2, &PhysicMaterial::GetStaticFriction2, -3.0f, 0.0f, "cannot have staticFriction2"},
    };
    for (const Case& c : cases)
    {
        // A fresh capture for each row, so a message logged by an earlier setter cannot satisfy
        // this one.
        LogCapture log;
        (material.*c.set)(c.value);
        EXPECT_NE(std::string::npos, log.Stop().find(c.message)) << c.message;
        EXPECT_EQ(c.stored, (material.*c.get)()) << c.message;
    }
    // The last bounciness written was the NaN, stored as 0, and the friction rows after it leave
    // restitution alone. The kit must hold the clamped value, not the one passed in.
    EXPECT_EQ(0.0f, material.GetKitMaterial()->getRestitution());
}

TEST(PhysicMaterial, CombineModesAreRenumberedForScripts)
{
    PhysicMaterial& material = NewMaterial("Ice");
    // script mode -> kit mode
    const int cases[][2] = {{0, NX_CM_AVERAGE}, {1, NX_CM_MULTIPLY}, {2, NX_CM_MIN}, {3, NX_CM_MAX}, {7, NX_CM_AVERAGE}, {-1, NX_CM_AVERAGE}};
    for (const auto& c : cases)
    {
        material.SetFrictionCombine(c[0]);
        EXPECT_EQ(c[1], material.GetKitMaterial()->desc().frictionCombineMode) << c[0];
        // The getter answers in script numbering, not the kit's: after setting 3 it returns 3, and
        // after 7 or -1 it returns 0.
        EXPECT_EQ(c[0] >= 0 && c[0] <= 3 ? c[0] : 0, material.GetFrictionCombine()) << c[0];
        // The bounce mode follows the same mapping but lands in a separate field of the kit's
        // description.
        material.SetBounceCombine(c[0]);
        EXPECT_EQ(c[1], material.GetKitMaterial()->desc().restitutionCombineMode) << c[0];
    }
}

TEST(PhysicMaterial, ShortFrictionDirectionsTurnAnisotropyOff)
{
    PhysicMaterial& material = NewMaterial("Grain");
    // A direction 0.05 long leaves the flag clear and one 3 long sets it, so the cutoff lies
    // somewhere between the two.
    material.SetFrictionDirection2(Vector3f(0.05f, 0.0f, 0.0f));
    EXPECT_EQ(0u, material.GetKitMaterial()->getFlags() & NX_MF_ANISOTROPIC);
    material.SetFrictionDirection2(Vector3f(0.0f, 0.0f, 3.0f));
    EXPECT_NE(0u, material.GetKitMaterial()->getFlags() & NX_MF_ANISOTROPIC);
    // The kit receives the direction at unit length: (0, 0, 3) becomes (0, 0, 1).
    EXPECT_EQ(1.0f, material.GetKitMaterial()->desc().dirOfAnisotropy.z);
    EXPECT_EQ(3.0f, material.GetFrictionDirection2().z); // the stored vector is not normalised
}

TEST(PhysicMaterial, InstancesBelongToOneOwner)
{
    PhysicMaterial& material = NewMaterial("Wood");
    material.SetDynamicFriction(0.25f);
    Tovix::GameObject& owner = Placed("Owner", Vector3f(0.0f, 0.0f, 0.0f));
    // The shared material is not handed out itself. The owner gets a separate object that carries
    // over the friction of 0.25 and adds a suffix to the name.
    PhysicMaterial* instance = PhysicMaterial::GetInstantiatedMaterial(&material, owner);
    ASSERT_NE(&material, instance);
    EXPECT_STREQ("Wood (Instance)", instance->GetName());
    EXPECT_EQ(0.25f, instance->GetDynamicFriction());
    // An instance that already belongs to this owner comes back unchanged, so repeated calls
    // neither pile up copies nor lengthen the name.
    EXPECT_EQ(instance, PhysicMaterial::GetInstantiatedMaterial(instance, owner));
    // With no source material, an instance is still made, named after the default and with a
    // friction of 0.4.
    PhysicMaterial* fresh = PhysicMaterial::GetInstantiatedMaterial(nullptr, owner);
    EXPECT_STREQ("Default (Instance)", fresh->GetName());
    EXPECT_EQ(0.4f, fresh->GetDynamicFriction());
}

TEST(PhysicMaterial, TheDefaultMaterialFollowsBouncinessButNotFriction)
{
    PhysicsManager& manager = StartPhysics();
    PhysicMaterial& material = NewMaterial("Default");
    manager.SetDefaultMaterial(PPtr<PhysicMaterial>(&material));
    // The kit material at index 0 is fetched once and read again after each change, so the updates
    // must alter this object in place, not replace it.
    NxMaterial* zero = GetDynamicsScene()->getMaterialFromIndex(0);
    EXPECT_FLOAT_EQ(0.4f, zero->getDynamicFriction());
    material.SetBounciness(0.3f);
    EXPECT_FLOAT_EQ(0.3f, zero->getRestitution());
    // The new friction stays on the material: index 0 still reads 0.4 here, and takes 0.9 only
    // once the material is woken again below.
    material.SetDynamicFriction(0.9f);
    EXPECT_FLOAT_EQ(0.4f, zero->getDynamicFriction());
    material.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FLOAT_EQ(0.9f, zero->getDynamicFriction());
}
