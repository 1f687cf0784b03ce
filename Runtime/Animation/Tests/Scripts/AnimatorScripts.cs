// Scripts of the Animator binding tests: each probe drives an Animator as a
// game's script would and reports what it saw as text.
using System;
using System.Globalization;
using System.Threading;
using TovixEngine;

namespace BindingTests
{
    public static partial class Probe
    {
        static string G(float value) { return value.ToString("R", CultureInfo.InvariantCulture); }
        static string Vec(Vector3 v) { return G(v.x) + "," + G(v.y) + "," + G(v.z); }
        static string Rot(Quaternion q) { return G(q.x) + "," + G(q.y) + "," + G(q.z) + "," + G(q.w); }

        public static string AnimatorCallCounts()
        {
            return CountInternalCalls(typeof(Animator), null) + " " + CountInternalCalls(typeof(AnimationInfo), null) + " " +
                   CountInternalCalls(typeof(Avatar), null) + " " + CountInternalCalls(typeof(HumanTrait), null) + " " +
                   CountInternalCalls(typeof(AvatarBuilder), null);
        }

        public static int HashOf(string name) { return Animator.StringToHash(name); }

        // The controller has Speed (float), Count (int), Grounded (bool), Jump
        // (trigger) and Weight (a float a curve drives).
        public static string AnimatorParameters(Animator a)
        {
            int speed = Animator.StringToHash("Speed");
            int count = Animator.StringToHash("Count");
            int jump = Animator.StringToHash("Jump");
            int missing = Animator.StringToHash("Missing");

            a.SetFloat("Speed", 2.5f);
            string text = "speed=" + G(a.GetFloat("Speed")) + "/" + G(a.GetFloat(speed));
            a.SetInteger(count, 7);
            text += " count=" + a.GetInteger("Count") + "/" + a.GetInteger(count);
            a.SetBool("Grounded", true);
            text += " grounded=" + a.GetBool(Animator.StringToHash("Grounded"));
            a.SetTrigger("Jump");
            text += " jump=" + a.GetBool("Jump");
            a.ResetTrigger(jump);
            text += "/" + a.GetBool(jump);
            a.SetBool("Jump", true);
            a.ResetTrigger("Jump");
            a.SetTrigger(jump);
            text += "/" + a.GetBool("Jump");

            // Failures: the getters answer 0 or false, the setters change nothing.
            a.SetInteger("Speed", 9);
            a.SetFloat("Missing", 3);
            a.SetFloat(missing, 3);
            a.SetBool("Speed", true);
            text += " | missing=" + G(a.GetFloat("Missing")) + "/" + G(a.GetFloat(missing)) + "/" + a.GetInteger("Missing") +
                    "/" + a.GetBool(missing) + " mismatch=" + G(a.GetFloat("Count")) + "/" + a.GetInteger(speed) + "/" +
                    a.GetBool("Speed") + " null=" + G(a.GetFloat(null)) + " kept=" + G(a.GetFloat("Speed"));

            text += " | curve=" + a.IsParameterControlledByCurve("Weight") + "/" +
                    a.IsParameterControlledByCurve(Animator.StringToHash("Weight")) + " plain=" +
                    a.IsParameterControlledByCurve("Speed") + " absent=" + a.IsParameterControlledByCurve("Missing") + "/" +
                    a.IsParameterControlledByCurve(missing);
            a.SetFloat("Weight", 5);
            text += " weight=" + G(a.GetFloat("Weight"));

            a.SetFloat("Speed", 10, 0, 0.1f);
            text += " | damp0=" + G(a.GetFloat("Speed"));
            a.SetFloat(speed, 0, 0.5f, 0);
            text += " dt0=" + G(a.GetFloat("Speed"));
            a.SetFloat(speed, 0, 0.5f, 0.1f);
            float damped = a.GetFloat("Speed");
            text += " moved=" + (damped < 10 && damped > 0);
            return text;
        }

        // An Animator with no controller: every get answers 0, nothing throws.
        public static string ParametersWithoutController(Animator a)
        {
            a.SetFloat("Speed", 1);
            a.SetInteger(1, 2);
            a.SetTrigger("Jump");
            return G(a.GetFloat("Speed")) + " " + a.GetInteger(1) + " " + a.GetBool("Jump") + " " +
                   a.IsParameterControlledByCurve("Speed");
        }

        public static string AnimatorSettings(Animator a, Avatar avatar, RuntimeAnimatorController controller)
        {
            string text = "defaults: speed=" + G(a.speed) + " root=" + a.applyRootMotion + " update=" + a.updateMode +
                          " culling=" + a.cullingMode + " hierarchy=" + a.hasTransformHierarchy + " constant=" +
                          a.allowConstantClipSamplingOptimization + " log=" + a.logWarnings + " events=" + a.fireEvents +
                          " layers=" + a.layerCount + " human=" + a.isHuman + " listed=" + a.isInManagerList;
            a.speed = -0.5f;
            a.applyRootMotion = false;
            a.updateMode = AnimatorUpdateMode.UnscaledTime;
            a.cullingMode = AnimatorCullingMode.ByRenderers;
            a.allowConstantClipSamplingOptimization = false;
            a.logWarnings = false;
            a.fireEvents = false;
            text += " | set: speed=" + G(a.speed) + " root=" + a.applyRootMotion + " update=" + a.updateMode +
                    " culling=" + a.cullingMode + " constant=" + a.allowConstantClipSamplingOptimization + " log=" +
                    a.logWarnings + " events=" + a.fireEvents;
            a.speed = 1;
            a.applyRootMotion = true;
            a.updateMode = AnimatorUpdateMode.Normal;
            a.cullingMode = AnimatorCullingMode.Off;
            a.allowConstantClipSamplingOptimization = true;
            a.logWarnings = true;
            a.fireEvents = true;

            text += " | controller=" + (a.runtimeAnimatorController == controller);
            a.runtimeAnimatorController = null;
            text += "/" + (a.runtimeAnimatorController == null ? "null" : "set") + " layers=" + a.layerCount;
            a.runtimeAnimatorController = controller;
            text += "/" + (a.runtimeAnimatorController == controller) + " layers=" + a.layerCount;
            a.avatar = avatar;
            text += " avatar=" + (a.avatar == avatar);
            a.avatar = null;
            text += "/" + (a.avatar == null ? "null" : "set");

            Vector3 p; p.x = 1; p.y = 2; p.z = 3;
            a.rootPosition = p;
            Quaternion q; q.x = 0; q.y = 0; q.z = 0; q.w = 1;
            a.rootRotation = q;
            text += " | rootPosition=" + Vec(a.rootPosition) + " rootRotation=" + Rot(a.rootRotation);
            text += " delta=" + Vec(a.deltaPosition) + " turn=" + Rot(a.deltaRotation) + " gravity=" + G(a.gravityWeight);
            a.Rebind();
            a.Update(0.1f);
            text += " updated=" + G(a.GetFloat("Speed"));
            return text;
        }

        // The calls whose operations answer as an Animator without a data set.
        public static string NeutralQueries(Animator a)
        {
            AnimatorStateInfo next = a.GetNextAnimatorStateInfo(0);
            AnimatorStateInfo current = a.GetCurrentAnimatorStateInfo(3);
            AnimatorTransitionInfo transition = a.GetAnimatorTransitionInfo(0);
            string text = "next=" + next.nameHash + "," + next.fullPathHash + "," + G(next.normalizedTime) + "," +
                          G(next.length) + "," + next.tagHash + "," + next.loop + " current=" + current.nameHash + "," +
                          G(current.normalizedTime) + " transition=" + transition.nameHash + "," + transition.userNameHash +
                          "," + G(transition.normalizedTime);
            text += " clips=" + a.GetCurrentAnimationClipState(0).Length + "/" + a.GetNextAnimationClipState(0).Length;
            text += " weights=" + G(a.GetLayerWeight(0)) + "/" + G(a.GetLayerWeight(1)) + " name='" + a.GetLayerName(0) +
                    "' inTransition=" + a.IsInTransition(0);
            a.Play("Idle");
            a.Play(Animator.StringToHash("Idle"), 0, 0.5f);
            a.CrossFade("Idle", 0.25f);
            a.SetLayerWeight(0, 0.5f);
            Vector3 v; v.x = 1; v.y = 2; v.z = 3;
            a.SetIKPosition(IKGoal.LeftHand, v);
            a.SetIKPositionWeight(IKGoal.LeftHand, 1);
            a.SetLookAtPosition(v);
            a.SetLookAtWeight(0.5f, 1, 1, 1, 0.5f);
            a.bodyPosition = v;
            text += " | ik=" + Vec(a.GetIKPosition(IKGoal.LeftHand)) + " ikRot=" + Rot(a.GetIKRotation(IKGoal.RightFoot)) +
                    " ikWeights=" + G(a.GetIKPositionWeight(IKGoal.LeftHand)) + "/" + G(a.GetIKRotationWeight(IKGoal.LeftHand)) +
                    " body=" + Vec(a.bodyPosition) + "/" + Rot(a.bodyRotation) + " feet=" + a.stabilizeFeet + "/" +
                    G(a.feetPivotActive) + " pivot=" + G(a.pivotWeight) + "/" + Vec(a.pivotPosition) + " mass=" +
                    a.layersAffectMassCenter + " scale=" + G(a.humanScale) + " heights=" + G(a.leftFeetBottomHeight) + "/" +
                    G(a.rightFeetBottomHeight);
            a.SetTarget(TargetBodyPart.LeftHand, 0.5f);
            MatchTargetWeightMask mask = new MatchTargetWeightMask(v, 1);
            a.MatchTarget(v, a.bodyRotation, TargetBodyPart.Root, mask, 0.1f, 0.9f);
            a.InterruptMatchTarget();
            text += " | target=" + Vec(a.targetPosition) + "/" + Rot(a.targetRotation) + " matching=" + a.isMatchingTarget +
                    " bone=" + (a.GetBoneTransform(HumanBodyBones.Hips) == null ? "null" : "set") + " isBone=" +
                    a.IsBoneTransform(null) + "/" + a.IsBoneTransform(a.transform) + " controlled=" + a.IsControlled(a.transform);
            a.StartRecording(10);
            a.StopRecording();
            a.StartPlayback();
            a.playbackTime = 1;
            a.StopPlayback();
            a.recorderStartTime = 5;
            a.recorderStopTime = 6;
            text += " | optimizable=" + a.isOptimizable + " rootMotion=" + a.hasRootMotion + " root=" +
                    (a.avatarRoot == a.transform) + " stats=" + a.GetStats() + " playback=" + G(a.playbackTime) +
                    " recorder=" + G(a.recorderStartTime) + "/" + G(a.recorderStopTime);
            return text;
        }

        // The wrapper of an Animator whose engine object was destroyed.
        public static string DestroyedAnimator(Animator a)
        {
            string text = "speed=" + ProbeOutcome.Of(() => { float s = a.speed; });
            text += " get=" + ProbeOutcome.Of(() => a.GetFloat("Speed"));
            text += " set=" + ProbeOutcome.Of(() => a.SetFloat(1, 2));
            text += " state=" + ProbeOutcome.Of(() => a.GetCurrentAnimatorStateInfo(0));
            text += " clips=" + ProbeOutcome.Of(() => a.GetNextAnimationClipState(0));
            text += " look=" + ProbeOutcome.Of(() => a.SetLookAtWeight(1));
            bool controlled = true;
            text += " controlled=" + ProbeOutcome.Of(() => controlled = a.IsControlled(null)) + "/" + controlled;
            text += " recorder=" + ProbeOutcome.Of(() => { a.recorderStartTime = 1; a.recorderStopTime = 2; });
            text += " hash=" + Animator.StringToHash("Speed");
            return text;
        }

        // Off the main thread every call but StringToHash raises, and nothing changes.
        public static string AnimatorFromWorker(Animator a, Avatar avatar, GameObject go)
        {
            string text = "";
            Thread worker = new Thread(() =>
            {
                text = "speed: " + ProbeOutcome.Of(() => a.speed = 3);
                text += "|controlled: " + ProbeOutcome.Of(() => a.IsControlled(null));
                text += "|avatar: " + ProbeOutcome.Of(() => { bool v = avatar.isValid; });
                text += "|trait: " + ProbeOutcome.Of(() => { int n = HumanTrait.MuscleCount; });
                HumanDescription description = new HumanDescription();
                text += "|build: " + ProbeOutcome.Of(() => AvatarBuilder.BuildHumanAvatar(go, description));
                text += "|hash: " + Animator.StringToHash("Speed");
            });
            worker.Start();
            worker.Join();
            return text + "|speed after: " + G(a.speed);
        }

        public static AnimationInfo[] KeepClipStates(AnimationInfo[] infos) { return infos; }

        public static string ClipStates(AnimationInfo[] infos)
        {
            string text = "";
            foreach (AnimationInfo info in infos)
                text += (info.clip != null ? info.clip.name : "null") + ":" + G(info.weight) + " ";
            return text;
        }
    }
}

namespace BindingTests
{
    // Takes the root motion, reading the frame's delta through the Animator.
    public class RootReader : DazuRavodorud
    {
        public static float travelled;
        public static int calls;

        void OnAnimatorMove()
        {
            Animator animator = GetComponent<Animator>();
            travelled += animator.deltaPosition.x;
            calls++;
        }
    }

    public static partial class Probe
    {
        public static string RootReaderLog() { return RootReader.calls + " " + G(RootReader.travelled); }

        // The base controller's "Walk" state plays `run` once a script overrides it.
        public static string OverrideWhilePlaying(Animator a, RuntimeAnimatorController baseController, AnimationClip run,
                                                  Transform bone)
        {
            a.Update(0.5f);
            string text = "base=" + Vec(bone.localPosition);
            AnimatorOverrideController over = new AnimatorOverrideController();
            over.runtimeAnimatorController = baseController;
            over["Walk"] = run;
            a.runtimeAnimatorController = over;
            a.Update(0.5f);
            return text + " overridden=" + Vec(bone.localPosition) + " controller=" + (a.runtimeAnimatorController == over);
        }
    }

    // Its enabled flag is animated; the first OnDisable of a run destroys,
    // deactivates or adds what the test set.
    public class DisabledByCurve : DazuRavodorud
    {
        public static int disables;
        public static TovixEngine.Object victim;
        public static GameObject deactivate;
        public static GameObject addTo;

        void OnDisable()
        {
            disables++;
            TovixEngine.Object destroyed = victim;
            GameObject deactivated = deactivate;
            GameObject added = addTo;
            victim = null;
            deactivate = null;
            addTo = null;
            if (destroyed != null)
                DestroyImmediate(destroyed);
            if (deactivated != null)
                deactivated.SetActive(false);
            if (added != null)
                added.AddComponent(typeof(DisabledByCurve));
        }
    }

    public static partial class Probe
    {
        public static void SetCurveAction(TovixEngine.Object victim, GameObject deactivate, GameObject addTo)
        {
            DisabledByCurve.disables = 0;
            DisabledByCurve.victim = victim;
            DisabledByCurve.deactivate = deactivate;
            DisabledByCurve.addTo = addTo;
        }

        public static int CurveDisables() { return DisabledByCurve.disables; }
    }
}
