// Counting wrappers for the GL 1.x calls of the state cache (linked with
// --wrap), and for the extension pointers it uses.
#include "Runtime/GfxDevice/opengl/Tests/StateCache/GLCallCounter.h"

#include "Runtime/GfxDevice/opengl/GLExtensions.h"

#include <map>
#include <vector>
#include <string>

// Keyed by the GL function name as text. An entry appears with the first call after a reset, and
// the map's ordering makes the summary come out sorted by name.
static std::map<std::string, int> gCalls;
static std::vector<int> gDrawElementCounts;
// Offset and length pairs in call order, stored before the driver is called, so a map request the
// driver refuses is listed too.
static std::vector<GLBufferRangeCall> gMappedRanges;
static std::vector<GLBufferRangeCall> gFlushedRanges;

static void Count(const char* name)
{
    // operator[] creates a missing entry with value 0, so the first call of a function ends up as
    // 1.
    ++gCalls[name];
}

// Empties the records but leaves the wrappers installed; counting goes on with the next call.
void ResetGLCallCounts()
{
    gCalls.clear();
    gDrawElementCounts.clear();
    gMappedRanges.clear();
    gFlushedRanges.clear();
}

int GLCallCount(const char* name)
{
    // find() rather than operator[] keeps a query from adding an entry. A name that has no counter
    // also gives 0, so an expected 0 means something only for the exact text passed to Count,
    // suffix included, as in "glBlendFuncSeparateEXT".
    auto it = gCalls.find(name);
    return it == gCalls.end() ? 0 : it->second;
}

// Sums the counted functions alone. GL calls without a wrapper here, such as glGetFloatv or
// glIsEnabled, never change the total, so tests can query GL freely between checks.
int GLCallTotal()
{
    int total = 0;
    for (const auto& entry : gCalls)
        total += entry.second;
    return total;
}

std::string GLCallSummary()
{
    std::string text;
    for (const auto& entry : gCalls)
        text += entry.first + " x" + std::to_string(entry.second) + " ";
    return text;
}

// With the linker's --wrap=glEnable, references to glEnable go to __wrap_glEnable, and
// __real_glEnable resolves to the library's function. A new entry therefore needs both a line here
// and the linker option. The body returns nothing, so the macro fits void functions only.
#define WRAP(name, params, args)                \
    extern "C" void __real_##name params;       \
    extern "C" void __wrap_##name params        \
    {                                           \
        Count(#name);                           \
        __real_##name args;                     \
    }

WRAP(glEnable, (GLenum a), (a))
WRAP(glDisable, (GLenum a), (a))
WRAP(glBlendFunc, (GLenum a, GLenum b), (a, b))
WRAP(glColorMask, (GLboolean a, GLboolean b, GLboolean c, GLboolean d), (a, b, c, d))
WRAP(glAlphaFunc, (GLenum a, GLclampf b), (a, b))
WRAP(glDepthFunc, (GLenum a), (a))
WRAP(glDepthMask, (GLboolean a), (a))
WRAP(glCullFace, (GLenum a), (a))
WRAP(glPolygonOffset, (GLfloat a, GLfloat b), (a, b))
WRAP(glStencilFunc, (GLenum a, GLint b, GLuint c), (a, b, c))
WRAP(glStencilOp, (GLenum a, GLenum b, GLenum c), (a, b, c))
WRAP(glStencilMask, (GLuint a), (a))
WRAP(glFrontFace, (GLenum a), (a))
WRAP(glPolygonMode, (GLenum a, GLenum b), (a, b))
WRAP(glScissor, (GLint a, GLint b, GLsizei c, GLsizei d), (a, b, c, d))
WRAP(glViewport, (GLint a, GLint b, GLsizei c, GLsizei d), (a, b, c, d))
WRAP(glClear, (GLbitfield a), (a))
WRAP(glClearColor, (GLclampf a, GLclampf b, GLclampf c, GLclampf d), (a, b, c, d))
WRAP(glClearDepth, (GLclampd a), (a))
WRAP(glClearStencil, (GLint a), (a))
WRAP(glMaterialfv, (GLenum a, GLenum b, const GLfloat* c), (a, b, c))
WRAP(glMaterialf, (GLenum a, GLenum b, GLfloat c), (a, b, c))
WRAP(glFogf, (GLenum a, GLfloat b), (a, b))
WRAP(glTexEnvi, (GLenum a, GLenum b, GLint c), (a, b, c))
WRAP(glTexEnvf, (GLenum a, GLenum b, GLfloat c), (a, b, c))
WRAP(glTexEnvfv, (GLenum a, GLenum b, const GLfloat* c), (a, b, c))

static PFNGLBLENDFUNCSEPARATEEXTPROC gBlendFuncSeparate;
// The saved driver entry points are file statics because the lambdas below capture nothing: only a
// captureless lambda converts to the plain function pointer type these variables have.
static PFNGLBLENDEQUATIONSEPARATEEXTPROC gBlendEquationSeparate;
static PFNGLBLENDEQUATIONPROC gBlendEquation;
static PFNGLSTENCILFUNCSEPARATEPROC gStencilFuncSeparate;
static PFNGLSTENCILOPSEPARATEPROC gStencilOpSeparate;
static PFNGLMAPBUFFERRANGEPROC gMapBufferRange;
static PFNGLFLUSHMAPPEDBUFFERRANGEPROC gFlushMappedBufferRange;

// Returns the live vector, not a copy: later map calls extend it and a reset empties it.
const std::vector<GLBufferRangeCall>& GLMappedRanges()
{
    return gMappedRanges;
}

const std::vector<GLBufferRangeCall>& GLFlushedRanges()
{
    return gFlushedRanges;
}

void CountExtensionCalls()
{
    // A saved pointer doubles as the "already installed" mark. Installing twice would save the
    // counting lambda as the driver's function, and the lambda would then call itself without end.
    if (gBlendFuncSeparate != nullptr)
        return;
    gBlendFuncSeparate = TOVIXGL_glBlendFuncSeparateEXT;
    gBlendEquationSeparate = TOVIXGL_glBlendEquationSeparateEXT;
    gBlendEquation = TOVIXGL_glBlendEquation;
    gStencilFuncSeparate = TOVIXGL_glStencilFuncSeparate;
    gStencilOpSeparate = TOVIXGL_glStencilOpSeparate;
    gMapBufferRange = TOVIXGL_glMapBufferRange;
    gFlushMappedBufferRange = TOVIXGL_glFlushMappedBufferRange;
    // The two buffer range functions are replaced only if they were loaded. Otherwise the pointer
    // stays null, rather than becoming a non-null wrapper with nothing behind it.
    if (gMapBufferRange != nullptr)
        TOVIXGL_glMapBufferRange = [](GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access) {
            Count("glMapBufferRange");
            gMappedRanges.push_back({long(offset), long(length)});
            return gMapBufferRange(target, offset, length, access);
        };
    // Checked apart from the map function, so either one can be missing without affecting the
    // other.
    if (gFlushMappedBufferRange != nullptr)
        TOVIXGL_glFlushMappedBufferRange = [](GLenum target, GLintptr offset, GLsizeiptr length) {
            Count("glFlushMappedBufferRange");
            gFlushedRanges.push_back({long(offset), long(length)});
            gFlushMappedBufferRange(target, offset, length);
        };
    TOVIXGL_glBlendFuncSeparateEXT = [](GLenum a, GLenum b, GLenum c, GLenum d) {
        Count("glBlendFuncSeparateEXT");
        gBlendFuncSeparate(a, b, c, d);
    };
    TOVIXGL_glBlendEquationSeparateEXT = [](GLenum a, GLenum b) {
        Count("glBlendEquationSeparateEXT");
        gBlendEquationSeparate(a, b);
    };
    TOVIXGL_glBlendEquation = [](GLenum a) {
        Count("glBlendEquation");
        gBlendEquation(a);
    };
    TOVIXGL_glStencilFuncSeparate = [](GLenum a, GLenum b, GLint c, GLuint d) {
        Count("glStencilFuncSeparate");
        gStencilFuncSeparate(a, b, c, d);
    };
    TOVIXGL_glStencilOpSeparate = [](GLenum a, GLenum b, GLenum c, GLenum d) {
        Count("glStencilOpSeparate");
        gStencilOpSeparate(a, b, c, d);
    };
}


const std::vector<int>& GLDrawElementsCounts()
{
    return gDrawElementCounts;
}

extern "C" void __real_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices);
// Written out instead of using WRAP because it also stores the index count. A logical draw that is
// split into several GL draws leaves one entry per GL draw, in order.
extern "C" void __wrap_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    Count("glDrawElements");
    gDrawElementCounts.push_back(count);
    __real_glDrawElements(mode, count, type, indices);
}
