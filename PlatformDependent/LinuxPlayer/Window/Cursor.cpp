/*
 * Builds SDL cursors from textures and tracks which one is in force. SetCursor looks the texture
 * up in a cache, rebuilds the entry when its mode or hotspot no longer fits, applies it and copies
 * it into the current cursor, which ResetCursor and the getters read. The default cursor, current
 * cursor and cache live in one manager, made on first use by Get and destroyed by CleanupCursors;
 * the arrow and the texture services are separate globals. Pixels and sizes come through those
 * services, so with the default ones no texture yields a cursor.
 */
#include "PlatformDependent/LinuxPlayer/Window/Cursor.h"

#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Utilities/LogAssert.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace Cursors
{
typedef TovixCursor<SDL_Cursor*> Cursor;
typedef CursorManager<Cursor> Manager;

template<> Manager* Manager::s_CursorManager = nullptr;

namespace
{
ICursorTextureServices gDefaultServices;
// Never null, since SetCursorTextureServices puts the default object in place of null; the code
// below dereferences it unchecked.
ICursorTextureServices* gServices = &gDefaultServices;
// The arrow is the system's; the manager frees what it made itself.
SDL_Cursor* gArrow = nullptr;

Manager& Get()
{
    if (Manager::s_CursorManager == nullptr)
        Manager::s_CursorManager = new Manager();
    return *Manager::s_CursorManager;
}

void ApplySystemCursor(SDL_Cursor* cursor)
{
    // A cursor that could not be built leaves the system cursor as it was.
    if (cursor != nullptr)
        SDL_SetCursor(cursor);
}

void FreeCursor(SDL_Cursor* cursor)
{
    // The arrow is shared through the default cursor and its copies, so it is skipped here and
    // freed once, in CleanupCursors.
    if (cursor != nullptr && cursor != gArrow)
        SDL_FreeCursor(cursor);
}

bool SameHotspot(const Vector2f& a, const Vector2f& b)
{
    return std::fabs(a.x - b.x) <= 1e-6f && std::fabs(a.y - b.y) <= 1e-6f;
}

// Within the image: the window system refuses a cursor whose hotspot lies on
// or past its edge. A hotspot that is not finite is taken as (0, 0).
Vector2f HotspotInImage(Vector2f hotspot, int width, int height)
{
    if (!IsFinite(hotspot))
        return Vector2f(0.0f, 0.0f);
    // In a 32 × 32 image (40, -3) becomes (31, 0). The inner max keeps the upper bound at 0 or
    // more, as std::clamp is undefined when it lies below the lower one.
    return Vector2f(std::clamp(hotspot.x, 0.0f, float(std::max(width - 1, 0))),
                    std::clamp(hotspot.y, 0.0f, float(std::max(height - 1, 0))));
}

Vector2f HotspotInTexture(Texture2D& texture, Vector2f hotspot)
{
    return HotspotInImage(hotspot, gServices->GetGLWidth(texture), gServices->GetGLHeight(texture));
}
} // namespace

void SetCursorTextureServices(ICursorTextureServices* services)
{
    gServices = services != nullptr ? services : &gDefaultServices;
}

SDL_Cursor* CreateSDLCursor(Texture2D* texture, Vector2f hotspot)
{
    if (texture == nullptr)
        return nullptr;
    const int width = gServices->GetGLWidth(*texture);
    const int height = gServices->GetGLHeight(*texture);
    if (width <= 0 || height <= 0)
        return nullptr;
    Image image(width, height, kTexFormatRGBA32);
    if (!gServices->ExtractImage(*texture, image))
        return nullptr;
    // On a little-endian machine this format lies in memory as R, G, B, A, the order of the RGBA32
    // image, so rows are copied without reordering. They go one at a time because of the flip
    // (with height 4, surface row 0 takes image row 3) and because the two row strides may differ.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ABGR8888);
    if (surface == nullptr)
        return nullptr;
    // Image rows run bottom up, the cursor's top down.
    for (int row = 0; row < height; ++row)
        memcpy(static_cast<uint8_t*>(surface->pixels) + size_t(row) * surface->pitch,
               image.GetImageData() + size_t(height - 1 - row) * image.GetRowBytes(), size_t(width) * 4);
    const Vector2f inside = HotspotInImage(hotspot, width, height);
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, FloatToIntSaturated(inside.x), FloatToIntSaturated(inside.y));
    // SDL keeps its own copy of the pixels, so the surface can go at once, whether or not a cursor
    // was made.
    SDL_FreeSurface(surface);
    if (cursor == nullptr)
    {
        // SetCursor tries a failed hardware cursor again on each call, so without this flag the
        // log could fill with the same warning.
        static bool told = false;
        if (!told)
            WarningString((std::string("The window system made no cursor from the texture: ") + SDL_GetError()).c_str());
        told = true;
    }
    return cursor;
}

void InitializeCursors(Texture2D* texture, Vector2f hotspot)
{
    Manager& manager = Get();
    // The current cursor may hold this same pointer and dangles until it is overwritten below;
    // nothing may apply it in between.
    FreeCursor(manager.defaultCursor.hardwareCursor);
    if (texture != nullptr)
    {
        manager.defaultCursor.hotspot = HotspotInTexture(*texture, hotspot);
        manager.defaultCursor.hardwareCursor = CreateSDLCursor(texture, manager.defaultCursor.hotspot);
    }
    else
    {
        // Made once and kept until cleanup; if SDL returned null, the next call tries again.
        if (gArrow == nullptr)
            gArrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
        manager.defaultCursor.hardwareCursor = gArrow;
    }
    manager.defaultCursor.softwareTextureInstanceID = 0;
    manager.currentCursor = manager.defaultCursor;
    ApplySystemCursor(manager.currentCursor.hardwareCursor);
}

void SetCursor(Texture2D* texture, Vector2f hotspot, CursorMode mode)
{
    Manager& manager = Get();
    if (texture == nullptr)
    {
        manager.currentCursor = manager.defaultCursor;
        ApplySystemCursor(manager.currentCursor.hardwareCursor);
        return;
    }
    // Must come before the clamp, which would quietly turn a NaN into (0, 0).
    if (!IsFinite(hotspot))
    {
        ErrorString("Cursor.SetCursor: the hotspot must be finite (not NaN or infinite); the cursor is not changed");
        return;
    }
    // Clamped before the lookup, so that stored and requested hotspots compare alike: in a 32
    // pixel wide texture x = 40 and x = 31 both become 31 and share the entry.
    hotspot = HotspotInTexture(*texture, hotspot);
    const uint32_t key = uint32_t(gServices->GetTextureID(*texture).m_ID);
    auto found = manager.cache.find(key);
    if (found != manager.cache.end())
    {
        const Cursor& entry = found->second;
        // Both modes share one entry per texture, so a change of mode or hotspot rebuilds it. A
        // null hardware cursor counts as a miss in the automatic mode; a software entry must still
        // lead to a living texture.
        const bool reuse = mode == kForceSoftwareCursor
                               ? entry.softwareTextureInstanceID != 0 &&
                                     gServices->InstanceIDToTexture(entry.softwareTextureInstanceID) != nullptr &&
                                     SameHotspot(entry.hotspot, hotspot)
                               // A software entry's hardware cursor is the black one.
                               : entry.softwareTextureInstanceID == 0 && entry.hardwareCursor != nullptr &&
                                     SameHotspot(entry.hotspot, hotspot);
        if (!reuse)
        {
            // Freed before the erase, which ends the life of `entry`. The current cursor may still
            // hold this pointer until the end of the function.
            FreeCursor(entry.hardwareCursor);
            manager.cache.erase(found);
            found = manager.cache.end();
        }
    }
    if (found == manager.cache.end())
    {
        Cursor entry;
        if (mode == kForceSoftwareCursor)
        {
            // The black cursor's own hotspot is (0, 0); the requested one is stored in the entry
            // for whoever draws the texture.
            entry.hardwareCursor = CreateSDLCursor(gServices->GetBlackTexture(), Vector2f(0.0f, 0.0f));
            entry.softwareTextureInstanceID = gServices->GetInstanceID(*texture);
        }
        else
            entry.hardwareCursor = CreateSDLCursor(texture, hotspot);
        entry.hotspot = hotspot;
        found = manager.cache.emplace(key, entry).first;
    }
    ApplySystemCursor(found->second.hardwareCursor);
    // A copy that shares the SDL pointer but does not own it: cleanup frees through the cache and
    // the default cursor only, so nothing is freed twice.
    manager.currentCursor = found->second;
}

void ResetCursor()
{
    ApplySystemCursor(Get().currentCursor.hardwareCursor);
}

SDL_Cursor* GetHardwareCursor()
{
    return Get().currentCursor.hardwareCursor;
}

Texture2D* GetSoftwareCursor()
{
    const int id = Get().currentCursor.softwareTextureInstanceID;
    return id != 0 ? gServices->InstanceIDToTexture(id) : nullptr;
}

Vector2f GetCursorHotspot()
{
    return Get().currentCursor.hotspot;
}

void CleanupCursors()
{
    // Read directly, as Get would create a manager just to destroy it.
    Manager* manager = Manager::s_CursorManager;
    if (manager == nullptr)
        return;
    for (auto& entry : manager->cache)
        FreeCursor(entry.second.hardwareCursor);
    FreeCursor(manager->defaultCursor.hardwareCursor);
    delete manager;
    Manager::s_CursorManager = nullptr;
    // Last, because FreeCursor recognises the arrow by comparing with gArrow; clearing it earlier
    // would free the arrow twice.
    if (gArrow != nullptr)
        SDL_FreeCursor(gArrow);
    gArrow = nullptr;
}
} // namespace Cursors
