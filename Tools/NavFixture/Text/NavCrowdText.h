#pragma once
// A crowd scenario in neutral text: agent settings, the frame step and count,
// and every agent's start and target, so that two crowds run the same walk;
// and the arrival measure both sides report.
#include <string>
#include <vector>

struct NavCrowdAgentTrip
{
    float start[3] = {0, 0, 0};
    float target[3] = {0, 0, 0};
};

struct NavCrowdScenario
{
    float radius = 0.4f, height = 2.0f, maxAcceleration = 8.0f, maxSpeed = 3.5f;
    float dt = 1.0f / 60.0f;
    int frames = 1800;
    std::vector<NavCrowdAgentTrip> agents;
};

bool WriteNavCrowdScenarioFile(const std::string& path, const NavCrowdScenario& scenario);
// False with a message naming what did not parse; at most 65535 agents.
bool ReadNavCrowdScenarioFile(const std::string& path, NavCrowdScenario& scenario, std::string& error);

// First arrival of every agent within a horizontal distance of its target,
// and its travel time: from the first frame it has left its start (so that
// how long each crowd makes an agent wait for its path does not count).
class NavArrivalTracker
{
public:
    explicit NavArrivalTracker(const NavCrowdScenario& scenario, float within = 0.1f);
    void Record(int agent, const float* position, int frame);
    // Agents within reach at the last recorded frame.
    int ArrivedNow() const;
    int ArrivedEver() const;
    // Mean seconds from leaving the start to the first arrival, over the
    // agents that arrived.
    double MeanArrivalSeconds() const;
    // "arrived-now N arrived-ever N mean-arrival S"
    std::string Format() const;

private:
    const NavCrowdScenario& m_Scenario;
    float m_WithinSqr;
    std::vector<int> m_FirstFrame;
    std::vector<int> m_LeftFrame;
    std::vector<char> m_Now;
};

// Parses the text of Format; false when it does not match.
bool ParseNavArrival(const std::string& text, int& arrivedNow, int& arrivedEver, double& meanSeconds);
