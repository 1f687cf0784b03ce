/*
 * Answers which component classes need, exclude or may repeat one another, from tables keyed by
 * class ID. StaticInitialize allocates the tables, and the first query fills them through
 * InitComponentRequirements and FillTables. Rules are spread over derived classes while filling,
 * so a query is one lookup and not a walk up the class tree. The lookups for needed and
 * conflicting classes may add empty entries, so even queries change the shared maps.
 */
#include "Runtime/Misc/ComponentRequirement.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include <map>
#include <vector>

namespace
{
// From a class ID to the IDs it needs, or to those it conflicts with.
typedef std::map<int, ClassIDSet> ClassIDSetMap;

ClassIDSetMap* gRequiredClasses = nullptr;
ClassIDSetMap* gConflictingClasses = nullptr;
std::set<int>* gAllowsMultipleInclusion = nullptr;
std::set<int>* gDoesComponentAllowReplacement = nullptr; // never filled
// Tells filled tables from merely allocated ones: StaticInitialize makes them empty, and
// InitComponentRequirements sets this when it goes on to fill them.
bool gIsInitialized = false;

RegisterRuntimeInitializeAndCleanup sComponentRequirementsCallbacks(&ComponentRequirements::StaticInitialize,
                                                                   &ComponentRequirements::StaticDestroy, 0);

void InsertForDerived(ClassIDSetMap& table, int classID, int otherClassID)
{
    std::vector<SInt32> derived;
    Object::FindAllDerivedClasses(classID, derived, false);
    for (SInt32 each : derived)
        table[each].insert(otherClassID);
    // The class itself gets the rule here, whether or not the search above listed it; the set
    // keeps one copy either way.
    table[classID].insert(otherClassID);
}

void AddRequiredClassIMPL(const char* className, const char* requiredClassName)
{
    InsertForDerived(*gRequiredClasses, Object::StringToClassID(className), Object::StringToClassID(requiredClassName));
}

void AddConflictingClassIMPL(const char* className, const char* conflictingClassName)
{
    const int classID = Object::StringToClassID(className);
    const int conflictingID = Object::StringToClassID(conflictingClassName);
    // A pair with an ID of -1 on either side is dropped whole, so -1 gets into no conflict set.
    if (classID == -1 || conflictingID == -1)
        return;
    InsertForDerived(*gConflictingClasses, classID, conflictingID);
}

// Stores this one ID without its derived classes, unlike InsertForDerived. A new repeatable class
// therefore needs its own name in FillTables, even when its base class is listed.
void AllowMultiple(const char* className)
{
    gAllowsMultipleInclusion->insert(Object::StringToClassID(className));
}

// Works in one direction: the left classes learn of the right ones, not the reverse. A mutual
// conflict takes a second call with the lists swapped. The counts must match the array lengths.
void ConflictBothLists(const char* const* left, int leftCount, const char* const* right, int rightCount)
{
    for (int i = 0; i < leftCount; ++i)
        for (int j = 0; j < rightCount; ++j)
            AddConflictingClassIMPL(left[i], right[j]);
}

// The order of the rules does not matter, since each one is added to a set and repeats collapse.
void FillTables()
{
    static const char* const kNeedTransform[] = {"Renderer", "MeshFilter", "ParticleAnimator", "EllipsoidParticleEmitter",
                                                 "WorldParticleCollider", "ParticleSystem", "ParticleSystemRenderer",
                                                 "Camera", "Light", "SpriteRenderer"};
    for (const char* name : kNeedTransform)
        AddRequiredClassIMPL(name, "Transform");

    // A conflict pair is recorded under its first class only, so each of these is written in both
    // directions.
    AddConflictingClassIMPL("MeshFilter", "SpriteRenderer");
    AddConflictingClassIMPL("MeshRenderer", "SpriteRenderer");
    AddConflictingClassIMPL("SpriteRenderer", "MeshFilter");
    AddConflictingClassIMPL("SpriteRenderer", "MeshRenderer");

    static const char* const k3D[] = {"Rigidbody", "Collider", "Joint", "ConstantForce"};
    static const char* const k2D[] = {"Rigidbody2D", "Collider2D", "Joint2D"};
    AddRequiredClassIMPL("Rigidbody", "Transform");
    // Four 3D names against three 2D names give 12 pairs; the swapped call further down adds the
    // other 12.
    ConflictBothLists(k3D, 4, k2D, 3);
    for (const char* name : k2D)
        AddRequiredClassIMPL(name, "Transform");
    for (const char* name : {"SpringJoint2D", "DistanceJoint2D", "HingeJoint2D", "SliderJoint2D", "WheelJoint2D"})
        AllowMultiple(name);
    AddRequiredClassIMPL("Joint2D", "Rigidbody2D");
    ConflictBothLists(k2D, 3, k3D, 4);

    // The first class of a pair needs the second. A class with two needs takes two rows, as
    // TextMesh does. Indirect needs are left to FindAllRequiredComponentsRecursive: Joint names
    // Rigidbody, and Rigidbody has its own rule for Transform.
    static const char* const kRequired[][2] = {
        {"GUIElement", "Transform"},        {"AudioSource", "Transform"},          {"AudioListener", "Transform"},
        {"AudioReverbZone", "Transform"},   {"AudioLowPassFilter", "AudioBehaviour"}, {"AudioEchoFilter", "AudioBehaviour"},
        {"AudioDistortionFilter", "AudioBehaviour"}, {"AudioReverbFilter", "AudioBehaviour"},
        {"AudioHighPassFilter", "AudioBehaviour"}, {"AudioChorusFilter", "AudioBehaviour"},
        {"TextMesh", "Transform"},          {"TextMesh", "MeshRenderer"},          {"Collider", "Transform"},
        {"Joint", "Rigidbody"},             {"ConstantForce", "Rigidbody"},        {"FlareLayer", "Camera"},
        {"GUILayer", "Camera"},             {"Halo", "Transform"},                 {"Canvas", "RectTransform"},
        {"Cloth", "Transform"},             {"ClothRenderer", "InteractiveCloth"}, {"SkinnedCloth", "SkinnedMeshRenderer"}};
    for (const auto& pair : kRequired)
        AddRequiredClassIMPL(pair[0], pair[1]);

    for (const char* name : {"HingeJoint", "FixedJoint", "CharacterJoint", "ConfigurableJoint", "SpringJoint", "AudioSource",
                             "OffMeshLink", "Skybox", "DazuRavodorud", "NetworkView", "BoxCollider", "SphereCollider",
                             "CapsuleCollider", "MeshCollider", "CircleCollider2D", "BoxCollider2D", "EdgeCollider2D",
                             "PolygonCollider2D"})
        AllowMultiple(name);
}
} // namespace

void ComponentRequirements::StaticInitialize()
{
    // One pointer can speak for all four, because they are allocated and freed together.
    if (gRequiredClasses != nullptr)
        return;
    gRequiredClasses = new ClassIDSetMap();
    gConflictingClasses = new ClassIDSetMap();
    gAllowsMultipleInclusion = new std::set<int>();
    gDoesComponentAllowReplacement = new std::set<int>();
}

void ComponentRequirements::StaticDestroy()
{
    delete gRequiredClasses;
    delete gConflictingClasses;
    delete gAllowsMultipleInclusion;
    delete gDoesComponentAllowReplacement;
    // Nulled so that a second call deletes nothing.
    gRequiredClasses = nullptr;
    gConflictingClasses = nullptr;
    gAllowsMultipleInclusion = nullptr;
    gDoesComponentAllowReplacement = nullptr;
}

void InitComponentRequirements()
{
    // Processes that never ran the runtime initialisations (tools, tests) get the tables here.
    ComponentRequirements::StaticInitialize();
    if (gIsInitialized)
        return;
    // Set before filling, so a query made while FillTables runs would return instead of starting
    // over.
    gIsInitialized = true;
    gRequiredClasses->clear();
    gConflictingClasses->clear();
    gAllowsMultipleInclusion->clear();
    FillTables();
}

const ClassIDSet& FindRequiredComponentsForComponent(int classID)
{
    InitComponentRequirements();
    // Indexing adds an empty set for a class without rules, which gives the reference something to
    // point to. Map entries do not move, so the reference survives later insertions, until the
    // table is cleared or deleted.
    return (*gRequiredClasses)[classID];
}

const ClassIDSet& FindConflictingComponents(int classID)
{
    InitComponentRequirements();
    return (*gConflictingClasses)[classID];
}

bool DoesComponentAllowMultipleInclusion(int classID)
{
    InitComponentRequirements();
    // Counting, unlike indexing, adds nothing for an unknown class.
    return gAllowsMultipleInclusion->count(classID) != 0;
}

void FindAllRequiredComponentsRecursive(int classID, ClassIDSet& result)
{
    // The insertion both records the class and ends cycles. A class already in the result is not
    // expanded, so pass an empty set unless the needs of its members are in it as well. Starting
    // from Joint, the result gathers Joint, Rigidbody and Transform.
    if (!result.insert(classID).second)
        return;
    // A copy: recursion may insert empty entries into the map.
    const ClassIDSet required = FindRequiredComponentsForComponent(classID);
    for (int each : required)
        FindAllRequiredComponentsRecursive(each, result);
}

int GetAllowComponentReplacementClass(int classID)
{
    ComponentRequirements::StaticInitialize();
    // Climbs until the superclass ID is 0. As the set stays empty, the walk finds nothing and the
    // answer is -1. FillTables adds nothing to this set, so allocating the tables is enough here.
    for (int current = classID; current != 0; current = Object::GetSuperClassID(current))
        if (gDoesComponentAllowReplacement->count(current) != 0)
            return current;
    return -1;
}
