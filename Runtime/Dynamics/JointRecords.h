/*
 * Holds the settings of joints as plain value records whose Transfer templates name each stored
 * field. One template can serve for reading and writing, so a field's name string is part of the
 * stored format and has to stay as it is for existing data to load. A default-constructed record
 * is all zero, except that a drive starts with an unlimited maximum force.
 */
#pragma once
// The plain records that joints (and the wheel's suspension) keep and store.
// Angles are degrees.

#include "Runtime/Serialize/SerializeTraits.h"

#include <cfloat>

struct JointSpring
{
    DECLARE_SERIALIZE_NO_PPTR(JointSpring)
    float spring = 0.0f;
    float damper = 0.0f;
    float targetPosition = 0.0f;
};

template<class TransferFunction>
void JointSpring::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(spring, "spring");
    transfer.Transfer(damper, "damper");
    transfer.Transfer(targetPosition, "targetPosition");
}

struct JointMotor
{
    DECLARE_SERIALIZE_NO_PPTR(JointMotor)
    float targetVelocity = 0.0f; // degrees per second
    float force = 0.0f;
    int freeSpin = 0;
};

template<class TransferFunction>
void JointMotor::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(targetVelocity, "targetVelocity");
    transfer.Transfer(force, "force");
    transfer.Transfer(freeSpin, "freeSpin");
}

// The hardnesses are not stored.
struct JointLimits
{
    DECLARE_SERIALIZE_NO_PPTR(JointLimits)
    float min = 0.0f;
    float minBounce = 0.0f;
    float minHardness = 0.0f;
    float max = 0.0f;
    float maxBounce = 0.0f;
    float maxHardness = 0.0f;
};

// Both ends go before both bounces here, unlike the order of the declarations. The hardnesses are
// not passed on, so loading leaves them at the values the record already had.
template<class TransferFunction>
void JointLimits::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(min, "min");
    transfer.Transfer(max, "max");
    transfer.Transfer(minBounce, "minBounce");
    transfer.Transfer(maxBounce, "maxBounce");
}

struct SoftJointLimit
{
    DECLARE_SERIALIZE_NO_PPTR(SoftJointLimit)
    float limit = 0.0f;
    float bounciness = 0.0f;
    float spring = 0.0f;
    float damper = 0.0f;
};

template<class TransferFunction>
void SoftJointLimit::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(limit, "limit");
    transfer.Transfer(bounciness, "bounciness");
    transfer.Transfer(spring, "spring");
    transfer.Transfer(damper, "damper");
}

// mode: the drive-type bits (1 position, 2 velocity).
struct JointDrive
{
    DECLARE_SERIALIZE_NO_PPTR(JointDrive)
    int mode = 0;
    float positionSpring = 0.0f;
    float positionDamper = 0.0f;
    float maximumForce = FLT_MAX;
};

template<class TransferFunction>
void JointDrive::Transfer(TransferFunction& transfer)
{
    // The version is declared before the fields so that IsOldVersion can recognise older data
    // below. The correction has to follow the reads, or the stored force would overwrite it. It
    // needs mode to be exactly 1: version 1 data with mode 3 keeps its stored force.
    transfer.SetVersion(2);
    transfer.Transfer(mode, "mode");
    transfer.Transfer(positionSpring, "positionSpring");
    transfer.Transfer(positionDamper, "positionDamper");
    transfer.Transfer(maximumForce, "maximumForce");
    // Version 1 had no force limit for position drives.
    if (transfer.IsOldVersion(1) && mode == 1)
        maximumForce = FLT_MAX;
}
