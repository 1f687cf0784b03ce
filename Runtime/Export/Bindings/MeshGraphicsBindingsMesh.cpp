// Internal calls of TovixEngine.Mesh, TovixEngine.MeshFilter and
// TovixEngine.CombineInstance. A mesh must be readable before a script may
// touch its data: the checked calls log the refusal with the mesh's name and
// answer an empty result. Channels cross as new arrays in the default float
// (or byte colour) form, converted when a mesh stores a compressed format.
#include "Runtime/BaseClasses/AwakeFromLoadMode.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/Bindings/MeshGraphicsBindingsArrays.h"
#include "Runtime/Export/Bindings/MeshGraphicsBindingsCalls.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshCombiner.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Graphics/TriStripper.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"


// Defined outside the unnamed namespace because MeshGraphicsBindingsArrays.h declares it for other
// sources. An empty vector gives a zero-length array: NewMeshArrayFrom skips the copy at count 0,
// so a null data() pointer is not read.
MonoArray* NewIndexArray(const std::vector<uint32_t>& indices)
{
    // The unsigned indices are copied bit for bit into a managed int array, which works because
    // both element types are four bytes wide. An index of 2^31 or more would show up negative in
    // the script.
    static_assert(sizeof(int32_t) == sizeof(uint32_t));
    return NewMeshArrayFrom<uint32_t>(GetScriptingManager().GetCommonClasses().int32, indices.data(), indices.size());
}

namespace
{
// Read-only describes the argument, not the mesh: GetRefOrRaise turns this handle into a mutable
// Mesh&, which is why the setters take the same type as the getters.
typedef ReadOnlyScriptingObjectOfType<Mesh> MeshArg;
typedef ReadOnlyScriptingObjectOfType<MeshFilter> MeshFilterArg;

// Cached managed classes, which the getters need as element types for the arrays they allocate.
const CommonScriptingClasses& Common()
{
    return GetScriptingManager().GetCommonClasses();
}

// Logs the refusal for a mesh scripts may not read or change; false then.
bool CheckAccess(const Mesh& mesh, const char* refusal)
{
    // The same test backs Mesh.canAccess, so a script can ask first and avoid the logged error.
    if (mesh.CanAccessFromScript())
        return true;
    // The refusal text is a format string and must hold exactly one %s, filled with the mesh's
    // name. The instance ID ties the log entry to the mesh. This logs and returns, so callers have
    // to leave on false themselves.
    ErrorStringObject(Format(refusal, mesh.GetName()).c_str(), mesh.GetInstanceID());
    return false;
}

// ---- Channels

struct ChannelDesc
{
    // Selects the vertex channel that is read. For the setters the channel is really chosen by the
    // function passed to SetChannel, so the two must agree.
    ShaderChannel channel;
    // Format string for CheckAccess, with one %s for the mesh name.
    const char* refusal;
    // Script-side name, put into the exception SetChannel raises for a value that is not finite.
    const char* member;
};

const ChannelDesc kVertices = {kShaderChannelVertex, "Not allowed to access vertices on mesh '%s'", "Mesh.vertices"};
const ChannelDesc kNormals = {kShaderChannelNormal, "Not allowed to access normals on mesh '%s'", "Mesh.normals"};
const ChannelDesc kTangents = {kShaderChannelTangent, "Not allowed to access tangents on mesh '%s'", "Mesh.tangents"};
const ChannelDesc kUv = {kShaderChannelTexCoord0, "Not allowed to access uv on mesh '%s'", "Mesh.uv"};
const ChannelDesc kUv2 = {kShaderChannelTexCoord1, "Not allowed to access uv2 on mesh '%s'", "Mesh.uv2"};
// Shared by the float and the byte colour calls, so a refusal or an exception raised from colors32
// also speaks of colors.
const ChannelDesc kColors = {kShaderChannelColor, "Not allowed to access colors on mesh '%s'", "Mesh.colors"};

// True when the stored values already have the type the getters hand out. Both parts must match: a
// channel with the default component count but a smaller number format still has to be converted.
// Stride is left out because CopyChannel deals with it.
bool HasDefaultFormat(const VertexData& data, ShaderChannel channel)
{
    const ChannelInfo& info = data.m_Channels[channel];
    const VertexChannelsLayout::Channel& expected = VertexDataInfo::kVertexChannelsDefault.channels[channel];
    return info.format == expected.format && info.dimension == expected.dimension;
}

// One T per vertex, read from the channel's stream by its stride.
template<class T>
void CopyChannel(const VertexData& data, ShaderChannel channel, T* out)
{
    // The pointer is to the first vertex's value of this channel. T must have the size of one
    // stored value, so callers establish the default format first.
    const uint8_t* source = data.GetChannelPointer(channel);
    const uint32_t stride = data.GetChannelStride(channel);
    const uint32_t count = data.m_VertexCount;
    // A stride equal to the element size means the values lie back to back, so one block copy does
    // for all of them.
    if (stride == sizeof(T))
    {
        std::memcpy(out, source, size_t(count) * sizeof(T));
        return;
    }
    // Other attributes lie between the values here. With 12-byte positions in a 24-byte stride,
    // vertex 0 is read from bytes 0 to 11 and vertex 1 from bytes 24 to 35, while the output stays
    // tightly packed.
    for (uint32_t i = 0; i < count; ++i, source += stride)
        std::memcpy(&out[i], source, sizeof(T));
}

// One T per vertex in the channel's default form: a compressed channel is
// read through a float copy, never as raw bytes.
template<class T>
void ReadDefaultForm(const VertexData& data, ShaderChannel channel, T* out)
{
    // Fast path: no temporary vertex data is built when the stored format already fits.
    if (HasDefaultFormat(data, channel))
    {
        CopyChannel(data, channel, out);
        return;
    }
    // The mask holds just this channel's bit, so the temporary copy converts one attribute and not
    // the whole vertex. It lives until the end of the function, long enough for the copy out of
    // it.
    const VertexData converted(data, 1u << channel, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsDefault);
    CopyChannel(converted, channel, out);
}

// Whether the getter has values to hand out: not for a refused mesh, a
// missing channel or no vertex data.
bool ChannelReadable(const Mesh& mesh, const ChannelDesc& desc)
{
    // Access is tested before the vertex data is looked at, and a refusal is logged. A missing
    // channel or absent data gives false without any log entry, since a mesh without, say,
    // tangents is an ordinary case.
    if (!CheckAccess(mesh, desc.refusal))
        return false;
    const VertexData& data = mesh.GetVertexData();
    return data.HasChannel(desc.channel) && data.m_Data != nullptr;
}

// The channel's values as T, into a new array (empty when not readable).
template<class T>
MonoArray* GetChannel(MeshArg self, const ChannelDesc& desc, MonoClass* elementClass, void (*finish)(const Mesh&, T*) = nullptr)
{
    // GetChannel goes through three steps: allocate the managed array, fill it in the channel's
    // default form, then let the optional finish function adjust the values in place. T has to be
    // the type of that default form, because ReadDefaultForm copies bytes and does no cast.
    const Mesh& mesh = GetRefOrRaise(self);
    if (!ChannelReadable(mesh, desc))
        return NewMeshArray<T>(elementClass, 0);
    // The array is sized by this count while CopyChannel writes m_VertexCount elements, so the two
    // must be the same number.
    const uint32_t count = mesh.GetVertexCount();
    MonoArray* array = NewMeshArray<T>(elementClass, count);
    // MeshArrayData gives null for an empty array, so there is nothing to fill.
    if (count == 0)
        return array;
    T* out = MeshArrayData<T>(array);
    ReadDefaultForm(mesh.GetVertexData(), desc.channel, out);
    // Runs on the managed copy, so the mesh's own data stays as stored.
    if (finish != nullptr)
        finish(mesh, out);
    return array;
}

// Swaps red and blue back when the mesh keeps its colours in the other byte order, so that scripts
// see r, g, b, a. The buffer must hold one colour per vertex. Stored bytes 10, 20, 30, 255 come
// out as 30, 20, 10, 255.
void UnswizzleColors(const Mesh& mesh, ColorRGBA32* colors)
{
    if (!mesh.GetVertexColorsSwizzled())
        return;
    for (uint32_t i = 0; i < mesh.GetVertexCount(); ++i)
        std::swap(colors[i].r, colors[i].b);
}

// T cannot be deduced from a lambda, so callers name it explicitly. Their lambdas capture nothing,
// which is what lets them convert to the plain function pointer.
template<class T>
void SetChannel(MeshArg self, const ChannelDesc& desc, MonoArray* values, void (*set)(Mesh&, const T*, uint32_t))
{
    Mesh& mesh = GetRefOrRaise(self);
    if (!CheckAccess(mesh, desc.refusal))
        return;
    // One NaN vertex makes the bounds, culling and every draw of the mesh NaN.
    const T* data = MeshArrayData<T>(values);
    // A null array counts as 0 with null data, so the loop is skipped and the setter is called
    // with (nullptr, 0), the same as for an empty array.
    const uint32_t count = MeshArrayLength(values);
    for (uint32_t i = 0; i < count; ++i)
        if (!IsFinite(data[i]))
        {
            // The scan covers the whole array before the setter runs, so one bad element leaves
            // the mesh's old values untouched and not half replaced.
            Scripting::RaiseArgumentException("%s: every element must be finite (not NaN or infinite)", desc.member);
            return;
        }
    set(mesh, data, count);
}

// The three steps of a channel getter show here: main-thread check, channel description, managed
// element class. The class must have the size of the template type, 12 bytes for Vector3.
MonoArray* Mesh_Get_Custom_PropVertices(MeshArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_vertices");
    return GetChannel<Vector3f>(self, kVertices, Common().vector3);
}

void Mesh_Set_Custom_PropVertices(MeshArg self, MonoArray* values)
{
    TOVIX_BINDING_MAIN_THREAD("set_vertices");
    SetChannel<Vector3f>(self, kVertices, values, [](Mesh& m, const Vector3f* v, uint32_t n) { m.SetVertices(v, n); });
}

MonoArray* Mesh_Get_Custom_PropNormals(MeshArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_normals");
    return GetChannel<Vector3f>(self, kNormals, Common().vector3);
}

// Takes the same route as the vertices. The access check and the finite check both happen in
// SetChannel, so the lambda merely forwards.
void Mesh_Set_Custom_PropNormals(MeshArg self, MonoArray* values)
{
    TOVIX_BINDING_MAIN_THREAD("set_normals");
    SetChannel<Vector3f>(self, kNormals, values, [](Mesh& m, const Vector3f* v, uint32_t n) { m.SetNormals(v, n); });
}

// Tangents have four components, hence Vector4f and the vector4 class where normals use three.
MonoArray* Mesh_Get_Custom_PropTangents(MeshArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_tangents");
    return GetChannel<Vector4f>(self, kTangents, Common().vector4);
}

void Mesh_Set_Custom_PropTangents(MeshArg self, MonoArray* values)
{
    TOVIX_BINDING_MAIN_THREAD("set_tangents");
    SetChannel<Vector4f>(self, kTangents, values, [](Mesh& m, const Vector4f* v, uint32_t n) { m.SetTangents(v, n); });
}

MonoArray* Mesh_Get_Custom_PropUv(MeshArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_uv");
    return GetChannel<Vector2f>(self, kUv, Common().vector2);
}

// The 0 passed to SetUv is the texture coordinate set and goes with kUv, which describes
// kShaderChannelTexCoord0.
void Mesh_Set_Custom_PropUv(MeshArg self, MonoArray* values)
{
    TOVIX_BINDING_MAIN_THREAD("set_uv");
    SetChannel<Vector2f>(self, kUv, values, [](Mesh& m, const Vector2f* v, uint32_t n) { m.SetUv(0, v, n); });
}

MonoArray* Mesh_Get_Custom_PropUv2(MeshArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_uv2");
    return GetChannel<Vector2f>(self, kUv2, Common().vector2);
}

// Set 1 here goes with kUv2 and kShaderChannelTexCoord1. Mixing up the pair would write one set
// while errors name the other.
void Mesh_Set_Custom_PropUv2(MeshArg self, MonoArray* values)
{
    TOVIX_BINDING_MAIN_THREAD("set_uv2");
    SetChannel<Vector2f>(self, kUv2, values, [](Mesh& m, const Vector2f* v, uint32_t n) { m.SetUv(1, v, n); });
}

// Does not use GetChannel, because the channel is read as 4-byte colours while the script gets
// 16-byte float ones. The bytes go into a temporary vector first and are widened from there.
MonoArray* Mesh_Get_Custom_PropColors(MeshArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_colors");
    const Mesh& mesh = GetRefOrRaise(self);
    MonoClass* colorClass = Common().color;
    if (!ChannelReadable(mesh, kColors))
        return NewMeshArray<ColorRGBAf>(colorClass, 0);
    const uint32_t count = mesh.GetVertexCount();
    MonoArray* array = NewMeshArray<ColorRGBAf>(colorClass, count);
    if (count == 0)
        return array;
    std::vector<ColorRGBA32> bytes(count);
    ReadDefaultForm(mesh.GetVertexData(), kShaderChannelColor, bytes.data());
    // Has to come before the widening, as the swap works on byte colours.
    UnswizzleColors(mesh, bytes.data());
    // Each byte is divided by 255, so 0 becomes 0.0, 51 becomes 0.2 and 255 becomes exactly 1.0.
    ColorRGBAf* out = MeshArrayData<ColorRGBAf>(array);
    for (uint32_t i = 0; i < count; ++i)
        out[i] = ColorRGBAf(bytes[i].r / 255.0f, bytes[i].g / 255.0f, bytes[i].b / 255.0f, bytes[i].a / 255.0f);
    return array;
}

void Mesh_Set_Custom_PropColors(MeshArg self, MonoArray* values)
{
    TOVIX_BINDING_MAIN_THREAD("set_colors");
    // Float colours are checked for finite values by SetChannel and then handed to the converting
    // setter, unlike set_colors32, whose bytes go to SetColors as they are.
    SetChannel<ColorRGBAf>(self, kColors, values, [](Mesh& m, const ColorRGBAf* v, uint32_t n) { m.SetColorsConverting(v, n); });
}

MonoArray* Mesh_Get_Custom_PropColors32(MeshArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_colors32");
    // The byte colours match the channel's default form, so they are read straight into the
    // managed array and UnswizzleColors corrects them there.
    return GetChannel<ColorRGBA32>(self, kColors, Common().color32, UnswizzleColors);
}

void Mesh_Set_Custom_PropColors32(MeshArg self, MonoArray* values)
{
    TOVIX_BINDING_MAIN_THREAD("set_colors32");
    SetChannel<ColorRGBA32>(self, kColors, values, [](Mesh& m, const ColorRGBA32* v, uint32_t n) { m.SetColors(v, n); });
}

// ---- Creation, layout and bounds

void Mesh_CUSTOM_Internal_Create(ScriptingObjectOfType<Mesh> mono)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_Create");
    // The managed object already exists when this runs. The call creates its native half and joins
    // the two.
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    // Connected before AwakeFromLoad, so the managed object already refers to the mesh when the
    // awake step runs.
    Scripting::ConnectScriptingWrapperToObject(mono.GetScriptingObject(), mesh);
    mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

void Mesh_CUSTOM_Clear(MeshArg self, ScriptingBool keepVertexLayout)
{
    TOVIX_BINDING_MAIN_THREAD("Clear");
    GetRefOrRaise(self).Clear(keepVertexLayout != 0);
}

ScriptingBool Mesh_Get_Custom_PropIsReadable(MeshArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_isReadable");
    return GetRefOrRaise(self).GetIsReadable();
}

// Answers the test that CheckAccess applies, which is a separate query from isReadable.
ScriptingBool Mesh_Get_Custom_PropCanAccess(MeshArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_canAccess");
    return GetRefOrRaise(self).CanAccessFromScript();
}

// The box is returned through the reference parameter, not as a return value. No access check is
// made, as the bounds are not vertex data.
void Mesh_CUSTOM_INTERNAL_get_bounds(MeshArg self, AABB& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_bounds");
    value = GetRefOrRaise(self).GetBounds();
}

void Mesh_CUSTOM_INTERNAL_set_bounds(MeshArg self, const AABB& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_bounds");
    Mesh& mesh = GetRefOrRaise(self);
    // Culling tests every camera against these: a NaN box is never visible or
    // always, and one near the float limit becomes infinite in world space.
    RequireFiniteWithin("Mesh.bounds", value.GetCenter(), Mesh::kMaxStoredBoundsMagnitude);
    // Centre and extent are both tested before SetBounds. No result is looked at, so keeping the
    // old bounds on a bad box relies on RequireFiniteWithin not returning in that case.
    RequireFiniteWithin("Mesh.bounds", value.GetExtent(), Mesh::kMaxStoredBoundsMagnitude);
    mesh.SetBounds(value);
}

void Mesh_CUSTOM_RecalculateBounds(MeshArg self)
{
    TOVIX_BINDING_MAIN_THREAD("RecalculateBounds");
    Mesh& mesh = GetRefOrRaise(self);
    // On refusal the log entry is the sole effect and the bounds stay as they were.
    if (CheckAccess(mesh, "Not allowed to call RecalculateBounds() on mesh '%s'"))
        mesh.RecalculateBounds();
}

void Mesh_CUSTOM_RecalculateNormals(MeshArg self)
{
    TOVIX_BINDING_MAIN_THREAD("RecalculateNormals");
    Mesh& mesh = GetRefOrRaise(self);
    if (CheckAccess(mesh, "Not allowed to call RecalculateNormals() on mesh '%s'"))
        mesh.RecalculateNormals();
}

// Kept for old scripts: there is nothing left to optimise.
void Mesh_CUSTOM_Optimize(MeshArg)
{
    TOVIX_BINDING_MAIN_THREAD("Optimize");
}

int Mesh_Get_Custom_PropVertexCount(MeshArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_vertexCount");
    return int(GetRefOrRaise(self).GetVertexCount());
}

int Mesh_Get_Custom_PropSubMeshCount(MeshArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_subMeshCount");
    return int(GetRefOrRaise(self).GetSubMeshCount());
}

void Mesh_Set_Custom_PropSubMeshCount(MeshArg self, int count)
{
    TOVIX_BINDING_MAIN_THREAD("set_subMeshCount");
    // Handled before the range check so that a negative count is logged and ignored, while one
    // above the limit goes to RequireInRange. So -1 logs, 0 and 65535 pass, and 65536 is refused.
    if (count < 0)
    {
        ErrorString("subMeshCount can't be set to negative value");
        return;
    }
    RequireInRange("Mesh.subMeshCount", count, 0, kMaxSubMeshSlots);
    // The cast is harmless only after the checks above: unchecked, -1 would ask for 4294967295
    // sub-meshes.
    GetRefOrRaise(self).SetSubMeshCount(uint32_t(count), true);
}

// ---- Index lists

MonoArray* EmptyIndexArray()
{
    // Refused getters return this and not null, so a script can still read the length or loop over
    // the result.
    return NewMeshArray<uint32_t>(Common().int32, 0);
}

MonoArray* Mesh_Get_Custom_PropTriangles(MeshArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_triangles");
    const Mesh& mesh = GetRefOrRaise(self);
    if (!CheckAccess(mesh, "Not allowed to access triangles on mesh '%s'"))
        return EmptyIndexArray();
    std::vector<uint32_t> triangles;
    // The overload without a sub-mesh index, as opposed to the one GetTriangles uses.
    mesh.GetTriangles(triangles);
    return NewIndexArray(triangles);
}

void Mesh_Set_Custom_PropTriangles(MeshArg self, MonoArray* indices)
{
    TOVIX_BINDING_MAIN_THREAD("set_triangles");
    Mesh& mesh = GetRefOrRaise(self);
    if (!CheckAccess(mesh, "Not allowed to access triangles on mesh '%s'"))
        return;
    // Assigning the triangles property makes the mesh a single sub-mesh. The count is set first,
    // then the whole list goes into sub-mesh 0, so a mesh that had three sub-meshes ends with one.
    // SetTriangles is the call that leaves the count alone.
    mesh.SetSubMeshCount(1, true);
    mesh.SetIndices(MeshArrayData<uint32_t>(indices), MeshArrayLength(indices), 0, kPrimitiveTriangles);
}

MonoArray* Mesh_CUSTOM_GetTriangles(MeshArg self, int subMesh)
{
    TOVIX_BINDING_MAIN_THREAD("GetTriangles");
    const Mesh& mesh = GetRefOrRaise(self);
    if (!CheckAccess(mesh, "Not allowed to call GetTriangles() on mesh '%s'"))
        return EmptyIndexArray();
    std::vector<uint32_t> triangles;
    // The sub-mesh number is passed on without a range check here. A negative one arrives as a
    // very large unsigned number.
    mesh.GetTriangles(triangles, uint32_t(subMesh));
    return NewIndexArray(triangles);
}

void Mesh_CUSTOM_SetTriangles(MeshArg self, MonoArray* triangles, int subMesh)
{
    TOVIX_BINDING_MAIN_THREAD("SetTriangles");
    Mesh& mesh = GetRefOrRaise(self);
    if (CheckAccess(mesh, "Not allowed to call SetTriangles() on mesh '%s'"))
        mesh.SetIndices(MeshArrayData<uint32_t>(triangles), MeshArrayLength(triangles), uint32_t(subMesh), kPrimitiveTriangles);
}

// Fills the list through Mesh::GetIndices, where the triangle calls use Mesh::GetTriangles. Which
// primitive the indices form has to be asked separately with GetTopology.
MonoArray* Mesh_CUSTOM_GetIndices(MeshArg self, int subMesh)
{
    TOVIX_BINDING_MAIN_THREAD("GetIndices");
    const Mesh& mesh = GetRefOrRaise(self);
    if (!CheckAccess(mesh, "Not allowed to call GetIndices() on mesh '%s'"))
        return EmptyIndexArray();
    std::vector<uint32_t> indices;
    mesh.GetIndices(indices, uint32_t(subMesh));
    return NewIndexArray(indices);
}

void Mesh_CUSTOM_SetIndices(MeshArg self, MonoArray* indices, int topology, int subMesh)
{
    TOVIX_BINDING_MAIN_THREAD("SetIndices");
    Mesh& mesh = GetRefOrRaise(self);
    if (!CheckAccess(mesh, "Not allowed to call SetIndices() on mesh '%s'"))
        return;
    // Any other number would be stored as a primitive type no device draws.
    if (topology < kPrimitiveTriangles || topology > kPrimitivePoints)
    {
        // Logged, not raised, so the script runs on and the sub-mesh keeps its earlier indices and
        // topology.
        ErrorStringObject(Format("Failed setting indices. Topology %d is not a mesh topology (0 to 5).", topology).c_str(), mesh.GetInstanceID());
        return;
    }
    // The cast to the enum relies on the range check above. The triangle setters pass a fixed
    // kPrimitiveTriangles and need no such check.
    mesh.SetIndices(MeshArrayData<uint32_t>(indices), MeshArrayLength(indices), uint32_t(subMesh), GfxPrimitiveType(topology));
}

int Mesh_CUSTOM_GetTopology(MeshArg self, int subMesh)
{
    TOVIX_BINDING_MAIN_THREAD("GetTopology");
    const Mesh& mesh = GetRefOrRaise(self);
    // One unsigned comparison catches both ends: with two sub-meshes, 2 is out of bounds, and so
    // is -1, which becomes 4294967295.
    if (uint32_t(subMesh) >= mesh.GetSubMeshCount())
    {
        ErrorStringObject("Failed getting topology. Submesh index is out of bounds.", mesh.GetInstanceID());
        // 0 is also a valid topology number, so the logged error is what tells a failure from a
        // real answer.
        return 0;
    }
    return int(mesh.GetSubMesh(uint32_t(subMesh)).topology);
}

void Mesh_CUSTOM_SetTriangleStrip(MeshArg self, MonoArray* strip, int subMesh)
{
    TOVIX_BINDING_MAIN_THREAD("SetTriangleStrip");
    Mesh& mesh = GetRefOrRaise(self);
    std::vector<uint32_t> triangles;
    // The strip is unrolled to a plain triangle list and stored that way, so GetTopology reports
    // triangles afterwards. A strip of four indices describes two triangles, which take six
    // indices as a list.
    Destripify(MeshArrayData<uint32_t>(strip), int(MeshArrayLength(strip)), triangles);
    mesh.SetIndices(triangles.data(), uint32_t(triangles.size()), uint32_t(subMesh), kPrimitiveTriangles);
}

MonoArray* Mesh_CUSTOM_GetTriangleStrip(MeshArg self, int subMesh)
{
    TOVIX_BINDING_MAIN_THREAD("GetTriangleStrip");
    const Mesh& mesh = GetRefOrRaise(self);
    std::vector<uint32_t> triangles, strip;
    mesh.GetTriangles(triangles, uint32_t(subMesh));
    // No strip is kept in the mesh: one is built from the triangle list on every call, so it need
    // not equal the strip a script passed to SetTriangleStrip.
    Stripify(triangles.data(), int(triangles.size()), strip);
    return NewIndexArray(strip);
}

// ---- Combining

// The managed CombineInstance, 72 bytes.
struct MonoCombineInstance
{
    // The mesh crosses as an instance ID, not as a managed reference; MeshOfInstanceID turns it
    // into a pointer.
    int meshInstanceID;
    int subMeshIndex;
    Matrix4x4f transform;
};
// 4 + 4 + 64 bytes without padding. CombineMeshes walks the managed array in place at this stride,
// so a field added or moved on one side must be matched on the other.
static_assert(sizeof(MonoCombineInstance) == 72);

// ID 0 stands for no mesh and gives null without a lookup. The static_cast is valid because the
// lookup is made for the Mesh class.
Mesh* MeshOfInstanceID(int instanceID)
{
    return instanceID != 0 ? static_cast<Mesh*>(scripting_detail::ResolveInstanceIDOfClass(instanceID, ClassID(Mesh))) : nullptr;
}

// A combined vertex is its source's moved by the instance's matrix: one that
// is not finite, or that carries the source's bounds beyond the float range,
// would give the combined mesh infinite or NaN vertices and bounds.
void RequireUsableCombineMatrix(size_t index, const Mesh* mesh, const Matrix4x4f& matrix)
{
    if (!AllFinite(matrix.GetPtr(), 16))
        Scripting::RaiseArgumentException("Mesh.CombineMeshes: the matrix of instance %d must be finite (not NaN or infinite)", int(index));
    // An entry without a mesh has no bounds to move, but its matrix has already passed the finite
    // test.
    if (mesh == nullptr)
        return;
    // Finite elements alone are not enough: a scale of 1e38 is finite, yet it moves a corner at 10
    // to 1e39, beyond the float maximum of about 3.4e38. The eight corners hold the extremes of
    // the box under the matrix, so they stand for the vertices inside it.
    Vector3f corners[8];
    mesh->GetBounds().GetVertices(corners);
    for (const Vector3f& corner : corners)
        if (!IsFinite(matrix.MultiplyPoint3(corner)))
            Scripting::RaiseArgumentException("Mesh.CombineMeshes: the matrix of instance %d moves its mesh beyond the float range",
                                              int(index));
}

void Mesh_CUSTOM_CombineMeshes(MeshArg self, MonoArray* combine, ScriptingBool mergeSubMeshes, ScriptingBool useMatrices)
{
    TOVIX_BINDING_MAIN_THREAD("CombineMeshes");
    // Checked before the vector below is sized by the length. A null array has length 0 and
    // passes.
    RequireInRange("Mesh.CombineMeshes", MeshArrayLength(combine), 0, kMaxSubMeshSlots);
    {
        const MonoCombineInstance* elements = MeshArrayData<MonoCombineInstance>(combine);
        CombineInstances sources(MeshArrayLength(combine));
        for (size_t i = 0; i < sources.size(); ++i)
        {
            // May be null, for ID 0 for example. The entry is still kept, so the indices in error
            // messages match the script's array.
            sources[i].mesh = MeshOfInstanceID(elements[i].meshInstanceID);
            sources[i].subMeshIndex = elements[i].subMeshIndex;
            sources[i].transform = elements[i].transform;
            // Matrices are checked only when they will be applied, so a script that passes
            // useMatrices as false may leave them unset.
            if (useMatrices != 0)
                RequireUsableCombineMatrix(i, sources[i].mesh, sources[i].transform);
        }
        // Uses GetPtr instead of GetRefOrRaise so that a missing target is reported after the
        // block has ended.
        if (Mesh* target = self.GetPtr())
        {
            CombineMeshes(sources, *target, mergeSubMeshes != 0, useMatrices != 0);
            return;
        }
    }
    // Reached only when the target is null. By then the inner block has closed and the sources
    // vector is destroyed.
    Scripting::RaiseNullObject(self.GetScriptingObject());
}

// ---- Skin data

MonoArray* Mesh_Get_Custom_PropBoneWeights(MeshArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_boneWeights");
    const Mesh& mesh = GetRefOrRaise(self);
    // Looked up by name on each call, as BoneWeight is not taken from the common classes. Its
    // elements must be 32 bytes, the size of BoneInfluence.
    MonoClass* boneWeight = scripting_class_from_fullname("TovixEngine.dll", "TovixEngine", "BoneWeight");
    const std::vector<BoneInfluence>& weights = mesh.GetBoneWeights();
    // The script gets a copy, so changing its elements has no effect on the mesh until the array
    // is assigned back.
    return NewMeshArrayFrom<BoneInfluence>(boneWeight, weights.data(), weights.size());
}

void Mesh_Set_Custom_PropBoneWeights(MeshArg self, MonoArray* weights)
{
    TOVIX_BINDING_MAIN_THREAD("set_boneWeights");
    // A null array reaches the mesh as a null pointer with count 0, like an empty one.
    GetRefOrRaise(self).SetBoneWeights(MeshArrayData<BoneInfluence>(weights), MeshArrayLength(weights));
}

MonoArray* Mesh_Get_Custom_PropBindposes(MeshArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_bindposes");
    // The reference avoids copying the vector; the one copy made is into the managed array.
    const std::vector<Matrix4x4f>& poses = GetRefOrRaise(self).GetBindposes();
    return NewMeshArrayFrom<Matrix4x4f>(Common().matrix4x4, poses.data(), poses.size());
}

void Mesh_Set_Custom_PropBindposes(MeshArg self, MonoArray* poses)
{
    TOVIX_BINDING_MAIN_THREAD("set_bindposes");
    Mesh& mesh = GetRefOrRaise(self);
    const Matrix4x4f* data = MeshArrayData<Matrix4x4f>(poses);
    // The matrices are scanned as one run of floats, 16 to each, so three poses are 48 values.
    // This holds because Matrix4x4f is exactly 64 bytes. A null or empty array has no data and
    // skips the scan.
    const size_t count = size_t(MeshArrayLength(poses));
    // Every skinned vertex goes through these: one NaN element and the skin vanishes.
    if (data != nullptr && !AllFinite(data->GetPtr(), count * 16))
        Scripting::RaiseArgumentException("Mesh.bindposes: every element must be finite (not NaN or infinite)");
    mesh.SetBindposes(data, MeshArrayLength(poses));
}

// ---- Device upload

void Mesh_CUSTOM_MarkDynamic(MeshArg self)
{
    TOVIX_BINDING_MAIN_THREAD("MarkDynamic");
    Mesh& mesh = GetRefOrRaise(self);
    // Unlike the calls that use CheckAccess, an inaccessible mesh is passed over here without a
    // log entry.
    if (mesh.CanAccessFromScript())
        mesh.MarkDynamic();
}

void Mesh_CUSTOM_UploadMeshData(MeshArg self, ScriptingBool markNoLongerReadable)
{
    TOVIX_BINDING_MAIN_THREAD("UploadMeshData");
    Mesh& mesh = GetRefOrRaise(self);
    // Also silent when the mesh is not accessible: nothing is uploaded and the flag has no effect.
    if (mesh.CanAccessFromScript())
        mesh.UploadMeshData(markNoLongerReadable != 0);
}

// ---- Blend shapes

int Mesh_Get_Custom_PropBlendShapeCount(MeshArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_blendShapeCount");
    return int(GetRefOrRaise(self).GetBlendShapeData().channels.size());
}

MonoString* Mesh_CUSTOM_GetBlendShapeName(MeshArg self, int index)
{
    TOVIX_BINDING_MAIN_THREAD("GetBlendShapeName");
    // Tested on its own first, since the comparison below converts the index to an unsigned type.
    // With three shapes, 0 to 2 are accepted, and -1 and 3 raise the same message.
    if (index < 0)
        Scripting::RaiseArgumentException("Blend shape data index out of range.");
    const BlendShapeData& shapes = GetRefOrRaise(self).GetBlendShapeData();
    if (size_t(index) >= shapes.channels.size())
        Scripting::RaiseArgumentException("Blend shape data index out of range.");
    // Depends on the raises above not returning, as nothing else keeps a bad index from
    // GetChannelName.
    return scripting_string_new(GetChannelName(shapes, index));
}

int Mesh_CUSTOM_GetBlendShapeIndex(MeshArg self, ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("GetBlendShapeIndex");
    // The mesh is resolved before the name is converted, so a missing mesh raises before the
    // string exists.
    const Mesh& mesh = GetRefOrRaise(self);
    // Kept in a local so that the pointer from c_str() stays valid during the search.
    const std::string text = name.AsUTF8();
    return GetChannelIndex(mesh.GetBlendShapeData(), text.c_str());
}

// ---- MeshFilter and CombineInstance

MonoObject* MeshFilter_Get_Custom_PropMesh(MeshFilterArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_mesh");
    // mesh and sharedMesh use different MeshFilter accessors: this pair works on the instantiated
    // mesh, the other on the shared reference.
    return Scripting::ScriptingWrapperFor(GetRefOrRaise(self).GetInstantiatedMesh());
}

void MeshFilter_Set_Custom_PropMesh(MeshFilterArg self, MeshArg mesh)
{
    TOVIX_BINDING_MAIN_THREAD("set_mesh");
    // GetPtr does not raise, so a script may assign null here; a missing MeshFilter does raise.
    GetRefOrRaise(self).SetInstantiatedMesh(mesh.GetPtr());
}

MonoObject* MeshFilter_Get_Custom_PropSharedMesh(MeshFilterArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_sharedMesh");
    const PPtr<Mesh> mesh = GetRefOrRaise(self).GetSharedMesh();
    // The filter holds a reference by instance ID. It is resolved here, and an ID of 0 becomes a
    // null mesh.
    return Scripting::ScriptingWrapperFor(MeshOfInstanceID(mesh.GetInstanceID()));
}

void MeshFilter_Set_Custom_PropSharedMesh(MeshFilterArg self, MeshArg mesh)
{
    TOVIX_BINDING_MAIN_THREAD("set_sharedMesh");
    // Just the instance ID is handed over; the mesh itself is not resolved, unlike in set_mesh.
    GetRefOrRaise(self).SetSharedMesh(PPtr<Mesh>(mesh.GetInstanceID()));
}

MonoObject* CombineInstance_CUSTOM_InternalGetMesh(int instanceID)
{
    TOVIX_BINDING_MAIN_THREAD("InternalGetMesh");
    // An ID of 0 returns null directly, without a lookup or a wrapper request.
    return instanceID != 0 ? Scripting::ScriptingWrapperFor(MeshOfInstanceID(instanceID)) : nullptr;
}

// Pairs each managed method name with its native function. Mono finds an internal call by this
// full name, so the string must match the managed declaration exactly. A new call needs an entry
// here, with a trailing backslash on every line but the last.
#define TOVIX_MESH_ICALLS(X)                                                                  \
    X("TovixEngine.Mesh::Internal_Create", Mesh_CUSTOM_Internal_Create)                       \
    X("TovixEngine.Mesh::Clear", Mesh_CUSTOM_Clear)                                           \
    X("TovixEngine.Mesh::get_isReadable", Mesh_Get_Custom_PropIsReadable)                     \
    X("TovixEngine.Mesh::get_canAccess", Mesh_Get_Custom_PropCanAccess)                       \
    X("TovixEngine.Mesh::get_vertices", Mesh_Get_Custom_PropVertices)                         \
    X("TovixEngine.Mesh::set_vertices", Mesh_Set_Custom_PropVertices)                         \
    X("TovixEngine.Mesh::get_normals", Mesh_Get_Custom_PropNormals)                           \
    X("TovixEngine.Mesh::set_normals", Mesh_Set_Custom_PropNormals)                           \
    X("TovixEngine.Mesh::get_tangents", Mesh_Get_Custom_PropTangents)                         \
    X("TovixEngine.Mesh::set_tangents", Mesh_Set_Custom_PropTangents)                         \
    X("TovixEngine.Mesh::get_uv", Mesh_Get_Custom_PropUv)                                     \
    X("TovixEngine.Mesh::set_uv", Mesh_Set_Custom_PropUv)                                     \
    X("TovixEngine.Mesh::get_uv2", Mesh_Get_Custom_PropUv2)                                   \
    X("TovixEngine.Mesh::set_uv2", Mesh_Set_Custom_PropUv2)                                   \
    X("TovixEngine.Mesh::INTERNAL_get_bounds", Mesh_CUSTOM_INTERNAL_get_bounds)               \
    X("TovixEngine.Mesh::INTERNAL_set_bounds", Mesh_CUSTOM_INTERNAL_set_bounds)               \
    X("TovixEngine.Mesh::get_colors", Mesh_Get_Custom_PropColors)                             \
    X("TovixEngine.Mesh::set_colors", Mesh_Set_Custom_PropColors)                             \
    X("TovixEngine.Mesh::get_colors32", Mesh_Get_Custom_PropColors32)                         \
    X("TovixEngine.Mesh::set_colors32", Mesh_Set_Custom_PropColors32)                         \
    X("TovixEngine.Mesh::RecalculateBounds", Mesh_CUSTOM_RecalculateBounds)                   \
    X("TovixEngine.Mesh::RecalculateNormals", Mesh_CUSTOM_RecalculateNormals)                 \
    X("TovixEngine.Mesh::Optimize", Mesh_CUSTOM_Optimize)                                     \
    X("TovixEngine.Mesh::get_triangles", Mesh_Get_Custom_PropTriangles)                       \
    X("TovixEngine.Mesh::set_triangles", Mesh_Set_Custom_PropTriangles)                       \
    X("TovixEngine.Mesh::GetTriangles", Mesh_CUSTOM_GetTriangles)                             \
    X("TovixEngine.Mesh::SetTriangles", Mesh_CUSTOM_SetTriangles)                             \
    X("TovixEngine.Mesh::GetIndices", Mesh_CUSTOM_GetIndices)                                 \
    X("TovixEngine.Mesh::SetIndices", Mesh_CUSTOM_SetIndices)                                 \
    X("TovixEngine.Mesh::GetTopology", Mesh_CUSTOM_GetTopology)                               \
    X("TovixEngine.Mesh::get_vertexCount", Mesh_Get_Custom_PropVertexCount)                   \
    X("TovixEngine.Mesh::get_subMeshCount", Mesh_Get_Custom_PropSubMeshCount)                 \
    X("TovixEngine.Mesh::set_subMeshCount", Mesh_Set_Custom_PropSubMeshCount)                 \
    X("TovixEngine.Mesh::SetTriangleStrip", Mesh_CUSTOM_SetTriangleStrip)                     \
    X("TovixEngine.Mesh::GetTriangleStrip", Mesh_CUSTOM_GetTriangleStrip)                     \
    X("TovixEngine.Mesh::CombineMeshes", Mesh_CUSTOM_CombineMeshes)                           \
    X("TovixEngine.Mesh::get_boneWeights", Mesh_Get_Custom_PropBoneWeights)                   \
    X("TovixEngine.Mesh::set_boneWeights", Mesh_Set_Custom_PropBoneWeights)                   \
    X("TovixEngine.Mesh::get_bindposes", Mesh_Get_Custom_PropBindposes)                       \
    X("TovixEngine.Mesh::set_bindposes", Mesh_Set_Custom_PropBindposes)                       \
    X("TovixEngine.Mesh::MarkDynamic", Mesh_CUSTOM_MarkDynamic)                               \
    X("TovixEngine.Mesh::UploadMeshData", Mesh_CUSTOM_UploadMeshData)                         \
    X("TovixEngine.Mesh::get_blendShapeCount", Mesh_Get_Custom_PropBlendShapeCount)           \
    X("TovixEngine.Mesh::GetBlendShapeName", Mesh_CUSTOM_GetBlendShapeName)                   \
    X("TovixEngine.Mesh::GetBlendShapeIndex", Mesh_CUSTOM_GetBlendShapeIndex)                 \
    X("TovixEngine.MeshFilter::get_mesh", MeshFilter_Get_Custom_PropMesh)                     \
    X("TovixEngine.MeshFilter::set_mesh", MeshFilter_Set_Custom_PropMesh)                     \
    X("TovixEngine.MeshFilter::get_sharedMesh", MeshFilter_Get_Custom_PropSharedMesh)         \
    X("TovixEngine.MeshFilter::set_sharedMesh", MeshFilter_Set_Custom_PropSharedMesh)         \
    X("TovixEngine.CombineInstance::InternalGetMesh", CombineInstance_CUSTOM_InternalGetMesh)

// Expands the list into RegisterMeshBindingsTable, which stays private to this source through the
// unnamed namespace.
TOVIX_ICALL_TABLES(MeshBindings, TOVIX_MESH_ICALLS)
} // namespace

// Outside the unnamed namespace so that ExportMeshGraphicsBindings can link to it.
void RegisterMeshBindingsCalls()
{
    RegisterMeshBindingsTable();
}
