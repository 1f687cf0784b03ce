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
    }
}
