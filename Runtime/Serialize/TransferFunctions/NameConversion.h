#pragma once
// Old field names under which a field may be stored, per (type name, current
// field name). The tolerant reader consults them only after an exact-name
// search failed. The table keeps the registered strings by pointer: register
// string literals. Filled at start-up on the main thread, read-only after.

#include <cstring>
#include <map>
#include <set>
#include <utility>

struct CStringLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

struct CStringPairLess
{
    bool operator()(const std::pair<const char*, const char*>& a, const std::pair<const char*, const char*>& b) const
    {
        const int first = std::strcmp(a.first, b.first);
        return first != 0 ? first < 0 : std::strcmp(a.second, b.second) < 0;
    }
};

typedef std::set<const char*, CStringLess> OldFieldNames;
typedef std::map<std::pair<const char*, const char*>, OldFieldNames, CStringPairLess> AllowNameConversions;

// Creates the global table with the renames of the built-in classes.
void InitializeGlobalNameConversion();
void CleanupGlobalNameConversion();
// The global table, null before InitializeGlobalNameConversion.
AllowNameConversions* GetGlobalAllowNameConversions();

void RegisterAllowNameConversion(const char* typeName, const char* oldName, const char* newName);
// The old names registered for (type name, current name), or null.
const OldFieldNames* GetAllowNameConversions(const AllowNameConversions* table, const char* typeName, const char* newName);
