#pragma once
// Shared pieces of the loading tests: a log capture that keeps the console
// quiet, a temporary data folder, and fixture files written through the
// engine's own writers.

#include "Tools/DataFolderWriter/FixtureClasses.h"
#include "Tools/DataFolderWriter/SerializedFileWriter.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// Collects every log message while alive.
class LoadLogCapture
{
public:
    LoadLogCapture();
    ~LoadLogCapture();
    std::vector<std::string> Messages() const;
    bool Contains(const std::string& text) const;
    size_t Count() const { return Messages().size(); }
};

// A fresh folder per test, removed afterwards; the object model is started.
class TempFolderTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    std::string PathOf(const std::string& name) const { return m_Folder + "/" + name; }
    std::string m_Folder;
};

// A FixtureAsset made from code (registered, not persistent).
FixtureAsset* MakeFixtureAsset(int value, const std::vector<int>& ints = {});
