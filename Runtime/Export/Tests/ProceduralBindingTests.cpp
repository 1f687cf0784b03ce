// Script calls of procedural materials and textures: the values the calls
// compute themselves and what they forward.
#include <gtest/gtest.h>
#include <string>
#include "Runtime/Export/Tests/BindingTestSupport.h"
#include "Runtime/Graphics/ProceduralMaterial/ProceduralMaterial.h"
#include "Runtime/Graphics/ProceduralMaterial/ProceduralTexture.h"
#include "Runtime/Graphics/ProceduralMaterial/SubstanceArchive.h"
#include "Runtime/Graphics/ProceduralMaterial/SubstanceSystem.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"

namespace
{
template<class T>
T& Produce()
{
    T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    object->Reset();
    return *object;
}

// An unlinked material: values set by scripts are applied at once.
ProceduralMaterial& MaterialWithInputs()
{
    ProceduralMaterial& material = Produce<ProceduralMaterial>();
    std::vector<SubstanceInput>& inputs = material.GetSubstanceInputs();
    SubstanceInput level;
    level.name = "level";
    level.type = 1;
    level.internalType = 0;
    level.value.scalar[0] = 0.5f;
    level.flags = kSubstanceInputHasRange;
    level.minimum = -1;
    inputs.push_back(level);
    SubstanceInput choice;
    choice.name = "choice";
    choice.type = kSubstancePropertyEnum;
    choice.internalType = 4;
    choice.enumValues = {{3, "three"}, {5, "five"}, {9, "nine"}};
    choice.value.scalar[0] = 3;
    inputs.push_back(choice);
    SubstanceInput tint;
    tint.name = "tint";
    tint.type = 6;
    tint.internalType = 3;
    inputs.push_back(tint);
    return material;
}
} // namespace

TEST(ProceduralBindings, ValuesTheCallsComputeThemselves)
{
    if (GetSubstanceSystemPtr() == nullptr)
        SubstanceArchive::PostInitializeClass();
    ProceduralMaterial& material = MaterialWithInputs();
    MonoObject* wrapper = WrapperOf(&material);
    EXPECT_EQ("1 3 0", CallProbeText("CacheSizesReadBack", {wrapper}));
    EXPECT_EQ("0 False -1 False True", CallProbeText("MissingInputs", {wrapper}));
    EXPECT_EQ("1 1 1 0", CallProbeText("EnumAfterSets", {wrapper, scripting_string_new("choice")}));
    EXPECT_FALSE(CallProbeBool("ProceduralBoolean", {wrapper, scripting_string_new("level")})); // exactly 0.5
    const std::string refused = "System.ArgumentException: ProceduralMaterial.";
    const std::string finite = ": the value must be finite (not NaN or infinite)";
    EXPECT_EQ(refused + "SetProceduralFloat" + finite + "|" + refused + "SetProceduralVector" + finite + "|" + refused +
                  "SetProceduralColor" + finite + "|0.5",
              CallProbeText("NonFiniteSetsAreRefused", {wrapper}));
    EXPECT_EQ("True True", CallProbeText("PresetAndVector", {wrapper, scripting_string_new("tint")}));
    EXPECT_EQ("level:1:True:True:;choice:7:False:False:three|five|nine;tint:6:False:False:;",
              CallProbeText("DescribeInputs", {wrapper}));
    EXPECT_EQ("True 3", CallProbeText("ProceduralStatics", {}));

    bool set = true;
    material.SetLoadingBehavior(kProceduralDoNothingAndCache);
    EXPECT_FALSE(CallProbeBool("IsLoadTimeGenerated", {wrapper}));
    material.EnableFlag(0x4); // the scripting side's load-time bit
    EXPECT_TRUE(CallProbeBool("IsLoadTimeGenerated", {wrapper}));
    material.EnableFlag(0x4, false);
    EXPECT_EQ("True 1", CallProbeText("LoadTimeGenerated", {wrapper, &set}));
    DestroySingleObject(&material);
}

TEST(ProceduralBindings, Pixels32ArraysHaveAtLeastOneElement)
{
    ProceduralTexture& texture = Produce<ProceduralTexture>();
    MonoObject* wrapper = WrapperOf(&texture);
    int zero = 0, three = 3, two = 2;
    texture.SetSubstanceFormat(1); // raw: no warning, and no pixels to give either
    EXPECT_EQ("1", CallProbeText("Pixels32Length", {wrapper, &zero, &zero}));
    EXPECT_EQ("6", CallProbeText("Pixels32Length", {wrapper, &three, &two}));
    DestroySingleObject(&texture);
    EXPECT_EQ(0u, CallProbeText("Pixels32Length", {wrapper, &zero, &zero}).rfind("System.NullReferenceException", 0));
}
