#include "Runtime/Graphics/Sprites/PolygonTessellator.h"

#include <GL/glu.h>

#include <deque>

namespace
{
// One input or combined point; its address is what the tessellator hands back.
struct TessPoint
{
    GLdouble coords[3];
    int index = -1; // output vertex index, assigned on first use
};

struct TessState
{
    std::vector<TessPoint> points; // sized once: the tessellator keeps their addresses
    std::deque<TessPoint> combined; // the few it adds, at stable addresses
    TessellatedPolygon* out = nullptr;
    bool failed = false;
};

void GLAPIENTRY OnBegin(GLenum, void*) {}
// Registered only so that every primitive arrives as GL_TRIANGLES.
void GLAPIENTRY OnEdgeFlag(GLboolean, void*) {}
void GLAPIENTRY OnEnd(void*) {}

void GLAPIENTRY OnVertex(void* vertexData, void* userData)
{
    TessState& state = *static_cast<TessState*>(userData);
    TessPoint& point = *static_cast<TessPoint*>(vertexData);
    if (point.index < 0)
    {
        point.index = int(state.out->vertices.size());
        state.out->vertices.push_back(Vector2f(float(point.coords[0]), float(point.coords[1])));
    }
    state.out->elements.push_back(point.index);
}

void GLAPIENTRY OnCombine(GLdouble coords[3], void*[4], GLfloat[4], void** outData, void* userData)
{
    TessState& state = *static_cast<TessState*>(userData);
    TessPoint& point = state.combined.emplace_back();
    point.coords[0] = coords[0];
    point.coords[1] = coords[1];
    point.coords[2] = 0.0;
    *outData = &point;
}

void GLAPIENTRY OnError(GLenum, void* userData)
{
    static_cast<TessState*>(userData)->failed = true;
}

typedef void(GLAPIENTRY* TessCallback)();

// One tessellator per thread, kept between calls: making one is a large
// allocation, which also makes the C heap merge the many small blocks the
// previous call freed; for small outlines that costs more than the sweep.
// Every property and callback is set again on each call.
class ThreadTessellator
{
public:
    ~ThreadTessellator()
    {
        if (m_Tess != nullptr)
            gluDeleteTess(m_Tess);
    }
    GLUtesselator* Get()
    {
        if (m_Tess == nullptr)
            m_Tess = gluNewTess();
        return m_Tess;
    }

private:
    GLUtesselator* m_Tess = nullptr;
};
} // namespace

bool TessellateContours(const std::vector<std::vector<Vector2f>>& contours, TessellatedPolygon& out,
                        TessWinding winding)
{
    out.vertices.clear();
    out.elements.clear();
    thread_local ThreadTessellator tessellator;
    GLUtesselator* tess = tessellator.Get();
    if (tess == nullptr)
        return false;
    TessState state;
    state.out = &out;
    size_t pointCount = 0;
    for (const std::vector<Vector2f>& contour : contours)
        pointCount += contour.size();
    state.points.reserve(pointCount);
    // n points and h holes make n + 2h - 2 triangles; added points a few more.
    out.vertices.reserve(pointCount);
    out.elements.reserve(3 * (pointCount + 2 * contours.size()));
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<TessCallback>(&OnBegin));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<TessCallback>(&OnEdgeFlag));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<TessCallback>(&OnVertex));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<TessCallback>(&OnEnd));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<TessCallback>(&OnCombine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<TessCallback>(&OnError));
    gluTessProperty(tess, GLU_TESS_WINDING_RULE,
                    winding == TessWinding::kOdd ? GLU_TESS_WINDING_ODD : GLU_TESS_WINDING_NONZERO);
    gluTessNormal(tess, 0.0, 0.0, 1.0);

    gluTessBeginPolygon(tess, &state);
    for (const std::vector<Vector2f>& contour : contours)
    {
        if (contour.empty())
            continue;
        gluTessBeginContour(tess);
        for (const Vector2f& p : contour)
        {
            TessPoint& point = state.points.emplace_back();
            point.coords[0] = p.x;
            point.coords[1] = p.y;
            point.coords[2] = 0.0;
            gluTessVertex(tess, point.coords, &point);
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);

    if (state.failed || out.elements.size() % 3 != 0)
    {
        out.vertices.clear();
        out.elements.clear();
        return false;
    }
    return true;
}
