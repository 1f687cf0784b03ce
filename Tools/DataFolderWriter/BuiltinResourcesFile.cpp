#include "Tools/DataFolderWriter/BuiltinResourcesFile.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDTable.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Tools/DataFolderWriter/BuiltinShaderTexts.h"

const char* const kBuiltinResourcesFileInContents = "Resources/tovix default resources";

namespace
{
bool IsBuiltClass(int classID)
{
    const int row = FindClassIDTableIndex(classID);
    return row >= 0 && kClassIDTable[row].isBuilt && !kClassIDTable[row].isAbstract;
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
