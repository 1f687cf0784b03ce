// The renderer's animation bindings: how attribute texts become bindings,
// material slots swapped by reference curves, and property values animated
// through the renderer's own overrides.

#include "Runtime/Filters/RendererAnimationBinding.h"
#include "Runtime/Filters/Tests/RendererTestSupport.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Assets/Tests/ShaderAssetTestSupport.h"

#include <gtest/gtest.h>

namespace
{
typedef IAnimationBinding::GenericBinding GenericBinding;
typedef IAnimationBinding::BoundCurve BoundCurve;

// The attribute word packs the low 28 bits of the property name hash, the component index in bits
// 28 and 29, and these two type flags. A vector property sets neither flag.
const uint32_t kColorBit = 1u << 30;
const uint32_t kFloatBit = 1u << 31;

uint32_t Hash(const char* name)
{
    return Tessaline::GenerateFastPropertyName28BitHash(name);
}

class RendererAnimationBindingTest : public ShaderAssetTest
{
protected:
    void SetUp() override
    {
        ShaderAssetTest::SetUp();
        InitializeRendererAnimationBindingInterface();
    }
    void TearDown() override
    {
        // The game objects go before the base fixture is torn down, so no renderer outlives the
        // set-up it was made under.
        for (Tovix::GameObject* go : m_Objects)
            DestroyHierarchy(*go);
        ShaderAssetTest::TearDown();
    }

    TestRenderer& NewRenderer(std::initializer_list<Tovix::Material*> materials)
    {
        TestRenderer& r = NewTestRenderer("Animated");
        m_Objects.push_back(&r.GetGameObject());
        // The count is set first so that every slot exists before it is filled. A null entry in
        // the list leaves its slot empty but still takes up an index.
        r.SetMaterialCount(int(materials.size()));
        int i = 0;
        for (Tovix::Material* m : materials)
            r.SetMaterial(PPtr<Tovix::Material>(m), i++);
        return r;
    }

    // Makes a new shader and material on each call, so two results have different instance IDs.
    // The default values differ from one another (alpha 0.25, gloss 0.75, z 3), so a read of the
    // wrong property or component shows.
    Tovix::Material* ColorMaterial()
    {
        return MakeMaterial(MakeShader(R"(Shader "Test/Animated" {
            Properties { _Color ("Color", Color) = (0.5,0.5,0.5,0.25) _Glossiness ("Gloss", Float) = 0.75
                         _MainTex_ST ("ST", Vector) = (1,2,3,4) }
            SubShader { Pass { Color (1,1,1,1) } } })"));
    }

    // Does both steps of binding: the text becomes a generic binding, which BindValue then
    // resolves against this renderer. The expectation is not fatal because ASSERT macros cannot be
    // used in a function that returns a value, so a refused text is reported and binding still
    // goes on.
    static BoundCurve Bind(const IAnimationBinding& binding, Renderer& r, const char* attribute, bool reference)
    {
        GenericBinding generic;
        EXPECT_TRUE(binding.GenerateBinding(attribute, reference, generic)) << attribute;
        BoundCurve bound;
        bound.targetObject = &r;
        binding.BindValue(r, generic, bound);
        return bound;
    }

    std::vector<Tovix::GameObject*> m_Objects;
};
} // namespace

TEST_F(RendererAnimationBindingTest, AttributeTextsAndTheBindingsTheyMake)
{
    const RendererMaterialAnimationBinding& properties = *GetRendererMaterialAnimationBinding();
    const RendererAnimationBinding& slots = *GetRendererAnimationBinding();
    // The top four bits tell the accepted property rows apart. "_Color.a" is component 3 plus the
    // colour bit, 0x7; "_Color.r" is 0x4; a plain float is 0x8; "_MainTex_ST.z" is component 2
    // with no flag, 0x2.
    const struct
    {
        const char* text;
        bool reference;
        bool materialSlot; // the slot binding, else the property binding
        bool ok;
        uint32_t attribute;
    } cases[] = {
        {"material._Color.a", false, false, true, Hash("_Color") | 3u << 28 | kColorBit},
        {"material._Color.r", false, false, true, Hash("_Color") | kColorBit},
        {"material._Glossiness", false, false, true, Hash("_Glossiness") | kFloatBit},
        {"material._MainTex_ST.z", false, false, true, Hash("_MainTex_ST") | 2u << 28},
        {"material._Color.alpha", false, false, false, 0},
        {"material._Color.q", false, false, false, 0},
        {"material._Color.", false, false, false, 0},
        {"material._Color.a", true, false, false, 0}, // a reference curve
        {"materials._Color.a", false, false, false, 0},
        {"m_Materials.Array.data[2]", true, true, true, 2},
        {"m_Materials.Array.data[0]", true, true, true, 0},
        {"m_Materials.Array.data[2]", false, true, false, 0}, // a float curve
        {"m_Materials.Array.data[-1]", true, true, false, 0},
        {"m_Materials.Array.data[-2]", true, true, false, 0}, // every negative slot is refused
        {"m_Materials.Array.data[-2147483648]", true, true, false, 0},
        {"m_Materials.Array.data[4294967298]", true, true, false, 0}, // would wrap to 2
        {"m_Materials.Array.data[2147483647]", true, true, true, 2147483647},
        {"m_Materials.Array.data[]", true, true, false, 0},
        {"m_Materials.Array.data[2", true, true, false, 0},
        {"m_Materials.Array.size", true, true, false, 0},
        {"", true, true, false, 0},
    };
    for (const auto& c : cases)
    {
        // The two bindings are different classes, so one side is cast to the shared interface to
        // give the conditional expression a common type.
        const IAnimationBinding& binding = c.materialSlot ? static_cast<const IAnimationBinding&>(slots) : properties;
        GenericBinding generic;
        // Preset to a value that no accepted row expects. Without it, the row for slot 0 could
        // pass although the binding never wrote the attribute.
        generic.attribute = 0xDEADu;
        EXPECT_EQ(c.ok, binding.GenerateBinding(c.text, c.reference, generic)) << c.text;
        // The attribute counts only for accepted texts; what a refused text leaves in it is not
        // tested.
        if (c.ok)
        {
            EXPECT_EQ(c.attribute, generic.attribute) << c.text;
        }
    }
}

TEST_F(RendererAnimationBindingTest, MaterialSlotsSwapWithinTheMaterialCount)
{
    Tovix::Material* a = ColorMaterial();
    Tovix::Material* b = ColorMaterial();
    Tovix::Material* c = ColorMaterial();
    TestRenderer& r = NewRenderer({a, b});
    const RendererAnimationBinding& slots = *GetRendererAnimationBinding();

    GenericBinding generic;
    ASSERT_TRUE(slots.GenerateBinding("m_Materials.Array.data[1]", true, generic));
    BoundCurve bound;
    bound.targetObject = &r;
    EXPECT_EQ(ClassID(Material), slots.BindValue(r, generic, bound));
    // For a material slot the bound value is the array index itself, so data[1] binds as 1.
    EXPECT_EQ(1u, TovixEngine::Animation::GetBoundCurveSlot(bound));
    // Reference curves carry instance IDs rather than pointers, so reads and writes are compared
    // by ID.
    EXPECT_EQ(b->GetInstanceID(), slots.GetPPtrValue(bound));
    slots.SetPPtrValue(bound, c->GetInstanceID());
    EXPECT_EQ(c->GetInstanceID(), r.GetMaterial(1).GetInstanceID());

    // Slot 5 still parses and binds on a renderer with two materials, because the text says
    // nothing of the count. The range matters only when a value is read or written: reading gives
    // ID 0 and writing is ignored.
    BoundCurve outside = Bind(slots, r, "m_Materials.Array.data[5]", true);
    EXPECT_EQ(0, slots.GetPPtrValue(outside));
    slots.SetPPtrValue(outside, c->GetInstanceID());
    EXPECT_EQ(2, r.GetMaterialCount()) << "a slot past the list changes nothing";
    EXPECT_EQ(a->GetInstanceID(), r.GetMaterial(0).GetInstanceID());
}

TEST_F(RendererAnimationBindingTest, PropertyValuesGoToTheRenderersOverridesOnly)
{
    Tovix::Material* shared = ColorMaterial();
    // The empty first slot makes reads search on to the second material instead of stopping at
    // slot 0.
    TestRenderer& animated = NewRenderer({nullptr, shared});
    TestRenderer& other = NewRenderer({shared});
    const RendererMaterialAnimationBinding& properties = *GetRendererMaterialAnimationBinding();

    GenericBinding generic;
    ASSERT_TRUE(properties.GenerateBinding("material._Color.a", false, generic));
    BoundCurve alpha;
    alpha.targetObject = &animated;
    EXPECT_EQ(int(kBindFloatValueType), properties.BindValue(animated, generic, alpha));
    // Binding swaps the name hash in the low 28 bits for the index of the property name, while the
    // component and type bits stay as generated. For alpha the top four bits are still 0x7.
    EXPECT_EQ(uint32_t(Name("_Color").index), TovixEngine::Animation::GetBoundCurveSlot(alpha) & 0x0FFFFFFFu);
    EXPECT_EQ(3u << 28 | kColorBit, TovixEngine::Animation::GetBoundCurveSlot(alpha) & 0xF0000000u);

    // Before any override the first material that has it answers, past the empty slot.
    EXPECT_FLOAT_EQ(0.25f, properties.GetFloatValue(alpha));
    BoundCurve gloss = Bind(properties, animated, "material._Glossiness", false);
    EXPECT_FLOAT_EQ(0.75f, properties.GetFloatValue(gloss));
    BoundCurve st = Bind(properties, animated, "material._MainTex_ST.z", false);
    EXPECT_FLOAT_EQ(3.0f, properties.GetFloatValue(st));
    // GenerateBinding judges only the text, so a property that no material has still binds. Its
    // absence shows at the read, as 0.
    BoundCurve missing = Bind(properties, animated, "material._Missing.x", false);
    EXPECT_EQ(0.0f, properties.GetFloatValue(missing)) << "no material has it";

    // Taken before the first write, so the later comparison shows that writing an override changes
    // the hash of the renderer's properties.
    const uint32_t hashBefore = animated.GetCustomPropertiesHash();
    properties.SetFloatValue(alpha, 0.9f);
    properties.SetFloatValue(gloss, 0.1f);
    properties.SetFloatValue(st, 8.0f);
    EXPECT_NE(hashBefore, animated.GetCustomPropertiesHash());
    EXPECT_FLOAT_EQ(0.9f, properties.GetFloatValue(alpha));
    EXPECT_FLOAT_EQ(0.1f, properties.GetFloatValue(gloss));
    EXPECT_FLOAT_EQ(8.0f, properties.GetFloatValue(st));

    ColorRGBAf color;
    // Reads the override block directly, since GetFloatValue alone could not show where the value
    // was stored. The assertion ends the test if the block has no such colour.
    ASSERT_TRUE(animated.GetCustomProperties()->GetColor(Name("_Color").index, color));
    EXPECT_FLOAT_EQ(0.9f, color.a);
    EXPECT_EQ(0.25f, shared->GetColor(Name("_Color")).a) << "the shared material keeps its value";
    EXPECT_EQ(0.75f, shared->GetFloat(Name("_Glossiness")));
    // Bound only after the writes, to a second renderer with the same material, so a write that
    // had leaked into the material would read 0.9 here.
    BoundCurve otherAlpha = Bind(properties, other, "material._Color.a", false);
    EXPECT_FLOAT_EQ(0.25f, properties.GetFloatValue(otherAlpha)) << "another renderer of the material is unaffected";
}
