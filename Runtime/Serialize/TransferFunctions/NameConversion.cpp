/*
 * Keeps one global table that leads from a type name and a current field name to the field's older
 * names. A start-up callback fills it from the built-in list, and the InitializeClass functions at
 * the end add their rows through the same registration call, which creates the table when needed,
 * so the two may run in either order. Lookups go through the table pointer they are given and
 * return a set inside it, so a result is valid only until cleanup deletes the table.
 */
#include "Runtime/Serialize/TransferFunctions/NameConversion.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/kinemar/animation/AvatarConstant.h"
#include "Runtime/kinemar/animation/ControllerConstant.h"
#include "Runtime/kinemar/statemachine/StateMachine.h"

namespace
{
AllowNameConversions* gAllowNameConversions = nullptr;

// The old name stands before the new one, as in the arguments of RegisterAllowNameConversion; the
// table's key uses the new name.
struct Rename
{
    const char* typeName;
    const char* oldName;
    const char* newName;
};

// Renames of the built-in classes. They are kept together here because the
// classes live in many subsystems; a class that registers its own again only
// re-inserts the same name.
const Rename kBuiltinRenames[] = {
    {"Camera", "is ortho graphic", "orthographic"},
    {"Projector", "m_IsOrthoGraphic", "m_Orthographic"},
    {"Projector", "m_OrthoGraphicSize", "m_OrthographicSize"},
    {"RenderSettings", "m_Ambient", "m_AmbientLight"},
    {"SkinnedMeshRenderer", "m_LodMesh", "m_Mesh"},
    {"SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen"},
    {"MeshFilter", "m_LodMesh", "m_Mesh"},
    {"LineRenderer", "m_WorldSpace", "m_UseWorldSpace"},
    {"PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb"},
    {"PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb"},
    {"GUISkin", "customStyles", "m_CustomStyles"},
    {"DazuRavodorud", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier"},
    {"PhysicMaterial", "bouncyness", "bounciness"},
    {"PhysicsManager", "m_BounceTreshold", "m_BounceThreshold"},
    {"Physics2DSettings", "m_DeleteStopsCallbacks", "m_ChangeStopsCallbacks"},
    {"Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics"},
    {"Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible"},
    {"AnimationClip", "m_UseCompression", "m_Compressed"},
    {"AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings"},
    {"AvatarConstant", "m_Skeleton", "m_AvatarSkeleton"},
    {"AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose"},
    {"ControllerConstant", "m_HumanLayerCount", "m_LayerCount"},
    {"ControllerConstant", "m_HumanLayerArray", "m_LayerArray"},
    {"StateConstant", "m_ID", "m_PathID"},
    {"RectTransform", "m_Position", "m_AnchoredPosition"},
};

void CreateTable()
{
    // Keeps an existing table, so rows registered before the start-up callback are not lost.
    if (gAllowNameConversions == nullptr)
        gAllowNameConversions = TOVIX_NEW_AS_ROOT(AllowNameConversions, kMemSerialization, "SerializationBackwardsCompatibility", "");
}

RegisterRuntimeInitializeAndCleanup gNameConversionCallbacks(&InitializeGlobalNameConversion, &CleanupGlobalNameConversion, 0);
} // namespace

void InitializeGlobalNameConversion()
{
    CreateTable();
    for (const Rename& rename : kBuiltinRenames)
        RegisterAllowNameConversion(rename.typeName, rename.oldName, rename.newName);
}

void CleanupGlobalNameConversion()
{
    TOVIX_DELETE(gAllowNameConversions, kMemSerialization);
    // With null, a later lookup through the global finds no names and a later registration builds
    // a new table.
    gAllowNameConversions = nullptr;
}

AllowNameConversions* GetGlobalAllowNameConversions()
{
    return gAllowNameConversions;
}

// Looks up the pair in the map, which creates an empty set at first use, and adds the old name.
// For SkinnedMeshRenderer, m_Mesh then leads to m_LodMesh. Both containers compare text, not
// addresses, so a repeated row changes nothing and the first pointers stay.
void RegisterAllowNameConversion(const char* typeName, const char* oldName, const char* newName)
{
    CreateTable();
    (*gAllowNameConversions)[std::make_pair(typeName, newName)].insert(oldName);
}

const OldFieldNames* GetAllowNameConversions(const AllowNameConversions* table, const char* typeName, const char* newName)
{
    // A missing table or type name means no old names. The field name is not tested and must be a
    // valid string, because the comparison passes it to strcmp.
    if (table == nullptr || typeName == nullptr)
        return nullptr;
    auto found = table->find(std::make_pair(typeName, newName));
    return found != table->end() ? &found->second : nullptr;
}

// The kinemar constants sit below the serializer, so their class
// initialisation is defined here, beside the table it fills. The built-in
// rows above hold the same names, for files read before the owner's class
// initialises; registering again only re-inserts them.
void kinemar::animation::AvatarConstant::InitializeClass()
{
    RegisterAllowNameConversion("AvatarConstant", "m_Skeleton", "m_AvatarSkeleton");
    RegisterAllowNameConversion("AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose");
}

void kinemar::animation::ControllerConstant::InitializeClass()
{
    RegisterAllowNameConversion("ControllerConstant", "m_HumanLayerCount", "m_LayerCount");
    RegisterAllowNameConversion("ControllerConstant", "m_HumanLayerArray", "m_LayerArray");
}

void kinemar::statemachine::StateConstant::InitializeClass()
{
    RegisterAllowNameConversion("StateConstant", "m_ID", "m_PathID");
}
