/*
 * Runs the screenshot code against a fake scene whose pixels name the render, column and row they
 * came from, so the PNG written to a temporary folder shows how the tiles were read and woven
 * together. A request is queued first and carried out by UpdateCaptureScreenshot, while the
 * immediate capture skips the queue. The fixture installs its scene through SetScreenshotScene and
 * takes it away after each test. Further tests cover path resolution, factor limits, logged
 * failures and the memory check.
 */
#include "Runtime/Misc/MiscCore/CaptureScreenshot.h"

#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/File/File.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/Tests/TempFolder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <vector>

namespace
{
// A camera that remembers what the capture did to it.
class FakeCamera : public ScreenshotCamera
{
public:
    // Gives each matrix element its own index as value, so element 8 starts at 8 and a shift can
    // be read off directly.
    FakeCamera(bool ortho) : orthographic(ortho)
    {
        for (int i = 0; i < 16; ++i)
            automatic[i] = float(i);
        projection = automatic;
    }
    Rectf GetNormalizedViewportRect() const override { return viewport; }
    void SetNormalizedViewportRect(const Rectf& rect) override { viewport = rect; }
    // The only way back to explicitProjection being false, which lets a test tell a real reset
    // from setting an equal matrix.
    void ResetProjectionMatrix() override
    {
        projection = automatic;
        explicitProjection = false;
    }
    Rectf GetCameraRect() const override { return Rectf(0, 0, 100, 50); }
    Matrix4x4f GetProjectionMatrix() const override { return projection; }
    // Keeps each matrix in call order, so history[0] belongs to the first tile.
    void SetProjectionMatrix(const Matrix4x4f& matrix) override
    {
        projection = matrix;
        explicitProjection = true;
        history.push_back(matrix);
    }
    bool GetOrthographic() const override { return orthographic; }

    bool orthographic;
    // Covers only part of the window, so a capture that left a full viewport behind would be
    // noticed.
    Rectf viewport = Rectf(0.25f, 0, 0.5f, 1);
    Matrix4x4f automatic, projection;
    bool explicitProjection = false;
    std::vector<Matrix4x4f> history;
};

// Each render is one tile; the read-back encodes the tile and the pixel.
class TileScene : public ScreenshotScene
{
public:
    Rectf GetWindowRect() override { return window; }
    // Hands out pointers into the vector, so cameras must be added before a capture starts;
    // growing the vector could move them.
    void GetCameras(std::vector<ScreenshotCamera*>& out) override
    {
        for (FakeCamera& camera : cameras)
            out.push_back(&camera);
    }
    void BeginSuperSizeTextureSettings(int n) override { textureSuperSize = n; }
    void RestoreTextureSettings() override { textureSuperSize = 0; }
    void RenderFrame() override { ++renders; }
    bool ReadPixels(int x, int y, int width, int height, uint8_t* rgba32) override
    {
        // Recorded before the failure check, so failed reads are counted as well.
        reads.push_back(Rectf(float(x), float(y), float(width), float(height)));
        if (failReads)
            return false;
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c)
            {
                uint8_t* pixel = rgba32 + (r * width + c) * 4;
                // The render count rises before the read, so the first tile carries 1 and a shot
                // without its own render carries 0. Column and row wrap at 256: column 300 would
                // be stored as 44. The tests that look at pixels use tiles of 100 x 50, where
                // nothing wraps.
                pixel[0] = uint8_t(renders);
                pixel[1] = uint8_t(c);
                pixel[2] = uint8_t(r);
                pixel[3] = 255;
            }
        return true;
    }

    Rectf window = Rectf(3, 4, 100, 50);
    std::vector<FakeCamera> cameras;
    std::vector<Rectf> reads;
    int renders = 0;
    int textureSuperSize = 0;
    bool failReads = false;
};

// RGB rows of a PNG file, bottom row first like engine images.
struct DecodedPNG
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    // A PNG starts with its top row, so y is flipped: in an image 50 high, y = 9 reads file row
    // 40. Both coordinates must lie inside the image.
    const uint8_t* Pixel(int x, int y) const { return &rgb[((height - 1 - y) * width + x) * 3]; }
};

// Returns false if the file cannot be opened or decoded. The struct must be zeroed and given its
// version before the first libpng call, and the format must be set before PNG_IMAGE_SIZE, which
// depends on it.
bool DecodePNG(const std::string& path, DecodedPNG& out)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGB;
    out.width = int(image.width);
    out.height = int(image.height);
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
}

class Screenshot : public testing::Test
{
protected:
    void SetUp() override { SetScreenshotScene(&scene); }
    void TearDown() override
    {
        // Removed before the flush below, so a leftover request is not taken from this scene,
        // which is a member and dies with the fixture.
        SetScreenshotScene(nullptr);
        UpdateCaptureScreenshot(); // drop anything a failing test left queued
    }

    TempFolder temp;
    TileScene scene;
};

TEST_F(Screenshot, QueueClampsTheFactorAndKeepsTheLastRequest)
{
    // Pairs of requested and expected factor: negative values become 0 and values above 16 become
    // 16. The queued shots are never taken, as each request replaces the one before.
    const int factors[][2] = {{-3, 0}, {0, 0}, {1, 1}, {16, 16}, {20, 16}};
    for (const auto& factor : factors)
    {
        QueueScreenshot(temp / "a.png", factor[0]);
        EXPECT_EQ(factor[1], GetQueuedScreenshotSuperSize()) << factor[0];
    }
    QueueScreenshot(temp / "first.png", 0);
    QueueScreenshot(temp / "second.png", 0);
    EXPECT_TRUE(IsScreenshotQueued());
    // There is one slot, so only the second request is left to be written.
    UpdateCaptureScreenshot();
    EXPECT_FALSE(IsScreenshotQueued());
    EXPECT_FALSE(IsFileCreated(temp / "first.png"));
    EXPECT_TRUE(IsFileCreated(temp / "second.png"));
}

TEST_F(Screenshot, ARelativePathIsResolvedWhenQueued)
{
    const std::string previous = File::GetCurrentDirectory();
    File::SetCurrentDirectory(temp.Path());
    QueueScreenshot("shot.png", 0);
    File::SetCurrentDirectory(temp / "elsewhere");
    UpdateCaptureScreenshot();
    // Later tests share the current directory, so it is put back.
    File::SetCurrentDirectory(previous);
    EXPECT_TRUE(IsFileCreated(temp / "shot.png"));
}

TEST_F(Screenshot, PlainShotReadsTheWindowOnce)
{
    // Factor 1 counts as a plain shot: the window is read once, at its own origin, and no extra
    // frame is rendered.
    QueueScreenshot(temp / "plain.png", 1);
    UpdateCaptureScreenshot();
    ASSERT_EQ(1u, scene.reads.size());
    EXPECT_EQ(Rectf(3, 4, 100, 50), scene.reads[0]);
    EXPECT_EQ(0, scene.renders);
    DecodedPNG png;
    ASSERT_TRUE(DecodePNG(temp / "plain.png", png));
    EXPECT_EQ(100, png.width);
    EXPECT_EQ(50, png.height);
    EXPECT_EQ(7, png.Pixel(7, 9)[1]);
    // A vertically flipped image would give 40 here instead of 9.
    EXPECT_EQ(9, png.Pixel(7, 9)[2]);
}

// A factor that would make the shot wider than the limit is lowered: a wide
// window at 16 renders 2 x 2 tiles, a wider one is captured once.
TEST_F(Screenshot, ALargeFactorIsLoweredToKeepTheShotWithinTheLargestSide)
{
    // The request is first cut to 16. For 2000 pixels it then drops to 2, giving 2 x 2 = 4 renders
    // and a width of 4000; 3 would already make 6000. For 5000 pixels even 2 is too much, so a
    // plain shot remains.
    const struct
    {
        float width;
        int renders, reads, pngWidth;
    } cases[] = {{2000, 4, 4, 4000}, {5000, 0, 1, 5000}};
    for (const auto& c : cases)
    {
        scene.window = Rectf(0, 0, c.width, 10);
        // One scene serves both cases, so its counters start afresh.
        scene.renders = 0;
        scene.reads.clear();
        QueueScreenshot(temp / "wide.png", 0x7FFFFFFF);
        UpdateCaptureScreenshot();
        EXPECT_EQ(c.renders, scene.renders) << c.width;
        EXPECT_EQ(size_t(c.reads), scene.reads.size()) << c.width;
        DecodedPNG png;
        ASSERT_TRUE(DecodePNG(temp / "wide.png", png));
        EXPECT_EQ(c.pngWidth, png.width);
    }
}

TEST_F(Screenshot, SuperSizeInterleavesTheTiles)
{
    scene.cameras.emplace_back(false);
    scene.cameras.emplace_back(true);
    QueueScreenshot(temp / "super.png", 2);
    UpdateCaptureScreenshot();

    EXPECT_EQ(4, scene.renders);
    DecodedPNG png;
    ASSERT_TRUE(DecodePNG(temp / "super.png", png));
    ASSERT_EQ(200, png.width);
    ASSERT_EQ(100, png.height);
    // Tiles render row by row: (0,0), (1,0), (0,1), (1,1) are renders 1 to 4.
    struct Case
    {
        int x, y, tile, column, row;
    } cases[] = {
        {0, 0, 1, 0, 0}, {1, 0, 2, 0, 0}, {0, 1, 3, 0, 0}, {1, 1, 4, 0, 0}, {2, 0, 1, 1, 0}, {199, 99, 4, 99, 49},
    };
    // At factor 2, output pixel (x, y) comes from tile (x % 2, y % 2), at column x / 2 and row y /
    // 2. Pixel (199, 99) therefore lies in tile (1, 1), the fourth render, at column 99 and row
    // 49.
    for (const Case& c : cases)
    {
        const uint8_t* pixel = png.Pixel(c.x, c.y);
        EXPECT_EQ(c.tile, pixel[0]) << c.x << "," << c.y;
        EXPECT_EQ(c.column, pixel[1]) << c.x << "," << c.y;
        EXPECT_EQ(c.row, pixel[2]) << c.x << "," << c.y;
    }

    // Sub-pixel offsets: perspective moves elements 8 and 9, orthographic 12 and 13.
    const FakeCamera& perspective = scene.cameras[0];
    // One matrix is set per tile. The camera rect is 100 x 50, so the divisors 50 and 25 are half
    // its sides: the first tile moves element 8 from 8 to 7.99 and element 9 from 9 to 8.98. The
    // second tile has no horizontal offset and the fourth no vertical one.
    ASSERT_EQ(4u, perspective.history.size());
    EXPECT_FLOAT_EQ(8.0f - 0.5f / 50.0f, perspective.history[0][8]);
    EXPECT_FLOAT_EQ(9.0f - 0.5f / 25.0f, perspective.history[0][9]);
    EXPECT_FLOAT_EQ(8.0f, perspective.history[1][8]);
    EXPECT_FLOAT_EQ(9.0f, perspective.history[3][9]);
    EXPECT_FLOAT_EQ(12.0f, perspective.history[0][12]);
    const FakeCamera& ortho = scene.cameras[1];
    // The orthographic offsets have the same size but the opposite sign: 12 becomes 12.01 and 13
    // becomes 13.02.
    EXPECT_FLOAT_EQ(12.0f + 0.5f / 50.0f, ortho.history[0][12]);
    EXPECT_FLOAT_EQ(13.0f + 0.5f / 25.0f, ortho.history[0][13]);
    EXPECT_FLOAT_EQ(8.0f, ortho.history[0][8]);

    // Everything is put back.
    for (const FakeCamera& camera : scene.cameras)
    {
        // Shows that the projection was reset, not just overwritten with the old values.
        EXPECT_FALSE(camera.explicitProjection);
        EXPECT_EQ(Rectf(0.25f, 0, 0.5f, 1), camera.viewport);
    }
    EXPECT_EQ(0, scene.textureSuperSize);
}

TEST_F(Screenshot, FailuresAreLoggedAndClearTheRequest)
{
    // The read fails once for a plain and once for a tiled shot, since both paths must report it.
    // The third case reads well but names a folder that was not created, so storing fails instead.
    struct Case
    {
        const char* file;
        bool failReads;
        int superSize;
        Rectf window;
        const char* message;
    } cases[] = {
        {"read.png", true, 0, Rectf(0, 0, 100, 50), "Failed to capture screen shot"},
        {"readsuper.png", true, 3, Rectf(0, 0, 100, 50), "Failed to capture screen shot"},
        {"missing/folder.png", false, 0, Rectf(0, 0, 100, 50), "Failed to store screen shot"},
        {"empty.png", false, 0, Rectf(0, 0, 0, 0), "Failed to capture screen shot"},
        {"huge.png", false, 16, Rectf(0, 0, 8192, 8192), "does not fit in memory"},
    };
    StartObjectModelForTests();
    for (const Case& c : cases)
    {
        scene.failReads = c.failReads;
        scene.window = c.window;
        // Reset for each case, so the check after the loop speaks only for the last one; huge.png
        // has to stay at the end.
        scene.renders = 0;
        QueueScreenshot(temp / c.file, c.superSize);
        LogCapture log;
        UpdateCaptureScreenshot();
        EXPECT_NE(std::string::npos, log.Stop().find(c.message)) << c.file;
        EXPECT_FALSE(IsScreenshotQueued());
        EXPECT_FALSE(IsFileCreated(temp / c.file)) << c.file;
    }
    // The oversized shot was refused before rendering anything.
    EXPECT_EQ(0, scene.renders);
}

TEST(ScreenshotMemory, OversizedFactorsAreRefused)
{
    const uint64_t gigabyte = 1ull << 30;
    // The third case offers 1024 gigabytes, so memory cannot be why it is refused: 32768 x 32768
    // pixels at 4 bytes make 2^32 bytes. In the fourth, 15360 x 8640 pixels at 4 bytes make
    // 530841600, just under half a gigabyte (536870912), so the refusal relies on more than that
    // one image being counted. An empty window is refused although it needs no memory.
    struct Case
    {
        int width, height, superSize;
        uint64_t memory;
        bool fits;
    } cases[] = {
        {100, 50, 2, gigabyte, true},
        {1920, 1080, 4, 16 * gigabyte, true},
        {2048, 2048, 16, 1024 * gigabyte, false}, // beyond what an image can address
        {1920, 1080, 8, gigabyte, false},         // more than half the memory
        {0, 50, 2, gigabyte, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.fits, SuperSizeScreenshotFits(c.width, c.height, c.superSize, c.memory))
            << c.width << "x" << c.height << " x" << c.superSize;
}

TEST_F(Screenshot, ImmediateCaptureIsOffsetByTheWindowOrigin)
{
    // Written at once, without UpdateCaptureScreenshot. The window starts at (3, 4), so the
    // requested corner (10, 20) is read at (13, 24) while the size stays the same.
    CaptureScreenshotImmediate(temp / "now.png", 10, 20, 30, 40);
    ASSERT_EQ(1u, scene.reads.size());
    EXPECT_EQ(Rectf(13, 24, 30, 40), scene.reads[0]);
    DecodedPNG png;
    ASSERT_TRUE(DecodePNG(temp / "now.png", png));
    EXPECT_EQ(30, png.width);
    EXPECT_EQ(40, png.height);
}
} // namespace
