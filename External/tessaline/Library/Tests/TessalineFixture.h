#pragma once
// Starts the shader library for a test and tears it down afterwards.

#include "External/tessaline/Library/FastPropertyName.h"
#include "External/tessaline/Library/Tessaline.h"

#include <gtest/gtest.h>

class TessalineTest : public testing::Test
{
protected:
    void SetUp() override { Tessaline::InitTessaline(); }
    void TearDown() override { Tessaline::CleanupTessaline(); }

    static Tessaline::FastPropertyName Name(const char* text)
    {
        Tessaline::FastPropertyName name;
        name.Init(text);
        return name;
    }
};
