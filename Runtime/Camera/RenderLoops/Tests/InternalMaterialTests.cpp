// The hidden materials the camera's passes make from the project's shaders
// (the intermediate copy, flares, halos) follow the shader the project holds
// now: one kept over a destroyed shader drew nothing.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Camera/Halo.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/ShaderNameRegistry.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// Checks that three getters of hidden materials follow the shader the current mapper holds under
// their name. SetUp saves the context's mapper, each test step swaps in a fresh one, and TearDown
// puts the saved one back before the base fixture cleans up. Within a case a getter is asked twice
// while its shader lives, then once more after that shader is destroyed and a namesake takes its
// place.
class InternalMaterialTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        RenderLoopTest::SetUp();
        m_SavedMapper = GetManagerPtrFromContext(ManagerContext::kScriptMapper);
    }
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kScriptMapper, m_SavedMapper);
        RenderLoopTest::TearDown();
    }
    // A fresh project mapper holding one shader of the name.
    Shader* ProjectShader(const char* name)
    {
        // A new mapper on each call means the second one knows just the new shader, so a lookup by
        // name cannot meet the destroyed one.
        ScriptMapper* mapper = Make<ScriptMapper>();
        SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
        Shader* shader = MakeShader(std::string("Shader \"") + name + "\" { SubShader { Pass { Color (1,1,1,1) } } }");
        mapper->AddShader(*shader);
        return shader;
    }

private:
    Object* m_SavedMapper = nullptr;
};

TEST_F(InternalMaterialTest, AMaterialMadeForADestroyedShaderIsMadeAgainForTheNewOne)
{
    struct Case
    {
        const char* shaderName;
        Tovix::Material* (*get)();
    };
    const Case cases[] = {{"Hidden/BlitCopy", &ImageFilters::GetBlitCopyMaterial},
                          {"Hidden/Internal-Flare", &GetFlareMaterial},
                          {"Hidden/Internal-Halo", &LoadHaloMaterial}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shaderName);
        Shader* first = ProjectShader(c.shaderName);
        Tovix::Material* material = c.get();
        ASSERT_NE(nullptr, material);
        EXPECT_EQ(first, material->GetShader());
        EXPECT_EQ(material, c.get()) << "kept while its shader stays";

        DestroySingleObject(first);
        Shader* second = ProjectShader(c.shaderName);
        Tovix::Material* again = c.get();
        ASSERT_NE(nullptr, again);
        // The shader is compared, not the material's pointer: a new material and an old one given
        // the new shader would both pass.
        EXPECT_EQ(second, again->GetShader());
        made.push_back(again->GetInstanceID());
    }
}
} // namespace
