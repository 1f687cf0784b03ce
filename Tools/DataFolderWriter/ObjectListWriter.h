#pragma once
// Test tooling: writes objects made from code into one serialized file with
// the references between them kept, so a scene built in a test (game objects,
// components, managers) becomes a level file. Not a player feature.

#include "Tools/DataFolderWriter/SerializedFileWriter.h"

#include <string>
#include <vector>

class Object;

// Object i of the list is stored under local identifier i + 1; references to
// objects outside the list are stored as null. False when a write failed.
bool WriteObjectListToFile(const std::vector<Object*>& objects, const std::string& path,
                           const SerializedFileSettings& settings = SerializedFileSettings());

// The same through a writer the caller prepared (externals added, references
// into them made with ReferenceTo).
bool WriteObjectListToFile(SerializedFileWriter& writer, const std::vector<Object*>& objects, const std::string& path);

// Adds object i of the list under local identifier i + 1, references between
// them kept. False when a write failed.
bool AddObjectList(SerializedFileWriter& writer, const std::vector<Object*>& objects);

// The bytes of such a file; empty when a write failed.
SerializedFileWriter::Bytes BuildObjectListFile(const std::vector<Object*>& objects,
                                                const SerializedFileSettings& settings = SerializedFileSettings());
