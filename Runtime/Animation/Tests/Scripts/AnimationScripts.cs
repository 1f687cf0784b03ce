// Scripts of the animation binding tests: each probe drives the animation
// classes as a game's script would and reports what it saw as text.
using System;
using System.Reflection;
using System.Threading;
using TovixEngine;

namespace BindingTests
{
    // Receives the clip's event "Hit": reads work, writes raise; the event is
    // kept so that a later probe can use it after the call.
    public class EventReceiver : DazuRavodorud
    {
        public static string log = "";
        public static AnimationEvent kept;

        void Hit(AnimationEvent e)
        {
            kept = e;
            log += "fn=" + e.functionName + " int=" + e.intParameter + " state=" +
                   (e.animationState != null ? e.animationState.name : "null") + "; ";
            log += "set: " + ProbeOutcome.Of(() => e.intParameter = 1) + "; ";
        }
    }

    // Takes the Animator's root motion itself, counting the calls.
    public class RootMover : DazuRavodorud
    {
        public static int moves;
        public static string layers = "";

        void OnAnimatorMove() { moves++; }
        void OnAnimatorIK(int layer) { layers += layer + " "; }
    }

    // Holds a clip in a field: for a while the only thing that reaches it.
    public class ClipHolder : DazuRavodorud
    {
        public AnimationClip held;
    }

    // A script class the engine never made a script asset for.
    public class UnknownScript : DazuRavodorud
    {
    }

    // Members the animation binding cache meets on a script.
    [Serializable]
    public class PlainData
    {
        public float x;
    }

    public class AnimatedFields : DazuRavodorud
    {
        public float speed;
        public bool flag;
        public Light target;
        public EventReceiver other;
        public PlainData plain = new PlainData();
    }

    public static partial class Probe
    {
        public static string AnimatedFieldValues(AnimatedFields f)
        {
            return "speed=" + F(f.speed) + " flag=" + f.flag + " target=" + (f.target == null ? "null" : f.target.name) +
                   " plain=" + F(f.plain.x);
        }

        // Garbage that makes the collector run and move what it may.
        public static int Churn()
        {
            int total = 0;
            for (int i = 0; i < 20000; ++i)
                total += new object[4].Length;
            GC.Collect();
            return total;
        }

        static string F(float value) { return value.ToString("R", System.Globalization.CultureInfo.InvariantCulture); }
        static Vector3 V(float x, float y, float z) { Vector3 v; v.x = x; v.y = y; v.z = z; return v; }
        static Bounds Box(Vector3 center, Vector3 extents) { Bounds b; b.m_Center = center; b.m_Extents = extents; return b; }

        // ---- events ----------------------------------------------------------

        // The clip keeps the values the event had when added.
        public static AnimationClip EventAddedThenChanged()
        {
            AnimationClip clip = new AnimationClip();
            AnimationEvent e = new AnimationEvent();
            e.functionName = "Hit";
            e.time = 0.5f;
            e.intParameter = 3;
            e.floatParameter = 1.5f;
            e.stringParameter = "first";
            e.messageOptions = SendMessageOptions.DontRequireReceiver;
            e.objectReferenceParameter = clip;
            clip.AddEvent(e);
            e.functionName = "Changed";
            e.intParameter = 9;
            e.data = "second";
            return clip;
        }

        public static string EventFields()
        {
            AnimationClip clip = new AnimationClip();
            AnimationEvent e = new AnimationEvent();
            string text = "source=" + (e.isFiredByEngine ? "engine" : "script");
            e.data = "one";
            text += " sp=" + e.stringParameter;
            e.stringParameter = "two";
            text += " data=" + e.data;
            e.time = 0.25f;
            e.floatParameter = -2;
            e.intParameter = 7;
            e.messageOptions = SendMessageOptions.DontRequireReceiver;
            text += " time=" + F(e.time) + " float=" + F(e.floatParameter) + " int=" + e.intParameter + " options=" + e.messageOptions;
            e.objectReferenceParameter = clip;
            text += " object=" + (ReferenceEquals(e.objectReferenceParameter, clip) ? "clip" : "other");
            e.objectReferenceParameter = null;
            text += " null=" + (ReferenceEquals(e.objectReferenceParameter, null) ? "null" : "set");
            text += " state=" + (e.animationState == null ? "null" : "set");
            return text;
        }

        public static string AddEventNull()
        {
            AnimationClip clip = new AnimationClip();
            return ProbeOutcome.Of(() => clip.AddEvent(null));
        }

        public static string ReceiverLog() { return EventReceiver.log; }

        // The view kept after the receiver returned.
        public static string KeptEventAfterTheCall()
        {
            AnimationEvent e = EventReceiver.kept;
            return "read: " + ProbeOutcome.Of(() => { string unused = e.functionName; }) + "; set: " +
                   ProbeOutcome.Of(() => e.intParameter = 2);
        }

        // Destroy and Cleanup called twice, as a resurrected or disposed object
        // would: the second finds nothing, and the object then raises.
        public static string FreeTwice()
        {
            AnimationEvent e = new AnimationEvent();
            MethodInfo destroy = typeof(AnimationEvent).GetMethod("Destroy", BindingFlags.Instance | BindingFlags.NonPublic);
            destroy.Invoke(e, null);
            destroy.Invoke(e, null);
            AnimationCurve c = new AnimationCurve(new Keyframe(0, 1));
            MethodInfo cleanup = typeof(AnimationCurve).GetMethod("Cleanup", BindingFlags.Instance | BindingFlags.NonPublic);
            cleanup.Invoke(c, null);
            cleanup.Invoke(c, null);
            return "event: " + ProbeOutcome.Of(() => { float unused = e.time; }) + "; curve: " +
                   ProbeOutcome.Of(() => c.Evaluate(0));
        }

        // Many dropped records, finalised on the runtime's own thread.
        public static int DropAndFinalise(int count)
        {
            Keyframe[] keys = { new Keyframe(0, 0), new Keyframe(1, 1) };
            for (int i = 0; i < count; ++i)
            {
                new AnimationCurve(keys);
                AnimationEvent e = new AnimationEvent();
                e.functionName = "Dropped";
            }
            GC.Collect();
            GC.WaitForPendingFinalizers();
            GC.Collect();
            return count;
        }

        // ---- curves ----------------------------------------------------------

        static string Times(AnimationCurve c)
        {
            string text = "";
            foreach (Keyframe k in c.keys)
                text += (text.Length > 0 ? "," : "") + F(k.time) + ":" + F(k.value);
            return text;
        }

        public static string CurveEdits()
        {
            AnimationCurve c = new AnimationCurve();
            string text = "empty=" + c.length + " pre=" + c.preWrapMode + " eval=" + F(c.Evaluate(3));
            text += " add=" + c.AddKey(new Keyframe(1, 5)) + "," + c.AddKey(new Keyframe(0, 2)) + "," + c.AddKey(new Keyframe(1, 6));
            text += " smooth=" + c.AddKey(0.5f, 4);
            text += " keys=" + Times(c);
            text += " removeNeg=" + ProbeOutcome.Of(() => c.RemoveKey(-1));
            text += " getCount=" + ProbeOutcome.Of(() => { Keyframe unused = c[c.length]; });
            text += " move=" + ProbeOutcome.Of(() => c.MoveKey(3, new Keyframe(2, 2)));
            text += " smoothOut=" + ProbeOutcome.Of(() => c.SmoothTangents(-1, 0));
            c.RemoveKey(1);
            text += " removed=" + Times(c);
            text += " moved=" + c.MoveKey(0, new Keyframe(2, 8)) + ":" + Times(c);
            return text;
        }

        public static string CurveKeyOrder()
        {
            AnimationCurve c = new AnimationCurve(new Keyframe(3, 0), new Keyframe(2, 1), new Keyframe(1, 2));
            string text = "descending=" + Times(c);
            c.keys = new Keyframe[] { new Keyframe(1, 10), new Keyframe(0, 20), new Keyframe(1, 30), new Keyframe(1, 40) };
            text += " equal=" + Times(c);
            c.keys = null;
            text += " null=" + c.length;
            // Key times must be finite: the keys are kept in time order.
            Keyframe nan = new Keyframe(float.NaN, 1);
            text += " nan=" + ProbeOutcome.Of(() => c.AddKey(nan)) + "|" + ProbeOutcome.Of(() => c.AddKey(float.PositiveInfinity, 1)) +
                    "|" + ProbeOutcome.Of(() => c.keys = new Keyframe[] { new Keyframe(0, 1), nan }) + " length=" + c.length;
            return text;
        }

        // Values and slopes must be finite too; +inf is a slope, a stepped key.
        public static string CurveKeyValues()
        {
            AnimationCurve c = new AnimationCurve(new Keyframe(0, 1));
            Keyframe nanValue = new Keyframe(1, float.NaN);
            Keyframe nanSlope = new Keyframe(1, 2, float.NaN, 0);
            Keyframe fallingSlope = new Keyframe(1, 2, 0, float.NegativeInfinity);
            Keyframe step = new Keyframe(1, 2, float.PositiveInfinity, 0);
            string text = ProbeOutcome.Of(() => c.AddKey(1, float.NaN)) + "|" + ProbeOutcome.Of(() => c.AddKey(nanValue)) + "|" +
                          ProbeOutcome.Of(() => c.AddKey(nanSlope)) + "|" + ProbeOutcome.Of(() => c.MoveKey(0, fallingSlope)) + "|" +
                          ProbeOutcome.Of(() => c.keys = new Keyframe[] { step, nanValue }) + "|" +
                          ProbeOutcome.Of(() => c.SmoothTangents(0, float.NaN));
            text += " length=" + c.length + " step=" + c.AddKey(step) + " eval=" + F(c.Evaluate(0.5f));
            return text;
        }

        public static string CurveWrapModes()
        {
            AnimationCurve c = new AnimationCurve(new Keyframe(0, 0), new Keyframe(1, 1));
            string text = "";
            foreach (int mode in new int[] { 0, 1, 2, 4, 8, 3 })
            {
                c.preWrapMode = (WrapMode)mode;
                c.postWrapMode = (WrapMode)mode;
                text += mode + "->" + (int)c.preWrapMode + "/" + (int)c.postWrapMode + " ";
            }
            c.postWrapMode = WrapMode.Loop;
            text += "loop(1.25)=" + F(c.Evaluate(1.25f));
            return text;
        }

        // ---- clips -----------------------------------------------------------

        public static string ClipValues()
        {
            AnimationClip clip = new AnimationClip();
            clip.SetCurve("", typeof(Transform), "localPosition.x", AnimationCurve.Linear(0.5f, 0, 2, 3));
            clip.frameRate = 30;
            clip.wrapMode = WrapMode.PingPong;
            clip.localBounds = Box(V(1, 2, 3), V(2, 2, 2));
            Bounds b = clip.localBounds;
            string text = "length=" + F(clip.length) + " start=" + F(clip.startTime) + " stop=" + F(clip.stopTime) +
                          " rate=" + F(clip.frameRate) + " wrap=" + clip.wrapMode + " bounds=" + F(b.m_Center.y) + "/" + F(b.m_Extents.x);
            clip.ClearCurves();
            text += " cleared=" + F(clip.length);
            text += " nullType=" + ProbeOutcome.Of(() => clip.SetCurve("", null, "localPosition.x", new AnimationCurve()));
            return text;
        }

        public static AnimationClip CurveOfUnknownScript()
        {
            AnimationClip clip = new AnimationClip();
            clip.SetCurve("", typeof(UnknownScript), "m_Enabled", AnimationCurve.Linear(0, 0, 1, 1));
            return clip;
        }

        // ---- the component and its states ------------------------------------

        // A clip of 2 s moving x along an ease curve, added as "swing" and played.
        public static Animation PlaySwing(GameObject go)
        {
            AnimationClip clip = new AnimationClip();
            clip.SetCurve("", typeof(Transform), "localPosition.x", AnimationCurve.EaseInOut(0, 0, 2, 3));
            AnimationEvent e = new AnimationEvent();
            e.functionName = "Hit";
            e.time = 0.5f;
            e.intParameter = 4;
            clip.AddEvent(e);
            Animation animation = go.AddComponent<Animation>();
            animation.AddClip(clip, "swing");
            animation.Play("swing");
            return animation;
        }

        // A clip made here, added to the component and taken off again, so
        // that only the holder's field reaches it; answers its instance ID.
        public static int HoldClipOffTheComponent(ClipHolder holder, Animation animation)
        {
            AnimationClip clip = new AnimationClip();
            clip.SetCurve("", typeof(Transform), "localPosition.x", AnimationCurve.Linear(0, 0, 1, 2));
            holder.held = clip;
            animation.AddClip(clip, "held");
            animation.RemoveClip("held");
            return clip.GetInstanceID();
        }

        public static string PlayHeldClip(ClipHolder holder, Animation animation)
        {
            if (holder.held == null)
                return "gone";
            animation.AddClip(holder.held, "again");
            return "clips=" + animation.GetClipCount() + " played=" + animation.Play("again");
        }

        public static void DropHeldClip(ClipHolder holder, Animation animation)
        {
            holder.held = null;
            animation.RemoveClip("again");
        }

        public static string ComponentValues(Animation animation)
        {
            string text = "count=" + animation.GetStateCount() + " clips=" + animation.GetClipCount();
            text += " playing=" + animation.isPlaying + "/" + animation.IsPlaying("swing") + "/" + animation.IsPlaying("none");
            text += " outOfBounds=" + ProbeOutcome.Of(() => animation.GetStateAtIndex(animation.GetStateCount())) + "|" +
                    ProbeOutcome.Of(() => animation.GetStateAtIndex(-1));
            text += " same=" + ReferenceEquals(animation["swing"], animation.GetStateAtIndex(0));
            text += " missing=" + (animation["none"] == null ? "null" : "state");
            animation.localBounds = Box(V(1, 1, 1), V(5, 5, 5));
            Bounds b = animation.localBounds;
            text += " bounds=" + F(b.m_Center.x) + "/" + F(b.m_Extents.z);
            animation.animateOnlyIfVisible = true;
            text += " visible=" + (int)animation.cullingType;
            animation.animateOnlyIfVisible = false;
            text += "/" + (int)animation.cullingType;
            animation.cullingType = AnimationCullingType.BasedOnClipBounds;
            text += " clipBounds=" + animation.animateOnlyIfVisible + "/" + (int)animation.cullingType;
            animation.cullingType = AnimationCullingType.AlwaysAnimate;
            animation.SyncLayer(2);
            animation.SyncLayer(2);
            animation.wrapMode = WrapMode.Loop;
            text += " wrap=" + animation.wrapMode + " auto=" + animation.playAutomatically;
            animation.animatePhysics = true;
            text += " physics=" + animation.animatePhysics;
            animation.animatePhysics = false;
            text += " clip=" + (animation.clip == null ? "null" : "set");
            foreach (AnimationState s in animation)
                text += " each=" + s.name;
            return text;
        }

        // Turning animatePhysics off while the animation already sits first
        // in the per-frame list, as it does right after Play.
        public static string AnimatePhysicsOffWhilePlaying(Animation animation)
        {
            animation.animatePhysics = false;
            animation.animatePhysics = false;
            return "physics=" + animation.animatePhysics + " playing=" + animation.isPlaying;
        }

        public static string StateValues(Animation animation)
        {
            AnimationState s = animation["swing"];
            s.normalizedTime = 0.5f;
            string text = "time=" + F(s.time) + " normalized=" + F(s.normalizedTime) + " length=" + F(s.length);
            s.normalizedSpeed = 1;
            text += " speed=" + F(s.speed) + " nspeed=" + F(s.normalizedSpeed);
            s.weight = 0.25f;
            s.layer = 3;
            s.blendMode = AnimationBlendMode.Additive;
            s.wrapMode = WrapMode.ClampForever;
            text += " weight=" + F(s.weight) + " layer=" + s.layer + " blend=" + s.blendMode + " wrap=" + s.wrapMode;
            text += " clip=" + (s.clip != null ? "set" : "null") + " enabled=" + s.enabled;
            text += " mixNull=" + ProbeOutcome.Of(() => s.AddMixingTransform(null));
            s.AddMixingTransform(animation.transform, false);
            s.RemoveMixingTransform(animation.transform);
            s.name = "renamed";
            text += " name=" + s.name + " byName=" + (animation["renamed"] == s);
            // A NaN time, speed or weight would make the sampled pose NaN.
            text += " nan=" + ProbeOutcome.Of(() => s.time = float.NaN) + "/" + ProbeOutcome.Of(() => s.speed = float.PositiveInfinity) +
                    "/" + ProbeOutcome.Of(() => s.weight = float.NaN) + " kept=" + F(s.weight);
            s.name = "swing";
            s.layer = 0;
            s.blendMode = AnimationBlendMode.Blend;
            s.weight = 1;
            s.speed = 1;
            s.wrapMode = WrapMode.Default;
            s.time = 0;
            return text;
        }

        // Finite values whose product with the clip's length overflows, and
        // the NaN arguments the blends once stored; each row then reads the
        // state back.
        public static string StateExtremes(Animation animation)
        {
            AnimationState s = animation["swing"];
            s.normalizedTime = 0.25f;
            s.normalizedSpeed = 0.5f;
            string text = "control=" + F(s.time) + "/" + F(s.speed);
            text += " ntime=" + ProbeOutcome.Of(() => s.normalizedTime = 3e38f);
            text += " nspeed=" + ProbeOutcome.Of(() => s.normalizedSpeed = 3e38f);
            text += " time=" + ProbeOutcome.Of(() => s.time = 3e38f);
            text += " speed=" + ProbeOutcome.Of(() => s.speed = float.MaxValue);
            text += " weight=" + ProbeOutcome.Of(() => s.weight = 2e38f);
            text += " blend=" + ProbeOutcome.Of(() => animation.Blend("swing", float.NaN, 0.3f));
            text += " blendLength=" + ProbeOutcome.Of(() => animation.Blend("swing", 0.5f, float.NaN));
            text += " crossfade=" + ProbeOutcome.Of(() => animation.CrossFade("swing", float.NaN));
            text += " queued=" + ProbeOutcome.Of(() => animation.CrossFadeQueued("swing", float.NaN, QueueMode.PlayNow));
            text += " kept=" + F(s.time) + "/" + F(s.speed) + "/" + F(s.weight);
            s.speed = 1;
            return text;
        }

        public static AnimationState KeepState(Animation animation, string name) { return animation[name]; }

        public static string UseDroppedState(AnimationState s)
        {
            return ProbeOutcome.Of(() => { float unused = s.time; }) + "|" + ProbeOutcome.Of(() => s.enabled = true);
        }

        public static string QueueAndStop(Animation animation)
        {
            AnimationState queued = animation.PlayQueued("swing", QueueMode.CompleteOthers);
            AnimationState faded = animation.CrossFadeQueued("swing", 0.2f, QueueMode.PlayNow);
            string text = "queued=" + (queued != null ? queued.name : "null") + " faded=" + (faded != null ? faded.name : "null");
            animation.Stop();
            text += " stopped=" + animation.isPlaying;
            animation.CrossFade("swing", 0.1f);
            text += " crossfade=" + animation.IsPlaying("swing");
            animation.Blend("swing", 0.5f, 0);
            animation.Stop("swing");
            animation.Rewind("swing");
            animation.Rewind();
            animation.Sample();
            text += " default=" + animation.Play();
            return text;
        }

        // ---- threads ---------------------------------------------------------

        public static string FromWorker(AnimationClip clip)
        {
            string onWorker = "";
            Thread worker = new Thread(() =>
            {
                onWorker = "frameRate: " + ProbeOutcome.Of(() => clip.frameRate = 12) + "|";
                AnimationCurve c = new AnimationCurve(new Keyframe(0, 0), new Keyframe(1, 2));
                onWorker += "curve: " + F(c.Evaluate(0.5f)) + "|";
                AnimationEvent e = new AnimationEvent();
                onWorker += "event: " + (e.isInScope ? "made" : "none") + "; set: " + ProbeOutcome.Of(() => e.time = 1);
            });
            worker.Start();
            worker.Join();
            return onWorker;
        }

        // ---- sampling --------------------------------------------------------

        public static string SampleOnto(GameObject go)
        {
            AnimationClip clip = new AnimationClip();
            clip.SetCurve("", typeof(Transform), "localPosition.y", AnimationCurve.Linear(0, 0, 1, 1));
            clip.wrapMode = WrapMode.Loop;
            go.SampleAnimation(clip, 1.25f);
            string text = "loop=" + F(go.transform.localPosition.y);
            clip.wrapMode = WrapMode.ClampForever;
            go.SampleAnimation(clip, 1.25f);
            text += " clamp=" + F(go.transform.localPosition.y);
            text += " nullClip=" + ProbeOutcome.Of(() => go.SampleAnimation(null, 0));
            return text;
        }

        // ---- declarations ----------------------------------------------------

        // Internal calls each animation class declares, by reflection.
        // An override controller edited by a script over the base controller given.
        public static string OverrideControllerRows(RuntimeAnimatorController baseController, AnimationClip jog)
        {
            AnimatorOverrideController over = new AnimatorOverrideController();
            string text = "base=" + (over.runtimeAnimatorController == null ? "null" : "set");
            text += " originals=" + over.clips.Length;
            over.runtimeAnimatorController = baseController;
            text += " base=" + over.runtimeAnimatorController.name;
            AnimationClipPair[] pairs = over.clips;
            AnimationClip[] originals = new AnimationClip[] { pairs[0].originalClip, pairs[1].originalClip };
            text += " originals=" + pairs.Length + ":" + originals[0].name + "," + originals[1].name;
            text += " run=" + (over["run"] == null ? "null" : over["run"].name);
            over["run"] = jog;
            text += " run=" + over["run"].name + " byClip=" + over[originals[1]].name;
            text += " overrides=" + over.clips[1].overrideClip.name;
            over["sprint"] = jog;
            text += " sprint=" + (over["sprint"] == null ? "null" : over["sprint"].name);
            over[originals[1]] = null;
            text += " cleared=" + over["run"].name;
            return text;
        }

        public static string RootMoverCalls() { return RootMover.moves.ToString(); }

        public static string OverrideCallCount()
        {
            return CountInternalCalls(typeof(AnimatorOverrideController), null) + " " +
                   CountInternalCalls(typeof(RuntimeAnimatorController), null);
        }

        public static string DeclaredInternalCalls()
        {
            string text = "";
            foreach (Type type in new Type[] { typeof(AnimationEvent), typeof(AnimationClip), typeof(AnimationCurve),
                                               typeof(Animation), typeof(AnimationState) })
                text += CountInternalCalls(type, null) + " ";
            return text + CountInternalCalls(typeof(GameObject), "SampleAnimation");
        }

        static int CountInternalCalls(Type type, string only)
        {
            int count = 0;
            foreach (MethodInfo method in type.GetMethods(BindingFlags.Instance | BindingFlags.Static | BindingFlags.Public |
                                                          BindingFlags.NonPublic | BindingFlags.DeclaredOnly))
                if ((method.GetMethodImplementationFlags() & MethodImplAttributes.InternalCall) != 0 &&
                    (only == null || method.Name == only))
                    ++count;
            return count;
        }
    }
}
