// Shaders by name: the registry, old names, and names inside shader text.
#include "Runtime/Graphics/Transform/Tests/StoredFormTestSupport.h"
#include "External/tessaline/Runtime/IntShader.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Shaders/Assets/ShaderNameRegistry.h"
#include "Runtime/Shaders/Assets/Tests/ShaderAssetTestSupport.h"

namespace
{
// The name is pasted in unescaped, so it must not contain a quote. The single pass is just enough
// for the text to parse.
std::string NamedShaderText(const std::string& name)
{
    return "Shader \"" + name + "\" { SubShader { Pass { Color (1,1,1,1) } } }";
}

// SetUp makes a registry but does not install it in the manager context. Shaders are therefore
// added by hand, and the parser sees the registry only in the test that installs it.
class ShaderNameRegistryTest : public ShaderAssetTest
{
protected:
    Shader* Named(const std::string& name) { return MakeShader(NamedShaderText(name)); }
    ScriptMapper* mapper = nullptr;
    void SetUp() override
    {
        ShaderAssetTest::SetUp();
        mapper = Make<ScriptMapper>();
    }
};
} // namespace

// An old name leads to the new one but not back: asking for " Glossy" finds "Specular", while
// asking for "Specular" does not find " Glossy".
TEST_F(ShaderNameRegistryTest, OldNamesMapOneWayOnly)
{
    struct Case
    {
        const char* registered;
        const char* asked;
        bool found;
    } cases[] = {
        {"Specular", " Glossy", true},
        {" Glossy", "Specular", false},
        {"Legacy Shaders/Diffuse Fast", " Diffuse (fast)", true},
        {"Legacy Shaders/Lightmapped/Specular", "Lightmapped/Glossy", true},
        {"Something", "Diffuse Fast", false},
    };
    for (const Case& c : cases)
    {
        // A fresh registry for each case holds one shader, so a hit cannot come from an earlier
        // case.
        ScriptMapper* registry = Make<ScriptMapper>();
        Shader* shader = Named(c.registered);
        registry->AddShader(*shader);
        EXPECT_EQ(c.found ? shader : nullptr, registry->FindShader(c.asked)) << c.registered << " / " << c.asked;
    }
}

TEST_F(ShaderNameRegistryTest, LaterShaderWinsUnlessHiddenAndUnsaved)
{
    Shader* first = Named("Same");
    Shader* second = Named("Same");
    mapper->AddShader(*first);
    mapper->AddShader(*second);
    EXPECT_EQ(second, mapper->FindShader("Same"));
    // With these flags the later shader is skipped and the search goes on to the earlier one of
    // the same name, so both must have been kept by AddShader.
    second->SetHideFlags(13);
    EXPECT_EQ(first, mapper->FindShader("Same"));

    // A destroyed shader is passed over.
    second->SetHideFlags(0);
    DestroySingleObject(first);
    EXPECT_EQ(second, mapper->FindShader("Same"));
    DestroySingleObject(second);
    EXPECT_EQ(nullptr, mapper->FindShader("Same"));
}

TEST_F(ShaderNameRegistryTest, ParserLookupsUseTheListOrTheRegistry)
{
    Shader* target = Named("Target");
    ShaderDependencyList list;
    // Neither the list nor an installed registry can supply the name yet.
    EXPECT_EQ(nullptr, FindShaderAsset("Target", &list, true));

    mapper->AddShader(*target);
    GetManagerContext().m_Managers[ManagerContext::kScriptMapper] = mapper;
    EXPECT_EQ(target, FindShaderAsset("Target", &list, false));
    // The repeated lookup must not add a second entry: the list still holds one shader afterwards.
    EXPECT_EQ(target, FindShaderAsset("Target", &list, false));
    ASSERT_EQ(1u, list.shaders.size());
    // The same call returned null while the list was empty. Now that the lookups above have
    // recorded the shader, it succeeds.
    EXPECT_EQ(target, FindShaderAsset("Target", &list, true));

    // A fallback name resolves through the registry while the text parses.
    Shader* user = MakeShader(R"(Shader "User" { SubShader { Pass { Blend Nonsense } } FallBack "Target" })");
    EXPECT_FALSE(user->IsSupported()); // broken text: no fallback is tried
    Shader* fallback = MakeShader(R"(Shader "User2" { SubShader { Pass { Color (1,1,1,1) Cull Front } } FallBack "Target" })");
    // One sub-shader is its own and one comes from "Target". The fallback also counts as a
    // dependency, which the next check shows.
    EXPECT_EQ(2, fallback->GetTessalineShader() ? fallback->GetTessalineShader()->GetSubShaderCount() : 0);
    EXPECT_EQ(1u, fallback->GetDependencies().shaders.size());
    // The context is global and the registry belongs to this test, so the pointer is taken out
    // before the registry goes away.
    GetManagerContext().m_Managers[ManagerContext::kScriptMapper] = nullptr;
}

TEST_F(ShaderNameRegistryTest, StoredRegistryKeepsTheFirstNameOfARepeatedShader)
{
    Shader* a = Named("A");
    mapper->AddShader(*a);
    // The stored form is a count, then for each shader its ID in two numbers, the name's length
    // and the name padded with zeros to a multiple of four bytes. Here that makes 20 bytes.
    const Bytes stored = WriteStored(*mapper);
    Bytes expected;
    PutLE(expected, 1);
    PutLE(expected, uint32_t(a->GetInstanceID()));
    PutLE(expected, 0);
    PutLE(expected, 1);
    expected.insert(expected.end(), {'A', 0, 0, 0});
    EXPECT_EQ(expected, stored);

    // Two entries carry the same shader under different names. Each name has 5 letters and 3 bytes
    // of padding. The reader must consume both entries in full, yet keep only "First".
    Bytes repeated;
    PutLE(repeated, 2);
    for (const char* name : {"First", "Again"})
    {
        PutLE(repeated, uint32_t(a->GetInstanceID()));
        PutLE(repeated, 0);
        PutLE(repeated, 5);
        repeated.insert(repeated.end(), name, name + 5);
        repeated.insert(repeated.end(), {0, 0, 0});
    }
    ScriptMapper* read = Make<ScriptMapper>();
    EXPECT_EQ(repeated.size(), ReadStored<false>(*read, repeated));
    EXPECT_EQ(a, read->FindShader("First"));
    EXPECT_EQ(nullptr, read->FindShader("Again"));

    // Only the numbers change their byte order; the letters of the name stay as they are.
    Bytes swapped;
    PutBE(swapped, 1);
    PutBE(swapped, uint32_t(a->GetInstanceID()));
    PutBE(swapped, 0);
    PutBE(swapped, 1);
    swapped.insert(swapped.end(), {'A', 0, 0, 0});
    ScriptMapper* swappedRead = Make<ScriptMapper>();
    EXPECT_EQ(swapped.size(), ReadStored<true>(*swappedRead, swapped));
    EXPECT_EQ(a, swappedRead->FindShader("A"));

    TypeTree tree;
    BuildTypeTree(*mapper, tree);
    EXPECT_NE(std::string::npos, DescribeTree(tree).find("m_Shaders NameToObjectMap"));
    // This read is guided by the type tree of the stored data instead of assuming the current
    // layout.
    ScriptMapper* safe = Make<ScriptMapper>();
    ReadSafe(*safe, tree, stored);
    EXPECT_EQ(a, safe->FindShader("A"));

    // A count larger than the bytes is refused.
    Bytes hostile = stored;
    // The little-endian count 1 becomes 0x7F0000FF, over two billion entries, while only 16 bytes
    // follow it. The registry must stay empty.
    hostile[0] = 0xFF;
    hostile[3] = 0x7F;
    LogMessageCapture logged;
    ScriptMapper* refused = Make<ScriptMapper>();
    ReadStored<false>(*refused, hostile);
    EXPECT_TRUE(refused->GetShaders().GetObjectToName().empty());
}
