// Internal calls of TovixEngine.TerrainData: the heightmap, splat, detail and
// tree databases of a terrain asset, with their arrays and records converted
// on the way. Raises come only once nothing the call owns is alive (a raise
// skips destructors): checks first, conversions in inner scopes.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Terrain/ScriptBindings/TerrainBindings.h"
#include "Runtime/Terrain/TerrainData.h"

#include <cstring>
#include <vector>

namespace
{
// A managed TerrainData reference as it arrives in an internal call. It has to be resolved before
// use, which most calls below do with GetRefOrRaise.
typedef ReadOnlyScriptingObjectOfType<TerrainData> DataArg;

// Shortcut to the cached managed classes. The record and array conversions take their element
// classes from here, so the scripting manager has to be up before any of them runs.
const CommonScriptingClasses& Common()
{
    return GetScriptingManager().GetCommonClasses();
}

// Turns a managed reference into the persistent identity that native assets store. A reference
// that yields no native object becomes 0, so a script's null is stored as "no object" and does not
// raise.
template<class T>
int InstanceIDOf(ReadOnlyScriptingObjectOfType<T> object)
{
    T* pointer = object.GetPtr();
    return pointer != nullptr ? pointer->GetInstanceID() : 0;
}

// Does the same for a bare wrapper pointer read out of a record field, where no typed argument
// exists. The pointer's bytes are copied over the start of the argument type, so this holds only
// while ReadOnlyScriptingObjectOfType begins with the wrapper pointer. A change to that type's
// layout has to be followed here.
int InstanceIDOfWrapper(MonoObject* wrapper)
{
    ReadOnlyScriptingObjectOfType<Object> object;
    std::memcpy(static_cast<void*>(&object), &wrapper, sizeof(wrapper));
    return InstanceIDOf(object);
}

// A managed record's fields by name, at the offsets the runtime gives.
class RecordFields
{
public:
    // Looks up the offsets once, in the order of the names. A field is afterwards known by its
    // position in that list, so the list and the numbers used in the conversion functions have to
    // change together.
    RecordFields(MonoClass* klass, std::initializer_list<const char*> names) : m_Class(klass)
    {
        for (const char* name : names)
        {
            // A null class or an unknown name leaves -1 in the slot and does not skip it, so the
            // later fields keep their positions.
            MonoClassField* field = klass != nullptr ? scripting_class_get_field_from_name(klass, name) : nullptr;
            m_Offsets.push_back(field != nullptr ? scripting_field_get_offset(field) : -1);
        }
    }
    bool IsValid() const
    {
        for (int offset : m_Offsets)
            if (offset < 0)
                return false;
        return m_Class != nullptr;
    }
    MonoClass* Class() const { return m_Class; }
    // Reads sizeof(T) bytes at the field's offset, counted from the start of the managed object
    // itself. T has to match the managed field's size and layout, as nothing here compares them.
    // Copying bytes avoids any aliasing or alignment assumption about the record.
    template<class T>
    T Get(MonoObject* record, int field) const
    {
        T value;
        std::memcpy(&value, reinterpret_cast<const char*>(record) + m_Offsets[size_t(field)], sizeof(T));
        return value;
    }
    // Writes plain values only. A managed reference stored this way would bypass the write
    // barrier, so object fields go through SetReference. The number of bytes written follows the
    // C++ type deduced from the argument, which therefore has to be the width of the managed
    // field.
    template<class T>
    void Set(MonoObject* record, int field, const T& value) const
    {
        std::memcpy(reinterpret_cast<char*>(record) + m_Offsets[size_t(field)], &value, sizeof(T));
    }
    // References go through the runtime's write barrier.
    void SetReference(MonoObject* record, int field, MonoObject* value) const
    {
        scripting_object_set_field_reference(record, reinterpret_cast<char*>(record) + m_Offsets[size_t(field)], value);
    }

private:
    MonoClass* m_Class;
    std::vector<int> m_Offsets;
};

// The record layout is built on the first call and reused afterwards, so name lookups are not
// repeated for each element. The positions are fixed by this list: 0 and 1 are references, 2 and 3
// colors, 4 to 9 floats, 10 and 11 the mode and the mesh flag.
const RecordFields& DetailFields()
{
    static const RecordFields fields(Common().detailPrototype,
                                     {"m_Prototype", "m_PrototypeTexture", "m_HealthyColor", "m_DryColor", "m_MinWidth",
                                      "m_MaxWidth", "m_MinHeight", "m_MaxHeight", "m_NoiseSpread", "m_BendFactor",
                                      "m_RenderMode", "m_UsePrototypeMesh"});
    return fields;
}

// Position 0 is the prefab reference and position 1 the bend factor, as the two tree conversions
// below expect.
const RecordFields& TreeFields()
{
    static const RecordFields fields(Common().treePrototype, {"m_Prefab", "m_BendFactor"});
    return fields;
}

// Positions 0 and 1 are the texture references, 2 and 3 the two-component tile vectors.
const RecordFields& SplatFields()
{
    static const RecordFields fields(Common().splatPrototype, {"m_Texture", "m_NormalMap", "m_TileSize", "m_TileOffset"});
    return fields;
}

// Fills an already allocated managed record from the native prototype. The native side holds
// object pointers as instance IDs, so each one is turned into its managed wrapper here.
void DetailPrototypeToMono(const DetailPrototype& from, MonoObject* to)
{
    const RecordFields& f = DetailFields();
    f.SetReference(to, 0, Scripting::GetScriptingWrapperForInstanceID(from.prototype.GetInstanceID()));
    f.SetReference(to, 1, Scripting::GetScriptingWrapperForInstanceID(from.prototypeTexture.GetInstanceID()));
    f.Set(to, 2, from.healthyColor);
    f.Set(to, 3, from.dryColor);
    // The order has to follow the names in DetailFields, because element i goes to field 4 + i:
    // minWidth (i = 0) to field 4, bendFactor (i = 5) to field 9.
    const float floats[6] = {from.minWidth, from.maxWidth, from.minHeight, from.maxHeight, from.noiseSpread, from.bendFactor};
    for (int i = 0; i < 6; ++i)
        f.Set(to, 4 + i, floats[i]);
    f.Set(to, 10, from.renderMode);
    f.Set(to, 11, from.usePrototypeMesh);
}

// The reverse of DetailPrototypeToMono. The wrappers are reduced to instance IDs, so the native
// prototype keeps no pointer into the managed heap and a null field becomes ID 0.
void DetailPrototypeToCpp(MonoObject* from, DetailPrototype& to)
{
    const RecordFields& f = DetailFields();
    to.prototype = PPtr<Tovix::GameObject>(InstanceIDOfWrapper(f.Get<MonoObject*>(from, 0)));
    to.prototypeTexture = PPtr<Texture2D>(InstanceIDOfWrapper(f.Get<MonoObject*>(from, 1)));
    to.healthyColor = f.Get<ColorRGBAf>(from, 2);
    to.dryColor = f.Get<ColorRGBAf>(from, 3);
    // Pointers to the members in the same order as the array in DetailPrototypeToMono. If the two
    // orders differed, a prototype read by a script and assigned back would come out with its
    // values swapped.
    float* floats[6] = {&to.minWidth, &to.maxWidth, &to.minHeight, &to.maxHeight, &to.noiseSpread, &to.bendFactor};
    for (int i = 0; i < 6; ++i)
        *floats[i] = f.Get<float>(from, 4 + i);
    to.renderMode = f.Get<int>(from, 10);
    to.usePrototypeMesh = f.Get<int>(from, 11);
}

// The prefab goes through the write barrier as a reference, the bend factor is a plain copy.
void TreePrototypeToMono(const TreePrototype& from, MonoObject* to)
{
    TreeFields().SetReference(to, 0, Scripting::GetScriptingWrapperForInstanceID(from.prefab.GetInstanceID()));
    TreeFields().Set(to, 1, from.bendFactor);
}

// Reads the same two positions that TreePrototypeToMono writes. A record without a prefab is
// accepted and gives instance ID 0.
void TreePrototypeToCpp(MonoObject* from, TreePrototype& to)
{
    to.prefab = PPtr<Tovix::GameObject>(InstanceIDOfWrapper(TreeFields().Get<MonoObject*>(from, 0)));
    to.bendFactor = TreeFields().Get<float>(from, 1);
}

// Both textures become wrappers, and the tile vectors are copied whole as Vector2f, which relies
// on the managed fields having the same two-float layout.
void SplatPrototypeToMono(const SplatPrototype& from, MonoObject* to)
{
    const RecordFields& f = SplatFields();
    f.SetReference(to, 0, Scripting::GetScriptingWrapperForInstanceID(from.texture.GetInstanceID()));
    f.SetReference(to, 1, Scripting::GetScriptingWrapperForInstanceID(from.normalMap.GetInstanceID()));
    f.Set(to, 2, from.tileSize);
    f.Set(to, 3, from.tileOffset);
}

// The reverse of SplatPrototypeToMono, with the same field positions. Either texture may be null
// and is then stored as ID 0.
void SplatPrototypeToCpp(MonoObject* from, SplatPrototype& to)
{
    const RecordFields& f = SplatFields();
    to.texture = PPtr<Texture2D>(InstanceIDOfWrapper(f.Get<MonoObject*>(from, 0)));
    to.normalMap = PPtr<Texture2D>(InstanceIDOfWrapper(f.Get<MonoObject*>(from, 1)));
    to.tileSize = f.Get<Vector2f>(from, 2);
    to.tileOffset = f.Get<Vector2f>(from, 3);
}

// A new managed array of new records, one per element.
template<class T>
MonoArray* RecordsToArray(const std::vector<T>& items, const RecordFields& fields, void (*convert)(const T&, MonoObject*))
{
    // The elements are references to records, so the element size is that of a pointer and not of
    // the record. An empty vector gives an array of length 0, not null.
    MonoArray* array = scripting_array_new(fields.Class(), int(sizeof(MonoObject*)), items.size());
    for (size_t i = 0; i < items.size(); ++i)
    {
        // The record is filled first and then stored through the runtime's element setter, since a
        // raw pointer write into the array would hide the reference from the garbage collector.
        MonoObject* record = scripting_object_new(fields.Class());
        convert(items[i], record);
        Scripting::SetScriptingArrayObjectElementImpl(array, int(i), record);
    }
    return array;
}

// Each prototype is drawn per patch and (details) a layer of every patch; no
// terrain comes near this many.
const int64_t kMaxPrototypes = 1 << 16;

// Fills `out` from a managed array of records (a null array leaves it empty);
// -1, or the index of the first null element with `out` left empty.
template<class T>
int ArrayToRecords(MonoArray* array, std::vector<T>& out, void (*convert)(MonoObject*, T&))
{
    // Clearing first is what makes both early returns below leave the caller with an empty vector,
    // whatever it held before.
    out.clear();
    if (array == nullptr)
        return -1;
    // A null array and a full success both return -1, so a caller that tests for a negative result
    // treats null as "set an empty list". Any result of 0 or more is the position of a missing
    // record.
    const uintptr_t length = scripting_array_length_safe(array);
    // A null element is found before anything is allocated: an array of
    // millions of empty slots costs nothing but the refusal.
    for (uintptr_t i = 0; i < length; ++i)
        if (Scripting::GetScriptingArrayObjectElementNoRefImpl(array, int(i)) == nullptr)
            return int(i);
    // Reached only when all elements are present, so the conversion can read each record without a
    // null test. Elements start default-constructed and are then overwritten by the conversion.
    out.resize(length);
    for (uintptr_t i = 0; i < length; ++i)
        convert(Scripting::GetScriptingArrayObjectElementNoRefImpl(array, int(i)), out[i]);
    return -1;
}

// Tests one axis of a rectangle. The arguments are 64-bit so that the sum of two large ints cannot
// wrap to a negative number and pass. With size 513, base 500 and extent 13 fit exactly (513 <=
// 513), extent 14 does not. An extent of 0 fits even at base 513.
bool RectangleFits(int64_t base, int64_t extent, int64_t size)
{
    return base >= 0 && extent >= 0 && base + extent <= size;
}

// Builds the native object behind a managed TerrainData that has just been constructed. Unlike the
// other calls it receives the raw managed object, because there is no native object to resolve
// yet.
void TerrainData_CUSTOM_Internal_Create(MonoObject* self)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_Create");
    TerrainData* data =
        static_cast<TerrainData*>(Object::Produce(ClassID(TerrainData), 0, kMemBaseObject, kCreateObjectDefault));
    // Produce was given ID 0, so an ID is assigned here if the object still has none. This comes
    // before the wrapper is connected and the object awakes, so that both see its final identity.
    if (data->GetInstanceID() == 0)
        Object::AllocateAndAssignInstanceID(data);
    data->Reset();
    // The heightmap is sized after Reset and before AwakeFromLoad, so the object wakes with the
    // requested resolution already applied.
    data->GetHeightmap().SetResolution(0);
    Scripting::ConnectScriptingWrapperToObject(self, data);
    data->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

// The terrain data is resolved with a raise, the user is not: its pointer is handed to the native
// lookup as it is.
ScriptingBool TerrainData_CUSTOM_HasUser(DataArg self, ReadOnlyScriptingObjectOfType<Tovix::GameObject> user)
{
    TOVIX_BINDING_MAIN_THREAD("HasUser");
    return GetRefOrRaise(self).HasUser(user.GetPtr());
}

void TerrainData_CUSTOM_AddUser(DataArg self, ReadOnlyScriptingObjectOfType<Tovix::GameObject> user)
{
    TOVIX_BINDING_MAIN_THREAD("AddUser");
    GetRefOrRaise(self).AddUser(user.GetPtr());
}

void TerrainData_CUSTOM_RemoveUser(DataArg self, ReadOnlyScriptingObjectOfType<Tovix::GameObject> user)
{
    TOVIX_BINDING_MAIN_THREAD("RemoveUser");
    GetRefOrRaise(self).RemoveUser(user.GetPtr());
}

// The heightmap keeps the material as an instance ID and not as a pointer, so the getter asks for
// the wrapper of that ID.
MonoObject* TerrainData_Get_Custom_PropPhysicMaterial(DataArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_physicMaterial");
    return Scripting::GetScriptingWrapperForInstanceID(GetRefOrRaise(self).GetHeightmap().GetPhysicMaterial().instanceID);
}

// Assigning null from a script stores ID 0, which clears the material.
void TerrainData_Set_Custom_PropPhysicMaterial(DataArg self, ReadOnlyScriptingObjectOfType<Object> material)
{
    TOVIX_BINDING_MAIN_THREAD("set_physicMaterial");
    PhysicMaterialReference reference;
    reference.instanceID = InstanceIDOf(material);
    GetRefOrRaise(self).GetHeightmap().SetPhysicMaterial(reference);
}

// Generates one getter. The expression is evaluated with `data` bound to the resolved terrain
// data, and the result is converted to Type, which is where container sizes such as the layer
// count become int. The function name is built from Prop and has to match the name that the call
// table at the end builds.
#define TOVIX_DATA_GETTER(Prop, name, Type, expression)          \
    Type TerrainData_Get_Custom_Prop##Prop(DataArg self)         \
    {                                                            \
        TOVIX_BINDING_MAIN_THREAD("get_" name);                  \
        TerrainData& data = GetRefOrRaise(self);                 \
        return Type(expression);                                 \
    }
// Generates one setter, whose statement sees `data` and `value`. The statement may hold several
// statements separated by semicolons, which is how the range checks are put before the assignment.
// A comma outside parentheses would be taken as another macro argument.
#define TOVIX_DATA_SETTER(Prop, name, Type, statement)                 \
    void TerrainData_Set_Custom_Prop##Prop(DataArg self, Type value)   \
    {                                                                  \
        TOVIX_BINDING_MAIN_THREAD("set_" name);                        \
        TerrainData& data = GetRefOrRaise(self);                       \
        statement;                                                     \
    }
// The resolution getter reports the width. Its setter is written out further down, because it has
// to refuse sizes before the heightmap allocates.
TOVIX_DATA_GETTER(HeightmapWidth, "heightmapWidth", int, data.GetHeightmap().GetWidth())
TOVIX_DATA_GETTER(HeightmapHeight, "heightmapHeight", int, data.GetHeightmap().GetHeight())
TOVIX_DATA_GETTER(HeightmapResolution, "heightmapResolution", int, data.GetHeightmap().GetWidth())
void TerrainData_Get_Custom_PropHeightmapScale(DataArg self, Vector3f& value)
{
    // Written by hand since the vector is handed back through an output reference, while the
    // getter macro returns its result. The name still follows the macro's pattern, so the call
    // table finds it.
    TOVIX_BINDING_MAIN_THREAD("get_heightmapScale");
    value = GetRefOrRaise(self).GetHeightmap().GetScale();
}
// The three grass setters check the number before it reaches the database, so a NaN or infinity is
// raised to the script and the old value stays. Strength must also lie within the database's own
// limit, while amount and speed need only be finite. The detail width, height and resolution
// getters share one number, as do the three alphamap ones, because both grids are square.
TOVIX_DATA_GETTER(WavingGrassStrength, "wavingGrassStrength", float, data.GetDetailDatabase().GetWavingGrassStrength())
TOVIX_DATA_SETTER(WavingGrassStrength, "wavingGrassStrength", float, RequireFiniteWithin("TerrainData.wavingGrassStrength", value, DetailDatabase::kMaxWavingGrassStrength); data.GetDetailDatabase().SetWavingGrassStrength(value))
TOVIX_DATA_GETTER(WavingGrassAmount, "wavingGrassAmount", float, data.GetDetailDatabase().GetWavingGrassAmount())
TOVIX_DATA_SETTER(WavingGrassAmount, "wavingGrassAmount", float, RequireFinite("TerrainData.wavingGrassAmount", value); data.GetDetailDatabase().SetWavingGrassAmount(value))
TOVIX_DATA_GETTER(WavingGrassSpeed, "wavingGrassSpeed", float, data.GetDetailDatabase().GetWavingGrassSpeed())
TOVIX_DATA_SETTER(WavingGrassSpeed, "wavingGrassSpeed", float, RequireFinite("TerrainData.wavingGrassSpeed", value); data.GetDetailDatabase().SetWavingGrassSpeed(value))
TOVIX_DATA_GETTER(DetailWidth, "detailWidth", int, data.GetDetailDatabase().GetResolution())
TOVIX_DATA_GETTER(DetailHeight, "detailHeight", int, data.GetDetailDatabase().GetResolution())
TOVIX_DATA_GETTER(DetailResolution, "detailResolution", int, data.GetDetailDatabase().GetResolution())
TOVIX_DATA_GETTER(DetailResolutionPerPatch, "detailResolutionPerPatch", int, data.GetDetailDatabase().GetPatchSamples())
TOVIX_DATA_GETTER(AlphamapLayers, "alphamapLayers", int, data.GetSplatDatabase().GetSplatPrototypes().size())
TOVIX_DATA_GETTER(AlphamapResolution, "alphamapResolution", int, data.GetSplatDatabase().GetAlphamapResolution())
TOVIX_DATA_GETTER(AlphamapWidth, "alphamapWidth", int, data.GetSplatDatabase().GetAlphamapResolution())
TOVIX_DATA_GETTER(AlphamapHeight, "alphamapHeight", int, data.GetSplatDatabase().GetAlphamapResolution())
TOVIX_DATA_SETTER(AlphamapResolution, "alphamapResolution", int, data.GetSplatDatabase().SetAlphamapResolution(value))
TOVIX_DATA_GETTER(BaseMapResolution, "baseMapResolution", int, data.GetSplatDatabase().GetBaseMapResolution())
TOVIX_DATA_SETTER(BaseMapResolution, "baseMapResolution", int, data.GetSplatDatabase().SetBaseMapResolution(value))
TOVIX_DATA_GETTER(AlphamapTextureCount, "alphamapTextureCount", int, data.GetSplatDatabase().GetAlphaTextures().size())
#undef TOVIX_DATA_SETTER
#undef TOVIX_DATA_GETTER

// Refused before anything is allocated: past 4097 x 4097 the heights alone pass 32 MB.
void TerrainData_Set_Custom_PropHeightmapResolution(DataArg self, int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_heightmapResolution");
    TerrainData& data = GetRefOrRaise(self);
    // The requested value is tested, and only an accepted one reaches SetResolution. A refused
    // request leaves the current heights as they were.
    if (!Heightmap::IsResolutionAllowed(value))
        Scripting::RaiseArgumentOutOfRangeException("heightmapResolution: %d needs more than the largest heightmap, %d x %d samples",
                                                    value, int(Heightmap::kMaxResolution), int(Heightmap::kMaxResolution));
    data.GetHeightmap().SetResolution(value);
}

// The size crosses as an output reference, since a struct is not returned by value from this call.
void TerrainData_CUSTOM_INTERNAL_get_size(DataArg self, Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_size");
    value = GetRefOrRaise(self).GetHeightmap().GetSize();
}

void TerrainData_CUSTOM_INTERNAL_set_size(DataArg self, const Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_size");
    TerrainData& data = GetRefOrRaise(self);
    // Checked before SetSize, so a vector with a NaN or infinite component changes nothing. The
    // object is resolved first, so a missing terrain data is reported ahead of a bad size.
    RequireFinite("TerrainData.size", value);
    data.GetHeightmap().SetSize(value);
}

float TerrainData_CUSTOM_GetHeight(DataArg self, int x, int y)
{
    TOVIX_BINDING_MAIN_THREAD("GetHeight");
    return GetRefOrRaise(self).GetHeightmap().GetHeight(x, y);
}

int TerrainData_CUSTOM_GetAdjustedSize(DataArg self, int size)
{
    TOVIX_BINDING_MAIN_THREAD("GetAdjustedSize");
    // The result is dropped on purpose: the adjustment is static and needs no instance, but the
    // call still raises when the managed object has no native counterpart, like the other members.
    GetRefOrRaise(self);
    return Heightmap::GetAdjustedSize(size);
}

float TerrainData_CUSTOM_GetInterpolatedHeight(DataArg self, float x, float y)
{
    TOVIX_BINDING_MAIN_THREAD("GetInterpolatedHeight");
    return GetRefOrRaise(self).GetHeightmap().GetInterpolatedHeight(x, y);
}

float TerrainData_CUSTOM_GetSteepness(DataArg self, float x, float y)
{
    TOVIX_BINDING_MAIN_THREAD("GetSteepness");
    return GetRefOrRaise(self).GetHeightmap().GetSteepness(x, y);
}

// Like the other vector results, the normal is written into the caller's variable and not
// returned.
void TerrainData_CUSTOM_GetInterpolatedNormal(DataArg self, float x, float y, Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("GetInterpolatedNormal");
    value = GetRefOrRaise(self).GetHeightmap().GetInterpolatedNormal(x, y);
}

// Copies a block of heights into a new managed float[height, width]. A rectangle that leaves the
// heightmap is refused as a whole and is not clipped.
MonoArray* TerrainData_CUSTOM_GetHeights(DataArg self, int xBase, int yBase, int width, int height)
{
    TOVIX_BINDING_MAIN_THREAD("GetHeights");
    Heightmap& heightmap = GetRefOrRaise(self).GetHeightmap();
    // Negative sizes too, before any array is made.
    if (!RectangleFits(xBase, width, heightmap.GetWidth()) || !RectangleFits(yBase, height, heightmap.GetHeight()))
        Scripting::RaiseArgumentException("Trying to access out-of-bounds terrain height information.");
    // Rows come first, so a script indexes the result as [y, x]. A block 3 wide and 2 high gives a
    // [2, 3] array of 6 consecutive floats, which the heightmap fills in one pass.
    MonoArray* array =
        scripting_array_new_2d(Common().floatSingle, int(sizeof(float)), uintptr_t(height), uintptr_t(width));
    // An empty block is legal and returns an empty array. The copy is skipped because such an
    // array has no element 0 to take the address of.
    if (width > 0 && height > 0)
        heightmap.GetHeights(xBase, yBase, width, height,
                             static_cast<float*>(scripting_array_element_ptr(array, 0, int(sizeof(float)))));
    return array;
}

// The arrays a script hands in must hold what their sizes claim.
bool ArrayHolds(MonoArray* array, int64_t count)
{
    // The length is the total over all dimensions, so a [2, 3] array counts as 6. A null array
    // fails even when nothing is needed. The callers multiply in 64 bits, so 65536 by 65536 asks
    // for 4294967296 elements and does not wrap to 0.
    return array != nullptr && count >= 0 && int64_t(scripting_array_length_safe(array)) >= count;
}

// Shared body of the two height setters. They differ in `delay` and in the member name that
// appears in the error text.
void SetHeights(DataArg self, int xBase, int yBase, int width, int height, MonoArray* heights, bool delay,
                const char* member)
{
    TerrainData& data = GetRefOrRaise(self);
    if (!ArrayHolds(heights, int64_t(width) * int64_t(height)))
        Scripting::RaiseArgumentException("%s: the height array is smaller than its width and height", member);
    // A size of zero passes the check above with any non-null array, and two negative sizes
    // multiply to a positive count, so both cases end here before an element address is taken.
    if (width <= 0 || height <= 0)
        return;
    data.GetHeightmap().SetHeights(xBase, yBase, width, height,
                                   static_cast<const float*>(scripting_array_element_ptr(heights, 0, int(sizeof(float)))),
                                   delay);
    // The heights under the trees have changed, so the trees are placed again. With a delayed
    // update this is left out, and a script can ask for it later through RecalculateTreePositions,
    // which saves the work when many blocks are written in a row.
    if (!delay)
        data.GetTreeDatabase().RecalculateTreePositions();
}

void TerrainData_CUSTOM_Internal_SetHeights(DataArg self, int xBase, int yBase, int width, int height, MonoArray* heights)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_SetHeights");
    SetHeights(self, xBase, yBase, width, height, heights, false, "Internal_SetHeights");
}

// The delayed variant passes `delay` on to the heightmap and leaves the trees where they are.
void TerrainData_CUSTOM_Internal_SetHeightsDelayLOD(DataArg self, int xBase, int yBase, int width, int height,
                                                     MonoArray* heights)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_SetHeightsDelayLOD");
    SetHeights(self, xBase, yBase, width, height, heights, true, "Internal_SetHeightsDelayLOD");
}

void TerrainData_CUSTOM_INTERNAL_get_wavingGrassTint(DataArg self, ColorRGBAf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_wavingGrassTint");
    value = GetRefOrRaise(self).GetDetailDatabase().GetWavingGrassTint();
}

void TerrainData_CUSTOM_INTERNAL_set_wavingGrassTint(DataArg self, const ColorRGBAf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_wavingGrassTint");
    TerrainData& data = GetRefOrRaise(self);
    // All the color's components are checked before the database is touched, so a bad tint leaves
    // the old one in place.
    RequireFinite("TerrainData.wavingGrassTint", value);
    data.GetDetailDatabase().SetWavingGrassTint(value);
}

void TerrainData_CUSTOM_SetDetailResolution(DataArg self, int resolution, int resolutionPerPatch)
{
    TOVIX_BINDING_MAIN_THREAD("SetDetailResolution");
    TerrainData& data = GetRefOrRaise(self);
    // The size is worked out from both arguments before anything is allocated, because it is their
    // combination that decides the memory needed. A refused pair leaves the existing detail layers
    // unchanged.
    if (DetailDatabase::GetDetailStoreBytes(resolution, resolutionPerPatch) > DetailDatabase::kMaxDetailStoreBytes)
        Scripting::RaiseArgumentOutOfRangeException(
            "SetDetailResolution: %d cells in patches of %d need more than the detail store's 256 MB", resolution,
            resolutionPerPatch);
    data.GetDetailDatabase().SetDetailResolution(resolution, resolutionPerPatch);
}

void TerrainData_CUSTOM_ResetDirtyDetails(DataArg self)
{
    TOVIX_BINDING_MAIN_THREAD("ResetDirtyDetails");
    GetRefOrRaise(self).GetDetailDatabase().ResetDirtyDetails();
}

// Both databases hold prototypes that refer to other assets, so one call from the script refreshes
// details and trees together.
void TerrainData_CUSTOM_RefreshPrototypes(DataArg self)
{
    TOVIX_BINDING_MAIN_THREAD("RefreshPrototypes");
    TerrainData& data = GetRefOrRaise(self);
    data.GetDetailDatabase().RefreshPrototypes();
    data.GetTreeDatabase().RefreshPrototypes();
}

// The script receives fresh records. Changing one of them does not affect the terrain until the
// array is assigned back through the setter.
MonoArray* TerrainData_Get_Custom_PropDetailPrototypes(DataArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_detailPrototypes");
    TerrainData& data = GetRefOrRaise(self);
    return RecordsToArray(data.GetDetailDatabase().GetDetailPrototypes(), DetailFields(), &DetailPrototypeToMono);
}

// Replaces the whole list or nothing: one null element leaves the database as it was and is then
// reported by its position.
void TerrainData_Set_Custom_PropDetailPrototypes(DataArg self, MonoArray* array)
{
    TOVIX_BINDING_MAIN_THREAD("set_detailPrototypes");
    // The count is limited before the native vector exists, so an oversized array costs no
    // allocation.
    RequireAtMost("TerrainData.detailPrototypes", int64_t(scripting_array_length_safe(array)), kMaxPrototypes);
    TerrainData& data = GetRefOrRaise(self);
    int nullElement = -1;
    {
        // The vector lives in this inner scope so that it is destroyed before RaiseNullElement. A
        // raise from inside would skip its destructor and leak its memory. The index is declared
        // outside for the same reason, as it has to outlive the scope.
        std::vector<DetailPrototype> prototypes;
        nullElement = ArrayToRecords(array, prototypes, &DetailPrototypeToCpp);
        if (nullElement < 0)
            data.GetDetailDatabase().SetDetailPrototypes(prototypes);
    }
    if (nullElement >= 0)
        RaiseNullElement(nullElement);
}

MonoArray* TerrainData_CUSTOM_GetSupportedLayers(DataArg self, int xBase, int yBase, int totalWidth, int totalHeight)
{
    TOVIX_BINDING_MAIN_THREAD("GetSupportedLayers");
    DetailDatabase& details = GetRefOrRaise(self).GetDetailDatabase();
    // The first call, without a buffer, only yields the number of layers. The managed array is
    // made to that size and a second call with the same rectangle fills it, so nothing may change
    // the details between the two.
    const int count = details.GetSupportedLayers(xBase, yBase, totalWidth, totalHeight, nullptr);
    MonoArray* array = scripting_array_new(Common().int32, int(sizeof(int)), uintptr_t(count));
    if (count > 0)
        details.GetSupportedLayers(xBase, yBase, totalWidth, totalHeight,
                                   static_cast<int*>(scripting_array_element_ptr(array, 0, int(sizeof(int)))));
    else
        details.GetSupportedLayers(xBase, yBase, totalWidth, totalHeight, nullptr);
    return array;
}

MonoArray* TerrainData_CUSTOM_GetDetailLayer(DataArg self, int xBase, int yBase, int width, int height, int layer)
{
    TOVIX_BINDING_MAIN_THREAD("GetDetailLayer");
    DetailDatabase& details = GetRefOrRaise(self).GetDetailDatabase();
    // A negative size has to be caught here, because the casts to uintptr_t below would turn -1
    // into an enormous dimension.
    if (width < 0 || height < 0)
        Scripting::RaiseArgumentException("Trying to access out-of-bounds terrain detail information.");
    // Indexed as [y, x] like the heights, with one int for each detail cell.
    MonoArray* array = scripting_array_new_2d(Common().int32, int(sizeof(int)), uintptr_t(height), uintptr_t(width));
    if (width > 0 && height > 0)
        details.GetLayer(xBase, yBase, width, height, layer,
                         static_cast<int*>(scripting_array_element_ptr(array, 0, int(sizeof(int)))));
    return array;
}

// Writes one layer from a managed int array. The array may be larger than the rectangle, in which
// case the surplus at its end is not part of the request.
void TerrainData_CUSTOM_Internal_SetDetailLayer(DataArg self, int xBase, int yBase, int totalWidth, int totalHeight,
                                                int detailIndex, MonoArray* values)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_SetDetailLayer");
    DetailDatabase& details = GetRefOrRaise(self).GetDetailDatabase();
    if (!ArrayHolds(values, int64_t(totalWidth) * int64_t(totalHeight)))
        Scripting::RaiseArgumentException("Internal_SetDetailLayer: the detail array is smaller than its width and height");
    // Nothing to write for an empty rectangle. This also stops two negative sizes, whose product
    // is positive and so passes the length check.
    if (totalWidth <= 0 || totalHeight <= 0)
        return;
    details.SetLayer(xBase, yBase, totalWidth, totalHeight, detailIndex,
                     static_cast<const int*>(scripting_array_element_ptr(values, 0, int(sizeof(int)))));
}

void TerrainData_CUSTOM_RemoveDetailPrototype(DataArg self, int index)
{
    TOVIX_BINDING_MAIN_THREAD("RemoveDetailPrototype");
    GetRefOrRaise(self).GetDetailDatabase().RemoveDetailPrototype(index);
}

MonoArray* TerrainData_Get_Custom_PropTreeInstances(DataArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_treeInstances");
    const std::vector<TreeInstance>& instances = GetRefOrRaise(self).GetTreeDatabase().GetInstances();
    // The instances are copied as one block, so the managed struct and the C++ TreeInstance have
    // to agree in size and field order. The copy passes no write barrier, so the struct must stay
    // free of managed references.
    MonoArray* array = scripting_array_new(Common().treeInstance, int(sizeof(TreeInstance)), instances.size());
    if (!instances.empty())
        std::memcpy(scripting_array_element_ptr(array, 0, int(sizeof(TreeInstance))), instances.data(),
                    instances.size() * sizeof(TreeInstance));
    return array;
}

// Each tree costs the renderers and colliders kilobytes; past this count a
// terrain would hold gigabytes.
const int kMaxTreeInstances = 1 << 18;

// Replaces all trees. The array is checked for null and for its length before the live list is
// touched, so a refused assignment keeps the old trees.
void TerrainData_Set_Custom_PropTreeInstances(DataArg self, MonoArray* array)
{
    TOVIX_BINDING_MAIN_THREAD("set_treeInstances");
    TreeDatabase& trees = GetRefOrRaise(self).GetTreeDatabase();
    Scripting::RaiseIfNull(array);
    const size_t count = scripting_array_length_safe(array);
    RequireInRange("TerrainData.treeInstances", int64_t(count), 0, kMaxTreeInstances);
    // This is the database's own vector, not a copy. It is resized and overwritten in place, which
    // is why UpdateTreeInstances has to follow: the database has no other notice that its
    // instances changed.
    std::vector<TreeInstance>& instances = trees.GetInstances();
    instances.resize(count);
    // An empty array is valid and removes all trees. There is no element address to copy from in
    // that case.
    if (count > 0)
        std::memcpy(instances.data(), scripting_array_element_ptr(array, 0, int(sizeof(TreeInstance))),
                    count * sizeof(TreeInstance));
    trees.UpdateTreeInstances();
}

MonoArray* TerrainData_Get_Custom_PropTreePrototypes(DataArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_treePrototypes");
    return RecordsToArray(GetRefOrRaise(self).GetTreeDatabase().GetTreePrototypes(), TreeFields(), &TreePrototypeToMono);
}

// Follows the same pattern as the detail prototypes: limit the count, convert in an inner scope,
// commit only when no element is null, and raise after the vector is gone.
void TerrainData_Set_Custom_PropTreePrototypes(DataArg self, MonoArray* array)
{
    TOVIX_BINDING_MAIN_THREAD("set_treePrototypes");
    RequireAtMost("TerrainData.treePrototypes", int64_t(scripting_array_length_safe(array)), kMaxPrototypes);
    TreeDatabase& trees = GetRefOrRaise(self).GetTreeDatabase();
    int nullElement = -1;
    {
        std::vector<TreePrototype> prototypes;
        nullElement = ArrayToRecords(array, prototypes, &TreePrototypeToCpp);
        if (nullElement < 0)
            trees.SetTreePrototypes(prototypes);
    }
    if (nullElement >= 0)
        RaiseNullElement(nullElement);
}

void TerrainData_CUSTOM_RemoveTreePrototype(DataArg self, int index)
{
    TOVIX_BINDING_MAIN_THREAD("RemoveTreePrototype");
    GetRefOrRaise(self).GetTreeDatabase().RemoveTreePrototype(index);
}

void TerrainData_CUSTOM_RecalculateTreePositions(DataArg self)
{
    TOVIX_BINDING_MAIN_THREAD("RecalculateTreePositions");
    GetRefOrRaise(self).GetTreeDatabase().RecalculateTreePositions();
}

// Asks the native list directly, so a script can test for trees without having the whole instance
// array copied.
ScriptingBool TerrainData_CUSTOM_HasTreeInstances(DataArg self)
{
    TOVIX_BINDING_MAIN_THREAD("HasTreeInstances");
    return !GetRefOrRaise(self).GetTreeDatabase().GetInstances().empty();
}

ScriptingBool TerrainData_CUSTOM_AddTree(DataArg self, const TreeInstance& tree)
{
    TOVIX_BINDING_MAIN_THREAD("AddTree");
    return GetRefOrRaise(self).GetTreeDatabase().AddTree(tree);
}

// Position and radius are passed on in the tree database's own units without conversion, and its
// int result goes straight back to the script.
int TerrainData_CUSTOM_INTERNAL_CALL_RemoveTrees(DataArg self, const Vector2f& position, float radius, int prototypeIndex)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_RemoveTrees");
    return GetRefOrRaise(self).GetTreeDatabase().RemoveTrees(position, radius, prototypeIndex);
}

// Copies splat weights into a new float[height, width, layers]. The third dimension comes from the
// current splat prototypes, not from the caller.
MonoArray* TerrainData_CUSTOM_GetAlphamaps(DataArg self, int x, int y, int width, int height)
{
    TOVIX_BINDING_MAIN_THREAD("GetAlphamaps");
    SplatDatabase& splats = GetRefOrRaise(self).GetSplatDatabase();
    // Tested before the array is made, since a negative size cast to uintptr_t would ask for a
    // huge one.
    if (x < 0 || y < 0 || width < 0 || height < 0)
        Scripting::RaiseArgumentException("Invalid argument for GetAlphaMaps");
    const int layers = int(splats.GetSplatPrototypes().size());
    // The layer index varies fastest, so the weights of one cell lie side by side. For height 2,
    // width 3 and 4 layers the array holds 24 floats, and element [1, 2, 3] is at (1 * 3 + 2) * 4
    // + 3 = 23, the last one.
    MonoArray* array = scripting_array_new_3d(Common().floatSingle, int(sizeof(float)), uintptr_t(height),
                                              uintptr_t(width), uintptr_t(layers));
    // With no splat prototypes the array has a third dimension of 0 and no elements, so the copy
    // is skipped for that case as well.
    if (width > 0 && height > 0 && layers > 0)
        splats.GetAlphamaps(x, y, width, height, static_cast<float*>(scripting_array_element_ptr(array, 0, int(sizeof(float)))));
    return array;
}

void TerrainData_CUSTOM_Internal_SetAlphamaps(DataArg self, int x, int y, int width, int height, MonoArray* map)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_SetAlphamaps");
    SplatDatabase& splats = GetRefOrRaise(self).GetSplatDatabase();
    const int64_t layers = int64_t(splats.GetSplatPrototypes().size());
    // The needed length includes the terrain's current layer count. A map made for 3 layers is too
    // small once a fourth prototype has been added: a 2 by 2 block then needs 16 floats and the
    // old map holds 12.
    if (!ArrayHolds(map, int64_t(width) * int64_t(height) * layers))
        Scripting::RaiseArgumentException("Internal_SetAlphamaps: the weight array is smaller than its width, height and layers");
    if (width <= 0 || height <= 0 || layers == 0)
        return;
    splats.SetAlphamaps(x, y, width, height, static_cast<const float*>(scripting_array_element_ptr(map, 0, int(sizeof(float)))));
}

void TerrainData_CUSTOM_RecalculateBasemapIfDirty(DataArg self)
{
    TOVIX_BINDING_MAIN_THREAD("RecalculateBasemapIfDirty");
    GetRefOrRaise(self).GetSplatDatabase().RecalculateBasemapIfDirty();
}

void TerrainData_CUSTOM_SetBasemapDirty(DataArg self, ScriptingBool dirty)
{
    TOVIX_BINDING_MAIN_THREAD("SetBasemapDirty");
    // The managed bool arrives as a number, and comparing with 0 turns any nonzero value into
    // true.
    GetRefOrRaise(self).GetSplatDatabase().SetBaseMapDirty(dirty != 0);
}

// Returns the wrapper of the texture the splat database already holds, so the script sees the live
// texture and not a copy of its pixels.
MonoObject* TerrainData_CUSTOM_GetAlphamapTexture(DataArg self, int index)
{
    TOVIX_BINDING_MAIN_THREAD("GetAlphamapTexture");
    return Scripting::ScriptingWrapperFor(GetRefOrRaise(self).GetSplatDatabase().GetAlphaTexture(index));
}

MonoArray* TerrainData_Get_Custom_PropSplatPrototypes(DataArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_splatPrototypes");
    return RecordsToArray(GetRefOrRaise(self).GetSplatDatabase().GetSplatPrototypes(), SplatFields(), &SplatPrototypeToMono);
}

// Converts into a temporary list and hands it over only when complete, so a null element leaves
// the existing splats in place.
void TerrainData_Set_Custom_PropSplatPrototypes(DataArg self, MonoArray* array)
{
    TOVIX_BINDING_MAIN_THREAD("set_splatPrototypes");
    SplatDatabase& splats = GetRefOrRaise(self).GetSplatDatabase();
    int nullElement = -1;
    {
        // Scoped so that the vector is released before the raise below, as in the other prototype
        // setters.
        std::vector<SplatPrototype> prototypes;
        nullElement = ArrayToRecords(array, prototypes, &SplatPrototypeToCpp);
        if (nullElement < 0)
            splats.SetSplatPrototypes(prototypes);
    }
    if (nullElement >= 0)
        RaiseNullElement(nullElement);
}

// Lists a readable and writable property as two entries. Both functions have to exist under the
// names the getter and setter patterns produce, otherwise the table does not compile.
#define TOVIX_DATA_PROPERTY(X, Prop, name) \
    X("TovixEngine.TerrainData::get_" name, TerrainData_Get_Custom_Prop##Prop) \
    X("TovixEngine.TerrainData::set_" name, TerrainData_Set_Custom_Prop##Prop)
// For properties that scripts can only read. No setter is registered, so none needs to be defined.
#define TOVIX_DATA_GET(X, Prop, name) X("TovixEngine.TerrainData::get_" name, TerrainData_Get_Custom_Prop##Prop)
// The same token gives both the managed method name and the suffix of the C++ function, so
// renaming one side alone breaks the build.
#define TOVIX_DATA_METHOD(X, name) X("TovixEngine.TerrainData::" #name, TerrainData_CUSTOM_##name)
// The single list of calls. X is a parameter so that the list can be expanded with different
// macros. The 11 properties give 22 entries, the 11 read-only ones 11 and the 33 methods 33, which
// makes the 66 calls stated in the header. A new binding takes effect only once it has a line
// here.
#define TOVIX_TERRAIN_DATA_CALLS(X)                                     \
    TOVIX_DATA_METHOD(X, Internal_Create)                               \
    TOVIX_DATA_METHOD(X, HasUser)                                       \
    TOVIX_DATA_METHOD(X, AddUser)                                       \
    TOVIX_DATA_METHOD(X, RemoveUser)                                    \
    TOVIX_DATA_PROPERTY(X, PhysicMaterial, "physicMaterial")            \
    TOVIX_DATA_GET(X, HeightmapWidth, "heightmapWidth")                 \
    TOVIX_DATA_GET(X, HeightmapHeight, "heightmapHeight")               \
    TOVIX_DATA_PROPERTY(X, HeightmapResolution, "heightmapResolution")  \
    TOVIX_DATA_GET(X, HeightmapScale, "heightmapScale")                 \
    TOVIX_DATA_METHOD(X, INTERNAL_get_size)                             \
    TOVIX_DATA_METHOD(X, INTERNAL_set_size)                             \
    TOVIX_DATA_METHOD(X, GetHeight)                                     \
    TOVIX_DATA_METHOD(X, GetAdjustedSize)                               \
    TOVIX_DATA_METHOD(X, GetInterpolatedHeight)                         \
    TOVIX_DATA_METHOD(X, GetSteepness)                                  \
    TOVIX_DATA_METHOD(X, GetInterpolatedNormal)                         \
    TOVIX_DATA_METHOD(X, GetHeights)                                    \
    TOVIX_DATA_METHOD(X, Internal_SetHeights)                           \
    TOVIX_DATA_METHOD(X, Internal_SetHeightsDelayLOD)                   \
    TOVIX_DATA_PROPERTY(X, WavingGrassStrength, "wavingGrassStrength")  \
    TOVIX_DATA_PROPERTY(X, WavingGrassAmount, "wavingGrassAmount")      \
    TOVIX_DATA_PROPERTY(X, WavingGrassSpeed, "wavingGrassSpeed")        \
    TOVIX_DATA_METHOD(X, INTERNAL_get_wavingGrassTint)                  \
    TOVIX_DATA_METHOD(X, INTERNAL_set_wavingGrassTint)                  \
    TOVIX_DATA_GET(X, DetailWidth, "detailWidth")                       \
    TOVIX_DATA_GET(X, DetailHeight, "detailHeight")                     \
    TOVIX_DATA_GET(X, DetailResolution, "detailResolution")             \
    TOVIX_DATA_GET(X, DetailResolutionPerPatch, "detailResolutionPerPatch") \
    TOVIX_DATA_METHOD(X, SetDetailResolution)                           \
    TOVIX_DATA_METHOD(X, ResetDirtyDetails)                             \
    TOVIX_DATA_METHOD(X, RefreshPrototypes)                             \
    TOVIX_DATA_PROPERTY(X, DetailPrototypes, "detailPrototypes")        \
    TOVIX_DATA_METHOD(X, GetSupportedLayers)                            \
    TOVIX_DATA_METHOD(X, GetDetailLayer)                                \
    TOVIX_DATA_METHOD(X, Internal_SetDetailLayer)                       \
    TOVIX_DATA_METHOD(X, RemoveDetailPrototype)                         \
    TOVIX_DATA_PROPERTY(X, TreeInstances, "treeInstances")              \
    TOVIX_DATA_PROPERTY(X, TreePrototypes, "treePrototypes")            \
    TOVIX_DATA_METHOD(X, RemoveTreePrototype)                           \
    TOVIX_DATA_METHOD(X, RecalculateTreePositions)                      \
    TOVIX_DATA_METHOD(X, HasTreeInstances)                              \
    TOVIX_DATA_METHOD(X, AddTree)                                       \
    TOVIX_DATA_METHOD(X, INTERNAL_CALL_RemoveTrees)                     \
    TOVIX_DATA_GET(X, AlphamapLayers, "alphamapLayers")                 \
    TOVIX_DATA_METHOD(X, GetAlphamaps)                                  \
    TOVIX_DATA_METHOD(X, Internal_SetAlphamaps)                         \
    TOVIX_DATA_PROPERTY(X, AlphamapResolution, "alphamapResolution")    \
    TOVIX_DATA_GET(X, AlphamapWidth, "alphamapWidth")                   \
    TOVIX_DATA_GET(X, AlphamapHeight, "alphamapHeight")                 \
    TOVIX_DATA_PROPERTY(X, BaseMapResolution, "baseMapResolution")      \
    TOVIX_DATA_METHOD(X, RecalculateBasemapIfDirty)                     \
    TOVIX_DATA_METHOD(X, SetBasemapDirty)                               \
    TOVIX_DATA_METHOD(X, GetAlphamapTexture)                            \
    TOVIX_DATA_GET(X, AlphamapTextureCount, "alphamapTextureCount")     \
    TOVIX_DATA_PROPERTY(X, SplatPrototypes, "splatPrototypes")

// Expands the list into the registration code, including the RegisterTerrainDataTable used below.
// It stands after all the bindings because the table refers to them by name, and inside the
// unnamed namespace because they are visible only there.
TOVIX_ICALL_TABLES(TerrainData, TOVIX_TERRAIN_DATA_CALLS)
#undef TOVIX_TERRAIN_DATA_CALLS
#undef TOVIX_DATA_METHOD
#undef TOVIX_DATA_GET
#undef TOVIX_DATA_PROPERTY
} // namespace

// Stands outside the unnamed namespace, since the module entry has to be able to link to it. It is
// the one way in from other sources, as the bindings themselves have internal linkage and are
// reached through the registered table.
void ExportTerrainDataBindings()
{
    RegisterTerrainDataTable();
}
