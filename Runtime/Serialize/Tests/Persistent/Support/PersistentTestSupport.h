#pragma once
// Shared pieces of the loading tests: a temporary data folder, fixture files
// written through the engine's own writers, and the tear-down that leaves no
// loaded file behind.

#include "Tools/DataFolderWriter/DataFolderBuilder.h"
#include "Tools/DataFolderWriter/FixtureClasses.h"
#include "Tools/DataFolderWriter/SerializedFileWriter.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// A fresh folder per test, removed afterwards; the object model is started.
class TempFolderTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    std::string PathOf(const std::string& name) const { return m_Folder + "/" + name; }
    std::string m_Folder;
};

// A whole data folder as a build lays it out, written into the test's folder,
// made the current directory and read through the global path-name
// persistent manager.
class FixtureDataFolderTest : public TempFolderTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    FixtureDataFolder m_Layout;
    std::string m_PreviousDirectory;
};

// Unloads every object that came from a file: their instance IDs (the
// positive ones) were handed out by a persistent manager, so none may
// outlive it.
void UnloadFileObjects();

// Forgets the global managers, unloads every file object and cleans up the
// global persistent manager.
void UnloadFilesAndCleanupPersistentManager();

// A FixtureAsset made from code (registered, not persistent).
FixtureAsset* MakeFixtureAsset(int value, const std::vector<int>& ints = {});
