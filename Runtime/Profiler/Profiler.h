#pragma once
// Profiler samples: the one profiler header every subsystem includes.
//
// A sample site is a static ProfilerInformation (constant-initialised, so it
// is valid in any static initialiser); the work is bracketed with
// profiler_begin(&site, object) and profiler_end(). Each recording thread has
// its own recorder (TovixProfilerPerThread); on a thread without one, or while
// the recorder is not recording, both calls cost one thread-local read and a
// branch. In this player only the main thread has a recorder.
//
//   static ProfilerInformation gPhysicsSimulate("Physics.Simulate", kProfilerPhysics);
//   profiler_begin(&gPhysicsSimulate, nullptr);
//   ...
//   profiler_end();
#include <atomic>
#include <cstdint>

class Object;

// Written into the frame stream: the values are stored.
enum ProfilerGroup : uint16_t
{
    kProfilerRender = 0,
    kProfilerScripts = 1,
    kProfilerGUI = 2,
    kProfilerPhysics = 3,
    kProfilerAnimation = 4,
    kProfilerAI = 5,
    kProfilerAudio = 6,
    kProfilerParticles = 7,
    kProfilerNetwork = 8,
    kProfilerLoading = 9,
    kProfilerOther = 10,
    kProfilerGC = 11,
    kProfilerVSync = 12,
    kProfilerOverhead = 13,
    kProfilerPlayerLoop = 14
};

// Bit set.
enum ProfilerMode : uint32_t
{
    kProfilerEnabled = 1,
    kProfilerGame = 2,
    kProfilerDeepScripts = 4
};

// One sample site. The name text must outlive the record.
struct ProfilerInformation
{
    enum { kFlagNone = 0, kFlagScriptMethod = 1 };

    constexpr ProfilerInformation(const char* name_, uint16_t group_, bool warning_ = false)
        : name(name_), group(group_), flags(kFlagNone), warning(warning_)
    {
    }

    const char* name;
    uint16_t group;
    uint8_t flags;
    // The site marks a known performance pitfall: its samples are listed in
    // the frame's warning list.
    bool warning;
};

// The part of a recorder the inline checks read (see TovixProfilerPerThread).
struct ProfilerRecorderState
{
    // Samples are taken only while set. Changed by the recorder's own thread
    // or, for main-thread recorders, by the profiler's frame code.
    std::atomic<bool> m_Recording{false};
};

namespace profiler_detail
{
// The calling thread's recorder, or null. A plain thread-local pointer, so
// that reading it never goes through an initialisation wrapper.
extern __thread ProfilerRecorderState* t_Recorder;
void BeginSampleSlow(const ProfilerInformation* information, const Object* object);
void EndSampleSlow();
}

inline void profiler_begin(const ProfilerInformation* information, const Object* object)
{
    ProfilerRecorderState* recorder = profiler_detail::t_Recorder;
    if (recorder != nullptr && recorder->m_Recording.load(std::memory_order_relaxed))
        profiler_detail::BeginSampleSlow(information, object);
}

inline void profiler_end()
{
    ProfilerRecorderState* recorder = profiler_detail::t_Recorder;
    if (recorder != nullptr && recorder->m_Recording.load(std::memory_order_relaxed))
        profiler_detail::EndSampleSlow();
}

// Brackets the enclosing scope in one sample.
class ProfilerScope
{
public:
    explicit ProfilerScope(const ProfilerInformation& information, const Object* object = nullptr)
    {
        profiler_begin(&information, object);
    }
    ~ProfilerScope() { profiler_end(); }
    ProfilerScope(const ProfilerScope&) = delete;
    ProfilerScope& operator=(const ProfilerScope&) = delete;
};

// For code that may run on any thread (object registration, the persistent
// manager): the same, since every recorder is reached through its own thread.
inline void profiler_begin_thread_safe(const ProfilerInformation* information, const Object* object)
{
    profiler_begin(information, object);
}
inline void profiler_end_thread_safe()
{
    profiler_end();
}

// A GPU timer sample at this point of the frame.
void gpu_time_sample();

// Threads the engine starts call these on entry and exit. Initialising does
// nothing in this player (only the main thread records); clean-up releases a
// recorder the thread may have.
void profiler_initialize_thread(const char* threadName, bool separateThread);
void profiler_cleanup_thread();

// Frames and activity on the main thread; nothing without a profiler.
void profiler_begin_frame();
void profiler_end_frame();
void profiler_start_mode(ProfilerMode mode);
void profiler_end_mode(ProfilerMode mode);

// Threads whose recorders drive their own frames (render thread, job workers).
void profiler_set_active_seperate_thread(bool active);
void profiler_begin_frame_seperate_thread(ProfilerMode mode);
void profiler_disable_sampling_seperate_thread();
void profiler_end_frame_seperate_thread(int endValue);
