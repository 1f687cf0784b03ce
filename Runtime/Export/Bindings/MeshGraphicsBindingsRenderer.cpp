// Internal calls of TovixEngine.Renderer and TovixEngine.SkinnedMeshRenderer:
// scene membership, materials (material and materials make the renderer's own
// copies; the shared forms and every setter store references only), lighting
// and sorting settings, property overrides, drawing at once with the last
// script pass, and bones, bounds, baking and blend-shape weights.
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/Bindings/MeshGraphicsBindingsArrays.h"
#include "Runtime/Export/Bindings/MeshGraphicsBindingsCalls.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/ScriptingCurrentPass.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/RendererServices.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// These argument types hold a managed object and reach the native one in three ways used below:
// GetRefOrRaise gives a reference or raises, GetPtr can give null and leaves the test to the
// caller, and GetInstanceID reads the ID without needing the native object.
typedef ReadOnlyScriptingObjectOfType<Renderer> RendererArg;
typedef ReadOnlyScriptingObjectOfType<SkinnedMeshRenderer> SkinnedArg;
typedef ReadOnlyScriptingObjectOfType<Transform> TransformArg;
typedef ReadOnlyScriptingObjectOfType<Tovix::Material> MaterialArg;
typedef ReadOnlyScriptingObjectOfType<Mesh> MeshArg;
typedef ScriptingObjectWithIntPtrField<MaterialPropertyBlock> PropertyBlockArg;

// The wrapper of what a stored reference names (loaded when stored); null for
// 0 or an object of another class.
template<class T>
MonoObject* WrapperOfReference(PPtr<T> reference)
{
    // Only the ID is read from the reference here. The class filter below matters because setters
    // such as set_bones store an ID without checking what it names, so a mismatch shows up on
    // reading, as null.
    const int id = reference.GetInstanceID();
    if (id == 0)
        return nullptr;
    return Scripting::ScriptingWrapperFor(scripting_detail::ResolveInstanceIDOfClass(id, T::GetClassIDStatic()));
}

// Gives the element class for the managed arrays built by the material and bone getters.
MonoClass* ScriptingClassOf(int classID)
{
    return GetScriptingManager().ClassIDToScriptingClass(classID);
}

// ---- Static batching, matrices, switches

MonoObject* Renderer_Get_Custom_PropStaticBatchRootTransform(RendererArg self)
{
    // Each entry point opens with this macro, given the managed member's name, before it touches
    // self. The helpers SetFirstMaterial and SetAllMaterials don't have it and rely on their
    // callers for it.
    TOVIX_BINDING_MAIN_THREAD("get_staticBatchRootTransform");
    return WrapperOfReference(GetRefOrRaise(self).GetStaticBatchRoot());
}

void Renderer_Set_Custom_PropStaticBatchRootTransform(RendererArg self, TransformArg value)
{
    TOVIX_BINDING_MAIN_THREAD("set_staticBatchRootTransform");
    // The reference is built from the ID alone, so the transform is not looked up here. The getter
    // resolves it on each read through WrapperOfReference.
    GetRefOrRaise(self).SetStaticBatchRoot(PPtr<Transform>(value.GetInstanceID()));
}

int Renderer_Get_Custom_PropStaticBatchIndex(RendererArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_staticBatchIndex");
    return GetRefOrRaise(self).GetStaticBatchIndex();
}

// Points one material slot at a sub-mesh, growing the slot list when the slot does not exist yet.
void Renderer_CUSTOM_SetSubsetIndex(RendererArg self, int materialIndex, int subMesh)
{
    TOVIX_BINDING_MAIN_THREAD("SetSubsetIndex");
    // A negative index is ignored by the renderer; a large one would size the slots.
    RequireAtMost("Renderer.SetSubsetIndex", materialIndex, kMaxSubMeshSlots - 1);
    Renderer& renderer = GetRefOrRaise(self);
    // The list only grows here: with 2 slots, index 4 makes 5, while index 1 gives max(2, 2) and
    // index -1 gives max(2, 0), both leaving 2. The upper limit checked above also keeps
    // materialIndex + 1 from overflowing. The growth has to come before SetSubsetIndex so that the
    // slot is there to be set.
    renderer.SetMaterialCount(std::max(renderer.GetMaterialCount(), materialIndex + 1));
    renderer.SetSubsetIndex(materialIndex, subMesh);
}

ScriptingBool Renderer_Get_Custom_PropIsPartOfStaticBatch(RendererArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_isPartOfStaticBatch");
    // Index 0 stands for "not in a static batch", so any other value reads as true.
    return GetRefOrRaise(self).GetStaticBatchIndex() != 0;
}

void Renderer_CUSTOM_INTERNAL_get_worldToLocalMatrix(RendererArg self, Matrix4x4f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_worldToLocalMatrix");
    // The result goes out through the reference parameter. If self has no native renderer,
    // GetRefOrRaise raises before the assignment and the caller's matrix is left as it was.
    value = GetRefOrRaise(self).GetWorldToLocalMatrix();
}

void Renderer_CUSTOM_INTERNAL_get_localToWorldMatrix(RendererArg self, Matrix4x4f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_localToWorldMatrix");
    value = GetRefOrRaise(self).GetLocalToWorldMatrix();
}

ScriptingBool Renderer_Get_Custom_PropEnabled(RendererArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_enabled");
    return GetRefOrRaise(self).GetEnabled();
}

void Renderer_Set_Custom_PropEnabled(RendererArg self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_enabled");
    // A managed boolean arrives as an integer type; comparing with 0 turns every non-zero value
    // into true. The other boolean setters do the same.
    GetRefOrRaise(self).SetEnabled(value != 0);
}

ScriptingBool Renderer_Get_Custom_PropCastShadows(RendererArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_castShadows");
    return GetRefOrRaise(self).GetCastShadows();
}

void Renderer_Set_Custom_PropCastShadows(RendererArg self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_castShadows");
    GetRefOrRaise(self).SetCastShadows(value != 0);
}

ScriptingBool Renderer_Get_Custom_PropReceiveShadows(RendererArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_receiveShadows");
    return GetRefOrRaise(self).GetReceiveShadows();
}

void Renderer_Set_Custom_PropReceiveShadows(RendererArg self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_receiveShadows");
    GetRefOrRaise(self).SetReceiveShadows(value != 0);
}

// ---- Materials

MonoObject* Renderer_Get_Custom_PropMaterial(RendererArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_material");
    // This read can change the renderer: the call may put a new material in slot 0, and a later
    // get_sharedMaterial then returns that one.
    return Scripting::ScriptingWrapperFor(GetRefOrRaise(self).GetAndAssignInstantiatedMaterial(0));
}

// Slot 0 takes the wrapper's instance ID unresolved; the list gets a slot when it has none.
void SetFirstMaterial(RendererArg self, MaterialArg value)
{
    Renderer& renderer = GetRefOrRaise(self);
    const int count = renderer.GetMaterialCount();
    // A renderer with 0 slots gets 1, so that slot 0 exists for the write below. One with 3 slots
    // keeps its count of 3, and only slot 0 is written.
    renderer.SetMaterialCount(count <= 0 ? 1 : count);
    renderer.SetMaterial(PPtr<Tovix::Material>(value.GetInstanceID()), 0);
}

// Takes the same path as set_sharedMaterial. The two properties differ in their getters, not in
// what assignment does.
void Renderer_Set_Custom_PropMaterial(RendererArg self, MaterialArg value)
{
    TOVIX_BINDING_MAIN_THREAD("set_material");
    SetFirstMaterial(self, value);
}

MonoObject* Renderer_Get_Custom_PropSharedMaterial(RendererArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_sharedMaterial");
    const Renderer& renderer = GetRefOrRaise(self);
    // With no slots there is no slot 0 to read, so the answer is null rather than an out-of-range
    // access.
    if (renderer.GetMaterialCount() <= 0)
        return nullptr;
    // Unlike get_material, this leaves the slot as it is. An empty slot has ID 0 and comes back as
    // null.
    return WrapperOfReference(renderer.GetMaterial(0));
}

void Renderer_Set_Custom_PropSharedMaterial(RendererArg self, MaterialArg value)
{
    TOVIX_BINDING_MAIN_THREAD("set_sharedMaterial");
    SetFirstMaterial(self, value);
}

MonoArray* Renderer_Get_Custom_PropSharedMaterials(RendererArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_sharedMaterials");
    const Renderer& renderer = GetRefOrRaise(self);
    const int count = renderer.GetMaterialCount();
    // The array is new on each call and as long as the slot list, so a renderer with no materials
    // gives an empty array, not null. Its elements are references, hence the pointer-sized element
    // size. Changing an element does not reach the renderer until the array is assigned back.
    MonoArray* array = scripting_array_new(ScriptingClassOf(ClassID(Material)), int(sizeof(MonoObject*)), uintptr_t(count));
    for (int i = 0; i < count; ++i)
        Scripting::SetScriptingArrayObjectElementImpl(array, i, WrapperOfReference(renderer.GetMaterial(i)));
    return array;
}

// An element of a material array as a slot: the cached object's ID, else the
// wrapper's ID when it names a material; 0 otherwise.
int MaterialElementInstanceID(MonoObject* element)
{
    if (element == nullptr)
        return 0;
    // The ID is read first because 0 settles the matter: such a wrapper names nothing, and the
    // slot is stored empty.
    const int id = scripting_detail::WrapperInstanceID(element);
    if (id == 0)
        return 0;
    // A cached native pointer makes the lookup by ID unnecessary. Without one, the ID has to
    // resolve to a Material, or the slot is stored as 0.
    if (void* cached = scripting_detail::WrapperCachedPtr(element))
        return static_cast<Object*>(cached)->GetInstanceID();
    return scripting_detail::ResolveInstanceIDOfClass(id, ClassID(Material)) != nullptr ? id : 0;
}

// Shared by set_materials and set_sharedMaterials; member is the property name handed to the range
// check. The array is checked in full for null and length before the renderer is changed.
void SetAllMaterials(const char* member, RendererArg self, MonoArray* materials)
{
    // This has to come before the length is read, so that a null array is reported as a null
    // exception with this message.
    if (materials == nullptr)
        Scripting::RaiseNullException("material array is null");
    const int count = int(MeshArrayLength(materials));
    // The length becomes the slot count, so it is limited before SetMaterialCount uses it. Zero is
    // accepted, and an empty array therefore empties the slot list.
    RequireInRange(member, count, 0, kMaxSubMeshSlots);
    // The slot count is made equal to the array length, up or down: assigning 2 elements to a
    // renderer with 3 slots leaves 2. It is set before the loop so that every index written there
    // exists.
    GetRefOrRaise(self).SetMaterialCount(count);
    for (int i = 0; i < count; ++i)
    {
        // A null or unusable element becomes ID 0 and still takes its slot, so later materials
        // keep their positions: {A, null, B} fills slots 0 and 2 and leaves slot 1 empty.
        const int id = MaterialElementInstanceID(Scripting::GetScriptingArrayObjectElementNoRefImpl(materials, i));
        // self is resolved again on each pass, after the element's ID has been worked out, since
        // that step can look up another object. No renderer reference is held across it.
        GetRefOrRaise(self).SetMaterial(PPtr<Tovix::Material>(id), i);
    }
}

void Renderer_Set_Custom_PropSharedMaterials(RendererArg self, MonoArray* materials)
{
    TOVIX_BINDING_MAIN_THREAD("set_sharedMaterials");
    SetAllMaterials("Renderer.sharedMaterials", self, materials);
}

MonoArray* Renderer_Get_Custom_PropMaterials(RendererArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_materials");
    // The reference is not const because the loop below can assign a new material to each slot it
    // reads.
    Renderer& renderer = GetRefOrRaise(self);
    const int count = renderer.GetMaterialCount();
    MonoArray* array = scripting_array_new(ScriptingClassOf(ClassID(Material)), int(sizeof(MonoObject*)), uintptr_t(count));
    // Every slot goes through the same call as get_material, so reading this property once can
    // replace the whole list. Callers that only want to look at the materials should use
    // get_sharedMaterials, which assigns nothing.
    for (int i = 0; i < count; ++i)
        Scripting::SetScriptingArrayObjectElementImpl(array, i, Scripting::ScriptingWrapperFor(renderer.GetAndAssignInstantiatedMaterial(i)));
    return array;
}

void Renderer_Set_Custom_PropMaterials(RendererArg self, MonoArray* materials)
{
    TOVIX_BINDING_MAIN_THREAD("set_materials");
    SetAllMaterials("Renderer.materials", self, materials);
}

void Renderer_Get_Custom_PropBounds(RendererArg self, AABB& value)
{
    TOVIX_BINDING_MAIN_THREAD("get_bounds");
    // Starts as an empty box at the origin, which is what the caller gets when the renderer has no
    // game object. The box is worked out from the game object, not from the renderer alone.
    AABB bounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    if (Tovix::GameObject* go = GetRefOrRaise(self).GetGameObjectPtr())
        CalculateWorldAABB(*go, bounds);
    value = bounds;
}

// ---- Lightmaps and probes

int Renderer_Get_Custom_PropLightmapIndex(RendererArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_lightmapIndex");
    return GetRefOrRaise(self).GetLightmapIndexInt();
}

void Renderer_Set_Custom_PropLightmapIndex(RendererArg self, int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_lightmapIndex");
    GetRefOrRaise(self).SetLightmapIndexInt(value);
}

void Renderer_CUSTOM_INTERNAL_get_lightmapTilingOffset(RendererArg self, Vector4f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_lightmapTilingOffset");
    value = GetRefOrRaise(self).GetLightmapST();
}

void Renderer_CUSTOM_INTERNAL_set_lightmapTilingOffset(RendererArg self, const Vector4f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_lightmapTilingOffset");
    // A NaN or infinite component is refused before self is resolved, so a bad value never reaches
    // the renderer.
    RequireFinite("Renderer.lightmapTilingOffset", value);
    const Vector4f copy = value;
    GetRefOrRaise(self).SetLightmapST(copy);
}

ScriptingBool Renderer_Get_Custom_PropIsVisible(RendererArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_isVisible");
    return GetRefOrRaise(self).IsVisibleInScene();
}

ScriptingBool Renderer_Get_Custom_PropUseLightProbes(RendererArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_useLightProbes");
    return GetRefOrRaise(self).GetUseLightProbes();
}

void Renderer_Set_Custom_PropUseLightProbes(RendererArg self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_useLightProbes");
    GetRefOrRaise(self).SetUseLightProbes(value != 0);
}

MonoObject* Renderer_Get_Custom_PropLightProbeAnchor(RendererArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_lightProbeAnchor");
    return WrapperOfReference(GetRefOrRaise(self).GetLightProbeAnchor());
}

void Renderer_Set_Custom_PropLightProbeAnchor(RendererArg self, TransformArg value)
{
    TOVIX_BINDING_MAIN_THREAD("set_lightProbeAnchor");
    // Stored by ID like the static batch root: nothing is looked up until get_lightProbeAnchor
    // reads it.
    GetRefOrRaise(self).SetLightProbeAnchor(PPtr<Transform>(value.GetInstanceID()));
}

// ---- Property blocks

void Renderer_CUSTOM_SetPropertyBlock(RendererArg self, PropertyBlockArg properties)
{
    TOVIX_BINDING_MAIN_THREAD("SetPropertyBlock");
    const MaterialPropertyBlock* block = properties.GetPtr();
    Renderer& renderer = GetRefOrRaise(self);
    // Passing null is how a script removes its overrides. GetPropertyBlock treats null differently
    // and raises, because it needs a block to write into.
    if (block == nullptr)
        renderer.ClearPropertyBlock();
    else
        renderer.SetPropertyBlock(*block);
}

void Renderer_CUSTOM_GetPropertyBlock(RendererArg self, PropertyBlockArg dest)
{
    TOVIX_BINDING_MAIN_THREAD("GetPropertyBlock");
    // The destination is checked before self, so when both are null the exception is about the
    // block.
    MaterialPropertyBlock* block = dest.GetPtr();
    if (block == nullptr)
        Scripting::RaiseNullException("dest property block is null");
    // Fills the block that the caller supplied; no new one is made.
    GetRefOrRaise(self).GetPropertyBlock(*block);
}

// ---- Sorting

MonoString* Renderer_Get_Custom_PropSortingLayerName(RendererArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_sortingLayerName");
    const int value = GetRefOrRaise(self).GetSortingLayer();
    // Layer value 0 reads as an empty string without a lookup by value. The setter maps an empty
    // string back to 0, so the pair round-trips.
    const std::string name = value == 0 ? std::string() : GetSortingLayerNameFromValue(value);
    return scripting_string_new(name);
}

void Renderer_Set_Custom_PropSortingLayerName(RendererArg self, ICallString value)
{
    TOVIX_BINDING_MAIN_THREAD("set_sortingLayerName");
    // The renderer is resolved before the string below exists. Raising a managed exception from
    // native code need not run C++ destructors, so a raise while the string was alive could leak
    // its memory.
    Renderer& renderer = GetRefOrRaise(self);
    int layerValue = 0;
    {
        // The inner block frees the UTF-8 copy as soon as the layer value is known; only the
        // integer is carried on.
        const std::string name = value.AsUTF8();
        layerValue = name.empty() ? 0 : GetSortingLayerValueFromName(name);
    }
    // Two numbers describe a layer: the value, which the name lookups use, and the user ID, which
    // the renderer's setter takes. The name is therefore turned into a value first and then into
    // an ID.
    renderer.SetSortingLayerUserID(GetSortingLayerUserIDFromValue(layerValue));
}

int Renderer_Get_Custom_PropSortingLayerID(RendererArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_sortingLayerID");
    return GetRefOrRaise(self).GetSortingLayerUserID();
}

void Renderer_Set_Custom_PropSortingLayerID(RendererArg self, int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_sortingLayerID");
    // This is already a user ID, so it needs none of the conversion that set_sortingLayerName
    // makes.
    GetRefOrRaise(self).SetSortingLayerUserID(value);
}

int Renderer_Get_Custom_PropSortingOrder(RendererArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_sortingOrder");
    return GetRefOrRaise(self).GetSortingOrder();
}

void Renderer_Set_Custom_PropSortingOrder(RendererArg self, int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_sortingOrder");
    // Stored in 16 bits: 40000 reads back as -25536.
    GetRefOrRaise(self).SetSortingOrder(int16_t(uint16_t(uint32_t(value) & 0xFFFFu)));
}

// ---- Drawing at once

// The channels of the pass a script set up last, or null while there is none
// (never set, or its shader is gone).
const ChannelAssigns* CurrentScriptPassChannels()
{
    // A stored shader ID alone is not enough, since the shader may have been destroyed after the
    // pass was set. Both tests come before the channels pointer is handed out.
    if (s_ScriptingCurrentShader == 0 || Object::IDToPointer(s_ScriptingCurrentShader) == nullptr)
        return nullptr;
    return s_ScriptingCurrentChannels;
}

// Draws one material slot of the renderer with the channels of the script's current pass, then
// puts the device's view and world matrices back.
void Renderer_CUSTOM_Render(RendererArg self, int materialIndex)
{
    TOVIX_BINDING_MAIN_THREAD("Render");
    const ChannelAssigns* channels = CurrentScriptPassChannels();
    if (channels == nullptr)
    {
        // A missing pass is logged, not raised, and the script carries on. This happens before
        // self is resolved, so without a pass even a null renderer gives just this message.
        ErrorString("Render requires material.SetPass before!");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    // Both matrices are copied by value, since the object setup below replaces device state. Up to
    // the point where self is resolved the device has only been read, so a raise there leaves
    // nothing to restore.
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f world = device.GetWorldMatrix();
    Renderer& renderer = GetRefOrRaise(self);
    Matrix4x4f matrix, scaleMatrix;
    float uniformScale = 1.0f;
    // The returned type describes the kind of scaling in the transform and has to go to
    // SetupObjectMatrix together with the matrix it was worked out for.
    const int transformType = renderer.GetTransform().CalculateTransformMatrixDisableNonUniformScale(matrix, scaleMatrix, uniformScale);
    SetupObjectMatrix(matrix, transformType);
    renderer.Render(materialIndex, *channels);
    // Without this restore, the next thing the script draws at once would be placed with this
    // renderer's transform.
    device.SetViewMatrix(view.GetPtr());
    device.SetWorldMatrix(world.GetPtr());
}

// ---- SkinnedMeshRenderer

MonoArray* SkinnedMeshRenderer_Get_Custom_PropBones(SkinnedArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_bones");
    const std::vector<PPtr<Transform>>& bones = GetRefOrRaise(self).GetBones();
    // The array follows the renderer's bone order. A bone that is unset or no longer resolves
    // leaves a null element, so the bones after it keep their indices.
    MonoArray* array = scripting_array_new(ScriptingClassOf(ClassID(Transform)), int(sizeof(MonoObject*)), bones.size());
    for (size_t i = 0; i < bones.size(); ++i)
        Scripting::SetScriptingArrayObjectElementImpl(array, int(i), WrapperOfReference(bones[i]));
    return array;
}

void SkinnedMeshRenderer_Set_Custom_PropBones(SkinnedArg self, MonoArray* bones)
{
    TOVIX_BINDING_MAIN_THREAD("set_bones");
    {
        // The list lives in its own block so that it is destroyed before the raise at the end of
        // the function. A managed exception need not unwind C++ objects, and the vector's memory
        // could leak otherwise.
        std::vector<PPtr<Transform>> list(MeshArrayLength(bones));
        for (size_t i = 0; i < list.size(); ++i)
        {
            MonoObject* element = Scripting::GetScriptingArrayObjectElementNoRefImpl(bones, int(i));
            // A null element keeps its place as ID 0, because a bone is identified by its
            // position: {A, null, B} gives three entries with the middle one empty. The IDs are
            // stored without being resolved.
            list[i] = PPtr<Transform>(element != nullptr ? scripting_detail::WrapperInstanceID(element) : 0);
        }
        // GetPtr is used in place of GetRefOrRaise because the latter would raise while the list
        // is still alive.
        if (SkinnedMeshRenderer* renderer = self.GetPtr())
        {
            renderer->SetBones(list);
            return;
        }
    }
    // Reached only when self has no native renderer; the success path has returned above.
    Scripting::RaiseNullObject(self.GetScriptingObject());
}

MonoObject* SkinnedMeshRenderer_Get_Custom_PropRootBone(SkinnedArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_rootBone");
    return WrapperOfReference(GetRefOrRaise(self).GetRootBone());
}

void SkinnedMeshRenderer_Set_Custom_PropRootBone(SkinnedArg self, TransformArg value)
{
    TOVIX_BINDING_MAIN_THREAD("set_rootBone");
    SkinnedMeshRenderer& renderer = GetRefOrRaise(self);
    // Unlike the bones array, the root bone is resolved on assignment. A transform whose native
    // object cannot be found is stored as 0, not as its old ID.
    Transform* root = value.GetPtr();
    renderer.SetRootBone(PPtr<Transform>(root != nullptr ? root->GetInstanceID() : 0));
}

int SkinnedMeshRenderer_Get_Custom_PropQuality(SkinnedArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_quality");
    return GetRefOrRaise(self).GetQuality();
}

void SkinnedMeshRenderer_Set_Custom_PropQuality(SkinnedArg self, int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_quality");
    GetRefOrRaise(self).SetQuality(value);
}

MonoObject* SkinnedMeshRenderer_Get_Custom_PropSharedMesh(SkinnedArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_sharedMesh");
    return Scripting::ScriptingWrapperFor(GetRefOrRaise(self).GetMesh());
}

void SkinnedMeshRenderer_Set_Custom_PropSharedMesh(SkinnedArg self, MeshArg value)
{
    TOVIX_BINDING_MAIN_THREAD("set_sharedMesh");
    // The mesh is passed as a pointer, not an ID, so an argument that does not resolve reaches
    // SetMesh as null.
    GetRefOrRaise(self).SetMesh(value.GetPtr());
}

ScriptingBool SkinnedMeshRenderer_Get_Custom_PropUpdateWhenOffscreen(SkinnedArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_updateWhenOffscreen");
    return GetRefOrRaise(self).GetUpdateWhenOffscreen();
}

void SkinnedMeshRenderer_Set_Custom_PropUpdateWhenOffscreen(SkinnedArg self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_updateWhenOffscreen");
    GetRefOrRaise(self).SetUpdateWhenOffscreen(value != 0);
}

void SkinnedMeshRenderer_CUSTOM_INTERNAL_get_localBounds(SkinnedArg self, AABB& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_localBounds");
    SkinnedMeshRenderer& renderer = GetRefOrRaise(self);
    // The box starts at zero so that the caller gets defined numbers even if the call below leaves
    // it unfilled.
    AABB bounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    renderer.GetSkinnedMeshLocalAABB(bounds);
    value = bounds;
}

void SkinnedMeshRenderer_CUSTOM_INTERNAL_set_localBounds(SkinnedArg self, const AABB& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_localBounds");
    SkinnedMeshRenderer& renderer = GetRefOrRaise(self);
    // The range of Mesh.bounds: the box is transformed and culled as a mesh's is.
    RequireFiniteWithin("SkinnedMeshRenderer.localBounds", value.GetCenter(), Mesh::kMaxStoredBoundsMagnitude);
    // Centre and extent are checked separately, each against the same limit, so a corner of an
    // accepted box can lie up to twice that limit from the origin on an axis. The box is stored
    // only after both checks.
    RequireFiniteWithin("SkinnedMeshRenderer.localBounds", value.GetExtent(), Mesh::kMaxStoredBoundsMagnitude);
    renderer.SetLocalAABB(value);
}

void SkinnedMeshRenderer_CUSTOM_BakeMesh(SkinnedArg self, MeshArg mesh)
{
    TOVIX_BINDING_MAIN_THREAD("BakeMesh");
    SkinnedMeshRenderer& renderer = GetRefOrRaise(self);
    // Both objects must exist. self is resolved first, so when both are missing the exception is
    // about the renderer. The result goes into the caller's mesh; none is created here.
    renderer.BakeMesh(GetRefOrRaise(mesh));
}

float SkinnedMeshRenderer_CUSTOM_GetBlendShapeWeight(SkinnedArg self, int index)
{
    TOVIX_BINDING_MAIN_THREAD("GetBlendShapeWeight");
    // The cast makes a negative index a very large one: -1 becomes 4294967295 with a 32-bit
    // unsigned. The renderer therefore never sees a negative index.
    return GetRefOrRaise(self).GetBlendShapeWeight(unsigned(index));
}

void SkinnedMeshRenderer_CUSTOM_SetBlendShapeWeight(SkinnedArg self, int index, float value)
{
    TOVIX_BINDING_MAIN_THREAD("SetBlendShapeWeight");
    // The index is converted as in GetBlendShapeWeight, and the weight is handed over exactly as
    // the script gave it.
    GetRefOrRaise(self).SetBlendShapeWeight(unsigned(index), value);
}

// Pairs each managed member with the function that serves it. A new binding needs an entry here,
// or it is not registered. The string has to match the managed class and method name exactly, and
// it carries no parameter types, so the function's signature must be kept in step with the managed
// declaration by hand. Every line but the last needs its trailing backslash, and a line comment
// inside the list would swallow the entries after it.
#define TOVIX_RENDERER_ICALLS(X)                                                                                          \
    X("TovixEngine.Renderer::get_staticBatchRootTransform", Renderer_Get_Custom_PropStaticBatchRootTransform)             \
    X("TovixEngine.Renderer::set_staticBatchRootTransform", Renderer_Set_Custom_PropStaticBatchRootTransform)             \
    X("TovixEngine.Renderer::get_staticBatchIndex", Renderer_Get_Custom_PropStaticBatchIndex)                             \
    X("TovixEngine.Renderer::SetSubsetIndex", Renderer_CUSTOM_SetSubsetIndex)                                             \
    X("TovixEngine.Renderer::get_isPartOfStaticBatch", Renderer_Get_Custom_PropIsPartOfStaticBatch)                       \
    X("TovixEngine.Renderer::INTERNAL_get_worldToLocalMatrix", Renderer_CUSTOM_INTERNAL_get_worldToLocalMatrix)           \
    X("TovixEngine.Renderer::INTERNAL_get_localToWorldMatrix", Renderer_CUSTOM_INTERNAL_get_localToWorldMatrix)           \
    X("TovixEngine.Renderer::get_enabled", Renderer_Get_Custom_PropEnabled)                                               \
    X("TovixEngine.Renderer::set_enabled", Renderer_Set_Custom_PropEnabled)                                               \
    X("TovixEngine.Renderer::get_castShadows", Renderer_Get_Custom_PropCastShadows)                                       \
    X("TovixEngine.Renderer::set_castShadows", Renderer_Set_Custom_PropCastShadows)                                       \
    X("TovixEngine.Renderer::get_receiveShadows", Renderer_Get_Custom_PropReceiveShadows)                                 \
    X("TovixEngine.Renderer::set_receiveShadows", Renderer_Set_Custom_PropReceiveShadows)                                 \
    X("TovixEngine.Renderer::get_material", Renderer_Get_Custom_PropMaterial)                                             \
    X("TovixEngine.Renderer::set_material", Renderer_Set_Custom_PropMaterial)                                             \
    X("TovixEngine.Renderer::get_sharedMaterial", Renderer_Get_Custom_PropSharedMaterial)                                 \
    X("TovixEngine.Renderer::set_sharedMaterial", Renderer_Set_Custom_PropSharedMaterial)                                 \
    X("TovixEngine.Renderer::get_sharedMaterials", Renderer_Get_Custom_PropSharedMaterials)                               \
    X("TovixEngine.Renderer::set_sharedMaterials", Renderer_Set_Custom_PropSharedMaterials)                               \
    X("TovixEngine.Renderer::get_materials", Renderer_Get_Custom_PropMaterials)                                           \
    X("TovixEngine.Renderer::set_materials", Renderer_Set_Custom_PropMaterials)                                           \
    X("TovixEngine.Renderer::get_bounds", Renderer_Get_Custom_PropBounds)                                                 \
    X("TovixEngine.Renderer::get_lightmapIndex", Renderer_Get_Custom_PropLightmapIndex)                                   \
    X("TovixEngine.Renderer::set_lightmapIndex", Renderer_Set_Custom_PropLightmapIndex)                                   \
    X("TovixEngine.Renderer::INTERNAL_get_lightmapTilingOffset", Renderer_CUSTOM_INTERNAL_get_lightmapTilingOffset)       \
    X("TovixEngine.Renderer::INTERNAL_set_lightmapTilingOffset", Renderer_CUSTOM_INTERNAL_set_lightmapTilingOffset)       \
    X("TovixEngine.Renderer::get_isVisible", Renderer_Get_Custom_PropIsVisible)                                           \
    X("TovixEngine.Renderer::get_useLightProbes", Renderer_Get_Custom_PropUseLightProbes)                                 \
    X("TovixEngine.Renderer::set_useLightProbes", Renderer_Set_Custom_PropUseLightProbes)                                 \
    X("TovixEngine.Renderer::get_lightProbeAnchor", Renderer_Get_Custom_PropLightProbeAnchor)                             \
    X("TovixEngine.Renderer::set_lightProbeAnchor", Renderer_Set_Custom_PropLightProbeAnchor)                             \
    X("TovixEngine.Renderer::SetPropertyBlock", Renderer_CUSTOM_SetPropertyBlock)                                         \
    X("TovixEngine.Renderer::GetPropertyBlock", Renderer_CUSTOM_GetPropertyBlock)                                         \
    X("TovixEngine.Renderer::get_sortingLayerName", Renderer_Get_Custom_PropSortingLayerName)                             \
    X("TovixEngine.Renderer::set_sortingLayerName", Renderer_Set_Custom_PropSortingLayerName)                             \
    X("TovixEngine.Renderer::get_sortingLayerID", Renderer_Get_Custom_PropSortingLayerID)                                 \
    X("TovixEngine.Renderer::set_sortingLayerID", Renderer_Set_Custom_PropSortingLayerID)                                 \
    X("TovixEngine.Renderer::get_sortingOrder", Renderer_Get_Custom_PropSortingOrder)                                     \
    X("TovixEngine.Renderer::set_sortingOrder", Renderer_Set_Custom_PropSortingOrder)                                     \
    X("TovixEngine.Renderer::Render", Renderer_CUSTOM_Render)                                                             \
    X("TovixEngine.SkinnedMeshRenderer::get_bones", SkinnedMeshRenderer_Get_Custom_PropBones)                             \
    X("TovixEngine.SkinnedMeshRenderer::set_bones", SkinnedMeshRenderer_Set_Custom_PropBones)                             \
    X("TovixEngine.SkinnedMeshRenderer::get_rootBone", SkinnedMeshRenderer_Get_Custom_PropRootBone)                       \
    X("TovixEngine.SkinnedMeshRenderer::set_rootBone", SkinnedMeshRenderer_Set_Custom_PropRootBone)                       \
    X("TovixEngine.SkinnedMeshRenderer::get_quality", SkinnedMeshRenderer_Get_Custom_PropQuality)                         \
    X("TovixEngine.SkinnedMeshRenderer::set_quality", SkinnedMeshRenderer_Set_Custom_PropQuality)                         \
    X("TovixEngine.SkinnedMeshRenderer::get_sharedMesh", SkinnedMeshRenderer_Get_Custom_PropSharedMesh)                   \
    X("TovixEngine.SkinnedMeshRenderer::set_sharedMesh", SkinnedMeshRenderer_Set_Custom_PropSharedMesh)                   \
    X("TovixEngine.SkinnedMeshRenderer::get_updateWhenOffscreen", SkinnedMeshRenderer_Get_Custom_PropUpdateWhenOffscreen) \
    X("TovixEngine.SkinnedMeshRenderer::set_updateWhenOffscreen", SkinnedMeshRenderer_Set_Custom_PropUpdateWhenOffscreen) \
    X("TovixEngine.SkinnedMeshRenderer::INTERNAL_get_localBounds", SkinnedMeshRenderer_CUSTOM_INTERNAL_get_localBounds)   \
    X("TovixEngine.SkinnedMeshRenderer::INTERNAL_set_localBounds", SkinnedMeshRenderer_CUSTOM_INTERNAL_set_localBounds)   \
    X("TovixEngine.SkinnedMeshRenderer::BakeMesh", SkinnedMeshRenderer_CUSTOM_BakeMesh)                                   \
    X("TovixEngine.SkinnedMeshRenderer::GetBlendShapeWeight", SkinnedMeshRenderer_CUSTOM_GetBlendShapeWeight)             \
    X("TovixEngine.SkinnedMeshRenderer::SetBlendShapeWeight", SkinnedMeshRenderer_CUSTOM_SetBlendShapeWeight)

// Expands the list above into the table and the RegisterRendererBindingsTable function called
// below. Both stay private to this source file because they sit in the unnamed namespace.
TOVIX_ICALL_TABLES(RendererBindings, TOVIX_RENDERER_ICALLS)
} // namespace

// The one function here that other source files can link to. It has to run before managed code
// first calls any of the members listed above, as Mono finds an internal call through its
// registration.
void RegisterRendererBindingsCalls()
{
    RegisterRendererBindingsTable();
}
