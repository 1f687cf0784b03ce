#pragma once
// Resolves a clip's GenericBinding against a concrete hierarchy: the
// component under a Transform, then the member inside it, giving a BoundCurve
// through which values are read and written. Member tables (animatable
// floats, bools and script object references, by name hash) are built once
// per native class and once per script class from the class's type tree.
// Custom property kinds come from the registry in Runtime/Interfaces.
//
// Main thread only; nothing here takes a lock.
//
// Script members are never kept as addresses: the managed collector moves
// instances. A script member's targetPtr holds its offset in the managed
// instance (see IsManagedMemberTarget) and is resolved through the script
// component at every access.
#include <cstdint>
#include <string>
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Interfaces/IAnimationBinding.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

class Object;
class Transform;
namespace Tovix
{
class GameObject;
class Component;
} // namespace Tovix

namespace TovixEngine
{
namespace Animation
{
// BoundCurve::targetType values.
enum
{
    kBindTypeUnbound = 0,
    kBindTypeFloat = 5,
    kBindTypeBool = 6,
    kBindTypeGameObjectActive = 7,
    kBindTypeScriptObjectReference = 9,
    kFirstCustomBindType = 20,
    kCustomBindTypeCount = 25
};

// One animatable member of a class.
struct CachedBinding
{
    std::uint32_t hash = 0;    // CRC-32 of the field names from the top level, joined by "."
    std::int32_t offset = 0;   // from the object start, or the managed instance start for scripts
    std::int32_t bindType = 0; // 5, 6 or 9
    std::int32_t classID = -1; // the referenced native class for 9, else -1
};
static_assert(sizeof(CachedBinding) == 16, "a member table entry is four words");

// One class's member table: the header and, right after it in the same
// block, the entries sorted by hash (unsigned ascending).
struct CachedComponentBindings
{
    MonoClass* scriptClass = nullptr; // null for native classes
    std::int32_t classID = 0;
    std::uint32_t count = 0;
    CachedBinding* bindings = nullptr;
};

CachedComponentBindings* GenerateComponentBinding(int classID, MonoObject* instance, MonoClass* scriptClass,
                                                  Object& object);
void DestroyComponentBinding(CachedComponentBindings* bindings);
// The entry of that hash, or null.
const CachedBinding* FindCachedBinding(const CachedComponentBindings& table, std::uint32_t hash);

// Whether a bound curve's targetPtr holds a managed member (offset in the
// script component's instance) rather than a native address.
bool IsManagedMemberTarget(const BoundCurve& bound);

class GenericAnimationBindingCache
{
public:
    GenericAnimationBindingCache();
    ~GenericAnimationBindingCache();
    GenericAnimationBindingCache(const GenericAnimationBindingCache&) = delete;
    GenericAnimationBindingCache& operator=(const GenericAnimationBindingCache&) = delete;

    // The binding of a property given by text: path and attribute hashed, the
    // script resolved, muscles of the Animator and registered custom types
    // recognised.
    static void CreateGenericBinding(const std::string& path, int classID, int scriptInstanceID,
                                     const std::string& attribute, bool isPPtrCurve, GenericBinding& outBinding);

    // Every bind takes the Transform the path resolved to and returns the
    // value type bound: -1 none, kBindBoolValueType, kBindFloatValueType, or
    // for reference curves the referenced class ID.
    int BindGeneric(const GenericBinding& binding, Transform& transform, BoundCurve& bound);
    int BindPPtrGeneric(const GenericBinding& binding, Transform& transform, BoundCurve& bound);
    int BindCustom(const GenericBinding& binding, Transform& transform, BoundCurve& bound);
    int BindScript(const GenericBinding& binding, Transform& transform, BoundCurve& bound);
    int BindGenericComponent(const GenericBinding& binding, Transform& transform, BoundCurve& bound);

    // The managed classes the script tables were keyed by are gone.
    void DidReloadDomain();
    static void Clear(dynamic_array<CachedComponentBindings*>& tables);

    // For tests and diagnostics.
    const CachedComponentBindings* GetNativeMemberTable(int classID) const;
    size_t GetScriptMemberTableCount() const { return m_ScriptCache.size(); }
    const CachedComponentBindings* GetScriptMemberTable(size_t index) const { return m_ScriptCache[index]; }

private:
    int Lookup(const CachedComponentBindings& table, const GenericBinding& binding, Object& component, void* base,
               bool managed, BoundCurve& bound) const;
    const CachedComponentBindings* ScriptTable(MonoObject* instance, Object& component);

    CachedComponentBindings* m_NativeCache[kMaxClassIDCount];
    dynamic_array<CachedComponentBindings*> m_ScriptCache;
    std::uint32_t m_IsActiveHash;
};

// Created by the runtime initialise registry (or on first use) and freed at
// shutdown.
void InitializeGenericAnimationBindingCache();
void CleanupGenericAnimationBindingCache();
GenericAnimationBindingCache& GetGenericAnimationBindingCache();

// The script component of the GameObject that runs the script's class (or a
// subclass) and has a managed instance; null when there is none.
Tovix::Component* FindScriptComponentForBinding(const Tovix::GameObject& go, int scriptInstanceID);

// --- bound values ------------------------------------------------------------------
// True when the stored value changed (always false for active flags and
// custom bindings). Bools take |v| > 0.001 as true.
bool SetBoundCurveFloatValue(const BoundCurve& bound, float value);
float GetBoundCurveFloatValue(const BoundCurve& bound);
bool SetBoundCurveIntValue(const BoundCurve& bound, int instanceID);
int GetBoundCurveIntValue(const BoundCurve& bound);
// Lets a component react to members written by animation.
void BoundCurveValueAwakeGeneric(Object& target);

// --- lookups for tools ---------------------------------------------------------------
// The text form of a binding.
struct EditorCurveBinding
{
    std::string path;
    std::string attribute;
    int classID = 0;
    int script = 0; // instance ID of the script asset, 0 for none
    bool isPPtrCurve = false;
};

Object* FindAnimatedObject(Tovix::GameObject& root, const EditorCurveBinding& binding);
std::string SerializedPropertyPathToCurveAttribute(Object& target, const char* propertyPath);
std::string CurveAttributeToSerializedPath(Tovix::GameObject& root, const EditorCurveBinding& binding);
} // namespace Animation
} // namespace TovixEngine
