// State machines: condition tests, transition search and interruption, jumps,
// consumed triggers and state time, scripted frame by frame.

#include "Runtime/kinemar/animation/ClipSlot.h"
#include "Runtime/kinemar/generic/crc32.h"
#include "Runtime/kinemar/memory/KinemarAllocator.h"
#include "Runtime/kinemar/statemachine/StateMachine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace kinemar;
using namespace kinemar::statemachine;

namespace
{
// A parameter and the conditions that read it meet only through this hash: the constructor stores
// it as the parameter's m_ID and a condition carries it as its key, so both sides need the same
// string.
const std::uint32_t kSpeed = processCRC32("Speed");
const std::uint32_t kCount = processCRC32("Count");
const std::uint32_t kFlag = processCRC32("Flag");
const std::uint32_t kJump = processCRC32("Jump");
const float kFrame = 1.0f / 60.0f;

// Every clip is one second long.
float OneSecond(const animation::AnimationSet*, std::uint32_t)
{
    // The constant length makes normalized time equal to seconds: at speed 1, a step of 0.25 moves
    // a state by exactly 0.25. The expected times in the tests rest on that.
    return 1.0f;
}

// Rows fill this by position, so the field order matters. Fields that a mode does not use are
// passed as 0.
struct Condition
{
    std::uint32_t mode;
    std::uint32_t key;
    float threshold;
    float exitTime;
};

// A state machine of single-clip states named "S0", "S1", ...; parameters
// Speed (float), Count (int), Flag (bool) and Jump (trigger).
class Machine
{
public:
    Machine()
    {
        // Types and keys are parallel arrays. Values are stored per kind and indexed within the
        // kind: Speed is float 0, Count is int 0, Flag is bool 0, and the trigger Jump shares the
        // bool array as bool 1.
        const std::uint32_t types[] = {kValueFloat, kValueInt, kValueBool, kValueTrigger};
        parameters = CreateValueArrayConstant(types, 4, alloc);
        const std::uint32_t keys[] = {kSpeed, kCount, kFlag, kJump};
        for (int i = 0; i < 4; ++i)
            parameters->m_ValueArray[i].m_ID = keys[i];
        values = CreateValueArray(parameters, alloc);
        // The length function is not tied to this object, and the destructor resets it to null.
        // Destroying one Machine while another is still stepping would take the clip length away
        // from the other.
        animation::SetClipSlotLengthFunction(OneSecond);
    }
    // The run-time objects go before the constant they were created from, and that constant goes
    // before its states, transitions and conditions. Tests that never call Build get here with
    // stateMachine, memory, workspace, output, jump and triggers still null.
    ~Machine()
    {
        animation::SetClipSlotLengthFunction(nullptr);
        DestroyStateMachineOutput(output, alloc);
        DestroyStateMachineWorkspace(workspace, alloc);
        DestroyStateMachineMemory(memory, alloc);
        DestroyStateMachineConstant(stateMachine, alloc);
        for (StateConstant* state : states)
            DestroyStateConstant(state, alloc);
        for (TransitionConstant* transition : transitions)
            DestroyTransitionConstant(transition, alloc);
        for (ConditionConstant* condition : conditions)
            DestroyConditionConstant(condition, alloc);
        for (animation::BlendTreeConstant* tree : trees)
            animation::DestroyBlendTreeConstant(tree, alloc);
        alloc.Deallocate(jump);
        alloc.Deallocate(triggers);
        DestroyValueArray(values, alloc);
        DestroyValueArrayConstant(parameters, alloc);
    }

    // This is a state's name key. Build derives the path key from it by flipping the lowest bit,
    // so a test can compute both from the state index.
    static std::uint32_t StateKey(int state) { return processCRC32(("S" + std::to_string(state)).c_str()); }

    // The transition belongs to the Machine but is attached to nothing yet: pass it to Own or push
    // it onto any before Build, or evaluate it directly as the condition tests do. The destination
    // is a state index, not a key.
    TransitionConstant* MakeTransition(int destination, std::vector<Condition> with, float duration,
                                       bool atomic = false, bool toSelf = false)
    {
        std::vector<ConditionConstant*> made;
        for (const Condition& c : with)
        {
            made.push_back(CreateConditionConstant(c.mode, c.key, c.threshold, c.exitTime, alloc));
            conditions.push_back(made.back());
        }
        // The size is read before the push, so these numbers run 100, 101 and so on. They are not
        // what m_TransitionId reports: the tests see 0 and 1 there for a state's own transitions,
        // and 20000 and 20001 for any-state ones.
        transitions.push_back(CreateTransitionConstant(made.data(), std::uint32_t(made.size()),
                                                       std::uint32_t(destination), duration, 0.0f, atomic, toSelf,
                                                       100u + std::uint32_t(transitions.size()), 0u, alloc));
        return transitions.back();
    }
    void Own(int state, TransitionConstant* transition)
    {
        // The list grows on demand, so transitions can be given to a state before Build sets the
        // number of states. The order of the calls is the priority order within that state.
        if (own.size() <= size_t(state))
            own.resize(size_t(state) + 1);
        own[size_t(state)].push_back(transition);
    }

    // Call this once, after all Own calls and pushes onto any, because the transition lists are
    // handed over here. A second call would overwrite the pointers that the destructor frees.
    void Build(int stateCount, std::vector<float> speeds = {})
    {
        // States without transitions get an empty list, so own[s] is valid for each state below.
        // Lists for states at or beyond stateCount are dropped.
        own.resize(size_t(stateCount));
        for (int s = 0; s < stateCount; ++s)
        {
            trees.push_back(animation::CreateBlendTreeConstant(1000u + std::uint32_t(s), alloc));
            animation::BlendTreeConstant* tree = trees.back();
            // A short or empty speeds list leaves the remaining states at speed 1.
            const float speed = size_t(s) < speeds.size() ? speeds[size_t(s)] : 1.0f;
            states.push_back(CreateStateConstant(own[size_t(s)].data(), std::uint32_t(own[size_t(s)].size()), speed,
                                                 true, false, 0.0f, &tree, 1, StateKey(s), StateKey(s) ^ 1u, 0u, true,
                                                 alloc));
        }
        stateMachine = CreateStateMachineConstant(states.data(), std::uint32_t(stateCount), 0, any.data(),
                                                  std::uint32_t(any.size()), 1, alloc);
        memory = CreateStateMachineMemory(*stateMachine, alloc);
        workspace = CreateStateMachineWorkspace(*stateMachine, 4, alloc);
        output = CreateStateMachineOutput(*stateMachine, 4, alloc);
        jump = alloc.Construct<GotoStateInfo>();
        // One flag for each entry of the bool array, with the same indices: 0 is Flag and 1 is the
        // trigger Jump.
        triggers = alloc.ConstructArray<bool>(2);
        workspace->m_ValuesConstant = parameters;
        workspace->m_TriggerConsumedArray = triggers;
        // The input borrows the Machine's own objects, so a test changes m.values or m.jump
        // between steps and the next Step sees it without rebuilding the input.
        input.m_Values = values;
        // This points into the Machine itself, so a built Machine must not be copied or moved.
        input.m_MotionSetTimingWeightArray = &timing;
        input.m_GotoStateInfo = jump;
    }
    void Step(float dt)
    {
        // Only the time step changes from frame to frame. What carries over is in memory, which
        // the tests also edit directly to put the machine into a given situation.
        input.m_DeltaTime = dt;
        EvaluateStateMachine(*stateMachine, input, *output, *memory, *workspace, nullptr);
    }
    // Plays frames until the machine is in a transition (at most n).
    int StepUntilTransition(int n = 600)
    {
        for (int frame = 1; frame <= n; ++frame)
        {
            Step(kFrame);
            // The state index is checked as well because a transition of duration 0 starts and
            // ends within one step and never shows m_InTransition. This assumes the machine starts
            // in state 0. The result counts steps from 1, and -1 means that nothing happened in n
            // frames.
            if (memory->m_InTransition || memory->m_CurrentStateIndex != 0)
                return frame;
        }
        return -1;
    }

    memory::KinemarAllocator alloc{kMemAnimation};
    ValueArrayConstant* parameters = nullptr;
    ValueArray* values = nullptr;
    std::vector<std::vector<TransitionConstant*>> own;
    std::vector<TransitionConstant*> any;
    std::vector<TransitionConstant*> transitions;
    std::vector<ConditionConstant*> conditions;
    std::vector<animation::BlendTreeConstant*> trees;
    std::vector<StateConstant*> states;
    StateMachineConstant* stateMachine = nullptr;
    StateMachineMemory* memory = nullptr;
    StateMachineWorkspace* workspace = nullptr;
    StateMachineOutput* output = nullptr;
    StateMachineInput input;
    GotoStateInfo* jump = nullptr;
    bool* triggers = nullptr;
    float timing = 1.0f;
};

Condition Exit(float time) { return {kConditionExitTime, 0, 0, time}; }
Condition If(std::uint32_t key) { return {kConditionIf, key, 0, 0}; }
// Always compares Count, so Equals(3) holds exactly while the int parameter is 3.
Condition Equals(float value) { return {kConditionEquals, kCount, value, 0}; }
} // namespace

TEST(StateMachineConditions, ExitTimeRows)
{
    Machine m;
    struct Row
    {
        float exitTime, previous, current;
        bool fires;
        float overshoot;
    };
    // Exit times below 1 repeat each loop: 0.02 between 0.95 and 1.05 is met at 1.02, an overshoot
    // of 0.03, while 0.10 would need 1.10 and does not fire. An exit time of 1.50 is met once
    // only, so 2.40 to 2.60 passes 2.50 without firing. The end of the interval counts, as 1.00
    // reached exactly shows.
    const Row rows[] = {
        {0.75f, 0.70f, 0.80f, true, 0.05f},  {0.98f, 0.95f, 1.05f, true, 0.07f}, {0.02f, 0.95f, 1.05f, true, 0.03f},
        {0.10f, 0.95f, 1.05f, false, 0.0f},  {0.10f, 1.05f, 1.15f, true, 0.05f}, {1.50f, 1.40f, 1.60f, true, 0.10f},
        {1.50f, 2.40f, 2.60f, false, 0.0f},  {1.00f, 0.95f, 1.00f, true, 0.0f},
    };
    for (const Row& row : rows)
    {
        TransitionConstant* transition = m.MakeTransition(1, {Exit(row.exitTime)}, 0.1f);
        // TransitionInput takes the current time before the previous one, the reverse of the
        // columns in Row.
        TransitionInput input{m.values, 1.0f, row.current, row.previous};
        TransitionOutput output;
        EvaluateTransition(*transition, input, output, TransitionMemory{m.parameters});
        EXPECT_EQ(output.m_DoTransition, row.fires) << row.exitTime << " from " << row.previous;
        if (row.fires)
        {
            EXPECT_NEAR(output.m_Overshoot, row.overshoot, 1e-5f) << row.exitTime << " from " << row.previous;
        }
    }
    TransitionConstant* none = m.MakeTransition(1, {}, 0.1f);
    TransitionOutput output;
    EvaluateTransition(*none, TransitionInput{m.values, 1.0f, 0.9f, 0.1f}, output, TransitionMemory{m.parameters});
    EXPECT_FALSE(output.m_DoTransition) << "a transition without conditions never fires";
}

TEST(StateMachineConditions, ParameterRows)
{
    Machine m;
    m.values->m_FloatValues[0] = 0.5f;
    m.values->m_IntValues[0] = 3;
    m.values->m_BoolValues[0] = true;  // Flag
    m.values->m_BoolValues[1] = false; // Jump
    struct Row
    {
        const char* name;
        Condition condition;
        bool holds;
    };
    // The threshold is a float even for an int parameter, so Count 3 is less than 3.5. Greater is
    // strict. A mode that does not suit the parameter's type gives false, and so does its
    // opposite: both If and IfNot fail on a parameter that is not a bool or trigger.
    const Row rows[] = {
        {"Greater on exactly the threshold", {kConditionGreater, kSpeed, 0.5f, 0}, false},
        {"Greater", {kConditionGreater, kSpeed, 0.4f, 0}, true},
        {"Less on an int", {kConditionLess, kCount, 3.5f, 0}, true},
        {"Equals on an int", {kConditionEquals, kCount, 3.0f, 0}, true},
        {"NotEqual on an int", {kConditionNotEqual, kCount, 3.0f, 0}, false},
        {"If on a bool", {kConditionIf, kFlag, 0, 0}, true},
        {"IfNot on a trigger", {kConditionIfNot, kJump, 0, 0}, true},
        {"a key no parameter has", {kConditionIf, processCRC32("Missing"), 0, 0}, false},
        {"Equals on a float never holds", {kConditionEquals, kSpeed, 0.5f, 0}, false},
        {"NotEqual on a float never holds", {kConditionNotEqual, kSpeed, 1.0f, 0}, false},
        {"If on an int never holds", {kConditionIf, kCount, 0, 0}, false},
        {"IfNot on a float never holds", {kConditionIfNot, kSpeed, 0, 0}, false},
        {"an unknown mode never holds", {8, kFlag, 0, 0}, false},
    };
    for (const Row& row : rows)
    {
        // The second condition holds in every row because Flag is true. The row's own condition
        // therefore decides the result, which also shows that one failed condition blocks the
        // whole transition.
        TransitionConstant* transition = m.MakeTransition(1, {row.condition, If(kFlag)}, 0.1f);
        TransitionOutput output;
        EvaluateTransition(*transition, TransitionInput{m.values, 1.0f, 0.5f, 0.4f}, output,
                           TransitionMemory{m.parameters});
        EXPECT_EQ(output.m_DoTransition, row.holds) << row.name;
    }
}

TEST(StateMachine, ExitTimeTransitionAtSixtyFrames)
{
    Machine m;
    m.Own(0, m.MakeTransition(1, {Exit(0.75f)}, 0.25f));
    m.Build(2);
    const int frame = m.StepUntilTransition();
    // The first frame whose time (summed in single precision) reaches 0.75.
    int expected = 0;
    // On paper 0.75 takes 45 frames, but a sum of rounded 1/60 steps can end just below it and
    // need one more. Repeating the same float additions gives the count the machine itself must
    // reach.
    for (float t = 0.0f; t < 0.75f; t += kFrame)
        ++expected;
    EXPECT_EQ(frame, expected);
    EXPECT_TRUE(m.memory->m_InTransition);
    EXPECT_EQ(m.memory->m_TransitionId, 0u);
    EXPECT_EQ(m.memory->m_NextStateIndex, 1u);
    const float overshoot = m.output->m_SourceNode.m_CurrentTime - 0.75f;
    // The transition starts with the time already played past the exit point, not at weight 0. An
    // overshoot of 0.01, for example, gives 0.01 / 0.25 = 0.04.
    EXPECT_NEAR(m.output->m_TransitionWeight, overshoot / 0.25f, 1e-5f);
    EXPECT_NEAR(m.output->m_DestinationNode.m_CurrentTime, overshoot, 1e-5f)
        << "the destination starts past its offset";
    EXPECT_EQ(m.output->m_DestinationNode.m_BlendNodeLayer[0].m_OutputCount, 1u);
    EXPECT_FALSE(m.memory->m_ActiveGotoState) << "the internal start time was consumed";

    int frames = 0;
    // The frame that started the transition is not counted, and 0.25 at 1/60 per step leaves 15
    // more. The limit of 100 ends the loop if the transition never completes.
    while (m.memory->m_InTransition && frames < 100)
    {
        m.Step(kFrame);
        ++frames;
    }
    EXPECT_EQ(frames, 15) << "a quarter of a one-second state";
    EXPECT_EQ(m.memory->m_CurrentStateIndex, 1u);
    EXPECT_EQ(m.output->m_TransitionWeight, 1.0f);
    EXPECT_EQ(m.memory->m_TransitionTime, 0.0f);
}

TEST(StateMachine, DurationZeroCompletesInItsFrame)
{
    Machine m;
    m.Own(0, m.MakeTransition(1, {If(kFlag)}, 0.0f));
    m.Build(2);
    // This step runs before Flag is set, so the start and the completion checked below both belong
    // to the single step that follows.
    m.Step(kFrame);
    m.values->m_BoolValues[0] = true;
    m.Step(kFrame);
    EXPECT_EQ(m.memory->m_CurrentStateIndex, 1u);
    EXPECT_FALSE(m.memory->m_InTransition);
    EXPECT_EQ(m.output->m_TransitionWeight, 1.0f);
}

TEST(StateMachine, InterruptionCandidates)
{
    struct Row
    {
        const char* name;
        std::int32_t startCount;     // Count that starts the first transition
        std::int32_t interruptCount; // Count set while it runs
        bool atomic;
        std::uint32_t expectedNext;
        std::uint32_t expectedId;
    };
    // Own 0 -> S1 on Count 1, own 1 -> S2 on Count 2; any 0 -> S3 on Count 3,
    // any 1 -> S4 on Count 4.
    const Row rows[] = {
        {"own 1 running: own 0 interrupts", 2, 1, false, 1, 0},
        {"own 0 running: own 1 cannot", 1, 2, false, 1, 0},
        {"own 0 running: any-state interrupts", 1, 4, false, 4, 20001},
        {"any 1 running: any 0 interrupts", 4, 3, false, 3, 20000},
        {"any 0 running: any 1 cannot", 3, 4, false, 3, 20000},
        {"any 1 running: own transitions cannot", 4, 1, false, 4, 20001},
        {"atomic own 1 running: nothing interrupts", 2, 3, true, 2, 1},
    };
    // Count k leads to state Sk, so startCount is also the index of the first destination. In the
    // first row Count 2 starts own 1 towards S2, then Count 1 lets own 0 take over towards S1 with
    // id 0.
    for (const Row& row : rows)
    {
        Machine m;
        m.Own(0, m.MakeTransition(1, {Equals(1)}, 0.5f, row.atomic));
        m.Own(0, m.MakeTransition(2, {Equals(2)}, 0.5f, row.atomic));
        m.any.push_back(m.MakeTransition(3, {Equals(3)}, 0.5f, row.atomic));
        m.any.push_back(m.MakeTransition(4, {Equals(4)}, 0.5f, row.atomic));
        m.Build(5);
        m.values->m_IntValues[0] = row.startCount;
        m.Step(kFrame);
        ASSERT_TRUE(m.memory->m_InTransition) << row.name;
        // This also makes the running transition's own condition false. In the rows without an
        // interruption it still keeps its destination and id, so a started transition does not
        // depend on its condition any longer.
        m.values->m_IntValues[0] = row.interruptCount;
        m.Step(kFrame);
        EXPECT_EQ(m.memory->m_NextStateIndex, row.expectedNext) << row.name;
        EXPECT_EQ(m.memory->m_TransitionId, row.expectedId) << row.name;
        EXPECT_EQ(m.memory->m_CurrentStateIndex, 0u) << row.name;
        // The machine counts as interrupted exactly when the destination is no longer the one that
        // startCount chose.
        EXPECT_EQ(m.memory->m_InInterruptedTransition, row.expectedNext != std::uint32_t(row.startCount)) << row.name;
    }
}

TEST(StateMachine, BlockedSelfTransitionLetsTheNextFire)
{
    Machine m;
    // The machine is already in S0 and toSelf is left false, so this candidate is skipped although
    // its condition holds. The search must go on to the next entry instead of stopping here.
    m.any.push_back(m.MakeTransition(0, {If(kFlag)}, 0.5f));
    m.any.push_back(m.MakeTransition(1, {If(kFlag)}, 0.5f));
    m.Build(2);
    m.values->m_BoolValues[0] = true;
    m.Step(kFrame);
    EXPECT_EQ(m.memory->m_NextStateIndex, 1u);
    EXPECT_EQ(m.memory->m_TransitionId, 20001u);
}

TEST(StateMachine, TriggersAreFlaggedOnCompletionOnly)
{
    // S0 -> S1 on the trigger; while it runs, an any-state transition on Flag
    // to S2 interrupts it.
    for (bool interrupt : {false, true})
    {
        Machine m;
        m.Own(0, m.MakeTransition(1, {If(kJump)}, 0.5f));
        m.any.push_back(m.MakeTransition(2, {If(kFlag)}, 0.5f));
        m.Build(3);
        // Nothing in this test sets the trigger back to false. Consumption is reported through
        // m.triggers, apart from the value itself.
        m.values->m_BoolValues[1] = true;
        m.Step(kFrame);
        ASSERT_TRUE(m.memory->m_InTransition);
        EXPECT_FALSE(m.triggers[1]) << "not when the transition starts";
        if (interrupt)
            m.values->m_BoolValues[0] = true;
        bool flagged = false;
        for (int frame = 0; frame < 60 && m.memory->m_InTransition; ++frame)
        {
            m.Step(kFrame);
            // The flag is collected over all frames, so the check does not depend on it staying
            // set after the frame that raised it. A transition of 0.5 needs about 30 frames, well
            // within the limit of 60.
            flagged = flagged || m.triggers[1];
        }
        EXPECT_EQ(m.memory->m_CurrentStateIndex, interrupt ? 2u : 1u);
        // In the interrupted run the transition that completes is the one on Flag, so the trigger
        // that started the first one is never reported as consumed.
        EXPECT_EQ(flagged, !interrupt) << (interrupt ? "interrupted" : "completed");
        EXPECT_FALSE(m.triggers[0]) << "a bool is never flagged";
    }
}

TEST(StateMachine, Jumps)
{
    Machine m;
    m.Build(3);
    m.Step(kFrame);
    m.jump->m_StateID = processCRC32("Nowhere");
    // The jump data alone does nothing: this flag in the machine's memory is what requests the
    // jump, and it is cleared once the jump is taken.
    m.memory->m_ActiveGotoState = true;
    m.Step(kFrame);
    EXPECT_TRUE(m.memory->m_ActiveGotoState) << "an unknown key stays pending";
    EXPECT_FALSE(m.memory->m_InTransition);

    // By name key, with a cross-fade of 0.5 starting the destination at 0.25.
    m.jump->m_StateID = Machine::StateKey(2);
    // The request flag is still set from the unknown key, so correcting the jump data is enough
    // for the next step to take it.
    m.jump->m_NormalizedTime = 0.25f;
    m.jump->m_TransitionDuration = 0.5f;
    m.jump->m_TransitionTime = 0.0f;
    m.Step(kFrame);
    EXPECT_FALSE(m.memory->m_ActiveGotoState);
    EXPECT_TRUE(m.memory->m_InTransition);
    EXPECT_EQ(m.memory->m_NextStateIndex, 2u);
    EXPECT_EQ(m.memory->m_TransitionId, kGotoStateTransitionId);
    // The destination already advances in the frame of the jump, so it stands one frame past 0.25.
    // The weight is likewise one frame into the fade: (1/60) / 0.5, about 0.033.
    EXPECT_NEAR(m.output->m_DestinationNode.m_CurrentTime, 0.25f + kFrame, 1e-6f);
    EXPECT_NEAR(m.output->m_TransitionWeight, kFrame / 0.5f, 1e-6f);
    // By path key; a jump with no cross-fade lands in its frame.
    m.jump->m_StateID = Machine::StateKey(1) ^ 1u;
    m.jump->m_TransitionDuration = 0.0f;
    // The previous jump cleared the flag, so it has to be set again. The fade to S2 is still
    // running at this point, and the jump to S1 replaces it.
    m.memory->m_ActiveGotoState = true;
    m.Step(kFrame);
    EXPECT_EQ(m.memory->m_CurrentStateIndex, 1u);
    EXPECT_EQ(GetStateIndex(*m.stateMachine, Machine::StateKey(1)), 1);
    EXPECT_EQ(GetStateIndex(*m.stateMachine, 12345u), -1);
}

TEST(StateMachine, SpeedAndTime)
{
    Machine m;
    m.Build(3, {1.0f, -1.0f, 0.0f});
    m.Step(0.25f);
    // The reference stays valid across the steps because they write into the same output object,
    // so each later check reads the newest frame.
    const BlendNodeLayer& layer = m.output->m_SourceNode.m_BlendNodeLayer[0];
    EXPECT_FALSE(layer.m_ReverseArray[0]);
    EXPECT_EQ(m.memory->m_CurrentStateDuration, 1.0f);
    EXPECT_EQ(m.output->m_SourceNode.m_CurrentTime, 0.25f);
    EXPECT_EQ(m.memory->m_MotionSetAutoWeightArray[0], 1.0f);

    // The state is switched by writing to memory instead of through a transition. The previous
    // time has to be set along with it, since the next step adds to that value.
    m.memory->m_CurrentStateIndex = 1;
    m.memory->m_CurrentStatePreviousTime = 0.0f;
    m.Step(0.25f);
    EXPECT_TRUE(layer.m_ReverseArray[0]) << "speed -1 plays reversed";
    EXPECT_EQ(m.memory->m_CurrentStateDuration, 1.0f) << "with the same duration";
    // Time still runs forward from 0 to 0.25 at speed -1; the direction is carried only by the
    // reverse flag.
    EXPECT_EQ(m.output->m_SourceNode.m_CurrentTime, 0.25f);

    m.memory->m_CurrentStateIndex = 2;
    m.memory->m_CurrentStatePreviousTime = 0.5f;
    m.Step(0.25f);
    EXPECT_EQ(m.output->m_SourceNode.m_CurrentTime, 0.5f) << "speed 0 holds the time";
    // Dividing the clip length by a speed of 0 would give infinity, so the duration needs a finite
    // value of its own here.
    EXPECT_TRUE(std::isfinite(m.memory->m_CurrentStateDuration));
}

TEST(StateMachine, NoStates)
{
    Machine m;
    m.Build(0);
    // A value other than 0 is written first, so the 0 checked below can only come from the step.
    m.memory->m_MotionSetAutoWeightArray[0] = 0.7f;
    m.Step(kFrame);
    EXPECT_EQ(m.memory->m_MotionSetAutoWeightArray[0], 0.0f);
    EXPECT_EQ(m.output->m_TransitionWeight, 0.0f);
}
