#pragma once
// The legacy binder: turns a curve's description (transform path, class,
// attribute, script) into a write target in a live object, and writes float
// values into such targets. The legacy Animation component binds all its
// curves at once during a rebuild; the clip sampling utility binds and writes
// single curves. Binding never reports errors: what cannot be found stays
// unbound (kind 0) and is simply not animated. Main thread only; the cache of
// type descriptions is shared without a lock.
#include "Runtime/Allocator/HashTableAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <sparsehash/dense_hash_map>

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class MonoScript;
class Object;
class Transform;
class TypeTree;
namespace Tovix { class GameObject; }

// The key of one animated value. The strings are borrowed from the clip.
struct CurveID
{
    const char* path = "";
    int classID = 0;
    const char* attribute = "";
    MonoScript* script = nullptr;
    std::uint32_t hash = 0; // never 0 or 1 once calculated

    CurveID() = default;
    CurveID(const char* path_, int classID_, const char* attribute_, MonoScript* script_, std::uint32_t hash_)
        : path(path_), classID(classID_), attribute(attribute_), script(script_), hash(hash_)
    {
    }
    void CalculateHash();
    bool operator==(const CurveID& other) const;
};

// The string hash of the curve IDs: each byte is taken as a signed char, so
// bytes of 0x80 and above give other values than the unsigned variant.
std::uint32_t CurveIDStringHash(const char* text);

struct CurveIDHasher
{
    size_t operator()(const CurveID& id) const { return id.hash; }
};

// One bound value. Kinds 11 to 13 keep the material index where other kinds
// keep the field's address.
struct BoundCurveDeprecated
{
    int targetInstanceID = 0;
    union
    {
        void* targetPtr;
        int materialIndex;
    };
    std::uint32_t targetType = 0; // bits 0-3 the kind; see AnimationBinder::BindKind
    std::uint32_t stateMask = 0;  // set by the legacy component, never by the binder
    Object* targetObject = nullptr;

    BoundCurveDeprecated() : targetPtr(nullptr) {}
    int GetKind() const { return int(targetType & 0xF); }
};
static_assert(sizeof(void*) != 8 || sizeof(BoundCurveDeprecated) == 32, "the 64-bit layout of a bound curve");

typedef google::dense_hash_map<CurveID, unsigned, CurveIDHasher, std::equal_to<CurveID>,
                               hash_table_allocator<std::pair<const CurveID, unsigned>, kMemTempAllocId>>
    CurveIDLookup;
typedef dynamic_array<BoundCurveDeprecated> BoundCurves;

class AnimationBinder
{
public:
    enum BindKind
    {
        kUnbound = 0,
        kBindTransformPosition = 1,
        kBindTransformRotation = 2,
        kBindTransformScale = 3,
        kBindFloat = 5,
        kBindFloatToBool = 6,
        kBindBlendShape = 7,
        kBindGameObjectActive = 8,
        kBindMaterialPPtr = 9,
        kBindSpritePPtr = 10,
        kBindMaterialFloat = 11,
        kBindMaterialColor = 12,
        kBindMaterialUVST = 13
    };
    enum { kBindTypeBitCount = 4, kMaterialComponentShift = 28 };
    static constexpr int kCurveIDTableSize = 1024;

    ~AnimationBinder();

    static void InitCurveIDLookup(CurveIDLookup& table);
    static unsigned InsertCurveIDIntoLookup(CurveIDLookup& table, const CurveID& id);

    bool CalculateTargetPtr(int classID, Object* target, const char* attribute, void** outPointer, int* outBindType);
    bool BindCurve(const CurveID& id, BoundCurveDeprecated& bound, Transform& root);
    void BindCurves(const CurveIDLookup& table, Transform& root, BoundCurves& bound,
                    std::vector<Transform*>& affectedRoots, int& transformChangeMask);
    void BindCurves(const CurveIDLookup& table, Tovix::GameObject& root, BoundCurves& bound);
    static void RemoveUnboundCurves(CurveIDLookup& table, BoundCurves& bound);

    static bool SetFloatValue(const BoundCurveDeprecated& bound, float value);
    static void SetValueAwakeGeneric(const BoundCurveDeprecated& bound);

    static void StaticInitialize();
    static void StaticDestroy();

private:
    bool BindEntry(const CurveID& id, BoundCurveDeprecated& bound, Transform& root, Transform** outTransform);
    bool CalculateMaterialTarget(const char* attribute, void** outPointer, int* outBindType);
    bool CalculateTypeTreeTarget(int classID, Object& target, const char* attribute, void** outPointer,
                                 int* outBindType);
    const TypeTree& CachedTypeTree(int classID, Object& target);

    std::map<int, TypeTree*> m_TypeTreeCache;
};

AnimationBinder& GetAnimationBinder();

// Kind 5, 6, 9, 10 or 0 from a field's type name and meta flags.
int GetAnimatableBindType(const TypeTree& field);
