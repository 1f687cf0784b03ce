// Procedural textures on the OpenGL device (EGL): the placeholder's texel,
// and an output linked and rendered by the kit, uploaded and read back.

#include "Runtime/Graphics/ProceduralMaterial/Tests/ProceduralTestSupport.h"
#include "Runtime/Graphics/Textures/Tests/TextureGLTestSupport.h"

using namespace SubstanceFixture;

namespace
{
// Runs procedural textures on a real OpenGL device and compares the texels read back. One test
// awakens a texture without an image. The other links a material and then drives the kit's handle
// itself, from pushing the output to fetching the record, before it uploads the result, so the
// generation thread takes no part in rendering.
class ProceduralTextureGL : public TextureGLTest
{
protected:
    void SetUp() override
    {
        TextureGLTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked here
        // before the system is started.
        if (IsSkipped())
            return;
        if (GetSubstanceSystemPtr() == nullptr)
            SubstanceArchive::PostInitializeClass();
        ASSERT_NE(nullptr, GetSubstanceContext());
    }
    template<class T> T* Make()
    {
        // The class ID comes from T itself, which is what makes the static_cast valid. Reset
        // follows before the object is used.
        T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
        object->Reset();
        made.push_back(object);
        return object;
    }
};
} // namespace

TEST_F(ProceduralTextureGL, ThePlaceholderIsOneOpaqueBlueTexel)
{
    ProceduralTexture* texture = Make<ProceduralTexture>();
    texture->AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_EQ(ProceduralTexture::kUploadPlaceholder, texture->GetUploadState());
    // Stored as ARGB bytes FF 00 00 FF; read back as RGBA.
    EXPECT_EQ((std::vector<uint8_t>{0x00, 0x00, 0xFF, 0xFF}), Read(texture->GetTextureID(), 1, 1));
}

TEST_F(ProceduralTextureGL, ALinkedOutputIsRenderedAndUploaded)
{
    SubstanceArchive* package = Make<SubstanceArchive>();
    const Bytes data = FixturePackage();
    package->SetPackageData(data.data(), data.size());
    ProceduralTexture* texture = Make<ProceduralTexture>();
    texture->SetSubstanceTextureUID(uint64_t(kPlain) << 32);
    texture->SetSubstanceFormat(1);
    texture->SetMipmapCountRequested(1);
    texture->SetAlphaSourceIsGrayscale(false);
    texture->FixNormalUsageAndFormatAtRuntime();
    ProceduralMaterial* material = Make<ProceduralMaterial>();
    material->SetSubstancePackage(package);
    material->SetPrototypeName("Plain");
    material->GetTexturePPtrs().push_back(PPtr<ProceduralTexture>(texture));
    // The zero colour given here never reaches the handle: no input is pushed below, so the
    // package's own default is rendered.
    material->GetSubstanceInputs().push_back(MakeInput("colour", kSubstanceInputFloat4, kPlainColour));
    material->AwakeDependencies(false);
    std::vector<ProceduralMaterial*> batch = {material};
    ProceduralMaterial::PackSubstances(batch);
    ASSERT_FALSE(material->IsFlag(kProceduralBroken));

    SubstanceHandle* handle = material->GetSubstanceHandle();
    // Set by the link, so it is read after PackSubstances. The handle knows the output by this
    // identifier, not by the graph output kPlain.
    unsigned id = texture->GetLinkedOutputUID();
    // The order is fixed: push the output, start, then fetch its record. Each call returns 0 on
    // success.
    ASSERT_EQ(0, substanceHandlePushOutputs(handle, kSubstanceOutputsByIdentifier, &id, 1, 0));
    ASSERT_EQ(0, substanceHandleStart(handle, 0));
    SubstanceTextureRecord record = {};
    ASSERT_EQ(0, substanceHandleGetOutputs(handle, kSubstanceOutputsByIdentifier, id, 1, &record));
    texture->UploadSubstanceTexture(record);
    // The fetched buffer belongs to the caller. It is freed after the upload, which reads from it,
    // and under the kMemSubstance label.
    TOVIX_FREE(kMemSubstance, record.buffer);
    EXPECT_EQ(ProceduralTexture::kUploadGenerated, texture->GetUploadState());

    // The package's default colour (0.2, 0.6, 0.4, 0.8) in every texel.
    const std::vector<uint8_t> texels = Read(texture->GetTextureID(), 16, 16);
    // Four bytes per texel, each the colour component times 255: 0.2 gives 51, 0.6 gives 153, 0.4
    // gives 102 and 0.8 gives 204.
    for (size_t i = 0; i < texels.size(); i += 4)
    {
        ASSERT_EQ(51, texels[i]) << i;
        ASSERT_EQ(153, texels[i + 1]) << i;
        ASSERT_EQ(102, texels[i + 2]) << i;
        ASSERT_EQ(204, texels[i + 3]) << i;
    }
}
