#pragma once
// The line reader and value parser of preset text.

#include <cstddef>
#include <string>
#include <vector>

// The characters from position to the next line feed or the end; position
// moves past that line feed.
std::string ProceduralPreset_getLine(size_t& position, const std::string& text);
// The comma-separated values of key="..." in the line (empty tokens kept
// except the last); 0 when the key or its quoted value is missing.
size_t ProceduralPreset_parseValues(std::vector<std::string>& values, const std::string& key, const std::string& line);
