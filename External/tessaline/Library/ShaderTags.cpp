/*
 * Gives each distinct tag text, ignoring case, a small integer id, and reads render-queue text
 * into a queue number. The ids live in one process-wide map that only ClearShaderTags empties;
 * numbering then starts at 0 again, so ids from before must not be used any more. Queue parsing is
 * separate and touches none of that state.
 */
#include "External/tessaline/Library/ShaderTags.h"

#include "Runtime/Utilities/Word.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>

namespace Tessaline
{
namespace
{
struct CaseInsensitiveLess
{
    bool operator()(const std::string& a, const std::string& b) const { return StrICmp(a, b) < 0; }
};

typedef std::map<std::string, int, CaseInsensitiveLess> ShaderTagMap;

// Made on first use, so a tag can be interned even during static initialisation.
ShaderTagMap& ShaderTagIDs()
{
    static ShaderTagMap s_ShaderTagIDs;
    return s_ShaderTagIDs;
}

struct QueueName
{
    const char* name;
    int queue;
};

// No name is the start of another, so the order of the rows does not affect which one matches.
const QueueName kQueues[] = {
    {"BACKGROUND", 1000},
    {"GEOMETRY", 2000},
    {"ALPHATEST", 2450},
    {"TRANSPARENT", 3000},
    {"OVERLAY", 4000},
};
}

int GetShaderTagID(const std::string& name)
{
    ShaderTagMap& tags = ShaderTagIDs();
    ShaderTagMap::const_iterator found = tags.find(name);
    if (found != tags.end())
        return found->second;
    // Taken before the insert: with three tags stored, the new one gets id 3.
    const int id = int(tags.size());
    tags.insert(std::make_pair(name, id));
    return id;
}

std::string GetShaderTagName(int id)
{
    const ShaderTagMap& tags = ShaderTagIDs();
    for (ShaderTagMap::const_iterator it = tags.begin(); it != tags.end(); ++it)
        if (it->second == id)
            return it->first;
    return "<unknown tag>";
}

void ClearShaderTags()
{
    ShaderTagIDs().clear();
}

bool ParseQueueAndOffset(const char* text, int& queue)
{
    std::string upper(text);
    for (size_t i = 0; i < upper.size(); ++i)
        upper[i] = ToUpper(upper[i]);

    for (const QueueName& row : kQueues)
    {
        const size_t nameLength = std::strlen(row.name);
        if (upper.size() < nameLength || upper.compare(0, nameLength, row.name) != 0)
            continue;
        if (upper.size() == nameLength)
        {
            queue = row.queue;
            return true;
        }
        const char* numberStart = upper.c_str() + nameLength;
        char* numberEnd = nullptr;
        // The sign is optional and may be negative: "Geometry-10" gives 1990.
        const long offset = std::strtol(numberStart, &numberEnd, 10);
        // Without digits, as in "GeometryX", this row does not match and queue stays as it was.
        if (numberEnd != numberStart)
        {
            // Shader text is untrusted: keep a huge offset from overflowing.
            const long long clamped = offset > INT_MAX ? INT_MAX : offset < INT_MIN ? INT_MIN : offset;
            long long sum = row.queue + clamped;
            // The sum is held to the int range here, not to kMaxRenderQueue.
            if (sum > INT_MAX)
                sum = INT_MAX;
            if (sum < INT_MIN)
                sum = INT_MIN;
            queue = int(sum);
            return true;
        }
    }
    return false;
}
}
