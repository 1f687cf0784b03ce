/*
 * Exercises GL contexts on a display without windows: the master, contexts that share its objects,
 * activation, present throttling, error reports and the loading of entry points. A test makes a
 * context with MakeNewContext, activates it, draws, makes the master current again and then
 * destroys the context. Pixels read back show which buffer a clear reached, and the captured
 * console lets a test demand silence or a certain message.
 */
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GLContextEGL.h"
#include "Runtime/GfxDevice/opengl/GLExtensions.h"
#include "Runtime/GfxDevice/opengl/GLWindowSurfaceEGL.h"
#include "Runtime/GfxDevice/opengl/Tests/GLTestContext.h"
#include "Tests/Support/ConsoleLineCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace
{
void ClearTo(float r, float g, float b, float a)
{
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
}

class GLContextTest : public testing::Test
{
protected:
    // Runs after a failed assertion too. The registered hooks are a local of the test, so they
    // must not stay registered once it has returned.
    void TearDown() override { SetGLContextDeviceHooks(nullptr); }

    ConsoleLineCapture console;
};
} // namespace

TEST_F(GLContextTest, MasterClearsToRedAndReadsBack)
{
    REQUIRE_GL_MASTER_CONTEXT();
    ASSERT_TRUE(ActivateMasterContextGL());
    ClearTo(1, 0, 0, 1);
    EXPECT_EQ((std::array<int, 4>{255, 0, 0, 255}), ReadPixel(0, 0));
    // The opposite corner as well, to show that the clear covered the whole framebuffer.
    EXPECT_EQ((std::array<int, 4>{255, 0, 0, 255}), ReadPixel(gMasterFramebufferSize - 1, gMasterFramebufferSize - 1));
    CheckOpenGLError("clear", __FILE__, __LINE__);
    EXPECT_TRUE(console.Empty());
}

TEST_F(GLContextTest, SharedContextSeesMasterObjectsAndDrawsIntoItsOwnBuffer)
{
    REQUIRE_GL_MASTER_CONTEXT();
    ASSERT_TRUE(ActivateMasterContextGL());
    ClearTo(1, 0, 0, 1);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // glGenTextures only reserves a name; the first bind creates the object. Without it
    // glIsTexture would be false in the shared context even when sharing works.
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindTexture(GL_TEXTURE_2D, 0);

    // Starts at -1 so that the 0 written back by MakeNewContext can be told from an untouched
    // variable.
    int antiAlias = -1;
    GraphicsContextHandle shared = MakeNewContext(32, 16, 0, true, false, kDepthFormat24, &antiAlias, false);
    ASSERT_TRUE(shared.IsValid());
    EXPECT_EQ(0, antiAlias);
    // Making it did not leave it current.
    EXPECT_EQ(GetGraphicsContextGL(GetMasterGraphicsContext())->context, GetCurrentGraphicsContext().context);

    ActivateGraphicsContext(shared, true, 0);
    EXPECT_EQ(GL_TRUE, glIsTexture(texture));
    ClearTo(0, 1, 0, 1);
    // The last pixel of the 32 by 16 buffer.
    EXPECT_EQ((std::array<int, 4>{0, 255, 0, 255}), ReadPixel(31, 15));

    ActivateMasterContextGL();
    // Still red: the green clear went into the shared context's own buffer.
    EXPECT_EQ((std::array<int, 4>{255, 0, 0, 255}), ReadPixel(0, 0));
    glDeleteTextures(1, &texture);
    DestroyContextGL(shared);
    EXPECT_FALSE(shared.IsValid());
    EXPECT_TRUE(console.Empty());
}

TEST_F(GLContextTest, DestroyingTheMasterIsRefused)
{
    REQUIRE_GL_MASTER_CONTEXT();
    GraphicsContextHandle master = GetMasterGraphicsContext();
    // A copy, because a successful destroy invalidates the handle passed in. After the refusal it
    // must still equal the master.
    GraphicsContextHandle handle = master;
    DestroyContextGL(handle);
    EXPECT_TRUE(console.Contains("GetMasterGraphicsContext () == contextHandle"));
    EXPECT_EQ(master, handle);
    EXPECT_EQ(master, GetMasterGraphicsContext());
    // Still a working context.
    ASSERT_TRUE(ActivateMasterContextGL());
    ClearTo(0, 0, 1, 1);
    EXPECT_EQ((std::array<int, 4>{0, 0, 255, 255}), ReadPixel(1, 1));
}

TEST_F(GLContextTest, DestroyingTheMainContextLeavesTheMasterMain)
{
    REQUIRE_GL_MASTER_CONTEXT();
    GraphicsContextHandle master = GetMasterGraphicsContext();
    int antiAlias = 0;
    GraphicsContextHandle main = MakeNewContext(8, 8, 0, true, false, kDepthFormat16, &antiAlias, false);
    ASSERT_TRUE(main.IsValid());
    SetMainGraphicsContext(main);
    ASSERT_TRUE(ActivateMainContextGL());
    // The main context is also the current one here, so both roles have to pass to the master.
    DestroyMainContextGL();
    EXPECT_EQ(master, GetMainGraphicsContext());
    EXPECT_EQ(GetGraphicsContextGL(master)->context, GetCurrentGraphicsContext().context);
    // Again, with the master already main: only keeps it main.
    DestroyMainContextGL();
    EXPECT_EQ(master, GetMainGraphicsContext());
    EXPECT_TRUE(IsMasterGraphicsContextValid());
}

namespace
{
// Count the hook calls; they are global because the hooks are lambdas without captures.
int gUnbinds, gInvalidates, gActiveContexts;
}

TEST_F(GLContextTest, ActivationFlagsChooseTheDeviceSteps)
{
    REQUIRE_GL_MASTER_CONTEXT();
    GLContextDeviceHooks hooks;
    hooks.unbindObjects = [] { ++gUnbinds; };
    hooks.invalidateState = [] { ++gInvalidates; };
    hooks.setActiveContext = [](GraphicsContextHandle) { ++gActiveContexts; };
    SetGLContextDeviceHooks(&hooks);

    struct Case
    {
        int flags;
        bool skipNotification;
        int unbinds, invalidates, notifications;
    };
    // A full activation unbinds twice, invalidates once and notifies once. skipNotification
    // suppresses just the notification, so the last row still unbinds twice. The flush flag has no
    // counter of its own.
    const Case cases[] = {
        {0, false, 2, 1, 1},
        {kActivateSkipInvalidateState | kActivateSkipUnbindObjects, false, 0, 0, 1},
        {kActivateSkipInvalidateState | kActivateSkipUnbindObjects | kActivateSkipFlush, true, 0, 0, 0},
        {kActivateSkipInvalidateState, true, 2, 0, 0},
    };
    for (const Case& c : cases)
    {
        gUnbinds = gInvalidates = gActiveContexts = 0;
        // From the second row on the master is already current, and the steps still run as the
        // flags say.
        ActivateGraphicsContext(GetMasterGraphicsContext(), c.skipNotification, c.flags);
        EXPECT_EQ(c.unbinds, gUnbinds) << c.flags;
        EXPECT_EQ(c.invalidates, gInvalidates) << c.flags;
        EXPECT_EQ(c.notifications, gActiveContexts) << c.flags;
    }
}

TEST_F(GLContextTest, PresentThrottlesWithOneSyncObject)
{
    REQUIRE_GL_MASTER_CONTEXT();
    ActivateMasterContextGL();
    GraphicsContextHandle master = GetMasterGraphicsContext();
    PresentContextGL(master);
    // The first present leaves a fence in sync; the next one waits on it and puts a new one in its
    // place, so at most one is pending per context.
    EXPECT_NE(nullptr, GetGraphicsContextGL(master)->sync);
    PresentContextGL(master); // waits for the first, then fences again
    EXPECT_NE(nullptr, GetGraphicsContextGL(master)->sync);
    PresentContextGL(GraphicsContextHandle()); // nothing to show
    CleanupPresentSync(GetGraphicsContextGL(master));
    EXPECT_EQ(nullptr, GetGraphicsContextGL(master)->sync);
    CleanupPresentSync(nullptr);
    // After the presents the master's own framebuffer must be the bound one, since that is where
    // later drawing goes.
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
    EXPECT_EQ(GLint(GetGraphicsContextGL(master)->framebuffer), framebuffer);
}

TEST_F(GLContextTest, WithoutAWindowSystemContextsDrawIntoTheirOwnBuffersAndNeverLoseThePresent)
{
    REQUIRE_GL_MASTER_CONTEXT();
    EXPECT_FALSE(IsWindowSystemDisplayEGL());
    // No window can be shown in from the surfaceless display.
    GLPresentWindow window;
    window.nativeWindow = 1;
    EXPECT_FALSE(SetPresentWindowEGL(&window));
    EXPECT_FALSE(HasPresentWindowEGL());
    EXPECT_TRUE(console.Contains("not on its window system"));

    int antiAlias = 0;
    // The last argument is true here, unlike in the other tests; without a window system the
    // context still gets a framebuffer of its own and does not present to a window.
    GraphicsContextHandle context = MakeNewContext(32, 16, 0, true, false, kDepthFormat24, &antiAlias, true);
    ASSERT_TRUE(context.IsValid());
    GraphicsContextGL* ctx = GetGraphicsContextGL(context);
    EXPECT_FALSE(ctx->presentsToWindow);
    EXPECT_NE(0u, ctx->framebuffer);
    // The device's limit of 4, and nothing else, bounds the interval kept.
    const int cases[][2] = {{0, 0}, {1, 1}, {2, 2}, {10, 4}, {-3, 0}};
    for (const auto& c : cases)
    {
        SetSyncToVBL(context, c[0]);
        EXPECT_EQ(c[1], ctx->swapInterval) << c[0];
    }
    SetSyncToVBL(GraphicsContextHandle(), 2); // the null handle changes nothing

    ActivateGraphicsContext(context, true, 0);
    PresentContextGL(context);
    // With no window there is no present to lose, and restoring it reports success at once.
    EXPECT_FALSE(IsPresentLostGL());
    EXPECT_TRUE(RestorePresentGL());
    ActivateMasterContextGL();
    DestroyContextGL(context);
}

TEST_F(GLContextTest, CheckOpenGLErrorReportsPendingErrors)
{
    REQUIRE_GL_MASTER_CONTEXT();
    ActivateMasterContextGL();
    // With no error pending nothing is printed, and a null label is accepted.
    CheckOpenGLError(nullptr, __FILE__, __LINE__);
    EXPECT_TRUE(console.Empty());

    // GL ignores the call and records an error, which stays pending until somebody asks for it.
    glEnable(0xFFFF); // not an enable cap
    CheckOpenGLError("setup", __FILE__, __LINE__);
    ASSERT_EQ(1u, console.Count());
    EXPECT_TRUE(console.Contains("setup: invalid enumerant")) << console.Lines()[0];
    // CheckOpenGLError must have taken the error off, or the next check would report it again at
    // the wrong place.
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(GLContextTest, EntryPointsLoadByNameAndSurviveCleanup)
{
    REQUIRE_GL_MASTER_CONTEXT();
    InitGLExtensions();
    EXPECT_NE(nullptr, gBundleRefOpenGL);
    EXPECT_NE(nullptr, TOVIXGL_glActiveTextureARB);
    EXPECT_NE(nullptr, TOVIXGL_glBindFramebufferEXT);
    EXPECT_NE(nullptr, TOVIXGL_glMapBufferRange);
    EXPECT_NE(nullptr, TOVIXGL_glGetInternalformativ);
    EXPECT_EQ(nullptr, GLGetProcAddress(nullptr));
    auto bind = TOVIXGL_glBindFramebufferEXT;
    // Cleanup drops the library reference but leaves the loaded pointers in place, so bind stays
    // equal; loading again must find the same address.
    CleanupGLExtensions();
    EXPECT_EQ(nullptr, gBundleRefOpenGL);
    EXPECT_EQ(bind, TOVIXGL_glBindFramebufferEXT);
    InitGLExtensions();
    EXPECT_EQ(bind, TOVIXGL_glBindFramebufferEXT);
}
