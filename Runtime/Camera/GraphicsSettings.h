#pragma once
// The project-wide graphics settings: the shaders always shipped with the
// game's content. Its class callbacks own the render manager's lifetime, so
// the render manager exists from start-up to shutdown whether or not a
// settings object was loaded.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"

#include <vector>

class Shader;

class GraphicsSettings : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(GraphicsSettings, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    static void InitializeClass();
    static void CleanupClass();

    // Keeps what was loaded.
    void Reset() override {}

    const std::vector<PPtr<Shader>>& GetAlwaysIncludedShaders() const { return m_AlwaysIncludedShaders; }

private:
    std::vector<PPtr<Shader>> m_AlwaysIncludedShaders;
};

GraphicsSettings& GetGraphicsSettings();
GraphicsSettings* GetGraphicsSettingsPtr();
