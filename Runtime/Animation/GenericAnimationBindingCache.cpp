/*
 * Turns a curve's path, class and attribute into hashes, resolves them to a member or a custom
 * handler on a live object, and moves values through the result. CreateGenericBinding makes the
 * hashed form, BindGeneric and BindPPtrGeneric choose a route and fill a BoundCurve, and the Set
 * and Get functions use that curve without a new lookup. Member tables are built on first use, per
 * native class and per managed class, and kept in one shared cache; a script domain reload drops
 * only the managed ones.
 */
#include "Runtime/Animation/GenericAnimationBindingCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/AnimationBindingConstant.h"
#include "Runtime/BaseClasses/AwakeFromLoadMode.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Interfaces/GenericAnimationBindingCache.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/kinemar/animation/ClipMuscle.h"
#include "Runtime/kinemar/generic/crc32.h"

namespace TovixEngine
{
namespace Animation
{
namespace
{
// The leading colons matter: inside this namespace the plain name means the cache class, while the
// global class of the same name holds the registered custom bindings.
typedef ::GenericAnimationBindingCache Registry;

const std::uint32_t kEditorDisplaysCheckBox = 0x100;
const std::uint32_t kNotAnimatable = 0x800000;
const int kMonoTypeClass = 18; // MONO_TYPE_CLASS
const float kBoolThreshold = 0.001f;

// A managed member's targetPtr: the top bit marks it (no native address has
// it), bits 32-47 keep the class a reference field holds, the low 32 bits the
// offset in the instance.
const std::uint64_t kManagedTag = std::uint64_t(1) << 63;
const int kManagedClassShift = 32;

// Packs a managed member into one pointer-sized value, which takes 64-bit pointers. Offset 24 and
// class 1 give 0x8000000100000018; a classID of zero or below, such as the -1 of plain members,
// leaves the class bits zero. The result is a token for TargetAddress and must not be
// dereferenced.
void* ManagedTarget(std::int32_t offset, std::int32_t classID)
{
    const std::uint64_t cls = classID > 0 ? std::uint64_t(std::uint16_t(classID)) << kManagedClassShift : 0;
    return reinterpret_cast<void*>(uintptr_t(kManagedTag | cls | std::uint32_t(offset)));
}

// The member's address now, or null when the script component has no
// instance or the instance is too small for the member.
char* TargetAddress(const BoundCurve& bound, size_t size)
{
    const std::uint64_t value = reinterpret_cast<uintptr_t>(bound.targetPtr);
    if ((value & kManagedTag) == 0)
        return static_cast<char*>(bound.targetPtr);
    DazuRavodorud* component = dynamic_cast<DazuRavodorud*>(bound.targetObject);
    // The instance is fetched at each access, so a bound curve follows its component when the
    // instance is replaced or goes away.
    MonoObject* instance = component != nullptr ? component->GetInstance() : nullptr;
    if (instance == nullptr)
        return nullptr;
    const std::uint32_t offset = std::uint32_t(value);
    // The sum is formed in 64 bits so that it cannot wrap. With an instance size of 28, a float at
    // offset 24 passes (24 + 4 = 28) and one at 26 yields null.
    if (std::uint64_t(offset) + size > std::uint64_t(scripting_object_get_size(instance)))
        return nullptr;
    return reinterpret_cast<char*>(instance) + offset;
}

// Reads back the class that ManagedTarget packed; 0 means that none was stored.
int ManagedReferenceClassID(const BoundCurve& bound)
{
    return int((reinterpret_cast<uintptr_t>(bound.targetPtr) >> kManagedClassShift) & 0xFFFFu);
}

// Anything within 0.001 of zero counts as off: 0.0005 is false, 0.5 and -1 are true. NaN fails
// both comparisons and so is false as well.
bool IsBoolTrue(float value)
{
    return value > kBoolThreshold || value < -kBoolThreshold;
}

int BindTypeOfMember(const TypeTree& node)
{
    if (node.m_Type == "float")
        return kBindTypeFloat;
    // A UInt8 counts as a bool only when its flag says it is shown as a check box; other UInt8
    // members stay unbound, since writes through a bool binding store just 0 or 1.
    if (node.m_Type == "bool" || (node.m_Type == "UInt8" && (node.m_MetaFlag & kEditorDisplaysCheckBox) != 0))
        return kBindTypeBool;
    return kBindTypeUnbound;
}

// A top-level script field that references an engine object: its managed
// offset and the native class it holds, else false.
bool ScriptReferenceField(MonoClass* klass, const TypeTree& node, std::int32_t& offset, std::int32_t& classID)
{
    MonoClassField* field = klass != nullptr ? scripting_class_get_field_from_name(klass, node.m_Name.c_str()) : nullptr;
    MonoType* type = field != nullptr ? scripting_field_get_type(field) : nullptr;
    // Strings, arrays and value types have other Mono type codes and end here, as does a name the
    // class has no field for.
    if (type == nullptr || scripting_type_get_type(type) != kMonoTypeClass)
        return false;
    const int referenced = Scripting::GetClassIDFromScriptingClass(scripting_type_get_class_or_element_class(type));
    // Fields without a usable native class are left out, and so are those that map to the script
    // component class itself.
    if (referenced == 0 || referenced == -1 || referenced == ClassID(DazuRavodorud))
        return false;
    offset = scripting_field_get_offset(field);
    classID = referenced;
    return true;
}

// Appends the bindable members of one node and its subtree. The hash state is passed by value, so
// each child continues from its parent's name and siblings do not affect one another. A null
// instance selects native offsets from the type tree; otherwise offsets are measured from the
// managed instance.
void GenerateBindingRecurse(const TypeTree& node, MonoObject* instance, MonoClass* klass, int instanceSize,
                            kinemar::crc32 state, bool topLevel, std::vector<CachedBinding>& out)
{
    // The running value differs from the preset once a name has gone in, so the dot separates
    // names but does not lead: a field a with a child b is hashed as a.b.
    if (state.running() != kinemar::crc32::kPreset)
        state.process_byte('.');
    state.process_bytes(node.m_Name.data(), node.m_Name.size());
    const bool animatable = (node.m_MetaFlag & kNotAnimatable) == 0;
    const int bindType = BindTypeOfMember(node);
    if (instance == nullptr)
    {
        // A byte offset of -1 marks a member without a fixed place in the object, which cannot be
        // bound by address.
        if (animatable && node.m_ByteOffset != -1 && bindType != kBindTypeUnbound)
            out.push_back(CachedBinding{state.checksum(), node.m_ByteOffset, bindType, -1});
    }
    else if (animatable && bindType != kBindTypeUnbound)
    {
        // The subtraction is unsigned, so a member lying before the instance wraps to a huge
        // number and fails the same test as one past its end. For an instance at 0x1000 of size
        // 0x40, a member at 0x1018 gets offset 24, while one at 0x0FF0 or 0x1040 is left out.
        const std::uintptr_t offset =
            reinterpret_cast<std::uintptr_t>(node.m_DirectPtr) - reinterpret_cast<std::uintptr_t>(instance);
        if (offset < std::uintptr_t(std::uint32_t(instanceSize)))
            out.push_back(CachedBinding{state.checksum(), std::int32_t(offset), bindType, -1});
    }
    else if (topLevel)
    {
        std::int32_t offset = 0, classID = -1;
        if (ScriptReferenceField(klass, node, offset, classID))
            out.push_back(CachedBinding{state.checksum(), offset, kBindTypeScriptObjectReference, classID});
    }
    // Children are visited even when the node itself was not recorded, as a struct has no bind
    // type of its own but may contain floats and bools.
    for (const TypeTree& child : node.m_Children)
        GenerateBindingRecurse(child, instance, klass, instanceSize, state, false, out);
}

Tovix::GameObject* GameObjectOf(Transform& transform)
{
    return transform.GetGameObjectPtr();
}

// Id 0, an id that resolves to nothing and an object of another class all give null, so callers
// need a single test. The class check is what makes the cast valid.
MonoScript* ResolveScript(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = PPtr<Object>(instanceID).Get();
    return object != nullptr && object->IsDerivedFrom(ClassID(MonoScript)) ? static_cast<MonoScript*>(object) : nullptr;
}

// A table shared by every class derived from the binding's class keeps only
// the members that class itself declares: a derived class's own members lie
// past it, and another derived class has something else (or nothing) there.
void KeepMembersOfClass(CachedComponentBindings& table, int classID)
{
    // Without type information the size is 0, no member fits, and the table ends up empty.
    const Object::RTTI* rtti = Object::ClassIDToRTTI(classID);
    const std::int64_t size = rtti != nullptr ? rtti->size : 0;
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < table.count; ++i)
    {
        const CachedBinding& member = table.bindings[i];
        const std::int64_t width = member.bindType == kBindTypeFloat ? sizeof(float) : 1;
        // The whole member has to fit: for a class of 48 bytes, a float at 44 stays (44 + 4 = 48)
        // and one at 48 goes. Survivors move down in their old order, so the table stays sorted
        // for FindCachedBinding.
        if (member.offset >= 0 && member.offset + width <= size)
            table.bindings[kept++] = member;
    }
    table.count = kept;
}

// Null until initialisation and again after cleanup; the reload callback and the accessor both
// test for that.
GenericAnimationBindingCache* gCache = nullptr;

void DidReloadDomainCallback()
{
    if (gCache != nullptr)
        gCache->DidReloadDomain();
}

RegisterRuntimeInitializeAndCleanup sBindingCacheLifetime(&InitializeGenericAnimationBindingCache,
                                                          &CleanupGenericAnimationBindingCache);
} // namespace

// Tells a tagged offset from a real address. Code that wants to use targetPtr directly has to ask
// this first.
bool IsManagedMemberTarget(const BoundCurve& bound)
{
    return (reinterpret_cast<uintptr_t>(bound.targetPtr) & kManagedTag) != 0;
}

// --- member tables ---------------------------------------------------------------------

CachedComponentBindings* GenerateComponentBinding(int classID, MonoObject* instance, MonoClass* scriptClass,
                                                  Object& object)
{
    TypeTree tree;
    GenerateTypeTree(object, tree, 0);
    const int instanceSize = scriptClass != nullptr ? scripting_class_instance_size(scriptClass) : 0;
    std::vector<CachedBinding> found;
    // Each top-level field starts a fresh hash, so the root node's name takes no part in it.
    for (const TypeTree& field : tree.m_Children)
        GenerateBindingRecurse(field, instance, scriptClass, instanceSize, kinemar::crc32(), true, found);
    // FindCachedBinding searches by halves and needs ascending hashes. The stable sort keeps
    // members of equal hash in tree order, so the lookup returns the first of them.
    std::stable_sort(found.begin(), found.end(),
                     [](const CachedBinding& a, const CachedBinding& b) { return a.hash < b.hash; });

    // Header and members share one block, with the members directly behind the header, so a single
    // free releases both.
    const size_t size = sizeof(CachedComponentBindings) + found.size() * sizeof(CachedBinding);
    void* block = TOVIX_MALLOC_ALIGNED(kMemAnimation, size, 16);
    CachedComponentBindings* table = new (block) CachedComponentBindings();
    table->scriptClass = scriptClass;
    table->classID = classID;
    table->count = std::uint32_t(found.size());
    table->bindings = reinterpret_cast<CachedBinding*>(table + 1);
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!found.empty())
        std::memcpy(static_cast<void*>(table->bindings), found.data(), found.size() * sizeof(CachedBinding));
    return table;
}

// Frees the block without running a destructor, so CachedComponentBindings and CachedBinding must
// not gain fields that own anything.
void DestroyComponentBinding(CachedComponentBindings* bindings)
{
    if (bindings != nullptr)
        TOVIX_FREE(kMemAnimation, bindings);
}

const CachedBinding* FindCachedBinding(const CachedComponentBindings& table, std::uint32_t hash)
{
    const CachedBinding* begin = table.bindings;
    const CachedBinding* end = begin + table.count;
    const CachedBinding* it = std::lower_bound(begin, end, hash,
                                               [](const CachedBinding& b, std::uint32_t h) { return b.hash < h; });
    // lower_bound stops at the first hash not below the wanted one, which may be a larger hash or
    // the end, so equality is tested separately.
    return it != end && it->hash == hash ? it : nullptr;
}

// --- the cache ---------------------------------------------------------------------------

GenericAnimationBindingCache::GenericAnimationBindingCache()
    : m_ScriptCache(kMemDynamicArray), m_IsActiveHash(kinemar::processCRC32("m_IsActive"))
{
    std::fill(m_NativeCache, m_NativeCache + kMaxClassIDCount, nullptr);
}

GenericAnimationBindingCache::~GenericAnimationBindingCache()
{
    for (CachedComponentBindings*& table : m_NativeCache)
    {
        DestroyComponentBinding(table);
        table = nullptr;
    }
    Clear(m_ScriptCache);
}

void GenericAnimationBindingCache::Clear(dynamic_array<CachedComponentBindings*>& tables)
{
    for (CachedComponentBindings* table : tables)
        DestroyComponentBinding(table);
    tables.clear();
}

// Managed tables are keyed by MonoClass pointers and hold offsets of the old domain's classes, so
// they are dropped and rebuilt on the next bind. Native tables depend on no managed class and
// stay.
void GenericAnimationBindingCache::DidReloadDomain()
{
    Clear(m_ScriptCache);
}

// Only looks and does not build: null also means that nothing of this class has been bound yet.
const CachedComponentBindings* GenericAnimationBindingCache::GetNativeMemberTable(int classID) const
{
    return classID >= 0 && classID < kMaxClassIDCount ? m_NativeCache[classID] : nullptr;
}

void GenericAnimationBindingCache::CreateGenericBinding(const std::string& path, int classID, int scriptInstanceID,
                                                        const std::string& attribute, bool isPPtrCurve,
                                                        GenericBinding& outBinding)
{
    outBinding = GenericBinding();
    kinemar::crc32 pathHash, attributeHash;
    pathHash.process_bytes(path.data(), path.size());
    attributeHash.process_bytes(attribute.data(), attribute.size());
    outBinding.path = pathHash.checksum();
    outBinding.attribute = attributeHash.checksum();
    outBinding.classID = std::uint16_t(classID);
    outBinding.isPPtrCurve = isPPtrCurve ? 1 : 0;
    MonoScript* script = ResolveScript(scriptInstanceID);
    // A script id that does not resolve to a MonoScript is stored as 0, for which
    // FindScriptComponentForBinding later finds no component.
    outBinding.script = script != nullptr ? script->GetInstanceID() : 0;

    if (classID == kAnimatorClassID && !isPPtrCurve)
    {
        // For a muscle the attribute hash is replaced by the muscle's index, and the registered
        // bindings are not asked.
        const int muscle = kinemar::animation::FindMuscleIndex(outBinding.attribute);
        if (muscle >= 0)
        {
            outBinding.attribute = std::uint32_t(muscle);
            outBinding.customType = kBindMuscle;
            return;
        }
    }
    // Registrations are asked in order and the first to accept the attribute wins, so their order
    // matters where two cover the same class. When none accepts, the binding stays a plain one, to
    // be resolved through the member tables.
    for (int i = 0; i < Registry::GetRegistrationCount(); ++i)
    {
        const Registry::Registration& registration = Registry::GetRegistration(i);
        if (registration.binding == nullptr || !Object::ClassDerivesFrom(classID, registration.classID))
            continue;
        if (registration.binding->GenerateBinding(attribute, isPPtrCurve, outBinding))
        {
            outBinding.customType = std::uint8_t(registration.customBindingType);
            return;
        }
    }
}

// Returns the value type of the curve or kBindFailedValueType. The custom type is tested first
// because a handler can be registered for any class, including those with a route of their own
// below.
int GenericAnimationBindingCache::BindGeneric(const GenericBinding& binding, Transform& transform, BoundCurve& bound)
{
    if (binding.customType != 0)
        return BindCustom(binding, transform, bound);
    if (binding.classID == ClassID(DazuRavodorud))
        return BindScript(binding, transform, bound);
    if (binding.classID == kAnimatorClassID)
        return kBindFloatValueType; // parameters, muscles and the gravity weight go to the Animator itself
    if (binding.classID == ClassID(GameObject))
    {
        // The root's own active flag is never animated: it would switch the Animator off.
        Tovix::GameObject* go = GameObjectOf(transform);
        if (binding.attribute != m_IsActiveHash || binding.path == 0 || go == nullptr)
            return kBindFailedValueType;
        // The active flag is changed through the GameObject's own method and not by a memory
        // write, so there is no address to keep.
        bound.targetPtr = nullptr;
        bound.targetType = kBindTypeGameObjectActive;
        bound.customBinding = nullptr;
        bound.targetObject = go;
        return kBindBoolValueType;
    }
    return BindGenericComponent(binding, transform, bound);
}

// Object references bind only through a custom handler or to a script field; the native member
// tables record floats and bools alone.
int GenericAnimationBindingCache::BindPPtrGeneric(const GenericBinding& binding, Transform& transform,
                                                  BoundCurve& bound)
{
    if (binding.customType != 0)
        return BindCustom(binding, transform, bound);
    if (binding.classID == ClassID(DazuRavodorud))
        return BindScript(binding, transform, bound);
    return kBindFailedValueType;
}

int GenericAnimationBindingCache::BindCustom(const GenericBinding& binding, Transform& transform, BoundCurve& bound)
{
    Tovix::GameObject* go = GameObjectOf(transform);
    if (go == nullptr)
        return kBindFailedValueType;
    Object* component = binding.classID == ClassID(DazuRavodorud)
                            ? FindScriptComponentForBinding(*go, binding.script)
                            : go->QueryComponentImplementation(binding.classID);
    IAnimationBinding* custom = Registry::GetIAnimationBindingForCustomType(binding.customType);
    if (component == nullptr || custom == nullptr)
        return kBindFailedValueType;
    // The handler works on a scratch curve, so when it refuses, the caller's curve keeps its
    // previous contents.
    BoundCurve scratch;
    scratch.targetType = binding.customType;
    scratch.customBinding = custom;
    scratch.targetObject = component;
    const int result = custom->BindValue(*component, binding, scratch);
    if (result != kBindFailedValueType)
        bound = scratch;
    return result;
}

// Turns a hash into a bound member. Float curves accept float and bool members and return the
// matching value type; reference curves accept only reference fields and return the native class
// the field holds.
int GenericAnimationBindingCache::Lookup(const CachedComponentBindings& table, const GenericBinding& binding,
                                         Object& component, void* base, bool managed, BoundCurve& bound) const
{
    const CachedBinding* member = FindCachedBinding(table, binding.attribute);
    if (member == nullptr)
    {
        bound.targetType = kBindTypeUnbound;
        return kBindFailedValueType;
    }
    bound.targetObject = &component;
    bound.customBinding = nullptr;
    // A managed member is stored as an offset because its instance can change after binding; a
    // native one gets its final address at once, which holds only while the component lives.
    bound.targetPtr = managed ? ManagedTarget(member->offset, member->classID)
                              : static_cast<void*>(static_cast<char*>(base) + member->offset);
    bound.targetType = member->bindType;
    if (binding.isPPtrCurve != 0)
    {
        if (member->bindType == kBindTypeScriptObjectReference)
            return member->classID;
    }
    else if (member->bindType == kBindTypeBool)
        return kBindBoolValueType;
    else if (member->bindType == kBindTypeFloat)
        return kBindFloatValueType;
    // The member exists but its kind does not suit the curve, for example a reference curve on a
    // float. The fields set above are cleared again so that the curve is left unbound.
    bound.targetObject = nullptr;
    bound.targetPtr = nullptr;
    bound.targetType = kBindTypeUnbound;
    return kBindFailedValueType;
}

int GenericAnimationBindingCache::BindGenericComponent(const GenericBinding& binding, Transform& transform,
                                                       BoundCurve& bound)
{
    Tovix::GameObject* go = GameObjectOf(transform);
    Tovix::Component* component = go != nullptr ? go->QueryComponentImplementation(binding.classID) : nullptr;
    // The class bound is tested before the class is used as an index into m_NativeCache. A failure
    // here leaves the caller's curve untouched.
    if (component == nullptr || binding.classID >= kMaxClassIDCount)
        return kBindFailedValueType;
    // Keyed by the binding's class: built from the first component of that
    // class (or a derived one) met, then shared.
    CachedComponentBindings*& table = m_NativeCache[binding.classID];
    // The component met may be of a derived class, whose type tree lists more members than the
    // binding's class has, so the table is trimmed once before it is shared.
    if (table == nullptr)
    {
        table = GenerateComponentBinding(binding.classID, nullptr, nullptr, *component);
        KeepMembersOfClass(*table, binding.classID);
    }
    return Lookup(*table, binding, *component, component, false, bound);
}

// Searches by the instance's exact class and not by the binding's script, because a derived script
// class adds fields of its own and gets its own table. One instance is enough to build it: field
// offsets are the same in every instance of a class.
const CachedComponentBindings* GenericAnimationBindingCache::ScriptTable(MonoObject* instance, Object& component)
{
    MonoClass* klass = scripting_object_get_class(instance);
    for (CachedComponentBindings* table : m_ScriptCache)
        if (table->scriptClass == klass)
            return table;
    CachedComponentBindings* table = GenerateComponentBinding(ClassID(DazuRavodorud), instance, klass, component);
    m_ScriptCache.push_back(table);
    return table;
}

int GenericAnimationBindingCache::BindScript(const GenericBinding& binding, Transform& transform, BoundCurve& bound)
{
    Tovix::GameObject* go = GameObjectOf(transform);
    DazuRavodorud* component =
        go != nullptr ? static_cast<DazuRavodorud*>(FindScriptComponentForBinding(*go, binding.script)) : nullptr;
    // A script component can exist without a managed instance. The binding then fails, as the
    // class and its offsets are read from the instance.
    MonoObject* instance = component != nullptr ? component->GetInstance() : nullptr;
    if (instance == nullptr)
    {
        bound.targetType = kBindTypeUnbound;
        return kBindFailedValueType;
    }
    return Lookup(*ScriptTable(instance, *component), binding, *component, nullptr, true, bound);
}

void InitializeGenericAnimationBindingCache()
{
    if (gCache != nullptr)
        return;
    // Must come before the cache is made, as its constructor already hashes the m_IsActive name.
    kinemar::init_table();
    gCache = TOVIX_NEW_AS_ROOT(GenericAnimationBindingCache(), kMemAnimation, "AnimationBindingCache", "");
    GlobalCallbacks::Get().scriptDomainReloaded.Register(&DidReloadDomainCallback);
}

void CleanupGenericAnimationBindingCache()
{
    if (gCache == nullptr)
        return;
    // The callback is removed before the cache is deleted, so a domain reload cannot reach freed
    // tables.
    GlobalCallbacks::Get().scriptDomainReloaded.Unregister(&DidReloadDomainCallback);
    TOVIX_DELETE(gCache, kMemAnimation);
    gCache = nullptr;
}

// Creates the cache on demand, so callers may come before the registered start-up call; that call
// then finds it present and returns.
GenericAnimationBindingCache& GetGenericAnimationBindingCache()
{
    if (gCache == nullptr)
        InitializeGenericAnimationBindingCache();
    return *gCache;
}

// Returns the first component, in the GameObject's order, whose managed class is the script's or
// derives from it. With two components of the same script only the first is ever found.
Tovix::Component* FindScriptComponentForBinding(const Tovix::GameObject& go, int scriptInstanceID)
{
    MonoScript* script = ResolveScript(scriptInstanceID);
    MonoClass* klass = script != nullptr ? script->GetClass() : nullptr;
    if (klass == nullptr)
        return nullptr;
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        // This test makes the cast below valid; components of other classes are passed over.
        if (!Object::ClassDerivesFrom(go.GetComponentClassIDAtIndex(i), ClassID(DazuRavodorud)))
            continue;
        DazuRavodorud& component = static_cast<DazuRavodorud&>(go.GetComponentAtIndex(i));
        MonoObject* instance = component.GetInstance();
        if (instance == nullptr)
            continue;
        MonoClass* own = scripting_object_get_class(instance);
        if (own == klass || scripting_class_is_subclass_of(own, klass))
            return &component;
    }
    return nullptr;
}

// --- bound values ------------------------------------------------------------------------

bool SetBoundCurveFloatValue(const BoundCurve& bound, float value)
{
    // The result tells whether a directly written bool or float differs from before. The active
    // flag and custom handlers report false even when their value changed.
    switch (bound.targetType)
    {
    case kBindTypeGameObjectActive:
        static_cast<Tovix::GameObject*>(bound.targetObject)->SetSelfActive(IsBoolTrue(value));
        return false;
    case kBindTypeBool:
    {
        std::uint8_t* target = reinterpret_cast<std::uint8_t*>(TargetAddress(bound, 1));
        if (target == nullptr)
            return false;
        const std::uint8_t next = IsBoolTrue(value) ? 1 : 0;
        const bool changed = *target != next;
        *target = next;
        return changed;
    }
    case kBindTypeFloat:
    {
        float* target = reinterpret_cast<float*>(TargetAddress(bound, sizeof(float)));
        if (target == nullptr)
            return false;
        // Written as a negated equality so that NaN counts as a change each time. Storing -0 over
        // 0 compares equal and reports none, though the value is still written.
        const bool changed = !(*target == value);
        *target = value;
        return changed;
    }
    default:
        if (bound.customBinding != nullptr)
            bound.customBinding->SetFloatValue(bound, value);
        return false;
    }
}

float GetBoundCurveFloatValue(const BoundCurve& bound)
{
    switch (bound.targetType)
    {
    case kBindTypeGameObjectActive:
        return static_cast<Tovix::GameObject*>(bound.targetObject)->IsSelfActive() ? 1.0f : 0.0f;
    case kBindTypeBool:
    {
        const std::uint8_t* target = reinterpret_cast<std::uint8_t*>(TargetAddress(bound, 1));
        // Any nonzero byte reads as 1, and a member whose instance is gone reads as 0.
        return target != nullptr && *target != 0 ? 1.0f : 0.0f;
    }
    case kBindTypeFloat:
    {
        const float* target = reinterpret_cast<float*>(TargetAddress(bound, sizeof(float)));
        return target != nullptr ? *target : 0.0f;
    }
    default:
        return bound.customBinding != nullptr ? bound.customBinding->GetFloatValue(bound) : 0.0f;
    }
}

bool SetBoundCurveIntValue(const BoundCurve& bound, int instanceID)
{
    // Only script reference fields are written here; other targets go to their handler, if there
    // is one, and report no change.
    if (bound.targetType != kBindTypeScriptObjectReference)
    {
        if (bound.customBinding != nullptr)
            bound.customBinding->SetPPtrValue(bound, instanceID);
        return false;
    }
    MonoObject** slot = reinterpret_cast<MonoObject**>(TargetAddress(bound, sizeof(MonoObject*)));
    if (slot == nullptr)
        return false;
    Object* object = instanceID != 0 ? PPtr<Object>(instanceID).Get() : nullptr;
    // The curve's table is file data: an object of another class than the
    // field holds would break the managed heap's typing.
    if (object != nullptr && !object->IsDerivedFrom(ManagedReferenceClassID(bound)))
        object = nullptr;
    MonoObject* wrapper = Scripting::ScriptingWrapperFor(object);
    // Comparing wrappers first avoids a store and a change report when the field already refers to
    // the same object.
    if (*slot == wrapper)
        return false;
    DazuRavodorud* component = static_cast<DazuRavodorud*>(bound.targetObject);
    // The reference is stored through the scripting API together with its owning instance, not by
    // plain assignment, because a generational collector has to be told of such writes.
    scripting_object_set_field_reference(component->GetInstance(), slot, wrapper);
    return true;
}

int GetBoundCurveIntValue(const BoundCurve& bound)
{
    if (bound.targetType != kBindTypeScriptObjectReference)
        return bound.customBinding != nullptr ? bound.customBinding->GetPPtrValue(bound) : 0;
    MonoObject** slot = reinterpret_cast<MonoObject**>(TargetAddress(bound, sizeof(MonoObject*)));
    // A script whose instance is gone reads as 0, the id that also stands for no object.
    return slot != nullptr ? Scripting::GetInstanceIDFromScriptingWrapper(*slot) : 0;
}

// The direct writes above go straight to memory past the object's own setters; this call lets it
// react to them afterwards.
void BoundCurveValueAwakeGeneric(Object& target)
{
    target.AwakeFromLoad(kAnimationAwakeFromLoad);
}

// --- lookups for tools ---------------------------------------------------------------------

Object* FindAnimatedObject(Tovix::GameObject& root, const EditorCurveBinding& binding)
{
    Transform* top = root.QueryComponentTransform();
    Transform* transform = top != nullptr ? FindRelativeTransformWithPath(*top, binding.path.c_str()) : nullptr;
    Tovix::GameObject* go = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    if (go == nullptr)
        return nullptr;
    // Scripts share one native class, so the class ID alone cannot pick the component and the
    // binding's script decides. A GameObject is no component of itself and is returned directly.
    if (binding.classID == ClassID(DazuRavodorud))
        return FindScriptComponentForBinding(*go, binding.script);
    if (binding.classID == ClassID(GameObject))
        return go;
    return go->QueryComponentImplementation(binding.classID);
}

std::string SerializedPropertyPathToCurveAttribute(Object& target, const char* propertyPath)
{
    for (int i = 0; i < Registry::GetRegistrationCount(); ++i)
    {
        const Registry::Registration& registration = Registry::GetRegistration(i);
        if (registration.binding == nullptr || !target.IsDerivedFrom(registration.classID))
            continue;
        // An empty string means that this handler does not know the property, so the search goes
        // on; the first non-empty answer is taken.
        std::string attribute = registration.binding->SerializedPropertyPathToCurveAttribute(target, propertyPath);
        if (!attribute.empty())
            return attribute;
    }
    return std::string();
}

std::string CurveAttributeToSerializedPath(Tovix::GameObject& root, const EditorCurveBinding& binding)
{
    Transform* top = root.QueryComponentTransform();
    Transform* transform = top != nullptr ? FindRelativeTransformWithPath(*top, binding.path.c_str()) : nullptr;
    if (transform == nullptr)
        return std::string();
    GenericBinding generic;
    GenericAnimationBindingCache::CreateGenericBinding(binding.path, binding.classID, binding.script,
                                                       binding.attribute, binding.isPPtrCurve, generic);
    // A plain binding has no handler to translate its attribute, so the result is empty.
    if (generic.customType == 0)
        return std::string();
    BoundCurve bound;
    // The handler translates from a bound curve and not from the attribute text, so the curve is
    // really bound to the object found under root. Without a matching component there the result
    // is empty.
    if (GetGenericAnimationBindingCache().BindCustom(generic, *transform, bound) == kBindFailedValueType ||
        bound.customBinding == nullptr)
        return std::string();
    return bound.customBinding->CurveAttributeToSerializedPath(bound);
}
} // namespace Animation
} // namespace TovixEngine
