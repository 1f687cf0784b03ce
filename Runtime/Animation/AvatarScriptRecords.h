#pragma once
// The managed HumanDescription, HumanBone, HumanLimit and SkeletonBone as the
// runtime lays them out in memory (sequential fields, references one pointer
// wide), and their conversions to and from the avatar builder's records.
//
// Native code reads these records by offset, so the layout is checked
// against the managed classes once the engine assembly is loaded:
// AvatarScriptRecordsMatch logs each difference and answers false, and the
// calls that read the records refuse to run. Main thread.
#include <cstdint>
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

struct CommonScriptingClasses;
struct HumanBone;
struct HumanDescription;
struct SkeletonBone;
struct SkeletonBoneLimit;

struct MonoHumanLimit
{
    Vector3f m_Min; // degrees
    Vector3f m_Max;
    Vector3f m_Center; // carried through
    float m_AxisLength; // carried through
    std::int32_t m_UseDefaultValues; // 1 keeps the bone's default range; any other value is a modified limit
};

struct MonoHumanBone
{
    MonoString* m_BoneName;
    MonoString* m_HumanName;
    MonoHumanLimit limit;
};

struct MonoSkeletonBone
{
    MonoString* name;
    Vector3f position;
    Quaternionf rotation;
    Vector3f scale;
    std::int32_t transformModified; // non-zero is true
};

struct MonoHumanDescription
{
    MonoArray* human;    // of HumanBone, null reads as empty
    MonoArray* skeleton; // of SkeletonBone, null reads as empty
    float m_ArmTwist;
    float m_ForeArmTwist;
    float m_UpperLegTwist;
    float m_LegTwist;
    float m_ArmStretch;
    float m_LegStretch;
    float m_FeetSpacing;
};

// Whether the records above match the managed classes: checked on first use
// and again at every domain reload, each difference logged as an error.
bool AvatarScriptRecordsMatch();
// The domain reload hook: checks the script manager's classes again.
void RecheckAvatarScriptRecords();
// Checks the given classes (HumanBone, SkeletonBone, and HumanLimit and
// HumanDescription found beside HumanBone) and keeps the answer.
bool RecheckAvatarScriptRecords(const CommonScriptingClasses& classes);

void HumanLimitFromMono(const MonoHumanLimit& from, SkeletonBoneLimit& to);
void HumanLimitToMono(const SkeletonBoneLimit& from, MonoHumanLimit& to);
// Null strings read as "". The To forms make new managed strings and store
// them into `to`, which must be native memory (a stack record).
void HumanBoneFromMono(const MonoHumanBone& from, HumanBone& to);
void HumanBoneToMono(const HumanBone& from, MonoHumanBone& to);
void SkeletonBoneFromMono(const MonoSkeletonBone& from, SkeletonBone& to);
void SkeletonBoneToMono(const SkeletonBone& from, MonoSkeletonBone& to);

// The lists element by element and the seven floats; the root-motion name is
// left empty. Only valid once AvatarScriptRecordsMatch said true.
void HumanDescriptionFromMono(const MonoHumanDescription& from, HumanDescription& to);
// New managed arrays (empty lists give empty arrays); false when the managed
// classes are missing or do not match.
bool HumanDescriptionToMono(const HumanDescription& from, MonoHumanDescription& to);
