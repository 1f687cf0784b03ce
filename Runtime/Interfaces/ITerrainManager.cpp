/*
 * Keeps the terrain interface in one global pointer; setting null uninstalls it.
 */
#include "Runtime/Interfaces/ITerrainManager.h"

static ITerrainManager* gTerrainManager = nullptr;

ITerrainManager* GetITerrainManager()
{
    return gTerrainManager;
}

void SetITerrainManager(ITerrainManager* value)
{
    gTerrainManager = value;
}
