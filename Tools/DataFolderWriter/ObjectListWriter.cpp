#include "Tools/DataFolderWriter/ObjectListWriter.h"

#include "Runtime/BaseClasses/BaseObject.h"

bool WriteObjectListToFile(const std::vector<Object*>& objects, const std::string& path,
                           const SerializedFileSettings& settings)
{
    SerializedFileWriter writer(settings);
    return WriteObjectListToFile(writer, objects, path);
}

bool WriteObjectListToFile(SerializedFileWriter& writer, const std::vector<Object*>& objects, const std::string& path)
{
    for (size_t i = 0; i < objects.size(); ++i)
        writer.MapInstanceID(objects[i]->GetInstanceID(), 0, SInt32(i + 1));
    bool ok = true;
    for (size_t i = 0; i < objects.size(); ++i)
        ok = writer.AddObject(*objects[i], std::int64_t(i + 1)) && ok;
    return writer.WriteToFile(path) && ok;
}
