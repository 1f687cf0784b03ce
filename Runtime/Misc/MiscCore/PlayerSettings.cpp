/*
 * Stores and loads the player configuration, brings loaded values into range, and answers
 * questions about them. One Transfer routine covers reading and writing, so its order of calls is
 * the stored layout. The default cursor is passed to the window layer through a hook, either after
 * class initialisation or after a load from disk. The free functions at the end find the settings
 * in the manager context and are installed as function pointers, through which other code can ask
 * without knowing this class.
 */
#include "Runtime/Misc/MiscCore/PlayerSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Misc/MiscCore/PlayerSubsystemHooks.h"
#include "Runtime/Serialize/TransferFunctions/NameConversion.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PlayerSettingsQueries.h"
#include <algorithm>
#include <cmath>

namespace
{
const int kCursorHotspotMetaFlags = 0x200000;
} // namespace

PlayerSettings::PlayerSettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
}

PlayerSettings::~PlayerSettings() {}

void PlayerSettings::InitializeClass()
{
    // Lets data that carries the first field name be read into the second. The second must stay
    // equal to the string used in Transfer, or such data no longer finds its field.
    RegisterAllowNameConversion("PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb");
    RegisterAllowNameConversion("PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb");
}

void PlayerSettings::PostInitializeClass()
{
    // Covers settings that are already in the manager context at this point; with none there, the
    // cursor is left to AwakeFromLoad.
    if (PlayerSettings* settings = GetPlayerSettingsPtr())
        settings->InitDefaultCursors();
}

template<class TransferFunction>
void PlayerSettings::Transfer(TransferFunction& transfer)
{
    // The base class's fields come first. A format without field names is read purely by position,
    // so moving, adding or dropping a call shifts everything after it.
    Super::Transfer(transfer);
    // No field below is read differently for another version, so a change of layout would need its
    // own branch as well as a new number.
    transfer.SetVersion(3);
    transfer.Transfer(AndroidProfiler, "AndroidProfiler");
    // The bool before it leaves the stream at an odd position; the integers that follow are
    // expected at an aligned one. The later Align calls after runs of bools do the same, and both
    // reading and writing must make them at the same places.
    transfer.Align();
    transfer.Transfer(defaultScreenOrientation, "defaultScreenOrientation");
    transfer.Transfer(targetDevice, "targetDevice");
    transfer.Transfer(targetGlesGraphics, "targetGlesGraphics");
    transfer.Transfer(targetIOSGraphics, "targetIOSGraphics");
    transfer.Transfer(targetResolution, "targetResolution");
    transfer.Transfer(accelerometerFrequency, "accelerometerFrequency");
    transfer.Align();
    transfer.Transfer(companyName, "companyName");
    transfer.Transfer(productName, "productName");
    transfer.Transfer(defaultCursor, "defaultCursor");
    transfer.Transfer(cursorHotspot, "cursorHotspot", kCursorHotspotMetaFlags);
    transfer.Transfer(defaultScreenWidth, "defaultScreenWidth");
    transfer.Transfer(defaultScreenHeight, "defaultScreenHeight");
    transfer.Transfer(defaultScreenWidthWeb, "defaultScreenWidthWeb");
    transfer.Transfer(defaultScreenHeightWeb, "defaultScreenHeightWeb");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_MobileRenderingPath, "m_MobileRenderingPath");
    transfer.Transfer(m_ActiveColorSpace, "m_ActiveColorSpace");
    transfer.Transfer(m_MTRendering, "m_MTRendering");
    transfer.Transfer(m_MobileMTRendering, "m_MobileMTRendering");
    transfer.Transfer(m_UseDX11, "m_UseDX11");
    transfer.Transfer(m_Stereoscopic3D, "m_Stereoscopic3D");
    transfer.Align();
    transfer.Transfer(iosShowActivityIndicatorOnLoading, "iosShowActivityIndicatorOnLoading");
    transfer.Transfer(androidShowActivityIndicatorOnLoading, "androidShowActivityIndicatorOnLoading");
    transfer.Transfer(displayResolutionDialog, "displayResolutionDialog");
    transfer.Transfer(allowedAutorotateToPortrait, "allowedAutorotateToPortrait");
    transfer.Transfer(allowedAutorotateToPortraitUpsideDown, "allowedAutorotateToPortraitUpsideDown");
    // Right is stored before left, matching orientation numbers 2 and 3 in the functions below.
    transfer.Transfer(allowedAutorotateToLandscapeRight, "allowedAutorotateToLandscapeRight");
    transfer.Transfer(allowedAutorotateToLandscapeLeft, "allowedAutorotateToLandscapeLeft");
    transfer.Transfer(useOSAutorotation, "useOSAutorotation");
    transfer.Transfer(use32BitDisplayBuffer, "use32BitDisplayBuffer");
    transfer.Transfer(use24BitDepthBuffer, "use24BitDepthBuffer");
    transfer.Align();
    transfer.Transfer(defaultIsFullScreen, "defaultIsFullScreen");
    transfer.Transfer(defaultIsNativeResolution, "defaultIsNativeResolution");
    transfer.Transfer(runInBackground, "runInBackground");
    transfer.Transfer(captureSingleScreen, "captureSingleScreen");
    // This stored name and the next contain spaces and differ from their members' names. Data
    // matched by name depends on these exact strings.
    transfer.Transfer(overrideIPodMusic, "Override IPod Music");
    transfer.Transfer(prepareIOSForRecording, "Prepare IOS For Recording");
    transfer.Transfer(enableHWStatistics, "enableHWStatistics");
    transfer.Transfer(usePlayerLog, "usePlayerLog");
    transfer.Transfer(stripPhysics, "stripPhysics");
    transfer.Transfer(forceSingleInstance, "forceSingleInstance");
    transfer.Transfer(resizableWindow, "resizableWindow");
    transfer.Transfer(gpuSkinning, "gpuSkinning");
    transfer.Transfer(xboxPIXTextureCapture, "xboxPIXTextureCapture");
    transfer.Transfer(xboxEnableAvatar, "xboxEnableAvatar");
    transfer.Transfer(xboxEnableKinect, "xboxEnableKinect");
    transfer.Transfer(xboxEnableKinectAutoTracking, "xboxEnableKinectAutoTracking");
    transfer.Transfer(xboxEnableFitness, "xboxEnableFitness");
    transfer.Transfer(visibleInBackground, "visibleInBackground");
    transfer.Align();
    transfer.Transfer(macFullscreenMode, "macFullscreenMode");
    transfer.Transfer(d3d9FullscreenMode, "d3d9FullscreenMode");
    transfer.Transfer(d3d11ForceExclusiveMode, "d3d11ForceExclusiveMode");
    transfer.Align();
    transfer.Transfer(xboxSpeechDB, "xboxSpeechDB");
    transfer.Transfer(xboxEnableHeadOrientation, "xboxEnableHeadOrientation");
    transfer.Transfer(xboxEnableGuest, "xboxEnableGuest");
    transfer.Align();
    transfer.Transfer(videoMemoryForVertexBuffers, "videoMemoryForVertexBuffers");
    // The nested Transfer stores five flags and aligns after them itself, so none is needed here
    // before the string that follows.
    transfer.Transfer(m_SupportedAspectRatios, "m_SupportedAspectRatios");
    transfer.Transfer(iPhoneBundleIdentifier, "iPhoneBundleIdentifier");
    transfer.Transfer(metroEnableIndependentInputSource, "metroEnableIndependentInputSource");
    transfer.Transfer(metroEnableLowLatencyPresentationAPI, "metroEnableLowLatencyPresentationAPI");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(PlayerSettings)
IMPLEMENT_CLASS_FULL(PlayerSettings, &PlayerSettings::InitializeClass, &PlayerSettings::PostInitializeClass,
                     &PlayerSettings::CleanupClass)

void PlayerSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Only a load from disk, direct or threaded, sets the cursor, and only once a graphics device
    // exists. Other awake modes leave the present cursor alone.
    if ((mode == kDidLoadFromDisk || mode == kDidLoadThreaded) && IsGfxDevice())
        InitDefaultCursors();
}

void PlayerSettings::CheckConsistency()
{
    Super::CheckConsistency();
    // A stored 7 becomes 2 and a stored -3 becomes 0; the colour space below is held to 0 or 1 in
    // the same way.
    m_RenderingPath = std::clamp(m_RenderingPath, 0, 2);
    m_ActiveColorSpace = std::clamp(m_ActiveColorSpace, 0, 1);
}

void PlayerSettings::InitDefaultCursors()
{
    PlayerSubsystemHooks& hooks = GetPlayerSubsystemHooks();
    // Tested first, so that without a window layer the cursor texture is not even resolved.
    if (hooks.initializeCursors == nullptr)
        return;
    // The field's reference type only carries the class name, so a reference to the real texture
    // class is rebuilt from the instance ID and then turned into a pointer. Null is a valid result
    // and selects the system arrow.
    Texture2D* texture = PPtr<Texture2D>(defaultCursor.GetInstanceID());
    hooks.initializeCursors(texture, cursorHotspot.x, cursorHotspot.y);
}

bool PlayerSettings::DoesSupportResolution(int width, int height) const
{
    const bool* flags = m_SupportedAspectRatios.enabled;
    // Keeps a zero height out of the division; an empty size counts as an unlisted ratio.
    if (width == 0 || height == 0)
        return flags[AspectRatios::kOthers];
    const float ratio = float(width) / float(height);
    const struct { float ratio; int flag; } known[] = {
        {4.0f / 3.0f, AspectRatios::k4by3}, {5.0f / 4.0f, AspectRatios::k5by4},
        {16.0f / 10.0f, AspectRatios::k16by10}, {16.0f / 9.0f, AspectRatios::k16by9}};
    bool matchedAny = false;
    for (const auto& entry : known)
    {
        // The tolerance absorbs sizes that are not exact: 1366 x 768 is 1.7786 against 1.7778 for
        // 16:9. The 4:3 and 5:4 ranges overlap, so 1290 x 1000 (1.29) matches both, and one
        // enabled flag of the two is enough. That is why a disabled match does not end the loop.
        if (std::fabs(ratio - entry.ratio) < 0.05f)
        {
            if (flags[entry.flag])
                return true;
            matchedAny = true;
        }
    }
    // A ratio that is known but switched off is refused even when "Others" is on: 1920 x 1080 with
    // 16:9 disabled gives false. Only a size matching no entry, such as 2560 x 1080 (2.37), is
    // decided by "Others".
    return matchedAny ? false : flags[AspectRatios::kOthers];
}

bool PlayerSettings::GetAutoRotationAllowed(int orientation) const
{
    switch (orientation)
    {
        case 0: return allowedAutorotateToPortrait;
        case 1: return allowedAutorotateToPortraitUpsideDown;
        case 2: return allowedAutorotateToLandscapeRight;
        case 3: return allowedAutorotateToLandscapeLeft;
        // The value 4, which defaultScreenOrientation uses for auto-rotation, is no single
        // orientation and ends up here too.
        default:
            ErrorString("orientation out of range");
            return false;
    }
}

void PlayerSettings::SetAutoRotationAllowed(int orientation, bool allowed)
{
    switch (orientation)
    {
        case 0: allowedAutorotateToPortrait = allowed; break;
        case 1: allowedAutorotateToPortraitUpsideDown = allowed; break;
        case 2: allowedAutorotateToLandscapeRight = allowed; break;
        case 3: allowedAutorotateToLandscapeLeft = allowed; break;
        default:
            ErrorString("orientation out of range, ignoring");
            // Leaves before the check below, so a bad orientation changes nothing.
            return;
    }
    // Auto-rotation needs at least one allowed orientation. If only landscape left is on,
    // disabling it turns portrait on; if only portrait is on, disabling it is undone at once. With
    // a fixed default orientation all four may be off.
    if (defaultScreenOrientation == 4 && !allowedAutorotateToPortrait && !allowedAutorotateToPortraitUpsideDown &&
        !allowedAutorotateToLandscapeRight && !allowedAutorotateToLandscapeLeft)
    {
        ErrorString("all orientations are disabled for auto-rotation. Enabling Portrait");
        allowedAutorotateToPortrait = true;
    }
}

int PlayerSettings::GetValidatedColorSpace() const
{
    // Only the answer falls back to 0. The stored choice is untouched, so writing the settings out
    // again keeps it.
    return gGraphicsCaps.hasSRGBReadWrite ? m_ActiveColorSpace : 0;
}

PlayerSettings* GetPlayerSettingsPtr()
{
    return static_cast<PlayerSettings*>(GetManagerPtrFromContext(ManagerContext::kPlayerSettings));
}

PlayerSettings& GetPlayerSettings()
{
    // There is no null test: call this only once the settings are loaded, and use the pointer form
    // before that.
    return *GetPlayerSettingsPtr();
}

namespace
{
// This and the queries below look the manager up on each call and answer false or an empty string
// while there is none.
bool QueryExists() { return GetPlayerSettingsPtr() != nullptr; }
bool QueryUsePlayerLog() { return GetPlayerSettingsPtr() != nullptr && GetPlayerSettingsPtr()->usePlayerLog; }
std::string QueryCompanyName() { return GetPlayerSettingsPtr() ? GetPlayerSettingsPtr()->companyName : std::string(); }
std::string QueryProductName() { return GetPlayerSettingsPtr() ? GetPlayerSettingsPtr()->productName : std::string(); }
// Every linear-space branch of the renderer asks this: the colour space the
// device can honour, or "not known yet" before the settings are loaded.
int QueryActiveColorSpace()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->GetValidatedColorSpace() : int(kUninitializedColorSpace);
}
} // namespace

void InstallPlayerSettingsQueries()
{
    // Functions are installed, not values, so settings loaded or replaced later are seen without
    // installing again.
    PlayerSettingsQueries queries;
    queries.exists = &QueryExists;
    queries.usePlayerLog = &QueryUsePlayerLog;
    queries.companyName = &QueryCompanyName;
    queries.productName = &QueryProductName;
    SetPlayerSettingsQueries(queries);
    // Has a setter of its own, and reports "uninitialized" instead of gamma while no settings
    // exist.
    SetActiveColorSpaceQuery(&QueryActiveColorSpace);
}
