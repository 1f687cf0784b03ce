/*
 * Loads and saves the list of shaders, ties the render manager's start and shutdown to the class
 * callbacks, and looks the settings object up in the manager context.
 */
#include "Runtime/Camera/GraphicsSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Shaders/Assets/Shader.h"

GraphicsSettings::GraphicsSettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
}

GraphicsSettings::~GraphicsSettings() {}

template<class TransferFunction>
void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_AlwaysIncludedShaders, "m_AlwaysIncludedShaders");
}

void GraphicsSettings::InitializeClass()
{
    RenderManager::InitializeClass();
}

void GraphicsSettings::CleanupClass()
{
    RenderManager::CleanupClass();
}

GraphicsSettings& GetGraphicsSettings()
{
    // The pointer is not tested, so the settings must already be registered; callers that cannot
    // be sure use GetGraphicsSettingsPtr.
    return *GetGraphicsSettingsPtr();
}

GraphicsSettings* GetGraphicsSettingsPtr()
{
    return static_cast<GraphicsSettings*>(GetManagerPtrFromContext(ManagerContext::kGraphicsSettings));
}

IMPLEMENT_OBJECT_SERIALIZE(GraphicsSettings)
IMPLEMENT_CLASS_HAS_INIT(GraphicsSettings)
