#include "Tools/DataFolderWriter/BuiltinResourcesFile.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDTable.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Tools/DataFolderWriter/BuiltinShaderTexts.h"
#include "Runtime/File/File.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

const char* const kBuiltinResourcesFileInContents = "Resources/tovix default resources";
const char* const kDefaultFontFile = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

namespace
{
bool IsBuiltClass(int classID)
{
    const int row = FindClassIDTableIndex(classID);
    return row >= 0 && kClassIDTable[row].isBuilt && !kClassIDTable[row].isAbstract;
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
    font.SetConvertCase(kDynamicFont);
    font.SetFontData(std::vector<char>(bytes.begin(), bytes.end()));
    font.SetFontNames(std::vector<std::string>(1, "Arial"));
    font.SetTexturePtr(PPtr<Tovix::Texture>(writer.ReferenceTo(0, kBuiltinDefaultFontTextureID)));
    font.SetMaterialPtr(PPtr<Material>(writer.ReferenceTo(0, kBuiltinDefaultFontMaterialID)));
    return true;
}

bool FillBuiltinObject(Object& object, const BuiltinResourceManager::Resource& row, SerializedFileWriter& writer)
{
    if (row.classID == ClassID(Font) && std::strcmp(row.name, "Arial.ttf") == 0)
        return FillDefaultFont(static_cast<Font&>(object), writer);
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
    for (const BuiltinResourceManager::Resource& row : rows)
    {
        if (!IsBuiltClass(row.classID))
            continue;
        // Shaders are stored with the project's own text; rows with no text
        // yet stay out, and so do materials, which belong to fonts.
        const char* shaderText = row.classID == ClassID(Shader) ? FindBuiltinShaderText(row.name) : nullptr;
        if ((row.classID == ClassID(Shader) && shaderText == nullptr) || row.classID == ClassID(Material))
            continue;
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
    const bool ok = WriteBuiltinResourcesFile(path, table.GetResources());
    return ok;
}
