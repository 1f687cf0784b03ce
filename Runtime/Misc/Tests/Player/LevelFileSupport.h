#pragma once
// Level files written from hierarchies made in code, for tests that load
// them back through the player's level loading.

#include "Runtime/Misc/Tests/Player/PlayerTestSupport.h"
#include "Tests/Support/LogMessageCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class Object;
namespace Tovix
{
class GameObject;
}

// The game object, its components, then each child hierarchy.
void CollectHierarchy(Tovix::GameObject& go, std::vector<Object*>& out);

// Writes the hierarchies (plus `extra` objects first) as one file and
// destroys what was made for it.
bool WriteScene(const std::string& path, const std::vector<Tovix::GameObject*>& roots, const std::vector<Object*>& extra = {});

// An empty "sharedassets<n>.assets" for each of the `levels` levels.
bool WriteEmptySharedAssets(const std::string& folder, int levels);

// A fresh one of every global manager, the build settings naming `levels`,
// for a "mainData" file.
std::vector<Object*> NewGlobalManagers(const std::vector<std::string>& levels);

// The first loaded game object of that name, or null.
Tovix::GameObject* FindGameObject(const std::string& name);

// A data folder written by WriteDataFolder into a new temporary folder, made
// the current one with its global managers and first level loaded; all of it
// is undone and removed after the test.
class LevelFolderTest : public testing::Test
{
protected:
    // Writes "mainData", the level files and their shared assets; false when one failed.
    virtual bool WriteDataFolder(const std::string& folder) = 0;
    void SetUp() override;
    void TearDown() override;
    // Frames until no load is queued or running; false only when the loading thread hangs.
    bool FramesUntilLoaded();

    FakeClock m_Clock;
    LogMessageCapture m_Log;
    std::string m_Folder;
    std::string m_PreviousDirectory;
};
