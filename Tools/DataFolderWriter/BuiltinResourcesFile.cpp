#include "Tools/DataFolderWriter/BuiltinResourcesFile.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDTable.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Tools/DataFolderWriter/BuiltinShaderTexts.h"
#include "Tools/DataFolderWriter/GameSkin.h"
#include "Tools/DataFolderWriter/GameSkinImages.h"
#include "Runtime/Mono/MonoScript.h"
#include "Tools/DataFolderWriter/PrimitiveMeshes.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/File/File.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/FontFreeType.h"
#include "Runtime/Utilities/LogAssert.h"

#include "Runtime/GraphicsTypes/TextureFormat.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

const char* const kBuiltinResourcesFileInContents = "Resources/tovix default resources";
const char* const kDefaultFontFile = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
// The size the default font is imported at; its ascent and line spacing are
// the face's own at that size.
const int kDefaultFontSize = 16;

namespace
{
// Ascent and line spacing in pixels at the pixel size, as an import records
// them; false when FreeType cannot read the face.
bool MeasureFace(const std::string& bytes, int size, float& ascent, float& lineSpacing)
{
    FT_Library library = GetFontFreeTypeLibrary();
    FT_Face face = nullptr;
    if (library == nullptr ||
        FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()), FT_Long(bytes.size()), 0, &face) != 0)
        return false;
    const bool sized = FT_Set_Pixel_Sizes(face, 0, FT_UInt(size)) == 0;
    if (sized)
    {
        ascent = float(face->size->metrics.ascender) / 64.0f;
        lineSpacing = float(face->size->metrics.height) / 64.0f;
    }
    FT_Done_Face(face);
    return sized;
}

bool IsConcreteClass(int classID)
{
    const int row = FindClassIDTableIndex(classID);
    return row >= 0 && !kClassIDTable[row].isAbstract;
}

// The default font is dynamic, over a font whose metrics match the one it is
// named after; its texture and material are the rows of the same name.
bool FillDefaultFont(Font& font, SerializedFileWriter& writer)
{
    std::string bytes;
    if (!ReadStringFromFile(&bytes, kDefaultFontFile))
    {
        ErrorString((std::string("The default font file is missing: ") + kDefaultFontFile).c_str());
        return false;
    }
    // Without a size the font lays text out at size 0: nothing shows.
    float ascent = 0, lineSpacing = 0;
    if (!MeasureFace(bytes, kDefaultFontSize, ascent, lineSpacing))
    {
        ErrorString((std::string("The default font file cannot be read: ") + kDefaultFontFile).c_str());
        return false;
    }
    font.SetConvertCase(kDynamicFont);
    font.SetFontSize(kDefaultFontSize);
    font.SetAscent(ascent);
    font.SetLineSpacing(lineSpacing);
    font.SetFontData(std::vector<char>(bytes.begin(), bytes.end()));
    font.SetFontNames(std::vector<std::string>(1, "Arial"));
    font.SetTexturePtr(PPtr<Tovix::Texture>(writer.ReferenceTo(0, kBuiltinDefaultFontTextureID)));
    font.SetMaterialPtr(PPtr<Material>(writer.ReferenceTo(0, kBuiltinDefaultFontMaterialID)));
    return true;
}

// The materials of the file: a shader row, and for the font's a texture row.
// The material takes its shader and texture as objects, so stand-ins are made
// for the write and mapped to the rows they stand for.
struct BuiltinMaterialRow
{
    int fileID;
    const char* shaderName;
    int shaderFileID;
    int mainTextureFileID; // 0: none
};

const BuiltinMaterialRow kBuiltinMaterials[] = {
    {kBuiltinDefaultFontMaterialID, "Font.shader", kBuiltinDefaultFontShaderID, kBuiltinDefaultFontTextureID},
    {kBuiltinSpritesDefaultMaterialID, "Sprites-Default.shader", kBuiltinSpritesDefaultShaderID, 0},
};

const BuiltinMaterialRow* FindBuiltinMaterial(int fileID)
{
    for (const BuiltinMaterialRow& row : kBuiltinMaterials)
        if (row.fileID == fileID)
            return &row;
    return nullptr;
}

bool FillBuiltinMaterial(Tovix::Material& material, const BuiltinMaterialRow& row, SerializedFileWriter& writer)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemBaseObject, kCreateObjectDefault));
    if (shader == nullptr)
        return false;
    shader->Reset();
    shader->SetScriptDontDirty(FindBuiltinShaderText(row.shaderName));
    writer.MapInstanceID(shader->GetInstanceID(), 0, row.shaderFileID);
    material.SetShader(shader);
    Object* texture = nullptr;
    if (row.mainTextureFileID != 0)
    {
        texture = Object::Produce(ClassID(Texture2D), 0, kMemBaseObject, kCreateObjectDefault);
        if (texture == nullptr)
        {
            DestroySingleObject(shader);
            return false;
        }
        texture->Reset();
        writer.MapInstanceID(texture->GetInstanceID(), 0, row.mainTextureFileID);
        // The stored property: without a device the shader is not parsed, so
        // the material has no property of its own to set.
        material.GetSavedProperties().m_TexEnvs[Tessaline::MakeFastPropertyName("_MainTex")].m_Texture =
            PPtr<Tovix::Texture>(static_cast<Tovix::Texture*>(texture));
    }
    const bool ok = writer.AddObject(material, row.fileID);
    DestroySingleObject(shader);
    if (texture != nullptr)
        DestroySingleObject(texture);
    return ok;
}

// The soft spot: white, its alpha falling smoothly from 1 at the centre to
// 0 at the inscribed circle. Spot lights use it as their default cookie.
bool FillSoftSpot(Texture2D& texture)
{
    const int size = 64;
    if (!texture.InitTexture(size, size, kTexFormatARGB32, 0, 1, 0))
        return false;
    std::vector<ColorRGBA32> pixels(size_t(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float dx = (x + 0.5f) / size * 2.0f - 1.0f, dy = (y + 0.5f) / size * 2.0f - 1.0f;
            const float t = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
            const float falloff = t * t * (3.0f - 2.0f * t);
            pixels[size_t(y) * size + x] = ColorRGBA32(255, 255, 255, uint8_t(falloff * 255.0f + 0.5f));
        }
    texture.SetPixels32(0, pixels.data(), int(pixels.size()));
    return true;
}

bool FillBuiltinObject(Object& object, const BuiltinResourceManager::Resource& row, SerializedFileWriter& writer)
{
    if (row.classID == ClassID(Texture2D) && std::strcmp(row.name, "Soft.psd") == 0)
        return FillSoftSpot(static_cast<Texture2D&>(object));
    if (row.classID == ClassID(Font) && std::strcmp(row.name, "Arial.ttf") == 0)
        return FillDefaultFont(static_cast<Font&>(object), writer);
    if (row.classID == ClassID(Mesh))
        FillPrimitiveMesh(static_cast<Mesh&>(object), row.name);
    // The dynamic font grows its texture on its first glyphs; until then it
    // holds one clear texel, so loading it has something to upload.
    if (row.classID == ClassID(Texture2D) && std::strncmp(row.name, "GameSkin/", 9) == 0)
        DrawGameSkinImage(static_cast<Texture2D&>(object), row.name);
    if (row.classID == ClassID(Texture2D) && row.fileID == kBuiltinDefaultFontTextureID)
    {
        Texture2D& texture = static_cast<Texture2D&>(object);
        if (!texture.InitTexture(1, 1, kTexFormatAlpha8, 0, 1, 0) || texture.GetRawImageData() == nullptr)
            return false;
        texture.GetRawImageData()[0] = 0;
    }
    return true;
}
} // namespace

bool WriteBuiltinResourcesFile(const std::string& path, const std::vector<BuiltinResourceManager::Resource>& rows)
{
    // The player's own file: no type trees, as it always matches the player.
    SerializedFileSettings settings;
    settings.storeTypeTrees = false;
    SerializedFileWriter writer(settings);
    bool ok = true;
    // The skin is stored through the engine assembly's class: without the
    // assembly loaded it stays out, as an empty script object would pass for one.
    MonoClass* skinClass = FindGUISkinClass();
    for (const BuiltinResourceManager::Resource& row : rows)
    {
        if (!IsConcreteClass(row.classID))
            continue;
        if (row.classID == ClassID(DazuRavodorud))
        {
            if (skinClass != nullptr && row.fileID == kBuiltinGameSkinID)
                ok = AddGameSkin(writer, skinClass, rows) && ok;
            continue;
        }
        // Shaders are stored with the project's own text; rows with no text
        // yet stay out, and so do materials the file does not make.
        const char* shaderText = row.classID == ClassID(Shader) ? FindBuiltinShaderText(row.name) : nullptr;
        if (row.classID == ClassID(Shader) && shaderText == nullptr)
            continue;
        if (row.classID == ClassID(Material))
        {
            const BuiltinMaterialRow* materialRow = FindBuiltinMaterial(row.fileID);
            if (materialRow == nullptr)
                continue;
            Tovix::Material* material =
                static_cast<Tovix::Material*>(Object::Produce(row.classID, 0, kMemBaseObject, kCreateObjectDefault));
            if (material == nullptr)
            {
                ok = false;
                continue;
            }
            // No Reset: a material without a shader reaches for the default
            // shader, which is the file being written.
            material->SetName(row.name);
            ok = FillBuiltinMaterial(*material, *materialRow, writer) && ok;
            DestroySingleObject(material);
            continue;
        }
        Object* object = Object::Produce(row.classID, 0, kMemBaseObject, kCreateObjectDefault);
        if (object == nullptr)
        {
            ok = false;
            continue;
        }
        object->Reset();
        object->SetName(row.name);
        if (shaderText != nullptr)
            static_cast<Shader*>(object)->SetScriptDontDirty(shaderText);
        if (skinClass != nullptr && row.fileID == kBuiltinGUISkinScriptID)
            FillGUISkinScript(static_cast<MonoScript&>(*object), skinClass);
        ok = FillBuiltinObject(*object, row, writer) && ok;
        ok = writer.AddObject(*object, row.fileID) && ok;
        DestroySingleObject(object);
    }
    return writer.WriteToFile(path) && ok;
}

bool WriteBuiltinResourcesFile(const std::string& path)
{
    BuiltinResourceManager table;
    table.InitializeAllResources();
    std::vector<BuiltinResourceManager::Resource> rows = table.GetResources();
    for (size_t i = 0; i < kBuiltinShadersFoundByNameCount; ++i)
        rows.push_back({kBuiltinShadersFoundByName[i].resourceName, ClassID(Shader), kBuiltinShadersFoundByName[i].fileID, 0, 0});
    const bool ok = WriteBuiltinResourcesFile(path, rows);
    return ok;
}
