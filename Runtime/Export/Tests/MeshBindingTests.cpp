// Meshes, mesh filters, renderers, skinned meshes, LOD groups, gradients and
// compute buffers driven by scripts (Managed/MeshBindingScripts.cs) over a
// recording device, with the log of every call checked here.
#include <gtest/gtest.h>
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/ScriptingCurrentPass.h"
#include "Runtime/Export/Tests/BindingTestSupport.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshBlendShape.h"
#include "Runtime/Filters/Mesh/MeshDeviceHooks.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Tests/TestRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Shaders/Assets/ComputeShader.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Tools/GfxDeviceRecorder/RecordingGfxDevice.h"

namespace
{
// Writes down the bytes each compute-buffer copy moves and the buffers made.
class ComputeRecordingDevice : public RecordingGfxDevice
{
public:
    // Creation and destruction are only counted, not passed on to the base class, so a test can
    // compare the two counters to see whether the buffers made were also released.
    void CreateComputeBuffer(ComputeBufferID, size_t, size_t, uint32_t) override { ++created; }
    void DestroyComputeBuffer(ComputeBufferID) override { ++destroyed; }
    void SetComputeBufferData(ComputeBufferID, const void*, size_t size) override { setBytes.push_back(size); }
    // Only the size is noted, one entry per copy in call order. The destination is left untouched,
    // so an array read back keeps what it held before.
    void GetComputeBufferData(ComputeBufferID, void*, size_t size) override { getBytes.push_back(size); }

    int created = 0, destroyed = 0;
    std::vector<size_t> setBytes, getBytes;
};

class MeshBindings : public testing::Test
{
protected:
    // Runs before each test. The order matters in two places: the layers are filled in before the
    // tag manager goes into the context, and the previous manager is fetched before it is
    // replaced.
    void SetUp() override
    {
        SetGfxDevice(&device);
        // Sorting layers Back (value -1), Default, Front (1), Top (2).
        savedTags = GetManagerPtrFromContext(ManagerContext::kTagManager);
        tags = static_cast<TagManager*>(Object::Produce(ClassID(TagManager), 0, kMemBaseObject, kCreateObjectDefault));
        const struct
        {
            // The ids do not follow the list order: Top comes last, yet its uniqueID 20 is below
            // Front's 40. A test that took an id for a position would therefore fail.
            const char* name;
            UInt32 userID, uniqueID;
        } entries[] = {{"Back", 3, 30}, {"Default", 0, 0}, {"Front", 4, 40}, {"Top", 5, 20}};
        // Emptied first so that the four entries below are the whole list, whatever the produced
        // manager started with.
        tags->GetSortingLayers().clear();
        for (const auto& e : entries)
        {
            SortingLayerEntry entry;
            entry.name = e.name;
            entry.userID = e.userID;
            entry.uniqueID = e.uniqueID;
            tags->GetSortingLayers().push_back(entry);
        }
        // Has to follow the filling of the list, because it looks up Default there. Default is at
        // index 1 and the layer values count from it: Back is 0 - 1 = -1 and Top is 3 - 1 = 2.
        tags->FindDefaultLayerIndex();
        SetManagerPtrInContext(ManagerContext::kTagManager, tags);
        // The LOD manager is made only when none exists, and the flag records that, so TearDown
        // cleans up only a manager this fixture made.
        if (GetLODGroupManagerPtr() == nullptr)
        {
            InitializeLODGroupManager();
            ownsLODGroupManager = true;
        }
    }
    // Undoes SetUp and destroys what the helpers registered. The objects go while the device is
    // still installed, and the LOD manager goes last, after the LOD groups and renderers that may
    // be registered with it.
    void TearDown() override
    {
        // The old manager goes back first, so the context does not point at the fixture's manager
        // while that is being destroyed.
        SetManagerPtrInContext(ManagerContext::kTagManager, savedTags);
        DestroySingleObject(tags);
        // By instance ID: a test may have destroyed some already.
        for (int id : objects)
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        // Game objects have their own list because they go through DestroyObjectHighLevel, which
        // takes their components along. An ID whose object is already gone gives null, the cast of
        // null stays null, and the entry is skipped.
        for (int id : gameObjects)
            if (Tovix::GameObject* go = dynamic_cast<Tovix::GameObject*>(Object::IDToPointer(id)))
                DestroyObjectHighLevel(go);
        // The render tests point these globals at a ChannelAssigns on their own stack. Without the
        // reset the next test would start with a dangling pointer and a pass it never set.
        s_ScriptingCurrentShader = 0;
        s_ScriptingCurrentChannels = nullptr;
        // The device is a member of the fixture, so the global pointer must be cleared before the
        // fixture is destroyed.
        SetGfxDevice(nullptr);
        if (ownsLODGroupManager)
            CleanupLODGroupManager();
    }

    // Registers an object for destruction in TearDown and returns it as a reference. The instance
    // ID is stored instead of the pointer, which lets a test destroy the object itself. The
    // argument must not be null.
    template<class T>
    T& Own(T* object)
    {
        objects.push_back(object->GetInstanceID());
        return *object;
    }

    // A named mesh holding one triangle.
    Mesh& NewTriangleMesh(const char* name)
    {
        Mesh& mesh = Own(static_cast<Mesh*>(Object::Produce(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault)));
        // Reset comes before the setters so they work on defaults, and AwakeFromLoad comes last,
        // when the name, vertices and indices are in place.
        mesh.Reset();
        mesh.SetName(name);
        // A right triangle in the z = 0 plane, from 0 to 1 in x and y. Its centre at 0.5, 0.5 is
        // what the bounds test relies on. No normals or other channels are set.
        const Vector3f positions[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
        mesh.SetVertices(positions, 3);
        const uint32_t indices[] = {0, 1, 2};
        mesh.SetIndices(indices, 3, 0, kPrimitiveTriangles);
        mesh.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return mesh;
    }

    // The material gets a name and nothing else. The render tests also use one as the current
    // pass, since only its instance ID goes into s_ScriptingCurrentShader.
    Tovix::Material& NewMaterial(const char* name)
    {
        Tovix::Material& material =
            Own(static_cast<Tovix::Material*>(Object::Produce(ClassID(Material), 0, kMemBaseObject, kCreateObjectDefault)));
        material.Reset();
        material.SetName(name);
        return material;
    }

    Tovix::GameObject& NewObject(const char* name)
    {
        Tovix::GameObject& go = CreateTestGameObject(name);
        gameObjects.push_back(go.GetInstanceID());
        return go;
    }

    // The caller must pass a class ID whose type is T or derives from it, because the cast is not
    // checked. Add<Renderer> with ClassID(MeshRenderer), for instance, returns the mesh renderer
    // as its base.
    template<class T>
    T& Add(Tovix::GameObject& go, int classID)
    {
        T* component = static_cast<T*>(AddComponent(go, classID));
        EXPECT_NE(component, nullptr);
        return *component;
    }

    TestRenderer& NewTestRenderer(const char* name)
    {
        Tovix::GameObject& go = NewObject(name);
        // TestRenderer is produced by type and not by class ID, so the steps AddComponent does for
        // the other components are written out: assign an instance ID, attach, awake. The renderer
        // is not put in a list itself; it goes with its game object.
        TestRenderer* renderer = static_cast<TestRenderer*>(
            Object::AllocateAndAssignInstanceID(ProduceObjectOfType<TestRenderer>(kMemBaseObject, kCreateObjectDefault)));
        go.AddComponentInternal(renderer);
        renderer->AwakeFromLoad(kDefaultAwakeFromLoad);
        return *renderer;
    }

    ComputeRecordingDevice device;
    TagManager* tags = nullptr;
    Object* savedTags = nullptr;
    bool ownsLODGroupManager = false;
    std::vector<int> objects;
    std::vector<int> gameObjects;
};

// The log lines, one per entry.
std::vector<std::string> Lines(const LogCollector& log)
{
    // Splits at newlines. "a\nb\n" gives "a" and "b": after the second newline start equals the
    // size and the loop ends, so a closing newline adds no empty entry. An empty log gives an
    // empty vector.
    std::vector<std::string> lines;
    std::string text = log.Text();
    for (size_t start = 0, end; start < text.size(); start = end + 1)
    {
        end = text.find('\n', start);
        // A last line without a newline runs to the end of the text; start then becomes size + 1,
        // which ends the loop.
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

// Counts matches that do not overlap, since the search resumes after the whole match: "aa" occurs
// once in "aaa". The part must not be empty, or the search would stay at the same place.
int Occurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

} // namespace

// ---- Mesh

TEST_F(MeshBindings, ANewMeshIsReadableAndEveryChannelEmpty)
{
    LogCollector log;
    EXPECT_EQ(CallProbeText("NewMeshIsReadableAndEmpty", {}), "");
    EXPECT_EQ(log.Count(), 0) << log.Text();
}

TEST_F(MeshBindings, ChannelsRoundTripAndShortArraysAreRefused)
{
    LogCollector log;
    EXPECT_EQ(CallProbeText("ChannelsRoundTrip", {}), "");
    // The whole log is compared, so the refusal must appear exactly once with nothing else beside
    // it. The skin data probe runs after this comparison.
    EXPECT_EQ(Lines(log), std::vector<std::string>{"Mesh.uv is out of bounds. The supplied array needs to be the same size as the "
                                                   "Mesh.vertices array."});
    EXPECT_EQ(CallProbeText("SkinDataRoundTrips", {}), "");
}

TEST_F(MeshBindings, AnUnreadableMeshRefusesItsDataWithOneErrorPerCall)
{
    Mesh& mesh = NewTriangleMesh("Locked");
    // Turned off only after the triangle is stored, so there is data to refuse.
    mesh.SetIsReadable(false);
    {
        LogCollector log;
        EXPECT_EQ(CallProbeText("UseUnreadable", {WrapperOf(&mesh)}), "");
        std::vector<std::string> expected;
        // The expected lines follow the order of the script's calls, since vectors compare element
        // by element. The seven channel entries give two lines each, 14 in all; with 2 for the
        // recalculations, 2 for triangles and 4 for the index calls that makes 22.
        for (const char* channel : {"vertices", "normals", "tangents", "uv", "uv2", "colors", "colors"})
            for (int i = 0; i < 2; ++i)
                expected.push_back(std::string("Not allowed to access ") + channel + " on mesh 'Locked'");
        for (const char* call : {"RecalculateBounds", "RecalculateNormals"})
            expected.push_back(std::string("Not allowed to call ") + call + "() on mesh 'Locked'");
        expected.insert(expected.end(), 2, "Not allowed to access triangles on mesh 'Locked'");
        for (const char* call : {"GetTriangles", "SetTriangles", "GetIndices", "SetIndices"})
            expected.push_back(std::string("Not allowed to call ") + call + "() on mesh 'Locked'");
        EXPECT_EQ(Lines(log), expected) << "MarkDynamic and UploadMeshData stay silent";
    }
    EXPECT_EQ(mesh.GetVertexCount(), 3u);
    // NewTriangleMesh sets no normals, so a normal channel here could only come from the script's
    // setter or from RecalculateNormals.
    EXPECT_FALSE(mesh.GetVertexData().HasChannel(kShaderChannelNormal)) << "the refused setters changed nothing";
    // The earlier collector ended with its block, so this one holds only what the calls that must
    // still work write.
    LogCollector log;
    EXPECT_EQ(CallProbeText("UnreadableStillAnswers", {WrapperOf(&mesh)}), "");
    EXPECT_EQ(log.Count(), 0) << log.Text();
}

TEST_F(MeshBindings, UploadWithTrueMakesTheMeshUnreadable)
{
    EXPECT_EQ(CallProbeText("UploadMakesUnreadable", {}), "");
}

TEST_F(MeshBindings, ACompressedChannelIsReadAsFloats)
{
    Mesh& mesh = NewTriangleMesh("Packed");
    // These values are exact in 16-bit floats, which is why the reads below can be compared for
    // equality without a tolerance.
    const Vector2f uv[] = {Vector2f(0.5f, 0.25f), Vector2f(1, 0), Vector2f(0, 1)};
    mesh.SetUv(0, uv, 3);
    // Starts from the default layout and changes only the format of the first texture coordinates.
    // Resizing to the same three vertices with the same channels and streams then converts the
    // stored data to half floats.
    VertexChannelsLayout halves = VertexDataInfo::kVertexChannelsDefault;
    halves.channels[kShaderChannelTexCoord0].format = kVertexFloat16;
    mesh.ResizeVertices(3, mesh.GetAvailableChannels(), mesh.GetStreamsLayout(), halves);
    // Without this check the test could pass on plain 32-bit floats and prove nothing about the
    // conversion.
    ASSERT_EQ(mesh.GetVertexData().m_Channels[kShaderChannelTexCoord0].format, kVertexFloat16);
    MonoClass* meshClass = scripting_class_from_fullname("TovixEngine.dll", "TovixEngine", "Mesh");
    MonoMethod* getUv = mono_class_get_method_from_name(meshClass, "get_uv", 0);
    MonoException* exception = nullptr;
    // The getter is invoked directly so the elements of the returned array can be examined as raw
    // floats. A managed exception comes back through the last argument.
    MonoArray* values = reinterpret_cast<MonoArray*>(Scripting::InvokeGuarded(getUv, WrapperOf(&mesh), nullptr, &exception));
    ASSERT_EQ(exception, nullptr);
    ASSERT_EQ(scripting_array_length_safe(values), 3u);
    const Vector2f* read = static_cast<const Vector2f*>(scripting_array_element_ptr(values, 0, sizeof(Vector2f)));
    EXPECT_EQ(read[0].x, 0.5f);
    EXPECT_EQ(read[0].y, 0.25f);
    EXPECT_EQ(read[2].y, 1.0f);
}

TEST_F(MeshBindings, FourTriangleIndicesLeaveOneSubMeshAndTheMultipleOfThreeError)
{
    LogCollector log;
    EXPECT_EQ(CallProbeText("SetTrianglesWithFourIndices", {}), "");
    // Four indices leave a remainder of 1 when divided by 3, so the call is refused.
    EXPECT_EQ(Lines(log), std::vector<std::string>{"Failed setting triangles. The number of supplied triangle indices must be a "
                                                   "multiple of 3."});
}

TEST_F(MeshBindings, StripsUnrollKeepingTheirWindingAndSkipDegenerateTriangles)
{
    struct Case
    {
        const char* strip;
        const char* triangles;
    };
    // Each window of three indices is a triangle, and odd windows swap their first two to keep the
    // winding. "0 1 2 3" gives 0 1 2, then 1 2 3 turned into 2 1 3. In "0 0 1 2" window 0 repeats
    // an index and is dropped, but window 1 still counts as odd, so 0 1 2 becomes 1 0 2. Two
    // indices make no triangle.
    const Case cases[] = {
        {"0 1 2 3", "0 1 2 2 1 3"},
        {"0 0 1 2", "1 0 2"},
        {"0 1 2 3 3 2", "0 1 2 2 1 3"},
        {"0 1", ""},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        std::vector<int> strip;
        for (size_t at = 0, end; at < std::string(c.strip).size(); at = end + 1)
        {
            end = std::string(c.strip).find(' ', at);
            strip.push_back(std::stoi(std::string(c.strip).substr(at, end - at)));
            // Needed to stop after the last number: npos + 1 wraps round to 0, and the loop would
            // read the strip again from the start.
            if (end == std::string::npos)
                break;
        }
        // The strip goes to the script as a managed int array with 4-byte elements, written in
        // place through the element pointers.
        MonoArray* array = scripting_array_new(GetScriptingManager().GetCommonClasses().int32, 4, strip.size());
        for (size_t i = 0; i < strip.size(); ++i)
            *static_cast<int*>(scripting_array_element_ptr(array, int(i), 4)) = strip[i];
        EXPECT_EQ(CallProbeText("StripToTriangles", {array}), c.triangles) << c.strip;
    }
}

TEST_F(MeshBindings, TrianglesOfOneStripComeBackAsAStripOthersAsNothing)
{
    auto strip = [](std::vector<int> triangles) {
        MonoArray* array = scripting_array_new(GetScriptingManager().GetCommonClasses().int32, 4, triangles.size());
        for (size_t i = 0; i < triangles.size(); ++i)
            *static_cast<int*>(scripting_array_element_ptr(array, int(i), 4)) = triangles[i];
        return CallProbeText("StripOfTriangles", {array});
    };
    // These triangles are the unrolled strip 0 1 2 3. The test asks only that a strip is found,
    // not which one.
    EXPECT_NE(strip({0, 1, 2, 2, 1, 3}), "");
    // The edge between 0 and 1 belongs to all three triangles, while neighbours in a strip share
    // an edge in pairs.
    EXPECT_EQ(strip({0, 1, 2, 0, 1, 3, 1, 0, 4}), "") << "an edge of three triangles";
    EXPECT_EQ(strip({}), "");
}

TEST_F(MeshBindings, IndicesKeepTheirTopologyAndBadArgumentsOnlyLog)
{
    LogCollector log;
    EXPECT_EQ(CallProbeText("IndicesAndTopology", {}), "");
    const std::string text = log.Text();
    EXPECT_EQ(Occurrences(text, "Failed getting triangles. Submesh topology is lines or points."), 1);
    EXPECT_EQ(Occurrences(text, "Failed setting indices. Topology 6 is not a mesh topology (0 to 5)."), 1);
    EXPECT_EQ(Occurrences(text, "Failed setting indices. Topology -1 is not a mesh topology (0 to 5)."), 1);
    EXPECT_EQ(Occurrences(text, "Failed getting topology. Submesh index is out of bounds."), 2);
    EXPECT_EQ(Occurrences(text, "subMeshCount can't be set to negative value"), 1);
    EXPECT_EQ(Occurrences(text, "Failed setting triangles. Some indices are referencing out of bounds vertices."), 1);
    // The counts above add up to 1 + 1 + 1 + 2 + 1 + 1 = 7, so this total rules out further
    // messages. The order of the messages is not checked.
    EXPECT_EQ(log.Count(), 7) << text;
}

TEST_F(MeshBindings, ADestroyedMeshRaisesExceptWhereTheTestComesFirst)
{
    Mesh& mesh = NewTriangleMesh("Gone");
    // The wrapper is taken while the mesh is alive; afterwards it is a managed object whose native
    // side is gone.
    MonoObject* wrapper = WrapperOf(&mesh);
    DestroySingleObject(&mesh);
    LogCollector log;
    EXPECT_EQ(CallProbeText("MeshGone", {wrapper}), "");
    // The negative count is reported even though the mesh is destroyed, so that argument is tested
    // before the object is resolved.
    EXPECT_EQ(Lines(log), std::vector<std::string>{"subMeshCount can't be set to negative value"});
}

TEST_F(MeshBindings, BlendShapeNamesAndIndices)
{
    Mesh& mesh = NewTriangleMesh("Face");
    BlendShapeData shapes;
    shapes.channels.resize(2);
    // Both channels are named before the data is handed to the mesh, and their positions 0 and 1
    // are the shape indices.
    InitializeChannel("Smile", 0, 0, shapes.channels[0]);
    InitializeChannel("Frown", 0, 0, shapes.channels[1]);
    mesh.SwapBlendShapeData(shapes);
    LogCollector log;
    EXPECT_EQ(CallProbeText("BlendShapeNames", {WrapperOf(&mesh)}), "");
    EXPECT_EQ(log.Count(), 0) << log.Text();
}

TEST_F(MeshBindings, AMeshFilterMakesItsOwnInstanceOnce)
{
    Mesh& rock = NewTriangleMesh("Rock");
    Tovix::GameObject& go = NewObject("Filtered");
    MeshFilter& filter = Add<MeshFilter>(go, ClassID(MeshFilter));
    filter.SetSharedMesh(PPtr<Mesh>(rock.GetInstanceID()));
    EXPECT_EQ(CallProbeText("FilterMeshInstance", {WrapperOf(&filter)}), "");
    // Read from the native mesh after the probe: had the filter handed out the shared mesh itself,
    // a new name given to the instance would show up here.
    EXPECT_EQ(rock.GetName(), std::string("Rock")) << "the shared mesh itself is left alone";
}

TEST_F(MeshBindings, CombiningMergesOrKeepsSubMeshesAndRefusesTheTargetAsInput)
{
    Mesh& source = NewTriangleMesh("Part");
    LogCollector log;
    EXPECT_EQ(CallProbeText("Combine", {WrapperOf(&source)}), "");
    // Searched for as a part because more text follows the colon. Each of the three messages must
    // occur once, but other lines would not fail the test.
    EXPECT_EQ(Occurrences(log.Text(), "Cannot combine into a mesh that is also in the CombineInstances input: "), 1) << log.Text();
    EXPECT_EQ(Occurrences(log.Text(), "Combine mesh instance 0 is null."), 1) << log.Text();
    // The source has a single sub-mesh, so index 4 is out of range.
    EXPECT_EQ(Occurrences(log.Text(), "Submesh index 4 is invalid for mesh Part."), 1) << log.Text();
}

// ---- Renderer

TEST_F(MeshBindings, LightmapIndexKeepsOneByteWith255AsNone)
{
    TestRenderer& renderer = NewTestRenderer("Lit");
    struct Case
    {
        int value;
        const char* read;
        int errors;
    };
    // 255 is the stored value for no lightmap. -1 ends up there without an error. 300 and -2 also
    // read as none but log one; plain truncation to a byte would have given 44 and 254 instead.
    const Case cases[] = {{-1, "-1", 0}, {255, "-1", 0}, {300, "-1", 1}, {7, "7", 0}, {-2, "-1", 1}, {0, "0", 0}};
    for (const Case& c : cases)
    {
        LogCollector log;
        // The probe takes the address of a non-const int, so the value is copied out of the const
        // case.
        int value = c.value;
        EXPECT_EQ(CallProbeText("LightmapIndex", {WrapperOf(&renderer), &value}), c.read) << c.value;
        EXPECT_EQ(Occurrences(log.Text(), "Lightmap index must be less than 256"), c.errors) << c.value;
    }
}

TEST_F(MeshBindings, RendererSettingsStoreWhatTheyAreGiven)
{
    TestRenderer& renderer = NewTestRenderer("Settings");
    TransformOf(renderer.GetGameObject()).SetPosition(Vector3f(4, 0, 0));
    Tovix::GameObject& anchor = NewObject("Anchor");
    EXPECT_EQ(CallProbeText("RendererSettings", {WrapperOf(&renderer), WrapperOf(&TransformOf(anchor))}), "");
    // Checked on the native renderer, so a negative order must survive the trip from the script
    // with its sign.
    EXPECT_EQ(renderer.GetSortingOrder(), -5);
}

TEST_F(MeshBindings, RendererBoundsFallBackToTheMeshOfTheFilter)
{
    Mesh& mesh = NewTriangleMesh("Shown");
    Tovix::GameObject& go = NewObject("Placed");
    TransformOf(go).SetPosition(Vector3f(4, 0, 0));
    MeshFilter& filter = Add<MeshFilter>(go, ClassID(MeshFilter));
    Renderer& renderer = Add<Renderer>(go, ClassID(MeshRenderer));
    filter.SetSharedMesh(PPtr<Mesh>(mesh.GetInstanceID()));
    // The triangle spans 0 to 1 in x and y. Moved by 4 in x it spans 4 to 5, hence the centre at
    // 4.5, while y is unchanged and the flat z stays 0.
    EXPECT_EQ(CallProbeText("Bounds", {WrapperOf(&renderer)}), "4.5 0.5 0.5 0");
}

TEST_F(MeshBindings, BakingASkinnedMeshGivesItsGeometryWithoutWeights)
{
    // One bone at the renderer, every vertex fully on it.
    Mesh& mesh = NewTriangleMesh("Skin");
    // An identity bind pose, with the bone being the renderer's own transform, means that skinning
    // leaves the triangle where it is.
    mesh.SetBindposes(&Matrix4x4f::identity, 1);
    // The empty braces zero each influence, so the weights other than the first are 0 and the sum
    // per vertex is 1.
    BoneInfluence influences[3] = {};
    for (BoneInfluence& influence : influences)
        influence.weight[0] = 1.0f;
    mesh.SetBoneWeights(influences, 3);
    Tovix::GameObject& go = NewObject("Baked");
    SkinnedMeshRenderer& skinned = Add<SkinnedMeshRenderer>(go, ClassID(SkinnedMeshRenderer));
    skinned.SetQuality(4);
    skinned.SetMesh(&mesh);
    skinned.SetBones({PPtr<Transform>(TransformOf(go).GetInstanceID())});
    EXPECT_EQ(CallProbeText("Bake", {WrapperOf(&skinned)}), "");
}

TEST_F(MeshBindings, MaterialReadsMakeOneInstancePerRendererAndSettersStoreReferences)
{
    TestRenderer& renderer = NewTestRenderer("Painted");
    Tovix::Material& stone = NewMaterial("Stone");
    Tovix::Material& moss = NewMaterial("Moss");
    EXPECT_EQ(CallProbeText("RendererMaterials", {WrapperOf(&renderer), WrapperOf(&stone), WrapperOf(&moss)}), "");
    EXPECT_EQ(renderer.GetMaterialCount(), 1);
}

TEST_F(MeshBindings, AMaterialArrayKeepsLiveMaterialsOnly)
{
    TestRenderer& renderer = NewTestRenderer("Mixed");
    Tovix::Material& stone = NewMaterial("Stone");
    Tovix::Material& gone = NewMaterial("Gone");
    MonoObject* goneWrapper = WrapperOf(&gone);
    DestroySingleObject(&gone);
    MonoClass* materialClass = scripting_class_from_fullname("TovixEngine.dll", "TovixEngine", "Material");
    // Three slots for three cases: a destroyed material, a live one, and a last element that is
    // never written and so stays null.
    MonoArray* array = scripting_array_new(materialClass, sizeof(MonoObject*), 3);
    Scripting::SetScriptingArrayObjectElementImpl(array, 0, goneWrapper);
    Scripting::SetScriptingArrayObjectElementImpl(array, 1, WrapperOf(&stone));
    MonoClass* rendererClass = scripting_class_from_fullname("TovixEngine.dll", "TovixEngine", "Renderer");
    MonoMethod* setter = mono_class_get_method_from_name(rendererClass, "set_sharedMaterials", 1);
    void* arguments[] = {array};
    MonoException* exception = nullptr;
    Scripting::InvokeGuarded(setter, WrapperOf(&renderer), arguments, &exception);
    ASSERT_EQ(exception, nullptr);
    // The slots are not closed up: the length stays 3 and Stone keeps slot 1, so materials still
    // line up with their sub-meshes.
    ASSERT_EQ(renderer.GetMaterialCount(), 3);
    EXPECT_EQ(renderer.GetMaterial(0).GetInstanceID(), 0) << "a destroyed material leaves its slot empty";
    EXPECT_EQ(renderer.GetMaterial(1).GetInstanceID(), stone.GetInstanceID());
    EXPECT_EQ(renderer.GetMaterial(2).GetInstanceID(), 0);
}

TEST_F(MeshBindings, SubsetIndicesGrowTheSlotsAndStartFromTheSlotNumbers)
{
    TestRenderer& renderer = NewTestRenderer("Subsets");
    renderer.SetMaterialCount(1);
    int material = 3, submesh = 1;
    // Writing slot 3 grows the count from 1 to 3 + 1 = 4. The subset indices start as 0 1 2 3,
    // then slot 3 takes the value 1, which gives 0 1 2 1.
    CallProbe("SetSubsetIndex", {WrapperOf(&renderer), &material, &submesh});
    EXPECT_EQ(renderer.GetMaterialCount(), 4);
    EXPECT_EQ(renderer.GetSubsetIndices(), (std::vector<uint32_t>{0, 1, 2, 1}));
    material = -1;
    CallProbe("SetSubsetIndex", {WrapperOf(&renderer), &material, &submesh});
    EXPECT_EQ(renderer.GetSubsetIndices(), (std::vector<uint32_t>{0, 1, 2, 1})) << "a negative slot is ignored";
}

TEST_F(MeshBindings, RenderRequiresAScriptPassEvenForAGoneRenderer)
{
    TestRenderer& renderer = NewTestRenderer("Drawn");
    MonoObject* wrapper = WrapperOf(&renderer);
    int material = 0;
    {
        LogCollector log;
        EXPECT_EQ(CallProbeText("Render", {wrapper, &material}), "ok");
        // Reached with a null object, as a caller that skips the null test reaches it.
        MonoClass* rendererClass = scripting_class_from_fullname("TovixEngine.dll", "TovixEngine", "Renderer");
        // Looks up the native function registered for the managed method and casts it to its real
        // signature. The cast must match the binding's parameters, because the compiler cannot
        // check it.
        auto render = reinterpret_cast<void (*)(MonoObject*, int)>(
            mono_lookup_internal_call(mono_class_get_method_from_name(rendererClass, "Render", 1)));
        ASSERT_NE(render, nullptr);
        render(nullptr, 0);
        // One line from the script call and one from the direct call. The null object raises
        // nothing, because the missing pass ends the call before the object is looked at.
        EXPECT_EQ(Lines(log), std::vector<std::string>(2, "Render requires material.SetPass before!"));
    }
    EXPECT_EQ(renderer.renderCount, 0);

    // A pass whose shader is gone counts as none.
    Tovix::Material& shader = NewMaterial("Pass");
    ChannelAssigns channels;
    // Both globals are set and only then is the material destroyed, so the sole thing missing is
    // the object behind the stored ID.
    s_ScriptingCurrentShader = shader.GetInstanceID();
    s_ScriptingCurrentChannels = &channels;
    DestroySingleObject(&shader);
    LogCollector log;
    EXPECT_EQ(CallProbeText("Render", {wrapper, &material}), "ok");
    EXPECT_EQ(Lines(log), std::vector<std::string>{"Render requires material.SetPass before!"});
    // Destroying the game object takes the renderer along, so from here on the reference must not
    // be used; only the wrapper is passed on.
    DestroyObjectHighLevel(&renderer.GetGameObject());
    EXPECT_EQ(CallProbeText("RendererGone", {wrapper}), "");
}

TEST_F(MeshBindings, RenderDrawsAtTheRenderersMatrixAndRestoresTheDevices)
{
    TestRenderer& renderer = NewTestRenderer("Drawn");
    TransformOf(renderer.GetGameObject()).SetPosition(Vector3f(3, 0, 0));
    Tovix::Material& pass = NewMaterial("Pass");
    ChannelAssigns channels;
    s_ScriptingCurrentShader = pass.GetInstanceID();
    s_ScriptingCurrentChannels = &channels;
    Matrix4x4f view, world;
    // The view, the world and the renderer's matrix each move along a different axis (z, y and x),
    // so a matrix left in the wrong place can be told from the right one.
    view.SetTranslate(Vector3f(0, 0, -5));
    world.SetTranslate(Vector3f(0, 7, 0));
    device.SetViewMatrix(view.GetPtr());
    device.SetWorldMatrix(world.GetPtr());
    // Forgets the SetWorldMatrix call made just above, so that only calls made while rendering are
    // counted below.
    device.ClearCalls();
    int material = 0;
    LogCollector log;
    EXPECT_EQ(CallProbeText("Render", {WrapperOf(&renderer), &material}), "ok");
    EXPECT_EQ(log.Count(), 0) << log.Text();
    EXPECT_EQ(renderer.renderCount, 1);
    EXPECT_EQ(device.GetViewMatrix().Get(2, 3), -5.0f);
    EXPECT_EQ(device.GetWorldMatrix().Get(1, 3), 7.0f);
    // The renderer's own matrix has 3 in this cell, so a 0 shows it is no longer set on the
    // device.
    EXPECT_EQ(device.GetWorldMatrix().Get(0, 3), 0.0f);
    EXPECT_GE(device.CountCalls("SetWorldMatrix"), 2) << "the renderer's matrix, then the saved one";
}

TEST_F(MeshBindings, RenderDrawsTheSubMeshOfAMeshRenderer)
{
    Mesh& mesh = NewTriangleMesh("Two");
    // The second sub-mesh has to exist before indices can be stored under number 1.
    mesh.SetSubMeshCount(2, true);
    const uint32_t second[] = {2, 1, 0};
    mesh.SetIndices(second, 3, 1, kPrimitiveTriangles);
    Tovix::GameObject& go = NewObject("Meshed");
    MeshFilter& filter = Add<MeshFilter>(go, ClassID(MeshFilter));
    Renderer& renderer = Add<Renderer>(go, ClassID(MeshRenderer));
    filter.SetSharedMesh(PPtr<Mesh>(mesh.GetInstanceID()));
    Tovix::Material& pass = NewMaterial("Pass");
    ChannelAssigns channels;
    s_ScriptingCurrentShader = pass.GetInstanceID();
    s_ScriptingCurrentChannels = &channels;
    // What engine start-up installs: the drawing helpers reach meshes through it.
    InstallMeshDeviceHooks();
    device.ClearCalls();
    int material = 1;
    EXPECT_EQ(CallProbeText("Render", {WrapperOf(&renderer), &material}), "ok");
    // The first sub-mesh holds three indices of two bytes each, so the second starts at byte 3 * 2
    // = 6.
    EXPECT_EQ(device.CountCalls("VBO.DrawVBO 6 3 0"), 1) << "the second sub-mesh's three indices, from byte 6";
    // TearDown does not remove the hooks, so it is done here. The checks above are EXPECT, which
    // lets a failing test still reach this line.
    UninstallMeshDeviceHooks();
}

TEST_F(MeshBindings, PropertyBlocksAreCopiedInAndOut)
{
    TestRenderer& renderer = NewTestRenderer("Tinted");
    MaterialPropertyBlock* block = new MaterialPropertyBlock();
    block->AddPropertyFloat(Tessaline::MakeFastPropertyName("_Glow").index, 2.0f);
    MonoClass* blockClass = scripting_class_from_fullname("TovixEngine.dll", "TovixEngine", "MaterialPropertyBlock");
    // Not constructed: the field takes the test's own block.
    MonoObject* managed = mono_object_new(mono_domain_get(), blockClass);
    // The managed object now points at the native block, while the test goes on using its own
    // pointer to it in the checks below.
    ExchangeScriptingIntPtrField(managed, block);
    EXPECT_EQ(CallProbeText("PropertyBlocks", {WrapperOf(&renderer), managed}), "");
    EXPECT_EQ(renderer.GetCustomProperties(), nullptr) << "null cleared the renderer's block";
    EXPECT_TRUE(block->IsEmpty()) << "a renderer without a block empties the destination";
    // Takes the pointer out and leaves null in the field, so the managed object no longer refers
    // to the block once it is deleted.
    delete static_cast<MaterialPropertyBlock*>(ExchangeScriptingIntPtrField(managed, nullptr));
}

TEST_F(MeshBindings, SkinnedMeshSettingsBonesAndBlendShapeWeights)
{
    Mesh& mesh = NewTriangleMesh("Skin");
    BlendShapeData shapes;
    shapes.channels.resize(2);
    InitializeChannel("Open", 0, 0, shapes.channels[0]);
    InitializeChannel("Close", 0, 0, shapes.channels[1]);
    mesh.SwapBlendShapeData(shapes);
    Tovix::GameObject& go = NewObject("Skinned");
    SkinnedMeshRenderer& skinned = Add<SkinnedMeshRenderer>(go, ClassID(SkinnedMeshRenderer));
    Tovix::GameObject& bone = NewObject("Bone");
    LogCollector log;
    EXPECT_EQ(CallProbeText("Skinned", {WrapperOf(&skinned), WrapperOf(&mesh), WrapperOf(&TransformOf(bone))}), "");
    // The mesh has two shapes, so the valid indices are 0 and 1, and the access at 2 is refused
    // with this line.
    EXPECT_EQ(Lines(log), std::vector<std::string>{"Array index (2) is out of bounds (size=2)"});
    // The weight went to the second shape only, and the refused index did not lengthen the list.
    EXPECT_EQ(skinned.GetBlendShapeWeights(), (std::vector<float>{0.0f, 40.0f}));
}

// ---- LOD groups

TEST_F(MeshBindings, TheLODElementCrossesAsSixteenBytes)
{
    EXPECT_EQ(CallProbeValue<int>("LODSize", {}), 16);
}

TEST_F(MeshBindings, SetLODsClampsHeightsRefusesDisorderAndKeepsEight)
{
    Tovix::GameObject& go = NewObject("Levels");
    LODGroup& group = Add<LODGroup>(go, ClassID(LODGroup));
    TestRenderer& renderer = NewTestRenderer("Level");
    MonoClass* floatClass = GetScriptingManager().GetCommonClasses().floatSingle;
    // Builds a managed float array with one height per level. An empty list gives an array of
    // length zero, which is a different case from the null passed further down.
    auto heights = [&](std::vector<float> values) {
        MonoArray* array = scripting_array_new(floatClass, 4, values.size());
        for (size_t i = 0; i < values.size(); ++i)
            *static_cast<float*>(scripting_array_element_ptr(array, int(i), 4)) = values[i];
        return array;
    };
    {
        LogCollector log;
        EXPECT_EQ(CallProbeText("SetLODs", {WrapperOf(&group), heights({1.5f, 0.5f}), WrapperOf(&renderer)}), "ok 2");
        EXPECT_EQ(log.Count(), 0) << log.Text();
        // 1.5 was limited to 1 without a message, while 0.5 was stored as given.
        EXPECT_EQ(group.GetLOD(0).screenRelativeHeight, 1.0f);
        EXPECT_EQ(group.GetLOD(1).screenRelativeHeight, 0.5f);
        EXPECT_EQ(group.GetLOD(1).renderers[0].renderer.GetInstanceID(), renderer.GetInstanceID());
    }
    {
        LogCollector log;
        // Equal heights count as disorder: the third level's 0.3 is not below the second's. The
        // "ok 2" is the count left by the earlier call, because a refused array changes nothing.
        EXPECT_EQ(CallProbeText("SetLODs", {WrapperOf(&group), heights({0.6f, 0.3f, 0.3f}), WrapperOf(&renderer)}), "ok 2");
        EXPECT_EQ(Lines(log), std::vector<std::string>{"SetLODs: Attempting to set LOD where the screen relative size is greater then "
                                                       "or equal to a higher detail LOD level."});
        EXPECT_EQ(group.GetLOD(0).screenRelativeHeight, 1.0f) << "the old levels stay";
    }
    // Each comparison with NaN is false, so a check that merely looked for a height at or above
    // the previous one would let it through. It is tried in the middle and in first place.
    for (const std::vector<float>& withNaN : {std::vector<float>{0.3f, NAN, 0.6f}, std::vector<float>{NAN, 0.5f}})
    {
        LogCollector log;
        EXPECT_EQ(CallProbeText("SetLODs", {WrapperOf(&group), heights(withNaN), WrapperOf(&renderer)}), "ok 2");
        EXPECT_EQ(Lines(log), std::vector<std::string>{"SetLODs: Attempting to set LOD where the screen relative size is greater then "
                                                       "or equal to a higher detail LOD level."});
        EXPECT_EQ(group.GetLOD(1).screenRelativeHeight, 0.5f) << "a NaN height is refused like disorder";
    }
    {
        LogCollector log;
        EXPECT_EQ(CallProbeText("SetLODs", {WrapperOf(&group), heights({0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f}),
                                            WrapperOf(&renderer)}),
                  "ok 8");
        EXPECT_EQ(Lines(log), std::vector<std::string>{"SetLODs: Attempting to set more then the maximum number of LODS (8) clamping"});
        // Nine heights were given and the first eight kept, so the last level has 0.2 and the 0.1
        // is dropped.
        EXPECT_EQ(group.GetLOD(7).screenRelativeHeight, 0.2f);
    }
    {
        MonoObject* gone = WrapperOf(&renderer);
        DestroyObjectHighLevel(&renderer.GetGameObject());
        EXPECT_EQ(CallProbeText("SetLODs", {WrapperOf(&group), heights({0.5f}), gone}), "ok 1");
        EXPECT_EQ(group.GetLOD(0).renderers[0].renderer.GetInstanceID(), 0) << "a destroyed renderer is stored as none";
        // An empty array and a null one both remove the levels, including the one stored just
        // before.
        EXPECT_EQ(CallProbeText("SetLODs", {WrapperOf(&group), heights({}), gone}), "ok 0");
        EXPECT_EQ(CallProbeText("SetLODs", {WrapperOf(&group), nullptr, gone}), "ok 0");
    }
    LogCollector log;
    EXPECT_EQ(CallProbeText("LODGroupSettings", {WrapperOf(&group)}), "");
    EXPECT_EQ(Lines(log), std::vector<std::string>{"SetLODs: Attempting to force a LOD outside the number available LODs"});

    MonoObject* goneGroup = WrapperOf(&group);
    DestroyObjectHighLevel(&group);
    // rfind from position 0 can only match at the very start, so this tests the beginning of the
    // text. The heights 0.6 and 0.7 are out of order.
    EXPECT_EQ(CallProbeText("SetLODs", {goneGroup, heights({0.6f, 0.7f}), nullptr}).rfind("ok", 0), 0u)
        << "a refused array ends the call before the group is resolved";
    // A valid array gets past the height check, so the call goes on to the destroyed group and
    // raises.
    EXPECT_EQ(CallProbeText("SetLODs", {goneGroup, heights({0.5f}), nullptr}).rfind("System.NullReferenceException", 0), 0u);
}

// ---- Gradients

TEST_F(MeshBindings, GradientKeysAreQuantisedPaddedAndLimited)
{
    // A new gradient has two white colour keys and two alpha keys of 1, at times 0 and 1. The
    // refused cases below must leave exactly these.
    EXPECT_EQ(CallProbeText("NewGradientKeys", {}), "c(1,1,1,1)@0 c(1,1,1,1)@1 a1@0 a1@1");
    struct Case
    {
        // A lone key is repeated at time 1 to make a pair. Times are held in 16-bit steps: 0.25 *
        // 65535 = 16383.75 rounds to 16384, which reads back as 0.2500038, and 0.75 becomes 49151
        // / 65535 = 0.7499962. Keys given out of order come back sorted by time.
        const char* change;
        const char* keys;
        const char* error;
    };
    const Case cases[] = {
        {"one colour key", "c(1,0,0,1)@0 c(1,0,0,1)@1 a1@0 a1@1", nullptr},
        {"nine colour keys", "c(1,1,1,1)@0 c(1,1,1,1)@1 a1@0 a1@1", "Max number of color keys is 8 (given 9)"},
        {"nine alpha keys", "c(1,1,1,1)@0 c(1,1,1,1)@1 a1@0 a1@1", "Max number of alpha keys is 8 (given 9)"},
        {"null colour keys", "c(1,1,1,1)@0 c(1,1,1,1)@1 a1@0 a1@1", "SetKeys: Invalid input ColorKey array"},
        {"keys with null alphas", "c(1,1,1,1)@0 c(1,1,1,1)@1 a1@0 a1@1", "SetKeys: Invalid input AlphaKey array"},
        {"keys out of order", "c(0,0,1,1)@0 c(0,1,0,1)@1 a0@0.2500038 a0.2@0.7499962", nullptr},
    };
    for (const Case& c : cases)
    {
        LogCollector log;
        EXPECT_EQ(CallProbeText("GradientKeysAfter", {ManagedString(c.change)}), c.keys) << c.change;
        // A case without an error expects an empty log, so accepted keys must not log either.
        EXPECT_EQ(Lines(log), c.error != nullptr ? std::vector<std::string>{c.error} : std::vector<std::string>()) << c.change;
    }
}

TEST_F(MeshBindings, GradientsEvaluateClampedOnAnyThread)
{
    LogCollector log;
    EXPECT_EQ(CallProbeText("GradientEvaluates", {}), "");
    // Stops the test here if the count is wrong, since the next check looks only at how the text
    // begins.
    ASSERT_EQ(log.Count(), 1) << "only the mesh made off the main thread logs";
    EXPECT_EQ(log.Text().rfind("Internal_Create can only be called from the main thread.", 0), 0u) << log.Text();
}

TEST_F(MeshBindings, AGradientDisposedTwiceFreesOnceAndThenRaisesGetRef)
{
    EXPECT_EQ(CallProbeText("GradientDisposal", {}), "");
}

// ---- Compute

TEST_F(MeshBindings, ComputeKernelsByNameAndBuffersByRecord)
{
    ComputeShader& shader = Own(static_cast<ComputeShader*>(Object::Produce(ClassID(ComputeShader), 0, kMemBaseObject, kCreateObjectDefault)));
    shader.Reset();
    shader.GetKernels().resize(2);
    // The position in the list is the kernel's number: Main is 0 and Blur is 1.
    shader.GetKernels()[0].name = Tessaline::MakeFastPropertyName("Main");
    shader.GetKernels()[1].name = Tessaline::MakeFastPropertyName("Blur");
    LogCollector log;
    EXPECT_EQ(CallProbeText("Kernels", {WrapperOf(&shader)}), "");
    // The number of buffers is left open; what counts is that none is still alive after the
    // script.
    EXPECT_EQ(device.created, device.destroyed);
}

TEST_F(MeshBindings, ComputeDataMovesWholeElementsOfTheBufferOnly)
{
    // Sizes are cut to the buffer and then to whole elements: ten floats are 40 bytes but the
    // buffer holds 32, and three floats are 12 bytes, of which one 8-byte element fits.
    EXPECT_EQ(CallProbeText("BufferData", {}), "");
    // 10 floats into 4 x 8 bytes: 32; 3 floats: one whole element; a size
    // larger than the array's elements moves at most the array's 12 bytes.
    EXPECT_EQ(device.setBytes, (std::vector<size_t>{32, 8, 8}));
    // One read reaches the device, for the full 4 * 8 = 32 bytes.
    EXPECT_EQ(device.getBytes, (std::vector<size_t>{32}));
}

TEST_F(MeshBindings, AComputeBufferOfNegativeCountOrStrideIsRefused)
{
    EXPECT_EQ(CallProbeText("NegativeBuffers", {}), "");
    // The refused buffers never reach the device, while an empty one is made and destroyed like
    // the others.
    EXPECT_EQ(device.created, 1) << "only the empty buffer";
    EXPECT_EQ(device.destroyed, 1);
}

TEST_F(MeshBindings, AComputeBufferMadeAgainOrReleasedTwiceFreesOnce)
{
    EXPECT_EQ(CallProbeText("BufferDisposal", {}), "");
    EXPECT_EQ(device.created, 2);
    // A second release that reached the device again would push this count above the number
    // created.
    EXPECT_EQ(device.destroyed, 2);
}
