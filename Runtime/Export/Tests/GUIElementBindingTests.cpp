// The GUI element bindings as scripts use them: every GUIText and GUITexture
// property set from C# lands in the component (the colour clamped to bytes,
// the text in UTF-8), hit tests and screen rectangles take the window for a
// missing camera, and the GUI layer's hit test hands back the element.
#include <gtest/gtest.h>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Export/Tests/BindingTestSupport.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/IMGUI/TextMeshGenerator.h"
#include "Runtime/Misc/GameObjectDestruction.h"

namespace
{
// Builds real components on test game objects, hands their managed wrappers to script probes, and
// checks both the text the scripts read back and the native getters. Each component is produced,
// reset, attached and woken in that order, and goes away when the test destroys its game object.
// The hit test case also changes the window rectangle that all cameras share, so it saves it first
// and restores it at the end.
template<class T> T& AddTo(Tovix::GameObject& go)
{
    T* component = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    component->Reset();
    // Attached before it is woken, so the component already has its game object when AwakeFromLoad
    // runs.
    go.AddComponentInternal(component);
    component->AwakeFromLoad(kDefaultAwakeFromLoad);
    return *component;
}
} // namespace

TEST(GUIElementBindings, TextPropertiesSetFromScriptsLandInTheComponent)
{
    Tovix::GameObject& go = CreateTestGameObject("text");
    GUIText& text = AddTo<GUIText>(go);
    EXPECT_EQ("h\xc3\xa9llo|LowerRight|Center|1.5,-2|1.25|8|12|Bold|False|1,0",
              CallProbeText("TextRoundTrip", {WrapperOf(&text)}));
    // The native getters are asked as well, because the round trip alone would pass if the scripts
    // only read back their own values.
    EXPECT_EQ("h\xc3\xa9llo", text.GetText());
    EXPECT_EQ(kLowerRight, text.GetAnchor());
    EXPECT_EQ(Vector2f(1.5f, -2), text.GetPixelOffset());
    // The component holds bytes: a channel of 0.5 gives 127.5, which rounds to 128.
    EXPECT_EQ(ColorRGBA32(255, 128, 0, 255), text.GetColor32());
    EXPECT_FALSE(text.GetRichText());
    DestroyObjectHighLevel(&go);
}

TEST(GUIElementBindings, TexturePropertiesSetFromScriptsLandInTheComponent)
{
    Tovix::GameObject& go = CreateTestGameObject("texture");
    GUITexture& texture = AddTo<GUITexture>(go);
    EXPECT_EQ("1,2,3,4|-32,32|0.25,0.75|True", CallProbeText("TextureRoundTrip", {WrapperOf(&texture)}));
    // The text lists the borders as 1,2,3,4; finding 2 on the right and 4 at the bottom shows that
    // the sides are not swapped on the way.
    EXPECT_EQ(2, texture.GetRightBorder());
    EXPECT_EQ(4, texture.GetBottomBorder());
    EXPECT_EQ(Rectf(-32, -16, 64, 32), texture.GetPixelInset());
    EXPECT_EQ(ColorRGBAf(0.25f, 0, 0, 0.75f), texture.GetColor());
    EXPECT_EQ("True|System.NullReferenceException: GetRef", CallProbeText("TextureBorderRules", {WrapperOf(&texture)}));
    EXPECT_EQ(2, texture.GetRightBorder()) << "a refused border changes nothing";
    DestroyObjectHighLevel(&go);
}

TEST(GUIElementBindings, HitTestsTakeTheWindowForAMissingCameraAndReturnTheElement)
{
    RenderManager& manager = GetRenderManager();
    const Rectf savedWindow = manager.GetWindowRect();
    // A fixed window makes the pixel results below independent of the machine.
    manager.SetWindowRect(Rectf(0, 0, 640, 480));

    Tovix::GameObject& cameraObject = CreateTestGameObject("camera");
    AddTo<Camera>(cameraObject);
    GUILayer& layer = AddTo<GUILayer>(cameraObject);
    Tovix::GameObject& go = CreateTestGameObject("box");
    TransformOf(go).SetLocalPosition(Vector3f(0.5f, 0.5f, 0));
    TransformOf(go).SetLocalScale(Vector3f(0.1f, 0.1f, 1));
    GUITexture& box = AddTo<GUITexture>(go);

    // Position 0.5 and scale 0.1 are fractions of the window: the centre is (320, 240) and the
    // size 64 by 48, so the corner is 320 - 32 = 288 and 240 - 24 = 216.
    EXPECT_EQ("288,216,64,48", CallProbeText("ScreenRect", {WrapperOf(&box)}));
    // The point (300, 230) lies within 288 to 352 and 216 to 264; x 100 is left of the box at the
    // same height.
    float x = 300, y = 230, outside = 100;
    EXPECT_TRUE(CallProbeBool("ElementHit", {WrapperOf(&box), &x, &y}));
    EXPECT_FALSE(CallProbeBool("ElementHit", {WrapperOf(&box), &outside, &y}));

    MonoObject* layerWrapper = WrapperOf(&layer);
    EXPECT_EQ(nullptr, CallProbe("LayerHit", {layerWrapper, &x, &y})) << "entry waits for the next draw";
    // Drawing the layer takes in the waiting box, so the same query that gave null now finds it.
    layer.RenderGUILayer();
    EXPECT_EQ(WrapperOf(&box), CallProbe("LayerHit", {layerWrapper, &x, &y}));
    EXPECT_EQ(nullptr, CallProbe("LayerHit", {layerWrapper, &outside, &y}));

    DestroyObjectHighLevel(&go);
    DestroyObjectHighLevel(&cameraObject);
    manager.SetWindowRect(savedWindow);
    TextMeshGenerator2::Flush();
}
