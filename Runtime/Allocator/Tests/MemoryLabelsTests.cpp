/*
 * Pins the label numbers and names, including the fallback name for custom labels, so that a label
 * inserted or moved in the table is noticed.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/MemoryManager.h"

TEST(MemoryLabels, NumbersAndNamesFollowTheTable)
{
    // Numbering starts at 0, so the last label, WinRTTLS at 86, fits a count of 87.
    EXPECT_EQ(87, kMemLabelCount);
    struct Case { const MemLabelId* label; int number; const char* name; };
    const Case cases[] = {
        {&kMemDefault, 0, "Default"},     {&kMemNewDelete, 2, "NewDelete"},     {&kMemManager, 6, "Manager"},
        {&kMemTexture, 13, "Texture"},    {&kMemTempOverflow, 45, "TempOverflow"}, {&kMemProfiler, 48, "Profiler"},
        {&kMemStaticString, 57, "StaticString"}, {&kMemPoolAlloc, 62, "PoolAlloc"}, {&kMemTypeTree, 65, "TypeTree"},
        {&kMemTempAlloc, 79, "TempAlloc"}, {&kMemWinRTTLS, 86, "WinRTTLS"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.number, c.label->label) << c.name;
        EXPECT_STREQ(c.name, MemLabelName[c.number]);
        EXPECT_STREQ(c.name, MemoryManager::GetMemcatName(*c.label));
        // A predefined label belongs to no root, so memory taken with it names no owner by itself.
        EXPECT_EQ(nullptr, c.label->rootReference);
    }
    EXPECT_STREQ("Custom", MemoryManager::GetMemcatName(MemLabelId(kMemFirstCustomLabelId)));
}
