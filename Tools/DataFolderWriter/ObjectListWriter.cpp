/*
 * Stores a list of objects in one serialized file, numbering them from 1 and keeping the
 * references among them.
 */
#include "Tools/DataFolderWriter/ObjectListWriter.h"

#include "Runtime/BaseClasses/BaseObject.h"

bool AddObjectList(SerializedFileWriter& writer, const std::vector<Object*>& objects)
{
    // All IDs are mapped before the first object is written, because AddObject translates
    // references as it writes: object 1 may refer to object 3.
    for (size_t i = 0; i < objects.size(); ++i)
        writer.MapInstanceID(objects[i]->GetInstanceID(), 0, SInt32(i + 1));
    bool ok = true;
    // AddObject stands left of &&, so later objects are still added after a failure.
    for (size_t i = 0; i < objects.size(); ++i)
        ok = writer.AddObject(*objects[i], std::int64_t(i + 1)) && ok;
    return ok;
}

bool WriteObjectListToFile(const std::vector<Object*>& objects, const std::string& path,
                           const SerializedFileSettings& settings)
{
    SerializedFileWriter writer(settings);
    return WriteObjectListToFile(writer, objects, path);
}

bool WriteObjectListToFile(SerializedFileWriter& writer, const std::vector<Object*>& objects, const std::string& path)
{
    const bool ok = AddObjectList(writer, objects);
    // The file is written even if an object failed.
    return writer.WriteToFile(path) && ok;
}

SerializedFileWriter::Bytes BuildObjectListFile(const std::vector<Object*>& objects,
                                                const SerializedFileSettings& settings)
{
    SerializedFileWriter writer(settings);
    return AddObjectList(writer, objects) ? writer.Build() : SerializedFileWriter::Bytes();
}
