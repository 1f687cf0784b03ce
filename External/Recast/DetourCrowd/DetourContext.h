#pragma once
// The timer hooks a caller hands to the crowd's update. The base context
// measures nothing; the navigation manager's profiler context overrides the
// two timer calls. Timers are started and stopped only while enabled.

enum dtTimerLabel
{
    kDtTimerProximityInsert = 4,
    kDtTimerPathFinding = 6
};

class dtContext
{
public:
    virtual ~dtContext() {}

    void enableTimer(bool enabled) { m_timerEnabled = enabled; }
    bool timerEnabled() const { return m_timerEnabled; }
    void startTimer(dtTimerLabel label)
    {
        if (m_timerEnabled)
            doStartTimer(label);
    }
    void stopTimer(dtTimerLabel label)
    {
        if (m_timerEnabled)
            doStopTimer(label);
    }

protected:
    virtual void doStartTimer(dtTimerLabel) {}
    virtual void doStopTimer(dtTimerLabel) {}

private:
    bool m_timerEnabled = true;
};
