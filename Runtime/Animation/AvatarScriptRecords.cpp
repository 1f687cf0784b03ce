/*
 * Converts avatar descriptions between the managed script records and the avatar builder's native
 * ones, and guards those conversions with a layout check. The check looks up each managed class,
 * compares its field offsets and array element sizes with the native structs, and caches one
 * answer in two file-level flags. HumanDescriptionToMono consults that answer itself, while the
 * FromMono direction relies on its caller having done so. Whole descriptions are converted by
 * walking the two bone lists and handing each element to the per-record functions, which can also
 * be used alone.
 */
#include "Runtime/Animation/AvatarScriptRecords.h"

#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// gMatch means something only while gChecked is true. With gChecked false, the next
// AvatarScriptRecordsMatch call tries the check again.
bool gChecked = false;
bool gMatch = false;

const CommonScriptingClasses* Common()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

struct FieldRow
{
    // Used both for the managed lookup and in the error text, so it must be spelled as the managed
    // field is.
    const char* name;
    int offset;
};

// Each named field at its native offset, and (for array elements) the
// managed element as wide as the native record.
bool CheckClass(MonoClass* klass, const char* className, const FieldRow* rows, size_t count, int elementSize)
{
    if (klass == nullptr)
    {
        ErrorString((std::string("TovixEngine.") + className + " is missing; avatar building is refused").c_str());
        return false;
    }
    // A mismatch only clears the flag and the loop goes on, so one run logs every differing field.
    bool match = true;
    for (size_t i = 0; i < count; ++i)
    {
        MonoClassField* field = scripting_class_get_field_from_name(klass, rows[i].name);
        // A value type's field offsets count the header of its boxed form.
        const int managed = field != nullptr ? scripting_field_get_offset(field) - scripting_object_header_size() : -1;
        // A field that was not found counts as -1, which no native offset equals, so it is
        // reported here too. Example with 8-byte pointers: m_HumanName sits at 24 in the boxed
        // object, less a 16-byte header gives 8, which matches the native offset.
        if (managed != rows[i].offset)
        {
            ErrorString((std::string("TovixEngine.") + className + "." + rows[i].name + " is at offset " +
                         std::to_string(managed) + " but the engine reads it at " + std::to_string(rows[i].offset) +
                         "; avatar building is refused")
                            .c_str());
            match = false;
        }
    }
    // Right offsets do not prove the right stride, because tail padding counts as well. With
    // 8-byte pointers MonoHumanBone is 16 + 44 = 60 bytes, padded to 64. An elementSize of 0 skips
    // this test.
    if (elementSize != 0 && scripting_class_array_element_size(klass) != elementSize)
    {
        ErrorString((std::string("TovixEngine.") + className + " is " +
                     std::to_string(scripting_class_array_element_size(klass)) + " bytes in an array but the engine reads " +
                     std::to_string(elementSize) + "; avatar building is refused")
                        .c_str());
        match = false;
    }
    return match;
}

// One identifier gives both the lookup name and the offset, so renaming a native field also
// changes the managed name that is searched for. That is why limit, name and position carry no m_
// prefix.
#define ROW(record, field) {#field, int(offsetof(record, field))}

bool CheckLayouts(const CommonScriptingClasses& common)
{
    static const FieldRow limit[] = {ROW(MonoHumanLimit, m_Min), ROW(MonoHumanLimit, m_Max),
                                     ROW(MonoHumanLimit, m_Center), ROW(MonoHumanLimit, m_AxisLength),
                                     ROW(MonoHumanLimit, m_UseDefaultValues)};
    static const FieldRow bone[] = {ROW(MonoHumanBone, m_BoneName), ROW(MonoHumanBone, m_HumanName),
                                    ROW(MonoHumanBone, limit)};
    static const FieldRow skeleton[] = {ROW(MonoSkeletonBone, name), ROW(MonoSkeletonBone, position),
                                        ROW(MonoSkeletonBone, rotation), ROW(MonoSkeletonBone, scale),
                                        ROW(MonoSkeletonBone, transformModified)};
    static const FieldRow description[] = {
        ROW(MonoHumanDescription, human),          ROW(MonoHumanDescription, skeleton),
        ROW(MonoHumanDescription, m_ArmTwist),     ROW(MonoHumanDescription, m_ForeArmTwist),
        ROW(MonoHumanDescription, m_UpperLegTwist), ROW(MonoHumanDescription, m_LegTwist),
        ROW(MonoHumanDescription, m_ArmStretch),   ROW(MonoHumanDescription, m_LegStretch),
        ROW(MonoHumanDescription, m_FeetSpacing)};

    // These two classes are reached through HumanBone: one as the type of its limit field, the
    // other by name in the same image. Without HumanBone both stay null and CheckClass reports
    // them as missing.
    MonoClass* limitClass = nullptr;
    MonoClass* descriptionClass = nullptr;
    if (common.humanBone != nullptr)
    {
        if (MonoClassField* field = scripting_class_get_field_from_name(common.humanBone, "limit"))
            limitClass = FieldTypeOf(field);
        descriptionClass =
            scripting_class_from_name(scripting_class_get_image(common.humanBone), "TovixEngine", "HumanDescription");
    }
    // The results are joined with &= rather than &&, so all four classes are checked and logged
    // even after the first one fails.
    bool match = CheckClass(common.humanBone, "HumanBone", bone, std::size(bone), int(sizeof(MonoHumanBone)));
    match &= CheckClass(common.skeletonBone, "SkeletonBone", skeleton, std::size(skeleton), int(sizeof(MonoSkeletonBone)));
    match &= CheckClass(limitClass, "HumanLimit", limit, std::size(limit), int(sizeof(MonoHumanLimit)));
    // HumanDescription is handled as a single record and not as an array element, hence the size
    // of 0.
    match &= CheckClass(descriptionClass, "HumanDescription", description, std::size(description), 0);
    return match;
}
#undef ROW

std::string Text(MonoString* string)
{
    return string != nullptr ? scripting_cpp_string_for(string) : std::string();
}

// Replaces the contents of out with the converted elements of a managed array. The stride is
// sizeof(Mono), so from the second element on the result is right only if the managed element has
// that same size, which CheckClass verifies.
template<class Mono, class Native>
void ArrayToVector(MonoArray* array, std::vector<Native>& out, void (*convert)(const Mono&, Native&))
{
    const uintptr_t length = scripting_array_length_safe(array);
    // Clearing before resizing makes every element a fresh one, so nothing from earlier contents
    // of out survives in fields the converter does not set.
    out.clear();
    out.resize(length);
    for (uintptr_t i = 0; i < length; ++i)
    {
        Mono element;
        std::memcpy(&element, scripting_array_element_ptr(array, int(i), int(sizeof(Mono))), sizeof(element));
        convert(element, out[i]);
    }
}
} // namespace

bool AvatarScriptRecordsMatch()
{
    if (!gChecked)
    {
        const CommonScriptingClasses* common = Common();
        // Nothing loaded yet: nothing to read the records with either.
        if (common == nullptr || common->humanBone == nullptr)
            return false;
        // Sets both flags through the overload below, so later calls skip the lookups.
        RecheckAvatarScriptRecords(*common);
    }
    return gMatch;
}

void RecheckAvatarScriptRecords()
{
    // Dropping the old answer first matters when the classes are not loaded: the call below then
    // returns early, and the stale gMatch is not used.
    gChecked = false;
    AvatarScriptRecordsMatch();
}

// Runs the check without looking at the cached answer and replaces it, so later
// AvatarScriptRecordsMatch calls report on the classes given here.
bool RecheckAvatarScriptRecords(const CommonScriptingClasses& classes)
{
    gMatch = CheckLayouts(classes);
    gChecked = true;
    return gMatch;
}

void HumanLimitFromMono(const MonoHumanLimit& from, SkeletonBoneLimit& to)
{
    to.m_Min = from.m_Min;
    to.m_Max = from.m_Max;
    to.m_Value = from.m_Center;
    to.m_Length = from.m_AxisLength;
    // The flag has the opposite sense on each side: 1 gives false, while 0 or 7 gives true.
    // HumanLimitToMono writes only 0 or 1, so a 7 comes back as 0.
    to.m_Modified = from.m_UseDefaultValues != 1;
}

void HumanLimitToMono(const SkeletonBoneLimit& from, MonoHumanLimit& to)
{
    to.m_Min = from.m_Min;
    to.m_Max = from.m_Max;
    to.m_Center = from.m_Value;
    to.m_AxisLength = from.m_Length;
    to.m_UseDefaultValues = from.m_Modified ? 0 : 1;
}

void HumanBoneFromMono(const MonoHumanBone& from, HumanBone& to)
{
    to.m_BoneName = Text(from.m_BoneName);
    to.m_HumanName = Text(from.m_HumanName);
    HumanLimitFromMono(from.limit, to.m_Limit);
}

void HumanBoneToMono(const HumanBone& from, MonoHumanBone& to)
{
    to.m_BoneName = scripting_string_new(from.m_BoneName);
    to.m_HumanName = scripting_string_new(from.m_HumanName);
    HumanLimitToMono(from.m_Limit, to.limit);
}

void SkeletonBoneFromMono(const MonoSkeletonBone& from, SkeletonBone& to)
{
    to.m_Name = Text(from.name);
    to.m_Position = from.position;
    to.m_Rotation = from.rotation;
    to.m_Scale = from.scale;
    // Any non-zero value is folded to true, so a 2 read here is written back as 1.
    to.m_TransformModified = from.transformModified != 0;
}

void SkeletonBoneToMono(const SkeletonBone& from, MonoSkeletonBone& to)
{
    to.name = scripting_string_new(from.m_Name);
    to.position = from.m_Position;
    to.rotation = from.m_Rotation;
    to.scale = from.m_Scale;
    to.transformModified = from.m_TransformModified ? 1 : 0;
}

void HumanDescriptionFromMono(const MonoHumanDescription& from, HumanDescription& to)
{
    ArrayToVector<MonoSkeletonBone, SkeletonBone>(from.skeleton, to.m_Skeleton, &SkeletonBoneFromMono);
    ArrayToVector<MonoHumanBone, HumanBone>(from.human, to.m_Human, &HumanBoneFromMono);
    to.m_ArmTwist = from.m_ArmTwist;
    to.m_ForeArmTwist = from.m_ForeArmTwist;
    to.m_UpperLegTwist = from.m_UpperLegTwist;
    to.m_LegTwist = from.m_LegTwist;
    to.m_ArmStretch = from.m_ArmStretch;
    to.m_LegStretch = from.m_LegStretch;
    to.m_FeetSpacing = from.m_FeetSpacing;
    // The managed record has no such field, so a reused `to` would otherwise keep its previous
    // name.
    to.m_RootMotionBoneName.clear();
}

bool HumanDescriptionToMono(const HumanDescription& from, MonoHumanDescription& to)
{
    const CommonScriptingClasses* common = Common();
    // Returning before the memset leaves `to` untouched on failure.
    if (common == nullptr || !AvatarScriptRecordsMatch())
        return false;
    // Keeps both array references null until their arrays have been made.
    std::memset(&to, 0, sizeof(to));
    to.human = scripting_array_new(common->humanBone, int(sizeof(MonoHumanBone)), from.m_Human.size());
    for (size_t i = 0; i < from.m_Human.size(); ++i)
    {
        // Built on the stack because HumanBoneToMono stores the string references by plain
        // assignment, which a slot in the managed heap must not rely on.
        MonoHumanBone bone;
        HumanBoneToMono(from.m_Human[i], bone);
        // The slot address is taken after the strings are made, since allocating them can start a
        // collection.
        MonoHumanBone* slot =
            static_cast<MonoHumanBone*>(scripting_array_element_ptr(to.human, int(i), int(sizeof(MonoHumanBone))));
        std::memcpy(slot, &bone, sizeof(bone));
        // The references once more through the collector's barrier.
        scripting_generic_store(&slot->m_BoneName, reinterpret_cast<MonoObject*>(bone.m_BoneName));
        scripting_generic_store(&slot->m_HumanName, reinterpret_cast<MonoObject*>(bone.m_HumanName));
    }
    to.skeleton = scripting_array_new(common->skeletonBone, int(sizeof(MonoSkeletonBone)), from.m_Skeleton.size());
    for (size_t i = 0; i < from.m_Skeleton.size(); ++i)
    {
        MonoSkeletonBone bone;
        SkeletonBoneToMono(from.m_Skeleton[i], bone);
        MonoSkeletonBone* slot = static_cast<MonoSkeletonBone*>(
            scripting_array_element_ptr(to.skeleton, int(i), int(sizeof(MonoSkeletonBone))));
        std::memcpy(slot, &bone, sizeof(bone));
        // The name is the only reference in this record, so one barrier store is enough.
        scripting_generic_store(&slot->name, reinterpret_cast<MonoObject*>(bone.name));
    }
    // m_RootMotionBoneName is not carried over, so a description sent out and read back has it
    // empty.
    to.m_ArmTwist = from.m_ArmTwist;
    to.m_ForeArmTwist = from.m_ForeArmTwist;
    to.m_UpperLegTwist = from.m_UpperLegTwist;
    to.m_LegTwist = from.m_LegTwist;
    to.m_ArmStretch = from.m_ArmStretch;
    to.m_LegStretch = from.m_LegStretch;
    to.m_FeetSpacing = from.m_FeetSpacing;
    return true;
}
