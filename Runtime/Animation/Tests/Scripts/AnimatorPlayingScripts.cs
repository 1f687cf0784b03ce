// Scripts of the playing-Animator tests: each step does what a game's script
// would to a playing Animator and reads back what the script sees, so the
// test can hold it against a twin the engine drives with the same operations.
using System;
using TovixEngine;

namespace BindingTests
{
    public static partial class Probe
    {
        // ---- states and layers ---------------------------------------------------

        public static void StateStep(Animator a, string action, string name, float value)
        {
            switch (action)
            {
                case "SetFloat": a.SetFloat(name, value); break;
                case "SetFloatHash": a.SetFloat(Animator.StringToHash(name), value); break;
                case "Play": a.Play(name, 0, value); break;
                case "PlayAgain": a.Play(name); break;
                case "PlaySecond": a.Play(Animator.StringToHash(name), 2, value); break;
                case "CrossFade": a.CrossFade(name, value); break;
                case "CrossFadeAt": a.CrossFade(name, 0.25f, 0, value); break;
                case "SetLayerWeight": a.SetLayerWeight(2, value); break;
                case "": break;
                default: throw new ArgumentException(action);
            }
        }

        // Current then next state of every layer.
        public static AnimatorStateInfo[] StatesOf(Animator a)
        {
            AnimatorStateInfo[] states = new AnimatorStateInfo[2 * a.layerCount];
            for (int layer = 0; layer < a.layerCount; ++layer)
            {
                states[2 * layer] = a.GetCurrentAnimatorStateInfo(layer);
                states[2 * layer + 1] = a.GetNextAnimatorStateInfo(layer);
            }
            return states;
        }

        public static AnimatorTransitionInfo[] TransitionsOf(Animator a)
        {
            AnimatorTransitionInfo[] transitions = new AnimatorTransitionInfo[a.layerCount];
            for (int layer = 0; layer < a.layerCount; ++layer)
                transitions[layer] = a.GetAnimatorTransitionInfo(layer);
            return transitions;
        }

        // Each layer as name:weight:in-transition, and one layer past the last.
        public static string LayersOf(Animator a)
        {
            string text = a.layerCount.ToString();
            for (int layer = 0; layer <= a.layerCount; ++layer)
                text += " " + a.GetLayerName(layer) + ":" + G(a.GetLayerWeight(layer)) + ":" + a.IsInTransition(layer);
            return text;
        }

        // ---- a humanoid built and driven by a script ------------------------------

        // Builds the hierarchy's avatar, adds an Animator playing the controller with it.
        public static string WalkWithBuiltAvatar(GameObject root, RuntimeAnimatorController controller)
        {
            Avatar avatar = AvatarBuilder.BuildHumanAvatar(root, DescribeHumanoid(root));
            Animator a = root.AddComponent<Animator>();
            a.avatar = avatar;
            a.runtimeAnimatorController = controller;
            return "valid=" + avatar.isValid + " human=" + avatar.isHuman + " animator=" + a.isHuman + " same=" +
                   (a.avatar == avatar) + " layers=" + a.layerCount;
        }

        public static void AddHandReacher(GameObject go)
        {
            HandReacher.goal = new Vector3();
            HandReacher.delta = new Vector3();
            HandReacher.ikCalls = 0;
            HandReacher.moves = 0;
            HandReacher.layers = "";
            HandReacher.readBack = true;
            go.AddComponent<HandReacher>();
        }

        public static Vector3 ReachGoal() { return HandReacher.goal; }

        public static string ReacherLog()
        {
            return HandReacher.ikCalls + " layers=" + HandReacher.layers + " readBack=" + HandReacher.readBack + " moves=" +
                   HandReacher.moves;
        }

        public static Vector3 LastDelta() { return HandReacher.delta; }

        // The overload of SetLookAtWeight with as many arguments as given.
        public static void LookAt(Animator a, float[] w)
        {
            switch (w.Length)
            {
                case 1: a.SetLookAtWeight(w[0]); break;
                case 2: a.SetLookAtWeight(w[0], w[1]); break;
                case 3: a.SetLookAtWeight(w[0], w[1], w[2]); break;
                case 4: a.SetLookAtWeight(w[0], w[1], w[2], w[3]); break;
                default: a.SetLookAtWeight(w[0], w[1], w[2], w[3], w[4]); break;
            }
            Vector3 target; target.x = 1; target.y = 2; target.z = 3;
            a.SetLookAtPosition(target);
        }

        // ---- recording and playback ------------------------------------------------

        // What the script reads after each recorder step.
        public static float[] RecorderStep(Animator a, string action, float value)
        {
            switch (action)
            {
                case "StartRecording": a.StartRecording((int)value); break;
                case "StopRecording": a.StopRecording(); break;
                case "StartPlayback": a.StartPlayback(); break;
                case "StopPlayback": a.StopPlayback(); break;
                case "playbackTime": a.playbackTime = value; break;
                case "recorderTimes": a.recorderStartTime = value; a.recorderStopTime = value; break;
                case "speed": a.speed = value; break;
                case "SetFloat": a.SetFloat("Speed", value); a.SetInteger("Count", (int)value); a.SetTrigger("Go"); break;
                case "": break;
                default: throw new ArgumentException(action);
            }
            return new float[] { a.playbackTime, a.recorderStartTime, a.recorderStopTime, a.GetFloat("Speed"),
                                 a.GetInteger("Count"), a.GetBool("Go") ? 1 : 0, a.GetFloat("Missing"),
                                 a.GetInteger("Speed") };
        }
    }

    // Puts the left hand a little below and ahead of where the animation holds
    // it, and moves the body by the frame's delta itself.
    public class HandReacher : DazuRavodorud
    {
        public static Vector3 goal;
        public static Vector3 delta;
        public static int ikCalls;
        public static int moves;
        public static string layers = "";
        public static bool readBack = true;

        void OnAnimatorIK(int layer)
        {
            Animator animator = GetComponent<Animator>();
            Vector3 hand = animator.GetBoneTransform(HumanBodyBones.LeftHand).position;
            goal.x = hand.x + 0.05f;
            goal.y = hand.y - 0.1f;
            goal.z = hand.z + 0.08f;
            animator.SetIKPosition(IKGoal.LeftHand, goal);
            animator.SetIKPositionWeight(IKGoal.LeftHand, 1);
            Vector3 stored = animator.GetIKPosition(IKGoal.LeftHand);
            readBack = readBack && stored.x == goal.x && stored.y == goal.y && stored.z == goal.z &&
                       animator.GetIKPositionWeight(IKGoal.LeftHand) == 1 &&
                       animator.GetIKRotationWeight(IKGoal.LeftHand) == 0;
            layers += layer;
            ikCalls++;
        }

        void OnAnimatorMove()
        {
            Animator animator = GetComponent<Animator>();
            delta = animator.deltaPosition;
            Vector3 p = transform.position;
            p.x += delta.x;
            p.y += delta.y;
            p.z += delta.z;
            transform.position = p;
            transform.rotation = animator.rootRotation;
            moves++;
        }
    }
}
