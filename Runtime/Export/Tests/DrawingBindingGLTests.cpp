// A script's own drawing on the GL device (EGL), read back: a mesh it builds,
// a material from shader text, the pass it sets up, then Graphics.DrawMeshNow
// or GL immediate mode.
#include "Runtime/Export/Tests/DrawingBindingTestSupport.h"

#include "Runtime/Camera/RenderLayers/Tests/GUITestSupport.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptingWrapperFields.h"

#include <memory>

namespace
{
// Red compares all four channels exactly, while Clear looks at alpha alone: ClearFrame leaves
// alpha 0 and the red pass writes alpha 1, so an alpha of 0 means that nothing was drawn there.
class ScriptDrawingGL : public DrawingBindingGLTest
{
protected:
    MonoObject* RedMaterial() { return CallProbe("MaterialFromText", {ManagedString(kDrawingTestShaderText)}); }
    bool Red(int x, int y) { return Pixel(x, y) == std::array<int, 4>{255, 0, 0, 255}; }
    bool Clear(int x, int y) { return Pixel(x, y)[3] == 0; }
};
} // namespace

TEST_F(ScriptDrawingGL, AMeshDrawnAtOnceAndAnImmediateTriangleShowTheShadersColour)
{
    MonoObject* material = RedMaterial();
    ASSERT_NE(nullptr, material);
    MonoObject* mesh = CallProbe("LowerLeftTriangle", {});
    // Minus one stands for all sub-meshes. It needs a variable because the probe takes its value
    // arguments by address.
    int allSubMeshes = -1;
    EXPECT_EQ("True|ok", CallProbeText("DrawNow", {material, mesh, &allSubMeshes}));
    // The triangle covers the lower-left half of the frame only.
    EXPECT_TRUE(Red(2, 2));
    // With kSize 16 this is pixel (12, 1), and 12 + 1 is below 16, so it lies inside the diagonal,
    // whereas (14, 14) lies beyond it. A point far along the edge shows that the whole half is
    // filled, not just a patch at the origin.
    EXPECT_TRUE(Red(kSize - 4, 1));
    EXPECT_TRUE(Clear(kSize - 2, kSize - 2));

    // Without the clear, the red pixels of the draw before would satisfy the checks of the next
    // one.
    ClearFrame();
    EXPECT_EQ("True|ok", CallProbeText("DrawNowWithMatrix", {material, mesh}));
    EXPECT_TRUE(Red(2, 2));
    EXPECT_TRUE(Clear(kSize - 2, kSize - 2));

    ClearFrame();
    EXPECT_EQ("True", CallProbeText("DrawImmediateTriangle", {material}));
    EXPECT_TRUE(Red(2, 2));
    EXPECT_TRUE(Red(1, kSize - 4));
    EXPECT_TRUE(Clear(kSize - 2, kSize - 2));
}

TEST_F(ScriptDrawingGL, SubMeshMinusOneDrawsEveryColumnAndAnIndexPastTheLastDrawsTheLast)
{
    MonoObject* material = RedMaterial();
    MonoObject* mesh = CallProbe("ThreeColumns", {});
    ASSERT_EQ(3u, static_cast<Mesh*>(NativeOf(mesh))->GetSubMeshCount());
    // One x inside each column, in sub-mesh order, so that columns[i] and drawn[i] speak of the
    // same sub-mesh.
    const int columns[] = {2, 8, 13};
    struct Case
    {
        int subMesh;
        bool drawn[3];
    };
    // The mesh has sub-meshes 0 to 2. Index 5 is brought back to 2, so the third column alone
    // turns red, while -1 fills all three.
    const Case cases[] = {{-1, {true, true, true}}, {5, {false, false, true}}, {0, {true, false, false}}, {1, {false, true, false}}};
    for (const Case& c : cases)
    {
        ClearFrame();
        // The case is const and the probe takes a plain void pointer, so the index is copied into
        // a variable first.
        int subMesh = c.subMesh;
        EXPECT_EQ("True|ok", CallProbeText("DrawNow", {material, mesh, &subMesh}));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(c.drawn[i], Red(columns[i], kSize / 2)) << "sub-mesh " << c.subMesh << ", column " << i;
    }
}

TEST_F(ScriptDrawingGL, APassThatWasRefusedLeavesThePreviousPassDrawing)
{
    MonoObject* material = RedMaterial();
    MonoObject* green = CallProbe("MaterialFromText",
                                  {ManagedString("Shader \"Test/Green\" { SubShader { Pass { Cull Off ZTest Always Color (0,1,0,1) } } }")});
    MonoObject* mesh = CallProbe("LowerLeftTriangle", {});
    int all = -1;
    EXPECT_EQ("True|ok", CallProbeText("DrawNow", {material, mesh, &all}));
    // Taken after a successful red draw, this is the value that the refused pass must not change.
    const int shader = s_ScriptingCurrentShader;
    // Pass 1 of a one-pass shader: refused, and the red pass stays current.
    LogMessageCapture log;
    int pass = 1;
    // The refusal is a return value of False, not an exception, hence the "ok" in front.
    EXPECT_EQ("ok|False", CallProbeText("SetPassOutcome", {green, &pass}));
    EXPECT_EQ(shader, s_ScriptingCurrentShader);
    ClearFrame();
    EXPECT_EQ("ok", CallProbeText("DrawWithCurrentPass", {mesh}));
    // Had the refused call switched to the green material this pixel would be green, and had it
    // dropped the pass the frame would still be clear.
    EXPECT_TRUE(Red(2, 2));
}

namespace
{
// With the player's built-in resources, which hold the GUI texture shader.
class ScriptTextureDrawingGL : public ScriptDrawingGL
{
protected:
    void SetUp() override
    {
        ScriptDrawingGL::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        resources.reset(new BuiltinResourcesScope());
        ASSERT_TRUE(resources->written);
    }
    void TearDown() override
    {
        // The built-in resources are released before the base takes the device down. After a
        // skipped SetUp the pointer is still null and reset does nothing.
        resources.reset();
        ScriptDrawingGL::TearDown();
    }
    std::unique_ptr<BuiltinResourcesScope> resources;
};
} // namespace

TEST_F(ScriptTextureDrawingGL, ATextureGivenAsMaterialDrawsWithTheDefaultMaterial)
{
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
    // Sixteen texels fill the 4 by 4 texture with one solid red, so the sampled position does not
    // affect the colour.
    std::vector<ColorRGBA32> texels(16, ColorRGBA32(255, 0, 0, 255));
    texture->SetPixels32(0, texels.data(), int(texels.size()));
    texture->Apply(false, false);
    // This makes a Material wrapper that carries the ID of a texture, a reference whose managed
    // type and native class disagree.
    MonoObject* fake = scripting_object_new(ClassIDToScriptingClassChecked(ClassID(Material)));
    Scripting::SetInstanceIDOnScriptingWrapper(fake, texture->GetInstanceID());
    for (MonoObject* material : {static_cast<MonoObject*>(nullptr), fake})
    {
        ClearFrame();
        CallProbe("DrawTextureOverFrame", {WrapperOf(texture), material});
        EXPECT_TRUE(Red(kSize / 2, kSize / 2)) << (material ? "texture as material" : "no material");
        // Pixel (1, 14) near the upper left corner shows that the texture covers the frame and not
        // just its centre.
        EXPECT_TRUE(Red(1, kSize - 2));
    }
}
