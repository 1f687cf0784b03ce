#pragma once
// The scene file and the query workloads that bench_box2d and its peer
// program share. Plain floats only: the peer program includes the other
// solver's headers, which define the same b2 names as ours, so nothing of
// our solver may appear here.
//
// Scene file, one item a line:
//   tovix-box2d-scene 1
//   edge x1 y1 x2 y2            static
//   ground hx hy x y angle      static box
//   box hx hy x y angle         dynamic
//   circle radius x y           dynamic
//   chain links x y             links boxes of 1 x 0.25 hanging to the right
//                               from a static point at (x, y), each hinged to
//                               the one before
//   bullet radius x y vx vy     dynamic circle flagged as a bullet, moving
// Lines starting with # are comments.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <time.h>
#include <vector>

namespace Box2DBench
{
struct SceneEdge
{
    float x1, y1, x2, y2;
};

struct SceneBox
{
    float hx, hy, x, y, angle;
};

struct SceneCircle
{
    float radius, x, y;
};

struct SceneChain
{
    int links;
    float x, y;
};

struct SceneBullet
{
    float radius, x, y, vx, vy;
};

// The chain's links: half-sizes, and the centre of link i is x + i + 0.5.
const float kChainLinkHalfWidth = 0.5f;
const float kChainLinkHalfHeight = 0.125f;

struct Scene
{
    std::vector<SceneEdge> edges;
    std::vector<SceneBox> grounds;
    std::vector<SceneBox> boxes;
    std::vector<SceneCircle> circles;
    std::vector<SceneChain> chains;
    std::vector<SceneBullet> bullets;
    float lowerX = 0, lowerY = 0, upperX = 0, upperY = 0; // the dynamic bodies' extent
    bool hasExtent = false;

    size_t DynamicCount() const
    {
        size_t count = boxes.size() + circles.size() + bullets.size();
        for (const SceneChain& chain : chains)
            count += size_t(chain.links);
        return count;
    }

    // Grows the dynamic bodies' extent by the item just added.
    void Extend(float x, float y, float reach)
    {
        bool first = !hasExtent;
        hasExtent = true;
        if (first || x - reach < lowerX)
            lowerX = x - reach;
        if (first || y - reach < lowerY)
            lowerY = y - reach;
        if (first || x + reach > upperX)
            upperX = x + reach;
        if (first || y + reach > upperY)
            upperY = y + reach;
    }
};

inline bool ReadScene(const char* path, Scene* scene, std::string* error)
{
    FILE* file = fopen(path, "r");
    if (!file)
    {
        *error = std::string("cannot open ") + path;
        return false;
    }
    char line[256];
    int lineNumber = 0;
    bool headerSeen = false;
    while (fgets(line, sizeof(line), file))
    {
        ++lineNumber;
        if (line[0] == '#' || line[0] == '\n')
            continue;
        int version = 0;
        SceneEdge edge;
        SceneBox box;
        SceneCircle circle;
        SceneChain chain;
        SceneBullet bullet;
        if (!headerSeen)
        {
            if (sscanf(line, "tovix-box2d-scene %d", &version) != 1 || version != 1)
                break;
            headerSeen = true;
        }
        else if (sscanf(line, "edge %f %f %f %f", &edge.x1, &edge.y1, &edge.x2, &edge.y2) == 4)
        {
            scene->edges.push_back(edge);
        }
        else if (sscanf(line, "ground %f %f %f %f %f", &box.hx, &box.hy, &box.x, &box.y, &box.angle) == 5)
        {
            scene->grounds.push_back(box);
        }
        else if (sscanf(line, "box %f %f %f %f %f", &box.hx, &box.hy, &box.x, &box.y, &box.angle) == 5)
        {
            scene->boxes.push_back(box);
            scene->Extend(box.x, box.y, box.hx + box.hy); // enough for any angle
        }
        else if (sscanf(line, "circle %f %f %f", &circle.radius, &circle.x, &circle.y) == 3)
        {
            scene->circles.push_back(circle);
            scene->Extend(circle.x, circle.y, circle.radius);
        }
        else if (sscanf(line, "chain %d %f %f", &chain.links, &chain.x, &chain.y) == 3 && chain.links > 0 &&
                 chain.links <= 10000)
        {
            scene->chains.push_back(chain);
            float length = float(chain.links);
            scene->Extend(chain.x + 0.5f * length, chain.y, length);
        }
        else if (sscanf(line, "bullet %f %f %f %f %f", &bullet.radius, &bullet.x, &bullet.y, &bullet.vx, &bullet.vy) ==
                 5)
        {
            scene->bullets.push_back(bullet);
            scene->Extend(bullet.x, bullet.y, bullet.radius);
        }
        else
        {
            fclose(file);
            *error = std::string(path) + ": line " + std::to_string(lineNumber) + " is not a scene item";
            return false;
        }
    }
    fclose(file);
    if (!headerSeen || scene->DynamicCount() == 0)
    {
        *error = std::string(path) + ": not a scene file, or no bodies";
        return false;
    }
    return true;
}

// The same numbers in both programs, whatever their standard libraries.
class Xorshift
{
public:
    explicit Xorshift(uint32_t seed) : m_state(seed ? seed : 1) {}
    float Uniform(float low, float high)
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return low + (high - low) * float(m_state >> 8) * (1.0f / 16777216.0f);
    }

private:
    uint32_t m_state;
};

const int kRayCount = 20000;
const int kQueryCount = 20000;

struct Segment
{
    float x1, y1, x2, y2;
};

// Rays between random points of the scene's extent (grown by 5 on each side).
inline std::vector<Segment> MakeRays(const Scene& scene)
{
    Xorshift random(0x2D2D);
    std::vector<Segment> rays;
    for (int i = 0; i < kRayCount; ++i)
    {
        Segment s;
        s.x1 = random.Uniform(scene.lowerX - 5, scene.upperX + 5);
        s.y1 = random.Uniform(scene.lowerY - 5, scene.upperY + 5);
        s.x2 = random.Uniform(scene.lowerX - 5, scene.upperX + 5);
        s.y2 = random.Uniform(scene.lowerY - 5, scene.upperY + 5);
        rays.push_back(s);
    }
    return rays;
}

// 2 x 2 boxes (lower and upper corners) centred in the scene's extent.
inline std::vector<Segment> MakeQueryBoxes(const Scene& scene)
{
    Xorshift random(0xB0C5);
    std::vector<Segment> boxes;
    for (int i = 0; i < kQueryCount; ++i)
    {
        float x = random.Uniform(scene.lowerX, scene.upperX);
        float y = random.Uniform(scene.lowerY, scene.upperY);
        boxes.push_back({x - 1, y - 1, x + 1, y + 1});
    }
    return boxes;
}

inline int64_t NowNanoseconds()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// What one batch of a workload reports: the time of the fastest batch and a
// result both programs must agree on (hits or boxes found).
struct BatchResult
{
    int64_t nanoseconds;
    int64_t found;
};

// The command-line form both programs accept for a bare run of one workload
// (for callgrind): --run raycast|query [--batches N] [--scene FILE].
struct BareRun
{
    std::string workload;
    std::string scene;
    int batches = 1;
};

inline bool ParseBareRun(int argc, char** argv, BareRun* run)
{
    for (int i = 1; i + 1 < argc; ++i)
    {
        if (strcmp(argv[i], "--run") == 0)
            run->workload = argv[++i];
        else if (strcmp(argv[i], "--batches") == 0)
            run->batches = atoi(argv[++i]);
        else if (strcmp(argv[i], "--scene") == 0)
            run->scene = argv[++i];
    }
    if (run->batches < 1)
        run->batches = 1;
    return !run->workload.empty();
}

inline void PrintBatchLine(const char* workload, const BatchResult& result)
{
    printf("%s %lld %lld\n", workload, static_cast<long long>(result.nanoseconds), static_cast<long long>(result.found));
}
}
