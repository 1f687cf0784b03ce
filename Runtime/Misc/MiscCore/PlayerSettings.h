#pragma once
// The project's player configuration as stored in "mainData": names, default
// window size and full-screen choice, the configuration dialog, the default
// cursor, rendering path and colour space, background running, aspect ratios
// and orientations, plus fields only other platforms use, which are read, kept
// and written back in their place. Slot 0 of the manager context; loaded
// before graphics start. Main thread only.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"
#include <string>

// Names the texture class in the default cursor's reference, stored as
// "PPtr<Texture2D>": the settings only keep the reference, so they need
// nothing of the textures library.
struct DefaultCursorTextureType
{
    static const char* GetClassStringStatic() { return "Texture2D"; }
};

// Aspect ratios offered in full screen. Stored "4:3", "5:4", "16:10", "16:9",
// "Others"; kept indexed by the enum.
struct AspectRatios
{
    enum { kOthers = 0, k4by3, k5by4, k16by10, k16by9, kCount };
    bool enabled[kCount] = {true, true, true, true, true};

    static const char* GetTypeString() { return "AspectRatios"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(enabled[k4by3], "4:3");
        transfer.Transfer(enabled[k5by4], "5:4");
        transfer.Transfer(enabled[k16by10], "16:10");
        transfer.Transfer(enabled[k16by9], "16:9");
        transfer.Transfer(enabled[kOthers], "Others");
        transfer.Align();
    }
};

class PlayerSettings : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(PlayerSettings, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass() {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;

    // Whether a display mode of that size may be offered.
    bool DoesSupportResolution(int width, int height) const;
    // Orientations 0..3: portrait, portrait upside down, landscape right, landscape left.
    bool GetAutoRotationAllowed(int orientation) const;
    void SetAutoRotationAllowed(int orientation, bool allowed);
    // The asked colour space when the device can read and write sRGB, else 0 (gamma).
    int GetValidatedColorSpace() const;
    int GetRenderingPathRuntime() const { return m_RenderingPath; }
    void InitDefaultCursors();

    bool AndroidProfiler = false;
    int defaultScreenOrientation = 4;
    int targetDevice = 2;
    int targetGlesGraphics = 1;
    int targetIOSGraphics = -1;
    int targetResolution = 0;
    int accelerometerFrequency = 60;
    std::string companyName;
    std::string productName;
    PPtr<DefaultCursorTextureType> defaultCursor;
    Vector2f cursorHotspot;
    int defaultScreenWidth = 1024;
    int defaultScreenHeight = 768;
    int defaultScreenWidthWeb = 960;
    int defaultScreenHeightWeb = 600;
    int m_RenderingPath = 1;
    int m_MobileRenderingPath = 1;
    int m_ActiveColorSpace = 0;
    bool m_MTRendering = true;
    bool m_MobileMTRendering = false;
    bool m_UseDX11 = true;
    bool m_Stereoscopic3D = false;
    int iosShowActivityIndicatorOnLoading = -1;
    int androidShowActivityIndicatorOnLoading = -1;
    int displayResolutionDialog = 1;
    bool allowedAutorotateToPortrait = true;
    bool allowedAutorotateToPortraitUpsideDown = true;
    bool allowedAutorotateToLandscapeRight = true;
    bool allowedAutorotateToLandscapeLeft = true;
    bool useOSAutorotation = true;
    bool use32BitDisplayBuffer = true;
    bool use24BitDepthBuffer = true;
    bool defaultIsFullScreen = true;
    bool defaultIsNativeResolution = true;
    bool runInBackground = false;
    bool captureSingleScreen = false;
    bool overrideIPodMusic = false;
    bool prepareIOSForRecording = false;
    bool enableHWStatistics = true;
    bool usePlayerLog = true;
    bool stripPhysics = false;
    bool forceSingleInstance = false;
    bool resizableWindow = false;
    bool gpuSkinning = false;
    bool xboxPIXTextureCapture = false;
    bool xboxEnableAvatar = false;
    bool xboxEnableKinect = false;
    bool xboxEnableKinectAutoTracking = false;
    bool xboxEnableFitness = false;
    bool visibleInBackground = false;
    int macFullscreenMode = 2;
    int d3d9FullscreenMode = 1;
    bool d3d11ForceExclusiveMode = false;
    unsigned int xboxSpeechDB = 0;
    bool xboxEnableHeadOrientation = false;
    bool xboxEnableGuest = false;
    int videoMemoryForVertexBuffers = 0;
    AspectRatios m_SupportedAspectRatios;
    std::string iPhoneBundleIdentifier = "com.Company.ProductName";
    bool metroEnableIndependentInputSource = false;
    bool metroEnableLowLatencyPresentationAPI = false;

    // Run-time only, never stored; nothing in this player sets them.
    std::string absoluteURL;
    std::string srcValue;
};

// The manager in slot 0 of the manager context; the pointer form is null before it is loaded.
PlayerSettings* GetPlayerSettingsPtr();
PlayerSettings& GetPlayerSettings();

// Points the core's player-settings queries (the log channel's) at the manager
// in slot 0. Called by start-up once the settings managers are loaded.
void InstallPlayerSettingsQueries();
