// Scripts of the avatar binding tests: the humanoid tables, and avatars
// built at run time from a hierarchy as a game's script would build them.
using System;
using System.Collections.Generic;
using System.Threading;
using TovixEngine;

namespace BindingTests
{
    public static partial class Probe
    {
        public static string TraitRows()
        {
            string[] muscles = HumanTrait.MuscleName;
            string[] bones = HumanTrait.BoneName;
            return "muscles=" + HumanTrait.MuscleCount + "/" + muscles.Length + " bones=" + HumanTrait.BoneCount + "/" +
                   bones.Length + " first=" + muscles[0] + "|" + bones[0] + " fingers=" + muscles[52] + "|" + muscles[91] +
                   "|" + bones[24] + "|" + bones[53] + " required=" + HumanTrait.RequiredBoneCount + ":" +
                   HumanTrait.RequiredBone(0) + "/" + HumanTrait.RequiredBone(23) + "/" + HumanTrait.RequiredBone(24) +
                   "/" + HumanTrait.RequiredBone(-1) + " min38=" + G(HumanTrait.GetMuscleDefaultMin(38)) + " max21=" +
                   G(HumanTrait.GetMuscleDefaultMax(21)) + " min53=" + G(HumanTrait.GetMuscleDefaultMin(53)) + " min92=" +
                   G(HumanTrait.GetMuscleDefaultMin(92)) + " maps=" + HumanTrait.BoneFromMuscle(38) + "/" +
                   HumanTrait.MuscleFromBone(HumanTrait.BoneFromMuscle(38), 0) + "/" + HumanTrait.BoneFromMuscle(53) + "/" +
                   HumanTrait.MuscleFromBone(39, 1) + "/" + HumanTrait.BoneFromMuscle(92) + "/" + HumanTrait.MuscleFromBone(54, 0);
        }

        static void Collect(Transform t, List<Transform> all)
        {
            all.Add(t);
            for (int i = 0; i < t.childCount; ++i)
                Collect(t.GetChild(i), all);
        }

        // A full description of the hierarchy below root: every transform named
        // like a human bone plays it, every transform is in the reference pose.
        public static HumanDescription DescribeHumanoid(GameObject root)
        {
            List<Transform> all = new List<Transform>();
            Collect(root.transform, all);
            Dictionary<string, Transform> byName = new Dictionary<string, Transform>();
            foreach (Transform t in all)
                byName[t.name] = t;
            List<HumanBone> human = new List<HumanBone>();
            foreach (string boneName in HumanTrait.BoneName)
            {
                if (!byName.ContainsKey(boneName))
                    continue;
                HumanBone bone = new HumanBone();
                bone.boneName = boneName;
                bone.humanName = boneName;
                bone.limit.useDefaultValues = true;
                human.Add(bone);
            }
            SkeletonBone[] skeleton = new SkeletonBone[all.Count];
            for (int i = 0; i < all.Count; ++i)
            {
                skeleton[i].name = all[i].name;
                skeleton[i].position = all[i].localPosition;
                skeleton[i].rotation = all[i].localRotation;
                skeleton[i].scale = all[i].localScale;
            }
            HumanDescription description = new HumanDescription();
            description.human = human.ToArray();
            description.skeleton = skeleton;
            description.armTwist = 0.5f;
            description.foreArmTwist = 0.5f;
            description.upperLegTwist = 0.5f;
            description.legTwist = 0.5f;
            description.armStretch = 0.05f;
            description.legStretch = 0.05f;
            description.feetSpacing = 0.1f;
            return description;
        }

        public static Avatar BuildHumanoid(GameObject root)
        {
            return AvatarBuilder.BuildHumanAvatar(root, DescribeHumanoid(root));
        }

        // A limit set on the left upper arm (human bone 13) reaches the avatar.
        public static Avatar BuildHumanoidWithArmLimit(GameObject root)
        {
            HumanDescription description = DescribeHumanoid(root);
            for (int i = 0; i < description.human.Length; ++i)
            {
                if (description.human[i].humanName != "LeftUpperArm")
                    continue;
                Vector3 min; min.x = -30; min.y = -40; min.z = -50;
                Vector3 max; max.x = 30; max.y = 40; max.z = 50;
                description.human[i].limit.useDefaultValues = false;
                description.human[i].limit.min = min;
                description.human[i].limit.max = max;
            }
            return AvatarBuilder.BuildHumanAvatar(root, description);
        }

        public static string AvatarKinds(GameObject root)
        {
            Avatar generic = AvatarBuilder.BuildGenericAvatar(root, "Hips");
            Avatar unnamed = AvatarBuilder.BuildGenericAvatar(root, null);
            Avatar unknown = AvatarBuilder.BuildGenericAvatar(root, "Nowhere");
            Avatar empty = AvatarBuilder.BuildHumanAvatar(root, new HumanDescription());
            return "generic=" + generic.isValid + "/" + generic.isHuman + " unnamed=" + unnamed.isValid + "/" +
                   unnamed.isHuman + " unknown=" + unknown.isValid + "/" + unknown.isHuman + " empty=" + empty.isValid + "/" +
                   empty.isHuman + " collider=" + HumanTrait.HasCollider(generic, 0);
        }

        public static string AvatarNullArguments(Avatar destroyed)
        {
            return "build=" + ProbeOutcome.Of(() => AvatarBuilder.BuildHumanAvatar(null, new HumanDescription())) +
                   " generic=" + ProbeOutcome.Of(() => AvatarBuilder.BuildGenericAvatar(null, "Hips")) + " collider=" +
                   ProbeOutcome.Of(() => HumanTrait.HasCollider(null, 0)) + " valid=" +
                   ProbeOutcome.Of(() => { bool v = destroyed.isValid; }) + " limit=" +
                   ProbeOutcome.Of(() => destroyed.SetMuscleMinMax(0, -1, 1));
        }

        // The Avatar's per-bone queries, for comparison with the engine's own answers.
        public static float[] AvatarBoneQueries(Avatar avatar, int bone)
        {
            Quaternion parent; parent.x = 0; parent.y = 0.38268343f; parent.z = 0; parent.w = 0.9238795f;
            Quaternion q; q.x = 0.25881904f; q.y = 0; q.z = 0; q.w = 0.9659258f;
            Vector3 uvw; uvw.x = 0.25f; uvw.y = -0.5f; uvw.z = 0.75f;
            Quaternion pre = avatar.GetPreRotation(bone), post = avatar.GetPostRotation(bone);
            Quaternion postQ = avatar.GetZYPostQ(bone, parent, q), roll = avatar.GetZYRoll(bone, uvw);
            Vector3 sign = avatar.GetLimitSign(bone);
            return new float[] { avatar.GetAxisLength(bone), pre.x, pre.y, pre.z, pre.w, post.x, post.y, post.z, post.w,
                                 sign.x, sign.y, sign.z, postQ.x, postQ.y, postQ.z, postQ.w, roll.x, roll.y, roll.z, roll.w,
                                 HumanTrait.HasCollider(avatar, bone) ? 1 : 0 };
        }

        public static void TuneAvatar(Avatar avatar)
        {
            avatar.SetParameter(6, 0.2f);
            avatar.SetParameter(7, 9);
            avatar.SetMuscleMinMax(38, -45, 60);
        }

        // Non-finite values for the avatar, a clip's rate and an animator's
        // humanoid controls: each refused before it reaches a pose.
        public static string NonFiniteAnimationRows(Avatar avatar)
        {
            GameObject go = new GameObject("NonFiniteAnimator");
            Animator animator = go.AddComponent<Animator>();
            Vector3 nan; nan.x = float.NaN; nan.y = 0; nan.z = 0;
            Quaternion infinite; infinite.x = float.PositiveInfinity; infinite.y = 0; infinite.z = 0; infinite.w = 1;
            AnimationClip clip = new AnimationClip();
            string text = "parameter: " + ProbeOutcome.Of(() => avatar.SetParameter(0, float.NaN));
            text += "|twist: " + ProbeOutcome.Of(() => avatar.SetParameter(3, float.PositiveInfinity));
            text += "|limits: " + ProbeOutcome.Of(() => avatar.SetMuscleMinMax(38, float.NaN, 1));
            text += "|rate: " + ProbeOutcome.Of(() => clip.frameRate = 0) + " " + clip.frameRate;
            text += "|body: " + ProbeOutcome.Of(() => animator.bodyPosition = nan);
            text += "|rotation: " + ProbeOutcome.Of(() => animator.bodyRotation = infinite);
            text += "|ik: " + ProbeOutcome.Of(() => animator.SetIKPosition(IKGoal.LeftHand, nan));
            text += "|weight: " + ProbeOutcome.Of(() => animator.SetIKRotationWeight(IKGoal.LeftFoot, float.NaN));
            text += "|layer: " + ProbeOutcome.Of(() => animator.SetLayerWeight(0, float.NegativeInfinity));
            text += "|speed: " + ProbeOutcome.Of(() => animator.speed = float.NaN);
            // Finite values whose squares, sums or products overflow inside
            // the update, and the NaN the calls below once stored.
            Vector3 far = V(float.MaxValue, float.MaxValue, float.MaxValue);
            Quaternion identity; identity.x = 0; identity.y = 0; identity.z = 0; identity.w = 1;
            Quaternion longHalfTurn; longHalfTurn.x = 1e20f; longHalfTurn.y = 0; longHalfTurn.z = 0; longHalfTurn.w = 0;
            MatchTargetWeightMask mask = new MatchTargetWeightMask(V(1, 1, 1), 1);
            text += "|far stretch: " + ProbeOutcome.Of(() => avatar.SetParameter(4, 3e38f));
            text += "|far body: " + ProbeOutcome.Of(() => animator.bodyPosition = far);
            text += "|far ik: " + ProbeOutcome.Of(() => animator.SetIKPosition(IKGoal.LeftFoot, far));
            text += "|far look: " + ProbeOutcome.Of(() => animator.SetLookAtPosition(far));
            text += "|far root: " + ProbeOutcome.Of(() => animator.rootPosition = far);
            text += "|heavy layer: " + ProbeOutcome.Of(() => animator.SetLayerWeight(0, 2e38f));
            text += "|fast: " + ProbeOutcome.Of(() => animator.speed = 3e38f);
            text += "|pivot: " + ProbeOutcome.Of(() => animator.feetPivotActive = 3e38f);
            text += "|play: " + ProbeOutcome.Of(() => animator.Play("Spin", 0, float.NaN));
            text += "|fade time: " + ProbeOutcome.Of(() => animator.CrossFade("Spin", 0.1f, 0, float.NaN));
            text += "|fade: " + ProbeOutcome.Of(() => animator.CrossFade("Spin", float.NaN));
            text += "|match: " + ProbeOutcome.Of(() => animator.MatchTarget(nan, identity, TargetBodyPart.LeftHand, mask, 0));
            text += "|match rotation: " +
                    ProbeOutcome.Of(() => animator.MatchTarget(V(0, 0, 0), infinite, TargetBodyPart.LeftHand, mask, 0));
            text += "|float: " + ProbeOutcome.Of(() => animator.SetFloat("Speed", float.NaN));
            text += "|huge float: " + ProbeOutcome.Of(() => animator.SetFloat("Speed", 3e38f));
            text += "|damp: " + ProbeOutcome.Of(() => animator.SetFloat("Speed", 0.5f, float.NaN, 0.02f));
            text += "|damped target: " + ProbeOutcome.Of(() => animator.SetFloat("Speed", -3e38f, 0.1f, 0.02f));
            // Taken: "not given" times, a sane large position and a long rotation.
            text += "|taken: " + ProbeOutcome.Of(() => animator.Play("Spin", 0, float.NegativeInfinity)) + " " +
                    ProbeOutcome.Of(() => animator.Play("Spin", 0, 3e38f)) + " " +
                    ProbeOutcome.Of(() => animator.SetIKPosition(IKGoal.LeftHand, V(1000, 1000, 1000))) + " " +
                    ProbeOutcome.Of(() => animator.bodyRotation = longHalfTurn) + " " +
                    ProbeOutcome.Of(() => animator.SetFloat("Speed", 0.5f, 1, 3e38f));
            TovixEngine.Object.DestroyImmediate(go);
            return text;
        }

        // The edits and queries of TuneAvatar and AvatarBoneQueries from a
        // worker thread, as a field initializer run while a scene loads would.
        public static string AvatarFromWorker(Avatar avatar, GameObject root)
        {
            string text = "";
            Thread worker = new Thread(() =>
            {
                text = "parameter: " + ProbeOutcome.Of(() => avatar.SetParameter(6, 0.2f));
                text += "|limits: " + ProbeOutcome.Of(() => avatar.SetMuscleMinMax(38, -45, 60));
                text += "|length: " + ProbeOutcome.Of(() => avatar.GetAxisLength(1));
                text += "|human: " + ProbeOutcome.Of(() => { bool v = avatar.isHuman; });
                text += "|collider: " + ProbeOutcome.Of(() => HumanTrait.HasCollider(avatar, 1));
                text += "|generic: " + ProbeOutcome.Of(() => AvatarBuilder.BuildGenericAvatar(root, ""));
            });
            worker.Start();
            worker.Join();
            return text;
        }

        public static string UseAvatar(Animator a, Avatar avatar)
        {
            a.avatar = avatar;
            return "human=" + a.isHuman + " same=" + (a.avatar == avatar);
        }
    }
}

namespace BindingTests
{
    // A bone record with its fields in another order than the engine reads.
    public struct MisplacedHumanBone
    {
        public HumanLimit limit;
        public string m_HumanName;
        public string m_BoneName;
    }

    public static partial class Probe
    {
        public static string BuildRefused(GameObject root)
        {
            Avatar avatar = AvatarBuilder.BuildHumanAvatar(root, DescribeHumanoid(root));
            return avatar == null ? "null" : "built";
        }
    }
}
