// The 3D physics calls as scripts make them, for the physics binding tests.
using System;
using System.Reflection;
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

        static string OnOtherThread(Action action)
        {
            string outcome = null;
            Thread thread = new Thread(() => outcome = ProbeOutcome.Of(action));
            thread.Start();
            thread.Join();
            return outcome;
        }

        public static string DragOnOtherThread(Rigidbody body)
        {
            return OnOtherThread(() => { float drag = body.drag; });
        }

        public static string GravityOnOtherThread()
        {
            string outcome = null;
            Vector3 gravity = V(0, 0, 0);
            Thread thread = new Thread(() => outcome = ProbeOutcome.Of(() => gravity = Physics.gravity));
            thread.Start();
            thread.Join();
            return outcome + " " + gravity.y;
        }

        public static string DragOf(Rigidbody body)
        {
            return ProbeOutcome.Of(() => { float drag = body.drag; });
        }

        // A zero direction answers before the body is looked up.
        public static string SweepsOf(Rigidbody body)
        {
            string zero = ProbeOutcome.Of(() =>
            {
                RaycastHit hit;
                if (body.SweepTest(V(0, 0, 0), out hit, 10))
                    throw new Exception("hit");
                if (body.SweepTestAll(V(0, 0, 0), 10).Length != 0)
                    throw new Exception("hits");
            });
            string real = ProbeOutcome.Of(() => { RaycastHit hit; body.SweepTest(V(1, 0, 0), out hit, 10); });
            return zero + "|" + real;
        }

        // Directions (0, 0, 0), (0, 0, 0.000001) and (0, 0, 5) from (0, 0, -10).
        public static string RaysAlongZ()
        {
            string text = "";
            foreach (float z in new float[] { 0, 0.000001f, 5 })
            {
                RaycastHit hit;
                bool found = Physics.Raycast(V(0, 0, -10), V(0, 0, z), out hit, 100, Physics.AllLayers);
                text += found + ":" + (hit.collider == null ? "null" : hit.collider.name) + ":" + hit.distance + ";";
            }
            return text;
        }

        public static string RaysDown(float x)
        {
            RaycastHit[] none = Physics.RaycastAll(V(x, 10, 0), V(0, 0, 0), 100, Physics.AllLayers);
            RaycastHit[] hits = Physics.RaycastAll(V(x, 10, 0), V(0, -1, 0), 100, Physics.AllLayers);
            string text = (none == null ? "null" : none.Length.ToString()) + "|";
            foreach (RaycastHit hit in hits)
                text += hit.collider.name + ";";
            return text;
        }

        public static int CapsuleHits(float x)
        {
            return Physics.CapsuleCastAll(V(x, 20, 0), V(x, 21, 0), 0.5f, V(0, -1, 0), 100, Physics.AllLayers).Length;
        }

        public static string LayerChecks()
        {
            Physics.IgnoreLayerCollision(3, 32, true);
            bool got = Physics.GetIgnoreLayerCollision(-1, 0);
            Physics.penetrationPenaltyForce = 5;
            return got + "|" + Physics.penetrationPenaltyForce;
        }

        public static string MaterialsOf(Collider collider)
        {
            PhysicMaterial shared = collider.sharedMaterial;
            PhysicMaterial first = collider.material;
            PhysicMaterial second = collider.material;
            string text = (shared == null ? "null" : shared.name) + "|" + first.name + "|" + ReferenceEquals(first, second) + "|" +
                          ReferenceEquals(collider.sharedMaterial, first);
            collider.material = null;
            text += "|" + (collider.sharedMaterial == null);
            return text;
        }

        public static string NewMaterial()
        {
            PhysicMaterial material = new PhysicMaterial("Rubber");
            material.bounciness = 0.75f;
            return material.name + "|" + material.bounciness;
        }

        // A motor whose free-spin field holds -1 (all 16 bits set).
        public static int FreeSpinRoundTrip(HingeJoint hinge)
        {
            object motor = new JointMotor();
            FieldInfo field = typeof(JointMotor).GetField("m_FreeSpin", BindingFlags.NonPublic | BindingFlags.Instance);
            field.SetValue(motor, (short)-1);
            hinge.motor = (JointMotor)motor;
            return (short)field.GetValue(hinge.motor);
        }

        public static string ForceOf(ConstantForce force)
        {
            force.force = V(0, 50, 0);
            return force.force.y + "|" + force.GetComponent<Rigidbody>().velocity.y;
        }

        public static float VelocityYOf(Rigidbody body)
        {
            return body.velocity.y;
        }

        public static string ControllerMoves(CharacterController controller)
        {
            CollisionFlags flags = controller.Move(V(0, -1, 0));
            return (int)flags + "|" + controller.isGrounded;
        }

        public static string GroundHitOf(WheelCollider wheel)
        {
            WheelHit hit = new WheelHit();
            bool grounded = wheel.GetGroundHit(ref hit);
            return grounded + "|" + (hit.collider == null ? "null" : hit.collider.name);
        }

        // A terrain asset given by a script comes back as one; null clears it.
        public static string TerrainDataOf(TerrainCollider collider, TerrainData data)
        {
            collider.terrainData = data;
            TerrainData back = collider.terrainData;
            string seen = back == null ? "null" : back.name;
            collider.terrainData = null;
            return seen + "|" + (collider.terrainData == null ? "null" : "set");
        }

        public static string TexCoordWithoutCollider()
        {
            RaycastHit hit = new RaycastHit();
            Vector2 uv = hit.textureCoord;
            return uv.x + "," + uv.y;
        }

        // The settings through the cloth calls, a null collider passed on
        // quietly, and the simulated positions as a copy.
        public static string ClothOf(InteractiveCloth cloth)
        {
            cloth.friction = 0.25f;
            cloth.thickness = 0.5f;
            cloth.useGravity = false;
            cloth.AttachToCollider(null);
            cloth.DetachFromCollider(null);
            Vector3[] vertices = cloth.vertices;
            vertices[0].y = 100;
            return cloth.friction + "|" + cloth.thickness + "|" + cloth.useGravity + "|" + vertices.Length + "|" +
                   cloth.vertices[0].y + "|" + cloth.normals.Length + "|" + cloth.isTeared + "|" + (cloth.mesh == null ? "null" : cloth.mesh.name);
        }

        // Coefficients of the wrong length are refused (a null array holds none).
        public static string SkinnedClothOf(SkinnedCloth cloth)
        {
            ClothSkinningCoefficient[] records = cloth.coefficients;
            ClothSkinningCoefficient[] shorter = new ClothSkinningCoefficient[records.Length - 1];
            for (int i = 0; i < shorter.Length; ++i)
                shorter[i].maxDistance = 9;
            cloth.coefficients = shorter;
            cloth.coefficients = null;
            float kept = cloth.coefficients[0].maxDistance;
            records[records.Length - 1].maxDistance = 0.25f;
            records[0].collisionSphereDistance = 0.125f;
            cloth.coefficients = records;
            cloth.worldVelocityScale = 2;
            cloth.worldAccelerationScale = 3;
            cloth.SetEnabledFading(false, 0);
            return records.Length + "|" + kept + "|" + cloth.coefficients[records.Length - 1].maxDistance + "|" +
                   cloth.worldVelocityScale + "|" + cloth.worldAccelerationScale + "|" + cloth.enabled;
        }
    }
}
