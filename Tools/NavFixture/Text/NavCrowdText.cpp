/*
 * Saves and loads a crowd scenario as whitespace-separated text, and measures how well a run of it
 * brings the agents to their targets. Record takes one agent position per call and updates that
 * agent's state; the counts, the mean and Format are worked out from this state on demand, and
 * ParseNavArrival turns the formatted line back into numbers. Distances are measured in x and z
 * only.
 */
#include "Tools/NavFixture/Text/NavCrowdText.h"

#include <cstdio>
#include <fstream>
#include <sstream>

bool WriteNavCrowdScenarioFile(const std::string& path, const NavCrowdScenario& scenario)
{
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr)
        return false;
    // Nine significant digits bring a float back unchanged. The agent count comes last and tells
    // the reader how many agent lines follow.
    std::fprintf(file, "crowd %.9g %.9g %.9g %.9g %.9g %d %zu\n", scenario.radius, scenario.height,
                 scenario.maxAcceleration, scenario.maxSpeed, scenario.dt, scenario.frames, scenario.agents.size());
    for (const NavCrowdAgentTrip& agent : scenario.agents)
        std::fprintf(file, "agent %.9g %.9g %.9g %.9g %.9g %.9g\n", agent.start[0], agent.start[1], agent.start[2],
                     agent.target[0], agent.target[1], agent.target[2]);
    // fclose flushes what is still buffered, so a failure to write that part shows up here.
    return std::fclose(file) == 0;
}

bool ReadNavCrowdScenarioFile(const std::string& path, NavCrowdScenario& scenario, std::string& error)
{
    std::ifstream in(path);
    if (!in)
    {
        error = "cannot open " + path;
        return false;
    }
    std::string word;
    long count = 0;
    // The values go straight into scenario, so a rejected header can leave it partly overwritten.
    // Zero frames and zero agents pass, a zero step does not.
    if (!(in >> word >> scenario.radius >> scenario.height >> scenario.maxAcceleration >> scenario.maxSpeed >>
          scenario.dt >> scenario.frames >> count) ||
        word != "crowd" || count < 0 || count > 65535 || scenario.frames < 0 || !(scenario.dt > 0))
    {
        error = "bad crowd header";
        return false;
    }
    scenario.agents.assign(size_t(count), NavCrowdAgentTrip());
    for (NavCrowdAgentTrip& agent : scenario.agents)
        if (!(in >> word >> agent.start[0] >> agent.start[1] >> agent.start[2] >> agent.target[0] >>
              agent.target[1] >> agent.target[2]) ||
            word != "agent")
        {
            error = "bad agent line";
            return false;
        }
    return true;
}

// Keeps a reference to the scenario, which must outlive the tracker, and sizes the per-agent
// arrays once, so no agents may be added afterwards.
NavArrivalTracker::NavArrivalTracker(const NavCrowdScenario& scenario, float within)
    : m_Scenario(scenario), m_WithinSqr(within * within), m_FirstFrame(scenario.agents.size(), -1),
      m_LeftFrame(scenario.agents.size(), -1),
      m_Now(scenario.agents.size(), 0)
{
}

void NavArrivalTracker::Record(int agent, const float* position, int frame)
{
    const float* start = m_Scenario.agents[size_t(agent)].start;
    const float sx = position[0] - start[0], sz = position[2] - start[2];
    // Only the first move beyond 0.05 counts: 0.06 along x gives 0.0036 > 0.0025. As -1 means not
    // yet, frames must be 0 or more and be recorded in rising order.
    if (m_LeftFrame[size_t(agent)] < 0 && sx * sx + sz * sz > 0.05f * 0.05f)
        m_LeftFrame[size_t(agent)] = frame;
    const float* target = m_Scenario.agents[size_t(agent)].target;
    const float dx = position[0] - target[0], dz = position[2] - target[2];
    const bool within = dx * dx + dz * dz <= m_WithinSqr;
    m_Now[size_t(agent)] = within ? 1 : 0;
    if (within && m_FirstFrame[size_t(agent)] < 0)
        m_FirstFrame[size_t(agent)] = frame;
}

int NavArrivalTracker::ArrivedNow() const
{
    int n = 0;
    for (char now : m_Now)
        n += now;
    return n;
}

int NavArrivalTracker::ArrivedEver() const
{
    int n = 0;
    for (int frame : m_FirstFrame)
        n += frame >= 0 ? 1 : 0;
    return n;
}

double NavArrivalTracker::MeanArrivalSeconds() const
{
    double sum = 0;
    int n = 0;
    for (size_t i = 0; i < m_FirstFrame.size(); ++i)
        if (m_FirstFrame[i] >= 0)
        {
            // Both end frames count: leaving at 10 and arriving at 69 is 60 frames, one second at
            // a step of 1/60. An agent that arrived without leaving its start counts as one frame.
            const int left = m_LeftFrame[i] >= 0 ? m_LeftFrame[i] : m_FirstFrame[i];
            sum += double(m_FirstFrame[i] - left + 1) * double(m_Scenario.dt);
            n++;
        }
    return n > 0 ? sum / n : 0.0;
}

std::string NavArrivalTracker::Format() const
{
    char text[128];
    std::snprintf(text, sizeof(text), "arrived-now %d arrived-ever %d mean-arrival %.6f", ArrivedNow(), ArrivedEver(),
                  MeanArrivalSeconds());
    return text;
}

bool ParseNavArrival(const std::string& text, int& arrivedNow, int& arrivedEver, double& meanSeconds)
{
    // Some outputs may already be written when this returns false.
    return std::sscanf(text.c_str(), "arrived-now %d arrived-ever %d mean-arrival %lf", &arrivedNow, &arrivedEver,
                       &meanSeconds) == 3;
}
