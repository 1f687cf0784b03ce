#include "PlatformDependent/LinuxPlayer/Window/CursorTextureServices.h"

#include "PlatformDependent/LinuxPlayer/Window/Cursor.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Textures/GeneratedTextures.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Misc/PlayerSubsystemHooks.h"

namespace
{
class Texture2DCursorServices : public Cursors::ICursorTextureServices
{
public:
    TextureID GetTextureID(const Texture2D& texture) override { return texture.GetTextureID(); }
    int GetInstanceID(const Texture2D& texture) override { return texture.GetInstanceID(); }
    int GetGLWidth(const Texture2D& texture) override { return texture.GetGLWidth(); }
    int GetGLHeight(const Texture2D& texture) override { return texture.GetGLHeight(); }
    bool ExtractImage(const Texture2D& texture, ImageReference& image) override { return texture.ExtractImage(&image); }
    Texture2D* InstanceIDToTexture(int instanceID) override { return PPtr<Texture2D>(instanceID); }
    Texture2D* GetBlackTexture() override { return builtintex::GetBlackTexture(); }
};

Texture2DCursorServices gServices;

void InitializeDefaultCursors(Texture2D* texture, float hotspotX, float hotspotY)
{
    Cursors::InitializeCursors(texture, Vector2f(hotspotX, hotspotY));
}
} // namespace

void InstallCursorTextureServices()
{
    Cursors::SetCursorTextureServices(&gServices);
    GetPlayerSubsystemHooks().initializeCursors = &InitializeDefaultCursors;
}
