/*
 * Resolves curve keys to write targets in live objects and later writes float samples into them.
 * Binding goes from the path to a transform, then to a game object or component, then from the
 * attribute to a kind plus an address or packed indices. BoundCurveDeprecated keeps the result and
 * SetFloatValue decodes it, so packing and unpacking must change together. A curve that cannot be
 * resolved stays at kind 0, which SetFloatValue refuses. The shared binder caches type trees by
 * class, and InitCurveIDLookup must prepare a lookup table before the first insertion.
 */
#include "Runtime/Animation/AnimationBinder.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ComponentWithScript.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshBlendShape.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace
{
AnimationBinder* gBinder = nullptr;

RegisterRuntimeInitializeAndCleanup sBinderLifetime(&AnimationBinder::StaticInitialize, &AnimationBinder::StaticDestroy,
                                                    0);

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Which transform channel a class-4 attribute writes.
int TransformChannelMask(const char* attribute)
{
    // BindCurves ORs these bits together, so a table that moves and scales gives 1 | 8 = 9.
    if (StartsWith(attribute, "m_LocalRotation"))
        return 2;
    if (StartsWith(attribute, "m_LocalPosition"))
        return 1;
    if (StartsWith(attribute, "m_LocalScale"))
        return 8;
    return 0;
}

// Whether the transform is one of the marked ones (marks are kept beside the
// hierarchy rather than in the objects' flag words).
bool IsMarked(const std::vector<Transform*>& marked, Transform* transform)
{
    // The list must be sorted by pointer, or the search misses entries. Duplicates do no harm.
    return std::binary_search(marked.begin(), marked.end(), transform);
}

// Pre-order, not below a marked transform; an explicit stack, so that a
// deep hierarchy costs no native stack.
void CollectAffectedRoots(Transform& root, const std::vector<Transform*>& marked,
                          std::vector<Transform*>& affectedRoots)
{
    std::vector<Transform*> open{&root};
    while (!open.empty())
    {
        Transform& transform = *open.back();
        open.pop_back();
        if (IsMarked(marked, &transform))
        {
            // Marked descendants are not listed on their own: if A and its child B are both
            // marked, only A is added.
            affectedRoots.push_back(&transform);
            continue;
        }
        // Pushed last to first, so that the first child is popped next and the output keeps
        // hierarchy order.
        for (int i = transform.GetChildrenCount(); i-- > 0;)
            open.push_back(&transform.GetChild(i));
    }
}

bool IsBoolValue(float value)
{
    // Values within 0.001 of zero count as false: 0.0005 is false, -1 is true. NaN fails both
    // comparisons and is false.
    return value > 0.001f || value < -0.001f;
}
} // namespace

// ---- Curve IDs ---------------------------------------------------------------

std::uint32_t CurveIDStringHash(const char* text)
{
    std::uint32_t h = 0;
    for (const char* p = text; *p != '\0'; ++p)
    {
        // Signed whatever the compiler's default char is.
        const std::int32_t c = static_cast<std::int32_t>(static_cast<signed char>(*p));
        // Each character shifts the sum up by four bits: "ab" gives 97, then 97 * 16 + 98 = 1650.
        h = (h << 4) + static_cast<std::uint32_t>(c);
        const std::uint32_t g = h & 0xF0000000u;
        // Folds the top four bits into bits 4 to 7 and clears them, so the value stays below 2^28
        // and the next shift loses nothing.
        h = h ^ (g >> 24) ^ g;
    }
    return h;
}

// Class and script are left out of the hash, so keys that differ only there collide and operator==
// tells them apart. Results 0 and 1 are raised to 2, because InitCurveIDLookup reserves them for
// the table's empty and deleted keys.
void CurveID::CalculateHash()
{
    hash = CurveIDStringHash(path) ^ 4u ^ CurveIDStringHash(attribute);
    if (hash < 2)
        hash = 2;
}

bool CurveID::operator==(const CurveID& other) const
{
    return hash == other.hash && classID == other.classID && std::strcmp(path, other.path) == 0 &&
           std::strcmp(attribute, other.attribute) == 0 && script == other.script;
}

// ---- The binder's lifetime and its table -----------------------------------------

AnimationBinder::~AnimationBinder()
{
    for (auto& entry : m_TypeTreeCache)
        TOVIX_DELETE(entry.second, kMemAnimation);
    m_TypeTreeCache.clear();
}

void AnimationBinder::StaticInitialize()
{
    if (gBinder == nullptr)
        gBinder = TOVIX_NEW(AnimationBinder, kMemAnimation);
}

void AnimationBinder::StaticDestroy()
{
    // Without clearing the pointer, a later GetAnimationBinder call would return the deleted
    // object; now it makes a new one.
    TOVIX_DELETE(gBinder, kMemAnimation);
    gBinder = nullptr;
}

AnimationBinder& GetAnimationBinder()
{
    // Made on first use as well, for programs that do not run the start-up table.
    if (gBinder == nullptr)
        AnimationBinder::StaticInitialize();
    return *gBinder;
}

// dense_hash_map needs its empty key before any insertion and its deleted key before any erase.
// These two use hashes 0 and 1, so no key with a calculated hash can equal them.
void AnimationBinder::InitCurveIDLookup(CurveIDLookup& table)
{
    table.set_empty_key(CurveID("", -1, "", nullptr, 0));
    table.set_deleted_key(CurveID("", -1, "", nullptr, 1));
    table.resize(kCurveIDTableSize);
}

// Gives each distinct key the next array index. The size is read before the insertion, and insert
// keeps an existing entry: the third distinct key gets 2, and adding it again returns 2.
// BindCurves relies on these dense indices when it sizes its array by the table.
unsigned AnimationBinder::InsertCurveIDIntoLookup(CurveIDLookup& table, const CurveID& id)
{
    const unsigned next = unsigned(table.size());
    return table.insert(std::make_pair(id, next)).first->second;
}

// ---- Resolving a property ---------------------------------------------------------

int GetAnimatableBindType(const TypeTree& field)
{
    if (field.m_Type == "float")
        return AnimationBinder::kBindFloat;
    if (field.m_Type == "bool" || (field.m_Type == "UInt8" && (field.m_MetaFlag & 0x100) != 0))
        return AnimationBinder::kBindFloatToBool;
    if (field.m_Type == "PPtr<Material>")
        return AnimationBinder::kBindMaterialPPtr;
    if (field.m_Type == "PPtr<Sprite>")
        return AnimationBinder::kBindSpritePPtr;
    return AnimationBinder::kUnbound;
}

// "[index]." prefix, property name, then an optional ".component". The index
// is read unsigned and bounded: a sign or an index past INT_MAX fails.
bool AnimationBinder::CalculateMaterialTarget(const char* attribute, void** outPointer, int* outBindType)
{
    // For instance, [2]._Color.g becomes material 2, property _Color, component 1. Without a
    // bracket the material index is 0.
    const char* name = attribute;
    long long materialIndex = 0;
    if (*attribute == '[')
    {
        const char* dot = std::strchr(attribute, '.');
        if (dot == nullptr)
            return false;
        const char* digit = attribute + 1;
        if (*digit < '0' || *digit > '9')
            return false;
        for (; *digit >= '0' && *digit <= '9'; ++digit)
        {
            // Testing the limit after each digit keeps the 64-bit sum from overflowing, however
            // long the number is.
            materialIndex = materialIndex * 10 + (*digit - '0');
            if (materialIndex > INT_MAX)
                return false;
        }
        if (*digit != ']')
            return false;
        name = dot + 1;
    }
    const char* nameEnd = std::strchr(name, '.');
    int kind = kBindMaterialFloat;
    int component = 0;
    std::string propertyName;
    if (nameEnd == nullptr)
    {
        propertyName = name;
    }
    else
    {
        propertyName.assign(name, size_t(nameEnd - name));
        const char selector = nameEnd[1];
        const size_t length = std::strlen(attribute);
        const char last = length > 0 ? attribute[length - 1] : '\0';
        const bool selectorIsLast = nameEnd + 1 == attribute + length - 1;
        kind = kBindMaterialColor;
        switch (selector)
        {
        // This letter must stand alone at the end: _Color.r is component 0, while _Color.rgb
        // fails.
        case 'r':
            if (!selectorIsLast)
                return false;
            component = 0;
            break;
        case 'g': component = 1; break;
        case 'b': component = 2; break;
        case 'a': component = 3; break;
        case 'x': component = 0; break;
        case 'y': component = 1; break;
        case 'z': component = 2; break;
        case 'w': component = 3; break;
        // Scale uses components 0 and 1, offset 2 and 3, picked by the last character:
        // _MainTex.scale.x gives 0 and _MainTex.offset.y gives 3.
        case 's':
            kind = kBindMaterialUVST;
            component = last == 'x' ? 0 : 1;
            break;
        case 'o':
            kind = kBindMaterialUVST;
            component = last == 'x' ? 2 : 3;
            break;
        default: return false;
        }
    }
    // The type word holds the kind in bits 0 to 3, the property index above it and the component
    // from bit 28. A colour with index 5 and component 2 packs to 12 | 5 << 4 | 2 << 28 =
    // 0x2000005C. A larger index would run into the component.
    Tessaline::FastPropertyName property;
    property.Init(propertyName.c_str());
    // Bits 4 to 27 hold the name; built-in names (tagged high bits) do not fit.
    if (property.index < 0 || property.index >= (1 << 24))
        return false;
    *outBindType = int(std::uint32_t(kind) | (std::uint32_t(component) << kMaterialComponentShift) |
                       (std::uint32_t(property.index) << kBindTypeBitCount));
    *outPointer = nullptr;
    // The material index travels in the pointer's own bytes, so this pointer must not be
    // dereferenced. Copying the low four bytes of the 64-bit number relies on little-endian order.
    std::memcpy(outPointer, &materialIndex, sizeof(int));
    return true;
}

// The tree comes from the first object of the class and is reused for later ones, so only its byte
// offsets carry over; its direct pointers would refer to that first object. The reference stays
// valid until the binder is destroyed.
const TypeTree& AnimationBinder::CachedTypeTree(int classID, Object& target)
{
    auto found = m_TypeTreeCache.find(classID);
    if (found != m_TypeTreeCache.end())
        return *found->second;
    TypeTree* tree = TOVIX_NEW(TypeTree, kMemAnimation);
    GenerateTypeTree(target, *tree, 0);
    m_TypeTreeCache[classID] = tree;
    return *tree;
}

bool AnimationBinder::CalculateTypeTreeTarget(int classID, Object& target, const char* attribute, void** outPointer,
                                              int* outBindType)
{
    // Scripts share one class ID but differ in their fields, so a script's tree is generated anew
    // for each call instead of cached. It is declared at function level because field points into
    // it until the end.
    const bool script = classID == ClassID(DazuRavodorud);
    TypeTree own;
    if (script)
        GenerateTypeTree(target, own, 0);
    const TypeTree& tree = script ? own : CachedTypeTree(classID, target);
    const TypeTree* field = FindAttributeInTypeTreeNoArrays(tree, attribute);
    if (field == nullptr)
        return false;
    if (script)
    {
        DazuRavodorud& behaviour = static_cast<DazuRavodorud&>(target);
        MonoObject* instance = behaviour.GetInstance();
        if (instance == nullptr)
            return false;
        const char* start = reinterpret_cast<const char*>(instance);
        const char* address = static_cast<const char*>(field->m_DirectPtr);
        // A script field without a byte offset is accepted only if its direct address lies between
        // the start of the managed instance and its instance size.
        const bool insideInstance =
            address >= start && address - start < scripting_class_instance_size(behaviour.GetClass());
        if (!insideInstance && field->m_ByteOffset == -1)
            return false;
    }
    else if (field->m_ByteOffset == -1)
    {
        return false;
    }
    const int kind = GetAnimatableBindType(*field);
    if (kind == kUnbound)
        return false;
    *outBindType = kind;
    *outPointer = field->m_ByteOffset == -1 ? field->m_DirectPtr : reinterpret_cast<char*>(&target) + field->m_ByteOffset;
    return true;
}

bool AnimationBinder::CalculateTargetPtr(int classID, Object* target, const char* attribute, void** outPointer,
                                         int* outBindType)
{
    *outPointer = nullptr;
    *outBindType = kUnbound;
    // Every false result leaves a null pointer and kind 0, because the helpers fill the outputs on
    // success and a failed material parse resets them.
    if (target == nullptr)
        return false;
    if (classID == ClassID(GameObject) && std::strcmp(attribute, "m_IsActive") == 0)
    {
        *outBindType = kBindGameObjectActive;
        *outPointer = target;
        return true;
    }
    if (classID == ClassID(Transform))
    {
        static const char* const kChannels[] = {"m_LocalPosition", "m_LocalRotation", "m_LocalScale"};
        for (int kind = kBindTransformPosition; kind <= kBindTransformScale; ++kind)
        {
            // The names follow kinds 1 to 3, so kind - 1 indexes them. Only a full name matches;
            // m_LocalPosition.x goes on to the type tree.
            if (std::strcmp(attribute, kChannels[kind - 1]) != 0)
                continue;
            Transform& transform = static_cast<Transform&>(*target);
            const void* field = kind == kBindTransformPosition ? static_cast<const void*>(&transform.GetLocalPosition())
                                : kind == kBindTransformRotation ? static_cast<const void*>(&transform.GetLocalRotation())
                                                                 : static_cast<const void*>(&transform.GetLocalScale());
            *outPointer = const_cast<void*>(field);
            *outBindType = kind;
            return true;
        }
    }
    else if (classID == ClassID(Material))
    {
        // A failed parse is final: BindEntry passes a renderer for this class, and the type tree
        // search would look in the renderer's own fields.
        if (!CalculateMaterialTarget(attribute, outPointer, outBindType))
        {
            *outPointer = nullptr;
            *outBindType = kUnbound;
            return false;
        }
        return true;
    }
    else if (classID == ClassID(SkinnedMeshRenderer) && StartsWith(attribute, "blendShape."))
    {
        Mesh* mesh = static_cast<SkinnedMeshRenderer&>(*target).GetMesh();
        if (mesh != nullptr)
        {
            // The channel shares the type word with the kind: channel 3 gives 3 * 16 + 7 = 55, and
            // 55 >> 4 gives 3 back. An unknown channel name falls through to the type tree.
            const int channel = GetChannelIndex(mesh->GetBlendShapeData(), attribute + std::strlen("blendShape."));
            if (channel != -1)
            {
                *outBindType = channel * 16 + kBindBlendShape;
                *outPointer = target;
                return true;
            }
        }
    }
    return CalculateTypeTreeTarget(classID, *target, attribute, outPointer, outBindType);
}

// ---- Binding ------------------------------------------------------------------------

bool AnimationBinder::BindEntry(const CurveID& id, BoundCurveDeprecated& bound, Transform& root, Transform** outTransform)
{
    // These fields are filled in only after every step has succeeded, so an early return leaves
    // kind 0 and null pointers. An empty path means the root itself.
    bound.targetInstanceID = 0;
    bound.targetPtr = nullptr;
    bound.targetType = kUnbound;
    bound.targetObject = nullptr;
    Transform* transform = id.path[0] == '\0' ? &root : FindRelativeTransformWithPath(root, id.path);
    if (transform == nullptr)
        return false;
    Tovix::GameObject& go = transform->GetGameObject();
    // A material curve is bound to the Renderer on the game object, because a write reaches the
    // material through the renderer's slots.
    Object* target;
    if (id.classID == ClassID(GameObject))
        target = &go;
    else if (id.classID == ClassID(Material))
        target = GetComponentWithScript(go, ClassID(Renderer), reinterpret_cast<Object*>(id.script));
    else
        target = GetComponentWithScript(go, id.classID, reinterpret_cast<Object*>(id.script));
    if (target == nullptr)
        return false;
    void* pointer = nullptr;
    int bindType = kUnbound;
    if (!CalculateTargetPtr(id.classID, target, id.attribute, &pointer, &bindType))
        return false;
    bound.targetInstanceID = target->GetInstanceID();
    bound.targetPtr = pointer;
    bound.targetType = std::uint32_t(bindType);
    bound.targetObject = target;
    if (outTransform != nullptr)
        *outTransform = transform;
    return true;
}

bool AnimationBinder::BindCurve(const CurveID& id, BoundCurveDeprecated& bound, Transform& root)
{
    return BindEntry(id, bound, root, nullptr);
}

void AnimationBinder::BindCurves(const CurveIDLookup& table, Transform& root, BoundCurves& bound,
                                 std::vector<Transform*>& affectedRoots, int& transformChangeMask)
{
    bound.resize_initialized(table.size(), BoundCurveDeprecated());
    affectedRoots.clear();
    transformChangeMask = 0;
    std::vector<Transform*> marked;
    for (const auto& [id, index] : table)
    {
        Transform* transform = nullptr;
        // The mask belongs to the legacy component, so its value is written back whether or not
        // the curve binds.
        const std::uint32_t stateMask = bound[index].stateMask;
        if (!BindEntry(id, bound[index], root, &transform))
        {
            bound[index].stateMask = stateMask;
            continue;
        }
        bound[index].stateMask = stateMask;
        if (id.classID == ClassID(Transform))
        {
            // A transform enters once per bound class-4 curve, so the list may hold it several
            // times.
            marked.push_back(transform);
            transformChangeMask |= TransformChannelMask(id.attribute);

        }
    }
    // Must come before CollectAffectedRoots, which searches this list by bisection.
    std::sort(marked.begin(), marked.end());
    CollectAffectedRoots(root, marked, affectedRoots);
}

void AnimationBinder::BindCurves(const CurveIDLookup& table, Tovix::GameObject& root, BoundCurves& bound)
{
    Transform* transform = root.QueryComponentTransform();
    // Without a transform the array is left as it was, not even resized.
    if (transform == nullptr)
        return;
    std::vector<Transform*> affectedRoots;
    int mask = 0;
    BindCurves(table, *transform, bound, affectedRoots, mask);
}

void AnimationBinder::RemoveUnboundCurves(CurveIDLookup& table, BoundCurves& bound)
{
    if (bound.size() == table.size())
        return;
    if (table.empty())
    {
        bound.clear();
        return;
    }
    std::vector<int> newIndex(bound.size(), -1);
    size_t kept = 0;
    for (size_t i = 0; i < bound.size(); ++i)
    {
        if (bound[i].GetKind() == kUnbound)
            continue;
        newIndex[i] = int(kept);
        bound[kept++] = bound[i];
    }
    bound.resize_uninitialized(kept);
    for (auto& entry : table)
        if (entry.second < newIndex.size() && newIndex[entry.second] >= 0)
            entry.second = unsigned(newIndex[entry.second]);
}

// ---- Writing --------------------------------------------------------------------------

bool AnimationBinder::SetFloatValue(const BoundCurveDeprecated& bound, float value)
{
    const std::uint32_t type = bound.targetType;
    switch (bound.GetKind())
    {
    case kBindFloat:
        *static_cast<float*>(bound.targetPtr) = value;
        return true;
    case kBindFloatToBool:
        *static_cast<std::uint8_t*>(bound.targetPtr) = IsBoolValue(value) ? 1 : 0;
        return true;
    case kBindBlendShape:
        static_cast<SkinnedMeshRenderer*>(bound.targetObject)->SetBlendShapeWeight(type >> kBindTypeBitCount, value);
        return true;
    case kBindGameObjectActive:
        static_cast<Tovix::GameObject*>(bound.targetObject)->SetSelfActive(IsBoolValue(value));
        return true;
    case kBindMaterialFloat:
    case kBindMaterialColor:
    case kBindMaterialUVST:
    {
        Renderer* renderer = static_cast<Renderer*>(bound.targetObject);
        int index = 0;
        std::memcpy(&index, &bound.targetPtr, sizeof(int));
        // Binding did not compare the index with the renderer's slots, and their number may change
        // later, so each write tests it.
        if (index < 0 || index >= renderer->GetMaterialCount())
            return false;
        Tovix::Material* material = renderer->GetAndAssignInstantiatedMaterial(index);
        if (material == nullptr)
            return false;
        Tessaline::FastPropertyName name;
        // Undoes the packing: 0x2000005C shifted by 4 and masked to 24 bits gives index 5, and
        // shifted by 28 gives component 2. Without the mask the component bits would end up in the
        // index.
        name.index = int((type >> kBindTypeBitCount) & 0xFFFFFFu);
        const int component = int((type >> kMaterialComponentShift) & 3u);
        if (bound.GetKind() == kBindMaterialFloat)
            material->SetFloat(name, value);
        else if (bound.GetKind() == kBindMaterialColor)
            material->SetColorIndexed(name, component, value);
        else
            material->SetTextureScaleAndOffsetIndexed(name, component, value);
        return true;
    }
    // Kinds 0 to 3, 9 and 10 end here: there is no target, or one that a single float cannot fill.
    default:
        return false;
    }
}

// Kinds 5 and 6 are written straight into memory without a setter, so the object learns of the
// change through AwakeFromLoad. The other writable kinds go through methods of their target and
// get no such call.
void AnimationBinder::SetValueAwakeGeneric(const BoundCurveDeprecated& bound)
{
    if (bound.GetKind() == kBindFloat || bound.GetKind() == kBindFloatToBool)
        bound.targetObject->AwakeFromLoad(kAnimationAwakeFromLoad);
}
