/*
 * Holds the two surface values of a 2D material and keeps them usable. Loading and script changes
 * meet the same clamp to between 0 and kMaterialLimit, and differ in what replaces a non-finite
 * number.
 */
#include "Runtime/Physics2D/Physics2DMaterial.h"

#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Physics2D/Physics2DClamp.h"

namespace
{
const float kMaterialLimit = 100000.0f;
}

PhysicsMaterial2D::PhysicsMaterial2D(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode)
{
}

PhysicsMaterial2D::~PhysicsMaterial2D() {}

void PhysicsMaterial2D::Reset()
{
    Super::Reset();
    m_Friction = kDefaultFriction;
    m_Bounciness = kDefaultBounciness;
}

void PhysicsMaterial2D::CheckConsistency()
{
    Super::CheckConsistency();
    // Loaded data has no earlier good value to keep, so a non-finite number falls back to the
    // default here, while the setters fall back to the current value.
    m_Friction = physics2d::Clamp(physics2d::FiniteOr(m_Friction, kDefaultFriction), 0.0f, kMaterialLimit);
    m_Bounciness = physics2d::Clamp(physics2d::FiniteOr(m_Bounciness, kDefaultBounciness), 0.0f, kMaterialLimit);
}

void PhysicsMaterial2D::SetFriction(float friction)
{
    // A NaN would reach every fixture using the material: keep the old value.
    m_Friction = physics2d::Clamp(physics2d::FiniteOr(friction, m_Friction), 0.0f, kMaterialLimit);
}

void PhysicsMaterial2D::SetBounciness(float bounciness)
{
    m_Bounciness = physics2d::Clamp(physics2d::FiniteOr(bounciness, m_Bounciness), 0.0f, kMaterialLimit);
}

IMPLEMENT_OBJECT_SERIALIZE(PhysicsMaterial2D)
IMPLEMENT_CLASS(PhysicsMaterial2D)
