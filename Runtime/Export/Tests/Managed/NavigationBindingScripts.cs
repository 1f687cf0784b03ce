// Probes of the navigation bindings, called as game scripts call them.
using System;
using System.Runtime.InteropServices;
using System.Threading;
using TovixEngine;

namespace BindingTests
{
    public static partial class Probe
    {
        static Vector3 V(float x, float y, float z)
        {
            Vector3 v;
            v.x = x;
            v.y = y;
            v.z = z;
            return v;
        }

        // "size,offset..." of the records the engine fills.
        public static string NavigationRecordLayouts()
        {
            return Marshal.SizeOf(typeof(NavMeshHit)) + "," + Marshal.OffsetOf(typeof(NavMeshHit), "m_Distance") + "," +
                   Marshal.OffsetOf(typeof(NavMeshHit), "m_Hit") + "|" + Marshal.SizeOf(typeof(OffMeshLinkData)) + "," +
                   Marshal.OffsetOf(typeof(OffMeshLinkData), "m_InstanceID") + "," +
                   Marshal.OffsetOf(typeof(OffMeshLinkData), "m_EndPos");
        }

        public static Vector3[] ScriptCorners(Vector3 from, Vector3 to)
        {
            NavMeshPath path = new NavMeshPath();
            if (!NavMesh.CalculatePath(from, to, NavMesh.AllLayers, path))
                return null;
            return path.corners;
        }

        public static string SpeedOnOtherThread(NavMeshAgent agent)
        {
            string outcome = null;
            Thread thread = new Thread(() => outcome = ProbeOutcome.Of(() => { float s = agent.speed; }));
            thread.Start();
            thread.Join();
            return outcome;
        }

        // The property drops the result; the method returns it.
        public static string DestinationBothWays(NavMeshAgent agent, Vector3 a, Vector3 b)
        {
            agent.destination = a;
            string first = agent.destination.x + "," + agent.destination.z;
            bool set = agent.SetDestination(b);
            return first + "|" + set + "|" + agent.destination.x + "," + agent.destination.z;
        }

        public static string SetNullPath(NavMeshAgent agent)
        {
            return ProbeOutcome.Of(() => agent.SetPath(null));
        }

        public static string SpeedOf(NavMeshAgent agent)
        {
            return ProbeOutcome.Of(() => { float s = agent.speed; });
        }

        public static string UpdateFlags(NavMeshAgent agent)
        {
            string before = agent.updatePosition + "," + agent.updateRotation;
            agent.updateRotation = false;
            string rotationOff = agent.updatePosition + "," + agent.updateRotation;
            agent.updateRotation = true;
            agent.Stop(true);
            string stopped = agent.updatePosition + "," + agent.updateRotation;
            agent.Resume();
            return before + "|" + rotationOff + "|" + stopped + "|" + agent.updatePosition;
        }

        // Without a mesh: results, whether the hit was invalidated, and the array lengths.
        public static string WithoutMesh()
        {
            NavMeshHit hit;
            bool sampled = NavMesh.SamplePosition(V(0, 0, 0), out hit, 10f, NavMesh.AllLayers);
            bool edge = NavMesh.FindClosestEdge(V(0, 0, 0), out hit, NavMesh.AllLayers);
            NavMeshPath path = new NavMeshPath();
            bool found = NavMesh.CalculatePath(V(0, 0, 0), V(1, 0, 1), NavMesh.AllLayers, path);
            NavMeshTriangulation t = NavMesh.CalculateTriangulation();
            return sampled + "," + edge + "," + found + "," + float.IsPositiveInfinity(hit.distance) + "|" +
                   path.corners.Length + "," + t.vertices.Length + "," + t.indices.Length + "," + t.layers.Length;
        }

        public static string RaycastWithLayerZeroCost(float cost)
        {
            NavMesh.SetLayerCost(0, cost);
            NavMeshHit hit;
            bool blocked = NavMesh.Raycast(V(2, 0, 2), V(20, 0, 2), out hit, 1);
            return blocked + "," + hit.position.x + "," + hit.distance;
        }

        // A cost handed to the project's layer table: the outcome, then layer 3's cost read back.
        public static string ProjectLayerCost(float cost)
        {
            return ProbeOutcome.Of(() => NavMesh.SetLayerCost(3, cost)) + "|" + NavMesh.GetLayerCost(3);
        }

        public static string LayerCostOutOfRange()
        {
            return ProbeOutcome.Of(() => NavMesh.SetLayerCost(-1, 2f)) + "|" + NavMesh.GetLayerCost(-1);
        }

        public static string NonFiniteQuery()
        {
            NavMeshHit hit;
            bool sampled = NavMesh.SamplePosition(V(float.NaN, 0, 0), out hit, 10f, NavMesh.AllLayers);
            return sampled + "," + float.IsPositiveInfinity(hit.distance);
        }

        public static string LinkStartToNull(OffMeshLink link)
        {
            Transform before = link.startTransform;
            link.startTransform = before;
            link.startTransform = null;
            return (before != null) + "," + ((object)link.startTransform == null);
        }

        public static string LinkOfInstance(int instanceID)
        {
            return (object)LinkData(instanceID).offMeshLink == null ? "null" : LinkData(instanceID).offMeshLink.name;
        }

        static OffMeshLinkData LinkData(int instanceID)
        {
            OffMeshLinkData data = new OffMeshLinkData();
            // The record's fields are the engine's; a probe sets the ID the way the engine would.
            object boxed = data;
            typeof(OffMeshLinkData).GetField("m_InstanceID", System.Reflection.BindingFlags.NonPublic |
                System.Reflection.BindingFlags.Instance).SetValue(boxed, instanceID);
            return (OffMeshLinkData)boxed;
        }

        public static string ObstacleCarving(NavMeshObstacle obstacle)
        {
            obstacle.radius = 0f;
            obstacle.carvingMoveThreshold = -2f;
            obstacle.carving = true;
            return obstacle.radius + "," + obstacle.carvingMoveThreshold + "," + obstacle.carving;
        }

        // A float handed to an agent setter: the outcome, then the value read back.
        public static string AgentFloat(NavMeshAgent agent, string member, float value)
        {
            switch (member)
            {
            case "speed": return ProbeOutcome.Of(() => agent.speed = value) + "|" + agent.speed;
            case "baseOffset": return ProbeOutcome.Of(() => agent.baseOffset = value) + "|" + agent.baseOffset;
            case "radius": return ProbeOutcome.Of(() => agent.radius = value) + "|" + agent.radius;
            case "acceleration": return ProbeOutcome.Of(() => agent.acceleration = value) + "|" + agent.acceleration;
            case "SetLayerCost": return ProbeOutcome.Of(() => agent.SetLayerCost(3, value)) + "|" + agent.GetLayerCost(3);
            }
            return "no member " + member;
        }
    }
}

namespace BindingTests
{
    public static partial class Probe
    {
        // A float handed to a link or obstacle setter: the outcome, then the value read back.
        public static string LinkOrObstacleFloat(Component subject, string member, float value)
        {
            OffMeshLink link = subject as OffMeshLink;
            NavMeshObstacle obstacle = subject as NavMeshObstacle;
            switch (member)
            {
            case "costOverride": return ProbeOutcome.Of(() => link.costOverride = value) + "|" + link.costOverride;
            case "carvingMoveThreshold":
                return ProbeOutcome.Of(() => obstacle.carvingMoveThreshold = value) + "|" + obstacle.carvingMoveThreshold;
            }
            return "no member " + member;
        }
    }
}
