/*
 * Runs the cursor code against made-up 16 x 16 textures and checks which hardware cursor SDL
 * shows, which texture is left for the engine to draw, and when an image has to be extracted
 * again. A test puts a FakeTextures on its stack, which installs itself as the texture services
 * and, when destroyed, cleans up the cursors and uninstalls itself. The number of extracted images
 * is the evidence for whether a cursor was reused or rebuilt. The last test also goes through the
 * engine's software-cursor services and the input manager, so it has more global state to put
 * back.
 */
#include "PlatformDependent/LinuxPlayer/Window/Cursor.h"
#include "PlatformDependent/LinuxPlayer/Window/CursorTextureServices.h"
#include "PlatformDependent/LinuxPlayer/Window/Tests/WindowTestSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/MiscCore/PlayerSubsystemHooks.h"
#include "Runtime/Misc/SoftwareCursor.h"

#include "Tests/Support/LogMessageCapture.h"

#include <SDL2/SDL.h>
#include <cmath>
#include <cstring>

namespace
{
// A texture as the cursors see it: an ID, an instance ID and a solid colour.
struct FakeTexture
{
    int textureID;
    int instanceID;
    uint8_t rgba[4];
    bool alive = true;
};

// The result is only a handle: it may be compared, or passed to the fake services, which cast it
// back with Fake. No real Texture2D lies behind it, so nothing may use it as one.
Texture2D* AsTexture(FakeTexture& t)
{
    return reinterpret_cast<Texture2D*>(&t);
}

// Undoes AsTexture and holds only for references that came from there.
const FakeTexture& Fake(const Texture2D& t)
{
    return reinterpret_cast<const FakeTexture&>(t);
}

// The installed services are global, so two of these must not overlap: the first to be destroyed
// would uninstall the services for the other.
class FakeTextures : public Cursors::ICursorTextureServices
{
public:
    // Texture IDs and instance IDs differ among the three, so a lookup by either one cannot mix
    // them up.
    FakeTexture black{1, 100, {0, 0, 0, 255}};
    FakeTexture hand{2, 200, {255, 0, 0, 255}};
    FakeTexture cross{3, 300, {0, 255, 0, 128}};
    // Goes up by one for each ExtractImage call. A count that stays the same after SetCursor shows
    // that an existing cursor was reused.
    int imagesExtracted = 0;

    FakeTextures() { Cursors::SetCursorTextureServices(this); }
    ~FakeTextures() override
    {
        // The cursors go while this object is still the installed services, and before its
        // textures die. A cursor kept beyond this point would carry over into the next test.
        Cursors::CleanupCursors();
        Cursors::SetCursorTextureServices(nullptr);
    }

    TextureID GetTextureID(const Texture2D& t) override { return TextureID(Fake(t).textureID); }
    int GetInstanceID(const Texture2D& t) override { return Fake(t).instanceID; }
    int GetGLWidth(const Texture2D&) override { return 16; }
    int GetGLHeight(const Texture2D&) override { return 16; }
    bool ExtractImage(const Texture2D& t, ImageReference& image) override
    {
        ++imagesExtracted;
        // Rows are stepped by GetRowBytes because a row may be longer than its pixels; within a
        // row a pixel is taken to be four bytes.
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                memcpy(image.GetImageData() + y * image.GetRowBytes() + x * 4, Fake(t).rgba, 4);
        return true;
    }
    // A texture that is not alive is not found, which lets a test destroy a texture whose ID is
    // still remembered: with cross.alive false, ID 300 gives null.
    Texture2D* InstanceIDToTexture(int id) override
    {
        for (FakeTexture* t : {&black, &hand, &cross})
            if (t->instanceID == id && t->alive)
                return AsTexture(*t);
        return nullptr;
    }
    Texture2D* GetBlackTexture() override { return AsTexture(black); }
};

class TextureCursors : public testing::Test
{
protected:
    void SetUp() override { REQUIRE_WINDOW_SYSTEM(); }
};
} // namespace

TEST_F(TextureCursors, ATextureCursorIsBuiltOnceAndRebuiltOnlyForAnotherHotspot)
{
    FakeTextures textures;
    Cursors::SetCursor(AsTexture(textures.hand), Vector2f(4, 4), Cursors::kAutoHardwareCursor);
    SDL_Cursor* first = Cursors::GetHardwareCursor();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(SDL_GetCursor(), first);
    EXPECT_EQ(nullptr, Cursors::GetSoftwareCursor());

    // 4.0000001f rounds to exactly 4.0f, since floats just above 4 are about 4.8e-7 apart. The
    // hotspot therefore equals the first one and the cursor is reused.
    Cursors::SetCursor(AsTexture(textures.hand), Vector2f(4, 4.0000001f), Cursors::kAutoHardwareCursor);
    EXPECT_EQ(first, Cursors::GetHardwareCursor());
    EXPECT_EQ(1, textures.imagesExtracted);

    // One pixel to the right makes it a different cursor although the texture is the same, so the
    // count goes from 1 to 2.
    Cursors::SetCursor(AsTexture(textures.hand), Vector2f(5, 4), Cursors::kAutoHardwareCursor);
    EXPECT_EQ(2, textures.imagesExtracted);
    EXPECT_EQ(5.0f, Cursors::GetCursorHotspot().x);
}

// The window system refuses a hotspot on or past the image's edge: a finite
// one is clamped into the 16 x 16 image and a cursor is made; one that is not
// finite is refused and the cursor stays.
TEST_F(TextureCursors, HotspotsAreClampedIntoTheImageAndNonFiniteOnesRefused)
{
    FakeTextures textures;
    const float nan = std::nanf("");
    const struct
    {
        // The kept hotspot is a whole pixel from 0 to 15 on both axes: 15.5 becomes 15, 16 becomes
        // 15 and -1 becomes 0. The values of 1e20 do not fit an int, so they have to be clamped
        // before any conversion to one.
        Vector2f hotspot, kept;
    } rows[] = {
        {Vector2f(4, 4), Vector2f(4, 4)},       {Vector2f(15.5f, 15.5f), Vector2f(15, 15)}, {Vector2f(16, 16), Vector2f(15, 15)},
        {Vector2f(40, 4), Vector2f(15, 4)},     {Vector2f(-1, 0), Vector2f(0, 0)},          {Vector2f(1e20f, 0), Vector2f(15, 0)},
        {Vector2f(0, -1e20f), Vector2f(0, 0)},
    };
    for (const auto& row : rows)
    {
        // A new capture for each row ties a message to the row that caused it. Clamping is
        // expected to be silent, unlike the refusal further down.
        LogMessageCapture log;
        Cursors::SetCursor(AsTexture(textures.hand), row.hotspot, Cursors::kAutoHardwareCursor);
        ASSERT_NE(nullptr, Cursors::GetHardwareCursor()) << row.hotspot.x << ", " << row.hotspot.y;
        EXPECT_EQ(SDL_GetCursor(), Cursors::GetHardwareCursor()) << row.hotspot.x;
        EXPECT_EQ(row.kept, Cursors::GetCursorHotspot()) << row.hotspot.x << ", " << row.hotspot.y;
        EXPECT_TRUE(log.Empty()) << log.Last();
    }

    // The last row left the hand texture shown with hotspot (0, 0); both refused calls below have
    // to leave exactly that in place.
    SDL_Cursor* shown = Cursors::GetHardwareCursor();
    for (Cursors::CursorMode mode : {Cursors::kAutoHardwareCursor, Cursors::kForceSoftwareCursor})
    {
        LogMessageCapture log;
        // Another texture is passed together with the bad hotspot, so an unchanged cursor shows
        // that the whole request was dropped and not just its hotspot.
        Cursors::SetCursor(AsTexture(textures.cross), Vector2f(nan, 0), mode);
        EXPECT_EQ(1u, log.Count()) << mode;
        EXPECT_EQ(shown, Cursors::GetHardwareCursor()) << "the cursor stays";
        EXPECT_EQ(Vector2f(0, 0), Cursors::GetCursorHotspot());
    }
    Cursors::SetCursor(AsTexture(textures.cross), Vector2f(1e20f, 40), Cursors::kForceSoftwareCursor);
    EXPECT_EQ(AsTexture(textures.cross), Cursors::GetSoftwareCursor());
    EXPECT_EQ(Vector2f(15, 15), Cursors::GetCursorHotspot()) << "the engine draws it with the clamped hotspot";
}

TEST_F(TextureCursors, ForcedSoftwareShowsTheBlackCursorAndHandsTheTextureToTheEngine)
{
    FakeTextures textures;
    Cursors::SetCursor(AsTexture(textures.cross), Vector2f(8, 8), Cursors::kAutoHardwareCursor);
    // The cross already has a hardware cursor for this hotspot, yet forced software needs the
    // black one on screen, or the texture would be seen twice. That costs one more extraction.
    Cursors::SetCursor(AsTexture(textures.cross), Vector2f(8, 8), Cursors::kForceSoftwareCursor);
    EXPECT_EQ(AsTexture(textures.cross), Cursors::GetSoftwareCursor());
    ASSERT_NE(nullptr, Cursors::GetHardwareCursor());
    EXPECT_EQ(2, textures.imagesExtracted); // the cross, then the black texture

    // The same request again reuses the entry, unless the texture is gone.
    Cursors::SetCursor(AsTexture(textures.cross), Vector2f(8, 8), Cursors::kForceSoftwareCursor);
    EXPECT_EQ(2, textures.imagesExtracted);
    // The pointer passed next is unchanged, but its instance ID no longer leads to a texture. The
    // remembered entry must not be trusted then, and the count goes from 2 to 3.
    textures.cross.alive = false;
    Cursors::SetCursor(AsTexture(textures.cross), Vector2f(8, 8), Cursors::kForceSoftwareCursor);
    EXPECT_EQ(3, textures.imagesExtracted);
}

TEST_F(TextureCursors, NoTextureRestoresTheDefaultCursor)
{
    FakeTextures textures;
    Cursors::InitializeCursors(nullptr, Vector2f(0, 0));
    // Kept for comparison: a null texture has to bring back this very cursor, not merely a similar
    // one.
    SDL_Cursor* arrow = Cursors::GetHardwareCursor();
    ASSERT_NE(nullptr, arrow);
    Cursors::SetCursor(AsTexture(textures.hand), Vector2f(1, 1), Cursors::kAutoHardwareCursor);
    EXPECT_NE(arrow, Cursors::GetHardwareCursor());
    Cursors::SetCursor(nullptr, Vector2f(0, 0), Cursors::kAutoHardwareCursor);
    EXPECT_EQ(arrow, Cursors::GetHardwareCursor());

    // A project cursor from a texture becomes the default.
    Cursors::InitializeCursors(AsTexture(textures.cross), Vector2f(2, 3));
    SDL_Cursor* project = Cursors::GetHardwareCursor();
    Cursors::SetCursor(AsTexture(textures.hand), Vector2f(1, 1), Cursors::kAutoHardwareCursor);
    Cursors::SetCursor(nullptr, Vector2f(0, 0), Cursors::kAutoHardwareCursor);
    EXPECT_EQ(project, Cursors::GetHardwareCursor());
    // The hotspot returns along with the default cursor: 3 comes from the InitializeCursors call,
    // not from the (0, 0) passed with the null texture.
    EXPECT_EQ(3.0f, Cursors::GetCursorHotspot().y);
}

TEST_F(TextureCursors, BackToAutomaticAfterForcedSoftwareRebuildsTheTextureCursor)
{
    FakeTextures textures;
    Cursors::SetCursor(AsTexture(textures.cross), Vector2f(8, 8), Cursors::kForceSoftwareCursor);
    SDL_Cursor* black = Cursors::GetHardwareCursor();
    ASSERT_NE(nullptr, black);
    // The one extraction is that of the black texture; the cross has no hardware cursor of its own
    // yet.
    EXPECT_EQ(1, textures.imagesExtracted);

    // The software entry has a hardware cursor too, but it is the black one.
    Cursors::SetCursor(AsTexture(textures.cross), Vector2f(8, 8), Cursors::kAutoHardwareCursor);
    EXPECT_EQ(nullptr, Cursors::GetSoftwareCursor()) << "the engine must stop drawing the texture";
    EXPECT_EQ(2, textures.imagesExtracted) << "the texture's own cursor is built";
    EXPECT_NE(nullptr, Cursors::GetHardwareCursor());
    EXPECT_EQ(SDL_GetCursor(), Cursors::GetHardwareCursor());

    // And automatic again reuses that one.
    Cursors::SetCursor(AsTexture(textures.cross), Vector2f(8, 8), Cursors::kAutoHardwareCursor);
    EXPECT_EQ(2, textures.imagesExtracted);
}

// The engine draws the software cursor from what these services answer; before
// the windowed player installed them, a forced-software cursor drew nothing.
TEST_F(TextureCursors, TheWindowedPlayerHandsItsSoftwareCursorAndTheMouseToTheEngine)
{
    // The input manager is an engine object, so the object model has to be up before it is
    // produced and is torn down last.
    StartObjectModelForTests();
    InputManager* input =
        static_cast<InputManager*>(Object::Produce(ClassID(InputManager), 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kInputManager, input);
    // Has to run before FakeTextures is constructed, which then takes over the texture part while
    // the engine's software-cursor services stay installed.
    InstallCursorTextureServices();
    {
        FakeTextures textures; // in place of the real textures' services
        ISoftwareCursorServices& engine = GetSoftwareCursorServices();
        Cursors::SetCursor(AsTexture(textures.cross), Vector2f(8, 8), Cursors::kAutoHardwareCursor);
        EXPECT_EQ(nullptr, engine.GetSoftwareCursor()) << "a hardware cursor is not drawn twice";

        Cursors::SetCursor(AsTexture(textures.cross), Vector2f(3, 5), Cursors::kForceSoftwareCursor);
        // Hotspot and mouse position use four different numbers, so swapped axes or a hotspot
        // returned as the mouse position would fail the checks below.
        input->SetMousePosition(120.0f, 40.0f);
        EXPECT_EQ(static_cast<Texture*>(AsTexture(textures.cross)), engine.GetSoftwareCursor());
        EXPECT_EQ(3.0f, engine.GetCursorHotspot().x);
        EXPECT_EQ(5.0f, engine.GetCursorHotspot().y);
        EXPECT_EQ(120.0f, engine.GetMousePosition().x);
        EXPECT_EQ(40.0f, engine.GetMousePosition().y);

        // The same services object is asked again without being reinstalled: it has to look up the
        // manager at the time of the call and cope with null, so x falls from 120 to 0.
        SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
        EXPECT_EQ(0.0f, engine.GetMousePosition().x) << "no input manager, no mouse";
    }
    // The software-cursor services and the hook are global and would outlast this test, so they
    // are cleared before the objects are destroyed.
    SetSoftwareCursorServices(nullptr);
    GetPlayerSubsystemHooks().initializeCursors = nullptr;
    DestroyAllObjectsForTests();
}
