// Hostile values from compiled scripts (Managed/ArgumentCheckScripts.cs):
// each kind refused with the exception naming the member, the old value
// kept, and the neighbours undisturbed; far-off rectangles clipped; struct
// results the same through reflection as through compiled calls.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Tests/PhysicsManagerForTests.h"
#include "Runtime/Export/Tests/BindingTestSupport.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Tools/GfxDeviceRecorder/RecordingGfxDevice.h"

#include <string>

namespace
{
// An expected text is the exception type, the member, the reason, then a bar and what the probe
// found afterwards. Light.range set to infinity must give "System.ArgumentException: Light.range:
// the value must be finite (not NaN or infinite) | kept".
const std::string kArgument = "System.ArgumentException: ";
// For finite numbers and counts outside a member's limits; NaN and infinity raise the plain
// argument exception above.
const std::string kRange = "System.ArgumentOutOfRangeException: ";
const std::string kNotFinite = ": the value must be finite (not NaN or infinite) | kept";
// Follows a member name as kNotFinite does, for members that need a usable rotation. Which of the
// two a NaN quaternion gets depends on the member: Transform.localRotation reports kNotFinite,
// CharacterJoint.targetRotation reports this one.
const std::string kNoRotation = ": the quaternion must be finite and of non-zero length | kept";

// One attempt by a script. The row text is both the argument the managed probe receives and the
// label printed on failure, so changing it here means changing it in the managed script too. The
// expected text is compared whole, which pins the wording, the number format and the report on the
// old value together.
struct Case
{
    const char* row;
    std::string expected;
};

// Runs managed probes row by row against a scene that holds their subjects and two resting crates,
// one in 3D and one in 2D. A check that fails to hold can show up in two ways: in the text the
// probe returns, or afterwards as a crate that moved or a subject whose position is no longer
// finite. The scene is built and destroyed around each test, so rows of one test share its state
// and rows of different tests do not.
class ArgumentChecks : public testing::Test
{
protected:
    // Runs once for the suite and leaves its managers registered. The 2D settings are made by
    // hand, and only when the context has none, so settings registered earlier in the process stay
    // in use.
    static void SetUpTestSuite()
    {
        EnsurePhysicsManagerForTests();
        if (GetManagerPtrFromContext(ManagerContext::kPhysics2DSettings) == nullptr)
        {
            Physics2DSettings* settings = static_cast<Physics2DSettings*>(
                Object::Produce(ClassID(Physics2DSettings), 0, kMemBaseObject, kCreateObjectDefault));
            settings->Reset();
            // Registered before AwakeFromLoad, so that a lookup through the context during the
            // awake finds these settings.
            SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, settings);
            settings->AwakeFromLoad(kDefaultAwakeFromLoad);
        }
    }
    void SetUp() override
    {
        // Installed before the scene is built, so that graphics work set off by the build reaches
        // the recorder.
        SetGfxDevice(&device);
        CallProbe("BuildHostileScene", {});
        Step(40); // the crates come to rest
        // Read only after the settling steps. Taken any sooner, the rest of the crates' fall would
        // later look like a disturbance caused by a row.
        crate = CallProbeValue<Vector3f>("CratePosition", {});
        crate2D = CallProbeValue<Vector3f>("Crate2DPosition", {});
    }
    void TearDown() override
    {
        // The scene goes while the device is still installed. The device is a member of the
        // fixture, so the global pointer must let go of it before the fixture is destroyed.
        CallProbe("DestroyHostileScene", {});
        SetGfxDevice(nullptr);
    }

    // Each count is one whole fixed step: the scripts' fixed updates, then 3D physics, then 2D
    // physics if its manager exists. Scripts come first, so that what they apply to a body is used
    // by the physics of the same step.
    static void Step(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            GetFixedBehaviourManager().Update();
            GetPhysicsManager().FixedUpdate();
            if (Physics2DManager* manager = GetPhysics2DManager())
                manager->FixedUpdate();
        }
    }

    // Every row refused as expected, then a second of simulation: the crates
    // next to the subjects stay where they rest, and the subject stays finite.
    void ExpectRows(const char* probe, const Case* cases, size_t count, std::vector<void*> extra = {})
    {
        for (size_t i = 0; i < count; ++i)
        {
            std::vector<void*> arguments = {ManagedString(cases[i].row)};
            // The row comes first and extra follows it, for probes that also work on an object the
            // test made, such as a material. The same extra goes to every row of the table,
            // whether that row uses it or not.
            arguments.insert(arguments.end(), extra.begin(), extra.end());
            // EXPECT and not ASSERT: a wrong row is reported by its name and the rows after it
            // still run, though on whatever state the wrong one left behind.
            EXPECT_EQ(cases[i].expected, CallProbeText(probe, arguments)) << cases[i].row;
        }
        // One run of 50 steps serves the whole table, at 0.02 seconds a step for the second of
        // simulation. A crate that moved therefore says that some row did harm, not which one; to
        // find it, cut the table down.
        Step(50);
        const Vector3f nowCrate = CallProbeValue<Vector3f>("CratePosition", {});
        const Vector3f nowCrate2D = CallProbeValue<Vector3f>("Crate2DPosition", {});
        // Only x and y are compared, with a little room for solver jitter: a crate that rested at
        // y 0.5 may come back between 0.48 and 0.52.
        EXPECT_NEAR(crate.y, nowCrate.y, 0.02f);
        EXPECT_NEAR(crate.x, nowCrate.x, 0.02f);
        EXPECT_NEAR(crate2D.y, nowCrate2D.y, 0.02f);
        EXPECT_NEAR(crate2D.x, nowCrate2D.x, 0.02f);
        // Catches a value that the probe reported as refused but that reached the subject all the
        // same. A NaN or an infinity in a moving body's state tends to spread to its position
        // within a few steps.
        EXPECT_TRUE(IsFinite(CallProbeValue<Vector3f>("SubjectPosition", {})));
    }

    // The global graphics device from SetUp to TearDown.
    RecordingGfxDevice device;
    // Rest positions taken in SetUp, before any row has run; ExpectRows measures against them.
    Vector3f crate, crate2D;
};

// Covers physics in 3D and 2D, transforms, and the widths of lines and trails. It tells two
// refusals apart: NaN and infinity raise ArgumentException, while a finite value past the limit
// raises ArgumentOutOfRangeException with the limit in its text.
TEST_F(ArgumentChecks, NonFiniteValuesAreRefusedAndTheOldValueKept)
{
    auto finite = [](const char* member) { return kArgument + member + kNotFinite; };
    // MaxValue is the largest float. It is finite, so it fails on range, and with six digits it
    // prints as 3.40282e+38. The limits go with the member: 1e+06 for gravity and collider sizes,
    // 0 to 1e+09 for mass, 1e+09 either way for a transform's position. The wording goes with the
    // check and not with the type: SphereCollider.radius is a single number yet reports "every
    // component", while Rigidbody.mass quotes the refused number.
    const Case cases[] = {
        {"Physics.gravity NaN", finite("Physics.gravity")},
        {"Physics.gravity huge", kRange + "Physics.gravity: every component must lie within -1e+06..1e+06 | kept"},
        {"Physics.bounceThreshold NaN", finite("Physics.bounceThreshold")},
        {"Rigidbody.velocity inf", finite("Rigidbody.velocity")},
        {"Rigidbody.angularVelocity NaN", finite("Rigidbody.angularVelocity")},
        {"Rigidbody.position NaN", finite("Rigidbody.position")},
        {"Rigidbody.mass NaN", finite("Rigidbody.mass")},
        {"Rigidbody.mass MaxValue", kRange + "Rigidbody.mass: 3.40282e+38 is outside 0..1e+09 | kept"},
        {"Rigidbody.drag -inf", finite("Rigidbody.drag")},
        {"Rigidbody.SetDensity MaxValue", kRange + "Rigidbody.SetDensity: 3.40282e+38 is outside 0..1e+09 | kept"},
        {"Rigidbody.AddForce inf", finite("Rigidbody.AddForce")},
        {"BoxCollider.center NaN", finite("BoxCollider.center")},
        {"SphereCollider.radius inf", finite("SphereCollider.radius")},
        {"SphereCollider.radius -MaxValue",
         kRange + "SphereCollider.radius: every component must lie within -1e+06..1e+06 | kept"},
        {"BoxCollider.size MaxValue", kRange + "BoxCollider.size: every component must lie within -1e+06..1e+06 | kept"},
        {"Physics2D.gravity NaN", finite("Physics2D.gravity")},
        {"HingeJoint2D.motor NaN speed", finite("HingeJoint2D.motor")},
        {"HingeJoint2D.limits inf", finite("HingeJoint2D.limits")},
        {"SliderJoint2D.limits NaN", finite("SliderJoint2D.limits")},
        {"WheelJoint2D.suspension NaN angle", finite("WheelJoint2D.suspension")},
        {"WheelJoint2D.motor -inf torque", finite("WheelJoint2D.motor")},
        {"Physics2D.minPenetrationForPenalty NaN", finite("Physics2D.minPenetrationForPenalty")},
        {"Rigidbody2D.velocity inf", finite("Rigidbody2D.velocity")},
        {"Rigidbody2D.angularVelocity NaN", finite("Rigidbody2D.angularVelocity")},
        {"Rigidbody2D.mass inf", finite("Rigidbody2D.mass")},
        {"Rigidbody2D.AddForce NaN", finite("Rigidbody2D.AddForce")},
        {"Rigidbody2D.AddTorque inf", finite("Rigidbody2D.AddTorque")},
        {"CircleCollider2D.radius inf", finite("CircleCollider2D.radius")},
        {"BoxCollider2D.center NaN", finite("BoxCollider2D.center")},
        {"PolygonCollider2D.points NaN",
         kArgument + "PolygonCollider2D.points: every point must be finite (not NaN or infinite) | kept"},
        {"Transform.position NaN", finite("Transform.position")},
        {"Transform.localScale inf", finite("Transform.localScale")},
        {"Transform.position huge", kRange + "Transform.position: every component must lie within -1e+09..1e+09 | kept"},
        {"Transform.localPosition huge",
         kRange + "Transform.localPosition: every component must lie within -1e+09..1e+09 | kept"},
        {"Transform.localScale huge", kRange + "Transform.localScale: every component must lie within -1e+09..1e+09 | kept"},
        {"Transform.localEulerAngles NaN", finite("Transform.localEulerAngles")},
        {"Transform.RotateAround NaN axis", finite("Transform.RotateAround")},
        {"LineRenderer.SetWidth inf", finite("LineRenderer.SetWidth")},
        {"LineRenderer.SetWidth MaxValue", kRange + "LineRenderer.SetWidth: every component must lie within -1e+06..1e+06 | kept"},
        {"TrailRenderer.startWidth NaN", finite("TrailRenderer.startWidth")},
        {"TrailRenderer.endWidth inf", finite("TrailRenderer.endWidth")},
    };
    ExpectRows("NonFinite", cases, std::size(cases));
}

// A transform takes a rotation too short to have a direction as the identity
// (a script's default quaternion is all zeros); a rigid body refuses it.
TEST_F(ArgumentChecks, QuaternionsWithoutADirectionAreRefusedOrTheIdentity)
{
    // Used by the two rigid body rows only. A transform turns the same zero quaternion into the
    // identity without an exception.
    auto refused = [](const char* member) { return kArgument + member + kNoRotation; };
    // A zero quaternion has length 0, so normalising it would divide by zero and give NaN; a tiny
    // one gets there too once its squares underflow to 0. NaN is a different matter, and the
    // transform refuses it instead of replacing it.
    const Case cases[] = {
        {"Transform.rotation zero", "ok | identity"},
        {"Transform.rotation tiny", "ok | identity"},
        {"Transform.localRotation zero", "ok | identity"},
        {"Transform.localRotation tiny", "ok | identity"},
        {"Transform.localRotation NaN", kArgument + "Transform.localRotation" + kNotFinite},
        {"Rigidbody.rotation zero", refused("Rigidbody.rotation")},
        {"Rigidbody.MoveRotation zero", refused("Rigidbody.MoveRotation")},
    };
    ExpectRows("Rotation", cases, std::size(cases));
}

// Joints, cloth and body loads take values of very different sizes, so nearly every kind of member
// has a limit of its own. Two rows with large but usable values must pass, which keeps the limits
// from being tightened unnoticed.
TEST_F(ArgumentChecks, JointClothAndBodyLoadValuesAreRefusedPastTheirRanges)
{
    auto finite = [](const char* member) { return kArgument + member + kNotFinite; };
    // Takes the whole message and not just the member, because the limits change from row to row
    // in this table.
    auto range = [](const std::string& text) { return kRange + text + " | kept"; };
    // A setter that takes a struct names the field at fault: a NaN force inside HingeJoint.motor
    // is reported as HingeJoint.motor.force. Offsets stop at 1e+06, inertia at 1e+12, springs at
    // 1e+15, forces and torques at 1e+18. A spring of 1e6 lies far inside its limit, so it is
    // stored and reads back as 1000000. The inertia row starts from 0.1666667, one sixth, which is
    // what a solid unit cube of mass 1 has.
    const Case cases[] = {
        {"Joint.anchor MaxValue", range("Joint.anchor: every component must lie within -1e+06..1e+06")},
        {"Joint.anchor NaN", finite("Joint.anchor")},
        {"Joint.connectedAnchor inf", finite("Joint.connectedAnchor")},
        {"Joint.breakForce NaN", finite("Joint.breakForce")},
        {"Joint.breakTorque -inf", finite("Joint.breakTorque")},
        {"SpringJoint.spring MaxValue", range("SpringJoint.spring: every component must lie within -1e+15..1e+15")},
        {"SpringJoint.spring NaN", finite("SpringJoint.spring")},
        {"SpringJoint.spring 1e6", "ok | changed 2 -> 1000000"},
        {"SpringJoint.maxDistance inf", finite("SpringJoint.maxDistance")},
        {"HingeJoint.motor NaN force", finite("HingeJoint.motor.force")},
        {"HingeJoint.spring MaxValue spring", range("HingeJoint.spring.spring: every component must lie within -1e+15..1e+15")},
        {"HingeJoint.limits NaN min", finite("HingeJoint.limits.min")},
        {"CharacterJoint.targetRotation NaN", kArgument + "CharacterJoint.targetRotation" + kNoRotation},
        {"CharacterJoint.swing1Limit inf", finite("CharacterJoint.swing1Limit.limit")},
        {"ConfigurableJoint.xDrive MaxValue spring",
         range("ConfigurableJoint.xDrive.positionSpring: every component must lie within -1e+15..1e+15")},
        {"ConfigurableJoint.targetPosition MaxValue",
         range("ConfigurableJoint.targetPosition: every component must lie within -1e+06..1e+06")},
        {"Cloth.externalAcceleration NaN", finite("Cloth.externalAcceleration")},
        {"Cloth.randomAcceleration inf", finite("Cloth.randomAcceleration")},
        {"InteractiveCloth.density NaN", finite("InteractiveCloth.density")},
        {"InteractiveCloth.density 3e38", range("InteractiveCloth.density: every component must lie within -1e+09..1e+09")},
        {"Cloth.thickness MaxValue", range("Cloth.thickness: every component must lie within -1e+06..1e+06")},
        {"Rigidbody.inertiaTensor MaxValue", range("Rigidbody.inertiaTensor: every component must lie within -1e+12..1e+12")},
        {"Rigidbody.inertiaTensor 1e6", "ok | changed 0.1666667 -> 1000000"},
        {"Rigidbody.centerOfMass MaxValue", range("Rigidbody.centerOfMass: every component must lie within -1e+06..1e+06")},
        {"Rigidbody.AddTorque MaxValue", range("Rigidbody.AddTorque: every component must lie within -1e+18..1e+18")},
        {"Rigidbody.AddExplosionForce MaxValue", range("Rigidbody.AddExplosionForce: 3.40282e+38 is outside -1e+18..1e+18")},
        {"ConstantForce.relativeTorque MaxValue",
         range("ConstantForce.relativeTorque: every component must lie within -1e+18..1e+18")},
    };
    ExpectRows("JointsAndCloth", cases, std::size(cases));
    // Comes after ExpectRows, so that the jointed objects are still there during its simulated
    // second. The fixture's teardown calls a different probe, so this one has to be called here.
    CallProbe("DestroyJointed", {});
}

// These are counts, sizes and IDs, not measurements. One that got through could set the size of an
// allocation or the length of a loop, so the refusal has to come before the work and not halfway
// through it.
TEST_F(ArgumentChecks, SizesPastTheLimitAreRefusedBeforeAnythingIsMade)
{
    // The material rows need a real material. Its shader declares a colour and a texture property,
    // and the material goes to the probe as the extra argument.
    MonoObject* material = CallProbe("MaterialFromText",
                                     {ManagedString("Shader \"Test/Plain\" { Properties { _Color (\"C\", Color) = (1,1,1,1) "
                                                    "_MainTex (\"T\", 2D) = \"white\" {} } SubShader { Pass { } } }")});
    auto range = [](const std::string& text) { return kRange + text + " | kept"; };
    // 2147483647 is the largest int. Other rows sit one past the limit and pin the edge itself:
    // 262145 tree instances against 262144, 65537 tree prototypes against 65536, 4097 against 4096
    // for Network.Connect. Property name IDs are refused for what they are and not for their size,
    // so -2 and 2147483647 get the same message, with no range in it.
    const Case cases[] = {
        {"LineRenderer.SetVertexCount", range("LineRenderer.SetVertexCount: 2147483647 is more than 1048576")},
        {"Mesh.subMeshCount", range("Mesh.subMeshCount: 2147483647 is outside 0..65535")},
        {"Mesh.CombineMeshes", range("Mesh.CombineMeshes: 65536 is outside 0..65535")},
        {"Renderer.materials", range("Renderer.materials: 65536 is outside 0..65535")},
        {"PolygonCollider2D.pathCount", range("PolygonCollider2D.pathCount: 2147483647 is more than 65536")},
        {"PolygonCollider2D.CreatePrimitive", range("PolygonCollider2D.CreatePrimitive: 2147483647 is outside 3..4096")},
        {"Physics2D.velocityIterations", range("Physics2D.velocityIterations: 2147483647 is more than 100")},
        {"Physics2D.positionIterations", range("Physics2D.positionIterations: 2147483647 is more than 100")},
        {"Rigidbody.solverIterationCount", range("Rigidbody.solverIterationCount: 2147483647 is more than 100")},
        {"Texture2D.PackTextures", range("Texture2D.PackTextures: -1 is outside 0..16384")},
        {"Material.SetTexture", range("Material.SetTexture: 2147483647 is not a property name ID")},
        {"Material.GetColor", range("Material.GetColor: -2147483548 is not a property name ID")},
        {"Shader.SetGlobalTexture", range("Shader.SetGlobalTexture: 2147483647 is not a property name ID")},
        {"MaterialPropertyBlock.SetTexture", range("MaterialPropertyBlock.SetTexture: -2 is not a property name ID")},
        {"TerrainData.treeInstances", range("TerrainData.treeInstances: 262145 is outside 0..262144")},
        {"Network.Connect", range("Network.Connect: 4097 is more than 4096")},
        {"TerrainData.detailPrototypes", range("TerrainData.detailPrototypes: 8388608 is more than 65536")},
        {"TerrainData.treePrototypes", range("TerrainData.treePrototypes: 65537 is more than 65536")},
        {"Material.shaderKeywords", range("Material.shaderKeywords: 8388608 is more than 65536")},
    };
    ExpectRows("Oversize", cases, std::size(cases), {material});
}

// Six calls must answer ok: a rectangle that lies off the map is cut down to nothing and raises no
// exception, unlike the oversized counts of the test before.
TEST_F(ArgumentChecks, HeightRectanglesFarOutsideTheMapChangeNothing)
{
    // Terrain data made by hand, with no terrain around it. The resolution is set before
    // AwakeFromLoad, so the data wakes with its final map size; 33 is 2^5 + 1, the samples along
    // an edge of 32 cells.
    TerrainData* data = static_cast<TerrainData*>(Object::Produce(ClassID(TerrainData), 0, kMemBaseObject, kCreateObjectDefault));
    data->Reset();
    data->GetHeightmap().SetResolution(33);
    data->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ("ok ok ok ok ok ok 0", CallProbeText("FarHeights", {WrapperOf(data)}));
    // The test made this object and the fixture's scene teardown is not told of it, so it is
    // destroyed here.
    DestroySingleObject(data);
}

// The probe does the comparing and answers with one word. Reflection hands a struct back boxed
// while a compiled call receives it by value, so one path can break while the other still works.
TEST_F(ArgumentChecks, StructResultsThroughReflectionMatchCompiledCalls)
{
    MonoObject* material = CallProbe("MaterialFromText",
                                     {ManagedString("Shader \"Test/Tinted\" { Properties { _Color (\"C\", Color) = (1,1,1,1) } "
                                                    "SubShader { Pass { } } }")});
    EXPECT_EQ("same", CallProbeText("ReflectedStructResults", {material}));
}

// Lighting and view members, whose readers (culling, projection, fog) would
// carry a NaN or an infinity into every frame: refused, the old value kept.
TEST_F(ArgumentChecks, NonFiniteLightingAndViewValuesAreRefused)
{
    auto finite = [](const char* member) { return kArgument + member + kNotFinite; };
    // A colour is refused for any single channel: NaN in blue alone is enough for Light.color, NaN
    // in alpha alone for LensFlare.color. 3e38 is just below the largest float and therefore
    // finite, so it gets the range message. Most limits shown here are 1e+09, but
    // RenderSettings.fogEndDistance goes up to 1e+15.
    const Case cases[] = {
        {"Light.color NaN blue", finite("Light.color")},
        {"Light.cookieSize inf", finite("Light.cookieSize")},
        {"Light.range inf", finite("Light.range")},
        {"Light.range 3e38", kRange + "Light.range: every component must lie within -1e+09..1e+09 | kept"},
        {"Light.shadowStrength NaN", finite("Light.shadowStrength")},
        {"Light.shadowBias -inf", finite("Light.shadowBias")},
        {"Light.shadowSoftness NaN", finite("Light.shadowSoftness")},
        {"Light.shadowSoftnessFade inf", finite("Light.shadowSoftnessFade")},
        {"LensFlare.brightness NaN", finite("LensFlare.brightness")},
        {"LensFlare.fadeSpeed inf", finite("LensFlare.fadeSpeed")},
        {"LensFlare.color NaN alpha", finite("LensFlare.color")},
        {"Projector.nearClipPlane NaN", finite("Projector.nearClipPlane")},
        {"Projector.farClipPlane inf", finite("Projector.farClipPlane")},
        {"Projector.fieldOfView NaN", finite("Projector.fieldOfView")},
        {"Projector.aspectRatio -inf", finite("Projector.aspectRatio")},
        {"Projector.orthographicSize NaN", finite("Projector.orthographicSize")},
        {"LODGroup.localReferencePoint NaN z", finite("LODGroup.localReferencePoint")},
        {"LODGroup.size NaN", finite("LODGroup.size")},
        {"LODGroup.size MaxValue", kRange + "LODGroup.size: every component must lie within -1e+09..1e+09 | kept"},
        {"OcclusionArea.center inf y", finite("OcclusionArea.center")},
        {"OcclusionArea.size NaN x", finite("OcclusionArea.size")},
        {"OcclusionArea.size MaxValue y", kRange + "OcclusionArea.size: every component must lie within -1e+09..1e+09 | kept"},
        {"QualitySettings.lodBias inf", finite("QualitySettings.lodBias")},
        {"QualitySettings.shadowDistance inf", finite("QualitySettings.shadowDistance")},
        {"RenderSettings.fogDensity NaN", finite("RenderSettings.fogDensity")},
        {"RenderSettings.fogStartDistance inf", finite("RenderSettings.fogStartDistance")},
        {"RenderSettings.fogEndDistance -inf", finite("RenderSettings.fogEndDistance")},
        {"RenderSettings.fogEndDistance huge",
         kRange + "RenderSettings.fogEndDistance: every component must lie within -1e+15..1e+15 | kept"},
        {"RenderSettings.haloStrength NaN", finite("RenderSettings.haloStrength")},
        {"RenderSettings.flareStrength inf", finite("RenderSettings.flareStrength")},
        {"RenderSettings.flareFadeSpeed -inf", finite("RenderSettings.flareFadeSpeed")},
        {"RenderSettings.fogColor NaN green", finite("RenderSettings.fogColor")},
        {"RenderSettings.ambientLight inf alpha", finite("RenderSettings.ambientLight")},
    };
    // The crates and the subject are checked after these rows as well, although lights and fog do
    // not push bodies; the check is part of ExpectRows.
    ExpectRows("LightingAndView", cases, std::size(cases));
}

// A camera's projection and viewport are rebuilt from these every frame; a
// viewport is a fraction of its target, limited so that it stays finite in
// pixels, and an ordinary fraction past 1 still stands.
TEST_F(ArgumentChecks, CameraValuesThatWouldBreakTheProjectionAreRefused)
{
    auto finite = [](const char* member) { return kArgument + member + kNotFinite; };
    // Camera.aspect has a gap around 0 and not just an outer limit: a perspective projection
    // divides by the aspect, so 0 is refused, while -2 is taken and reads back as -2.
    // Camera.pixelRect is checked after its conversion to a fraction of the target, so the message
    // quotes 3.40282e+38 / 128 = 2.65846e+36 and not the number the script passed. Changing the
    // size of the target changes that text.
    const Case cases[] = {
        {"Camera.fieldOfView NaN", finite("Camera.fieldOfView")},
        {"Camera.nearClipPlane NaN", finite("Camera.nearClipPlane")},
        {"Camera.farClipPlane inf", finite("Camera.farClipPlane")},
        {"Camera.orthographicSize -inf", finite("Camera.orthographicSize")},
        {"Camera.depth NaN", finite("Camera.depth")},
        {"Camera.aspect NaN", finite("Camera.aspect")},
        {"Camera.aspect 0", kRange + "Camera.aspect: 0 is closer to 0 than 1e-06 | kept"},
        {"Camera.aspect -2", "ok | changed 2 -> -2"},
        {"Camera.stereoSeparation inf", finite("Camera.stereoSeparation")},
        {"Camera.stereoConvergence NaN", finite("Camera.stereoConvergence")},
        {"Camera.backgroundColor NaN red", finite("Camera.backgroundColor")},
        {"Camera.rect NaN height", finite("Camera.rect")},
        {"Camera.rect MaxValue x", kRange + "Camera.rect: 3.40282e+38 is outside -1e+06..1e+06 | kept"},
        {"Camera.rect 2 wide", "ok | changed 1 -> 2"},
        {"Camera.pixelRect inf y", finite("Camera.pixelRect")},
        {"Camera.pixelRect MaxValue x", kRange + "Camera.pixelRect: 2.65846e+36 is outside -1e+06..1e+06 | kept"}, // a fraction of the 128-pixel target
        {"Camera.worldToCameraMatrix NaN", finite("Camera.worldToCameraMatrix")},
        {"Camera.projectionMatrix inf", finite("Camera.projectionMatrix")},
    };
    ExpectRows("CameraValues", cases, std::size(cases));
}
} // namespace

namespace
{
// Values that a trail, a 3D text or a GUI element spreads to every point,
// glyph or pixel it draws.
TEST_F(ArgumentChecks, NonFiniteTextTrailAndGUIElementValuesAreRefused)
{
    auto finite = [](const char* member) { return kArgument + member + kNotFinite; };
    // Layout measured in pixels stops at 1e+09, TextMesh.characterSize at 1e+06. A rectangle such
    // as GUITexture.pixelInset quotes the number it refused, while the two-component
    // GUIText.pixelOffset says "every component", so a new row has to follow the wording of its
    // member's check.
    const Case cases[] = {
        {"TrailRenderer.time NaN", finite("TrailRenderer.time")},
        {"TextMesh.characterSize NaN", finite("TextMesh.characterSize")},
        {"TextMesh.lineSpacing inf", finite("TextMesh.lineSpacing")},
        {"TextMesh.offsetZ NaN", finite("TextMesh.offsetZ")},
        {"TextMesh.tabSize -inf", finite("TextMesh.tabSize")},
        {"GUIText.lineSpacing NaN", finite("GUIText.lineSpacing")},
        {"GUIText.tabSize inf", finite("GUIText.tabSize")},
        {"GUIText.pixelOffset NaN y", finite("GUIText.pixelOffset")},
        {"GUITexture.color NaN alpha", finite("GUITexture.color")},
        {"GUITexture.pixelInset inf height", finite("GUITexture.pixelInset")},
        {"GUITexture.pixelInset MaxValue width", kRange + "GUITexture.pixelInset: 3.40282e+38 is outside -1e+09..1e+09 | kept"},
        {"GUIText.pixelOffset 3e38 x", kRange + "GUIText.pixelOffset: every component must lie within -1e+09..1e+09 | kept"},
        {"TextMesh.characterSize MaxValue", kRange + "TextMesh.characterSize: every component must lie within -1e+06..1e+06 | kept"},
    };
    ExpectRows("NonFiniteLayout", cases, std::size(cases));
}

// Colours blend into every pixel drawn with them, bounds decide culling: a
// record with any field NaN or infinite is refused whole.
TEST_F(ArgumentChecks, NonFiniteColoursAndBoundsAreRefused)
{
    // _Color starts out as (1,1,1,1), which gives the colour row a finite old value to keep.
    MonoObject* material = CallProbe("MaterialFromText",
                                     {ManagedString("Shader \"Test/Coloured\" { Properties { _Color (\"C\", Color) = (1,1,1,1) } "
                                                    "SubShader { Pass { } } }")});
    auto finite = [](const char* member) { return kArgument + member + kNotFinite; };
    // The message names the call that does the checking, which need not be the property the script
    // used: Material.color is refused as Material.SetColor. For an array, one bad element refuses
    // the whole array, and the text says "every element". The last row passes a finite matrix
    // whose product overflows: -3e38 under a view scaled by 2, for example, makes -6e+38, beyond
    // the 3.40282e+38 a float can hold. So the product has to be checked as well as the argument.
    const Case cases[] = {
        {"Material.color NaN green", finite("Material.SetColor")},
        {"Material.SetTextureScale inf x", finite("Material.SetTextureScale")},
        {"Material.SetTextureOffset NaN y", finite("Material.SetTextureOffset")},
        {"SpriteRenderer.color inf red", finite("SpriteRenderer.color")},
        {"Renderer.lightmapTilingOffset NaN offset", finite("Renderer.lightmapTilingOffset")},
        {"Texture.mipMapBias NaN", finite("Texture.mipMapBias")},
        {"Mesh.bounds NaN centre", finite("Mesh.bounds")},
        {"Mesh.bounds 3e38 extent", kRange + "Mesh.bounds: every component must lie within -1e+15..1e+15 | kept"},
        {"SkinnedMeshRenderer.localBounds inf extents", finite("SkinnedMeshRenderer.localBounds")},
        {"SkinnedMeshRenderer.localBounds 3e38 centre",
         kRange + "SkinnedMeshRenderer.localBounds: every component must lie within -1e+15..1e+15 | kept"},
        {"Mesh.bindposes one NaN element",
         kArgument + "Mesh.bindposes: every element must be finite (not NaN or infinite) | kept"},
        {"Mesh.vertices one NaN vertex",
         kArgument + "Mesh.vertices: every element must be finite (not NaN or infinite) | kept"},
        {"Mesh.normals one infinite normal",
         kArgument + "Mesh.normals: every element must be finite (not NaN or infinite) | kept"},
        {"GL.modelview NaN", finite("GL.modelview")},
        {"GL.MultMatrix -inf", finite("GL.MultMatrix")},
        {"GL.MultMatrix -3e38 under a scaled view",
         kArgument + "GL.MultMatrix: the model-view matrix it makes must be finite (it overflows) | kept"},
    };
    ExpectRows("NonFiniteDrawn", cases, std::size(cases), {material});
}

TEST_F(ArgumentChecks, NonFiniteTintsVolumesAndBillboardScalesAreRefused)
{
    // The GUI colour rows need a GUI state, which may not exist yet at this point. The test
    // remembers whether it made one, so that a state set up elsewhere is left alone.
    const bool madeGUIState = GetGUIStatePtr() == nullptr;
    if (madeGUIState)
        InitGUIState();
    auto finite = [](const char* member) { return kArgument + member + kNotFinite; };
    // In the uvTiles row the NaN sits in the second rectangle, so a check that looked at the first
    // one only would let it through. The sign of an infinity makes no difference: GUI.contentColor
    // with -inf gets the same text as GUI.backgroundColor with inf.
    const Case cases[] = {
        {"GUI.color NaN red", finite("GUI.color")},
        {"GUI.backgroundColor inf alpha", finite("GUI.backgroundColor")},
        {"GUI.contentColor -inf blue", finite("GUI.contentColor")},
        {"AudioListener.volume NaN", finite("AudioListener.volume")},
        {"AudioSource.minDistance inf", finite("AudioSource.minDistance")},
        {"AudioSource.maxDistance inf", finite("AudioSource.maxDistance")},
        {"ParticleRenderer.lengthScale NaN", finite("ParticleRenderer.lengthScale")},
        {"ParticleRenderer.velocityScale inf", finite("ParticleRenderer.velocityScale")},
        {"ParticleRenderer.cameraVelocityScale NaN", finite("ParticleRenderer.cameraVelocityScale")},
        {"ParticleRenderer.maxParticleSize NaN", finite("ParticleRenderer.maxParticleSize")},
        {"ParticleRenderer.uvAnimationCycles NaN", finite("ParticleRenderer.uvAnimationCycles")},
        {"ParticleRenderer.uvTiles NaN height in the second", finite("ParticleRenderer.uvTiles")},
        {"ParticleSystemRenderer.lengthScale -inf", finite("ParticleSystemRenderer.lengthScale")},
        {"ParticleSystemRenderer.velocityScale NaN", finite("ParticleSystemRenderer.velocityScale")},
        {"ParticleSystemRenderer.cameraVelocityScale NaN", finite("ParticleSystemRenderer.cameraVelocityScale")},
        {"ParticleSystemRenderer.maxParticleSize inf", finite("ParticleSystemRenderer.maxParticleSize")},
    };
    ExpectRows("TintsAndScales", cases, std::size(cases));
    // Reached even when rows failed, because ExpectRows records failures and returns normally.
    // Without it the state made here would still be around for the tests that follow.
    if (madeGUIState)
        CleanupGUIState();
}

// Style sizes, event positions and device settings share one table because they keep the same
// rule: a refused value raises an exception in the script and leaves the old one readable.
TEST_F(ArgumentChecks, NonFiniteStyleEventAndDeviceValuesAreRefused)
{
    auto finite = [](const char* member) { return kArgument + member + kNotFinite; };
    // Style sizes, mouse position and delta share the limit of 1e+09. Sums and differences of such
    // numbers stay far below the largest float, which would not hold for two values near 3e38. The
    // -MaxValue and -3e38 rows show that the limit works on the negative side too.
    const Case cases[] = {
        {"GUIStyle.fixedWidth NaN", finite("GUIStyle.fixedWidth")},
        {"GUIStyle.fixedHeight inf", finite("GUIStyle.fixedHeight")},
        {"GUIStyle.contentOffset NaN y", finite("GUIStyle.contentOffset")},
        {"GUIStyle.fixedWidth MaxValue", kRange + "GUIStyle.fixedWidth: every component must lie within -1e+09..1e+09 | kept"},
        {"GUIStyle.contentOffset -3e38 x", kRange + "GUIStyle.contentOffset: every component must lie within -1e+09..1e+09 | kept"},
        {"GUIStyleState.textColor inf green", finite("GUIStyleState.textColor")},
        {"Event.mousePosition inf x", finite("Event.mousePosition")},
        {"Event.delta NaN y", finite("Event.delta")},
        {"Event.mousePosition -MaxValue y", kRange + "Event.mousePosition: every component must lie within -1e+09..1e+09 | kept"},
        {"Event.delta 3e38 x", kRange + "Event.delta: every component must lie within -1e+09..1e+09 | kept"},
        {"Event.pressure NaN", finite("Event.pressure")},
        {"GUISettings.cursorColor NaN alpha", finite("GUISettings.cursorColor")},
        {"GUISettings.selectionColor inf red", finite("GUISettings.selectionColor")},
        {"GUISettings.cursorFlashSpeed inf", finite("GUISettings.cursorFlashSpeed")},
        {"WebCamTexture.requestedFPS NaN", finite("WebCamTexture.requestedFPS")},
    };
    ExpectRows("StylesAndEvents", cases, std::size(cases));
}

TEST_F(ArgumentChecks, NonFiniteAnimationTimesBoundsAndRootPosesAreRefused)
{
    auto finite = [](const char* member) { return kArgument + member + kNotFinite; };
    // A tiny root rotation is refused here, where a transform would take it as the identity.
    // MaxValue in both x and w is accepted, although squaring it overflows a float. The two
    // components are equal, so after normalising each must be 1 / sqrt(2) = 0.7071068; a plain
    // float length would be infinite and give 0. For SetCurve it is the slope that exceeds the
    // limit of 1e+09.
    const Case cases[] = {
        {"AnimationEvent.time NaN", finite("AnimationEvent.time")},
        {"AnimationEvent.floatParameter inf", finite("AnimationEvent.floatParameter")},
        {"AnimationClip.localBounds NaN extent", finite("AnimationClip.localBounds")},
        {"AnimationClip.localBounds inf center", finite("AnimationClip.localBounds")},
        {"Animator.rootPosition NaN", finite("Animator.rootPosition")},
        {"Animator.rootRotation tiny", kArgument + "Animator.rootRotation" + kNoRotation},
        {"Animator.rootRotation MaxValue x and w", "ok | changed 1 -> 0.7071068"},
        // The curve itself refuses the key now, before SetCurve sees it.
        {"AnimationClip.SetCurve NaN value", finite("AnimationCurve.keys")},
        {"AnimationClip.SetCurve huge slope",
         kRange + "AnimationClip.SetCurve: every component must lie within -1e+09..1e+09 | kept"},
    };
    ExpectRows("AnimationRecords", cases, std::size(cases));
}

// Wind and terrain settings are stored as given, but a NaN or an infinity
// would reach every tree, grass patch and particle the zone or terrain drives.
TEST_F(ArgumentChecks, WindAndTerrainSettingsRefuseNonFiniteValues)
{
    auto finite = [](const char* member) { return kArgument + member + kNotFinite; };
    // The terrain rows expect a capital letter the script does not write: Terrain.treeDistance is
    // refused as Terrain.TreeDistance. The comparison is exact, so the capital matters. The
    // WindZone and TerrainData rows repeat the script's own spelling.
    const Case cases[] = {
        {"WindZone.radius NaN", finite("WindZone.radius")},
        {"WindZone.windMain inf", finite("WindZone.windMain")},
        {"WindZone.windTurbulence NaN", finite("WindZone.windTurbulence")},
        {"WindZone.windPulseMagnitude -inf", finite("WindZone.windPulseMagnitude")},
        {"WindZone.windPulseFrequency NaN", finite("WindZone.windPulseFrequency")},
        {"TerrainData.wavingGrassStrength NaN", finite("TerrainData.wavingGrassStrength")},
        {"TerrainData.wavingGrassAmount inf", finite("TerrainData.wavingGrassAmount")},
        {"TerrainData.wavingGrassSpeed NaN", finite("TerrainData.wavingGrassSpeed")},
        {"TerrainData.wavingGrassTint NaN alpha", finite("TerrainData.wavingGrassTint")},
        {"TerrainData.size NaN height", finite("TerrainData.size")},
        {"Terrain.treeDistance NaN", finite("Terrain.TreeDistance")},
        {"Terrain.treeBillboardDistance inf", finite("Terrain.TreeBillboardDistance")},
        {"Terrain.treeCrossFadeLength NaN", finite("Terrain.TreeCrossFadeLength")},
        {"Terrain.detailObjectDistance -inf", finite("Terrain.DetailObjectDistance")},
        {"Terrain.heightmapPixelError NaN", finite("Terrain.HeightmapPixelError")},
        {"Terrain.basemapDistance NaN", finite("Terrain.BasemapDistance")},
    };
    // One bad value per row, each put into a different member, so a member that loses its check
    // fails under its own name.
    ExpectRows("WindAndTerrain", cases, std::size(cases));
}

// A stored terrain setting the engine half would refuse takes its default
// when the half is made, and the settings after it still reach the engine.
TEST_F(ArgumentChecks, NonFiniteStoredTerrainSettingsTakeTheirDefaults)
{
    // A row holds three words: the stored field, the property that reads it and the bad value. The
    // expected text then gives the property's reading and the stored field, and both must be the
    // default, 5000 for the tree distance. Checking only the reading would miss a NaN that stayed
    // in the stored field.
    const Case cases[] = {
        {"m_TreeDistance treeDistance NaN", "ok | reads 5000 | stored 5000"},
        {"m_TreeBillboardDistance treeBillboardDistance inf", "ok | reads 50 | stored 50"},
        {"m_TreeCrossFadeLength treeCrossFadeLength -inf", "ok | reads 5 | stored 5"},
        {"m_DetailObjectDistance detailObjectDistance NaN", "ok | reads 80 | stored 80"},
        {"m_DetailObjectDensity detailObjectDensity inf", "ok | reads 1 | stored 1"},
        {"m_HeightmapPixelError heightmapPixelError NaN", "ok | reads 5 | stored 5"},
        {"m_BasemapDistance basemapDistance -inf", "ok | reads 1000 | stored 1000"},
    };
    ExpectRows("StoredTerrainSetting", cases, std::size(cases));
}

TEST_F(ArgumentChecks, ColliderCentresAndWheelRecordsAreCheckedWhole)
{
    auto finite = [](const char* member) { return kArgument + member + kNotFinite; };
    // Takes the member alone, since every range row of this table has the same limit of 1e+06
    // either way.
    auto range = [](const char* member) { return kRange + member + ": every component must lie within -1e+06..1e+06 | kept"; };
    // A centre of 1e5 is a tenth of the limit, so it is stored and reads back as 100000. The
    // wheel's records are checked field by field and the message names the inner field, such as
    // WheelCollider.forwardFriction.stiffness, so the script's author can see which of several
    // numbers was bad.
    const Case cases[] = {
        {"BoxCollider.center MaxValue", range("BoxCollider.center")},
        {"BoxCollider.center 1e5", "ok | changed 0 -> 100000"},
        {"CapsuleCollider.center 3e38", range("CapsuleCollider.center")},
        {"RaycastCollider.center -MaxValue", range("RaycastCollider.center")},
        {"CharacterController.Move -MaxValue", range("CharacterController.Move")},
        {"CharacterController.radius MaxValue", range("CharacterController.radius")},
        {"CharacterController.height -3e38", range("CharacterController.height")},
        {"CharacterController.center 3e38", range("CharacterController.center")},
        {"CharacterController.stepOffset -MaxValue", range("CharacterController.stepOffset")},
        {"SphereCollider.center -MaxValue", range("SphereCollider.center")},
        {"WheelCollider.suspensionSpring NaN damper", finite("WheelCollider.suspensionSpring.damper")},
        {"WheelCollider.forwardFriction NaN stiffness", finite("WheelCollider.forwardFriction.stiffness")},
        {"WheelCollider.sidewaysFriction inf asymptoteSlip", finite("WheelCollider.sidewaysFriction.asymptoteSlip")},
    };
    ExpectRows("ColliderRecords", cases, std::size(cases));
}

TEST_F(ArgumentChecks, TerrainPrototypeFieldsRefuseNonFiniteValues)
{
    auto finite = [](const char* member) { return kArgument + member + kNotFinite; };
    // The maxWidth 7 row is the counterpart to the refusals: a good value must go through, here
    // from 2 to 7. Without such a row, a setter that refused everything would pass this table.
    // Colours and two-component tile values are again refused for one bad part.
    const Case cases[] = {
        {"DetailPrototype.minWidth NaN", finite("DetailPrototype.minWidth")},
        {"DetailPrototype.maxWidth inf", finite("DetailPrototype.maxWidth")},
        {"DetailPrototype.minHeight NaN", finite("DetailPrototype.minHeight")},
        {"DetailPrototype.maxHeight -inf", finite("DetailPrototype.maxHeight")},
        {"DetailPrototype.noiseSpread NaN", finite("DetailPrototype.noiseSpread")},
        {"DetailPrototype.bendFactor NaN", finite("DetailPrototype.bendFactor")},
        {"DetailPrototype.healthyColor NaN green", finite("DetailPrototype.healthyColor")},
        {"DetailPrototype.dryColor inf alpha", finite("DetailPrototype.dryColor")},
        {"DetailPrototype.maxWidth 7", "ok | changed 2 -> 7"},
        {"TreePrototype.bendFactor NaN", finite("TreePrototype.bendFactor")},
        {"SplatPrototype.tileSize NaN y", finite("SplatPrototype.tileSize")},
        {"SplatPrototype.tileOffset inf x", finite("SplatPrototype.tileOffset")},
    };
    ExpectRows("Prototypes", cases, std::size(cases));
}

TEST_F(ArgumentChecks, TwoDimensionalLoadsAndOffsetsAreRefusedPastTheirRanges)
{
    auto range = [](const std::string& text) { return kRange + text + " | kept"; };
    // Carries the colon and both spaces, so a row is written as the member, this text and the
    // limits, with nothing in between.
    const std::string within = ": every component must lie within ";
    // The limits follow the kind of value: 1e+06 for centres, 1e+18 for forces and torques, 1e+20
    // for angular velocity and 1e+30 for velocity. AddTorque takes a single number and quotes it,
    // so -3e38 appears as -3e+38; the vector members say "every component" and quote nothing. The
    // force of 1e20 is the mildest value tried, 100 times its limit, yet still an ordinary float.
    const Case cases[] = {
        {"Rigidbody2D.AddTorque MaxValue", range("Rigidbody2D.AddTorque: 3.40282e+38 is outside -1e+18..1e+18")},
        {"Rigidbody2D.AddTorque -3e38", range("Rigidbody2D.AddTorque: -3e+38 is outside -1e+18..1e+18")},
        {"Rigidbody2D.AddForceAtPosition 1e20", range("Rigidbody2D.AddForceAtPosition" + within + "-1e+18..1e+18")},
        {"Rigidbody2D.centerOfMass MaxValue", range("Rigidbody2D.centerOfMass" + within + "-1e+06..1e+06")},
        {"CircleCollider2D.center 3e38", range("CircleCollider2D.center" + within + "-1e+06..1e+06")},
        {"Rigidbody2D.AddForce MaxValue", range("Rigidbody2D.AddForce" + within + "-1e+18..1e+18")},
        {"Rigidbody2D.AddRelativeForce -MaxValue", range("Rigidbody2D.AddRelativeForce" + within + "-1e+18..1e+18")},
        {"Rigidbody2D.velocity 3e38", range("Rigidbody2D.velocity" + within + "-1e+30..1e+30")},
        {"Rigidbody2D.angularVelocity MaxValue", range("Rigidbody2D.angularVelocity" + within + "-1e+20..1e+20")},
    };
    // As after the other tables, the 2D crate must still be at rest, which here shows that no
    // refused force or torque reached the 2D simulation and pushed a neighbour into it.
    ExpectRows("Loads2D", cases, std::size(cases));
}
} // namespace
