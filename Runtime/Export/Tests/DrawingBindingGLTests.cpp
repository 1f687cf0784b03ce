// A script's own drawing on the GL device (EGL), read back: a mesh it builds,
// a material from shader text, the pass it sets up, then Graphics.DrawMeshNow
// or GL immediate mode.
#include "Runtime/Export/Tests/DrawingBindingTestSupport.h"

#include "Runtime/Filters/Mesh/LodMesh.h"

namespace
{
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
    int allSubMeshes = -1;
    EXPECT_EQ("True|ok", CallProbeText("DrawNow", {material, mesh, &allSubMeshes}));
    // The triangle covers the lower-left half of the frame only.
    EXPECT_TRUE(Red(2, 2));
    EXPECT_TRUE(Red(kSize - 4, 1));
    EXPECT_TRUE(Clear(kSize - 2, kSize - 2));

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
    const int columns[] = {2, 8, 13};
    struct Case
    {
        int subMesh;
        bool drawn[3];
    };
    const Case cases[] = {{-1, {true, true, true}}, {5, {false, false, true}}, {0, {true, false, false}}, {1, {false, true, false}}};
    for (const Case& c : cases)
    {
        ClearFrame();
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
    const int shader = s_ScriptingCurrentShader;
    // Pass 1 of a one-pass shader: refused, and the red pass stays current.
    LogMessageCapture log;
    int pass = 1;
    EXPECT_EQ("ok|False", CallProbeText("SetPassOutcome", {green, &pass}));
    EXPECT_EQ(shader, s_ScriptingCurrentShader);
    ClearFrame();
    EXPECT_EQ("ok", CallProbeText("DrawWithCurrentPass", {mesh}));
    EXPECT_TRUE(Red(2, 2));
}
