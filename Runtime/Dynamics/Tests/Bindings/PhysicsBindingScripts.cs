// The 3D physics calls as scripts make them, for the physics binding tests.
using System;
using System.Globalization;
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

        static Quaternion Q(float x, float y, float z, float w)
        {
            Quaternion q;
            q.x = x;
            q.y = y;
            q.z = z;
            q.w = w;
            return q;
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

        // Finite extremes through the calls: the outcome (ok, or the type of
        // the exception that refused the value) and what the subject reads.
        public static string Extreme(string row, Component subject)
        {
            Rigidbody body = subject as Rigidbody;
            RaycastHit hit = new RaycastHit();
            Func<string> read = () => "";
            Action act;
            switch (row)
            {
                case "velocity 1e7": act = () => body.velocity = V(1e7f, 0, 0); read = () => body.velocity.x.ToString("F0", CultureInfo.InvariantCulture); break;
                case "velocity 1e8": act = () => body.velocity = V(1e8f, 0, 0); read = () => body.velocity.x.ToString("F0", CultureInfo.InvariantCulture); break;
                case "velocity MaxValue": act = () => body.velocity = V(float.MaxValue, 0, 0); read = () => body.velocity.x.ToString("F0", CultureInfo.InvariantCulture); break;
                case "angularVelocity 3e38": act = () => body.angularVelocity = V(0, 3e38f, 0); read = () => "" + body.angularVelocity.y; break;
                case "drag -3e38": act = () => body.drag = -3e38f; read = () => "" + body.drag; break;
                case "position 3e38": act = () => body.position = V(3e38f, 0, 0); read = () => "" + (body.position.x < 1e6f); break;
                case "rotation 2e19":
                    act = () => body.rotation = Q(2e19f, 0, 0, 0);
                    read = () => Math.Abs(body.rotation.x) + "," + body.rotation.w;
                    break;
                case "MoveRotation 3e38":
                    act = () => body.MoveRotation(Q(0, 3e38f, 0, 0));
                    read = () => Math.Abs(body.rotation.y) + "," + body.rotation.w;
                    break;
                case "Raycast 1e19":
                case "Raycast 2e19":
                case "Raycast 3e38":
                    float x = float.Parse(row.Substring(8), CultureInfo.InvariantCulture);
                    bool found = false;
                    act = () => found = Physics.Raycast(V(0, 0, 0), V(x, 0, 0), out hit, 100, Physics.AllLayers);
                    read = () => found + ":" + hit.distance;
                    break;
                case "Collider.Raycast 2e19":
                    Ray ray = new Ray();
                    ray.m_Origin = V(0, 0, 0);
                    ray.m_Direction = V(2e19f, 0, 0); // a script sets the field as it likes
                    bool far = false, near = true;
                    act = () => { far = ((Collider)subject).Raycast(ray, out hit, 100); near = ((Collider)subject).Raycast(ray, out hit, 3); };
                    read = () => far + "|" + near;
                    break;
                case "CapsuleCast radius 2e19":
                case "CapsuleCast radius 10":
                    float radius = float.Parse(row.Substring(19), CultureInfo.InvariantCulture);
                    bool swept = false;
                    act = () => swept = Physics.CapsuleCast(V(0, 0, 0), V(0, 1, 0), radius, V(1, 0, 0), out hit, 100, Physics.AllLayers);
                    read = () => swept + ":" + hit.distance;
                    break;
                case "SimpleMove NaN":
                case "SimpleMove 3e38":
                    CharacterController controller = (CharacterController)subject;
                    float speed = row.EndsWith("NaN") ? float.NaN : 3e38f;
                    act = () => controller.SimpleMove(V(speed, 0, 0));
                    read = () => "" + controller.transform.position.x;
                    break;
                case "motorTorque MaxValue":
                case "brakeTorque -MaxValue":
                    WheelCollider wheel = (WheelCollider)subject;
                    if (row.StartsWith("motor"))
                    {
                        act = () => wheel.motorTorque = float.MaxValue;
                        read = () => "" + wheel.motorTorque;
                    }
                    else
                    {
                        act = () => wheel.brakeTorque = -float.MaxValue;
                        read = () => "" + wheel.brakeTorque;
                    }
                    break;
                case "InteractiveCloth.pressure 3e38":
                    InteractiveCloth sheet = (InteractiveCloth)subject;
                    act = () => sheet.pressure = 3e38f;
                    read = () => "" + sheet.pressure;
                    break;
                case "Physics.minPenetrationForPenalty 3e38":
                    act = () => Physics.minPenetrationForPenalty = 3e38f;
                    read = () => "" + (Physics.minPenetrationForPenalty < 1);
                    break;
                case "HingeJoint.spring targetPosition 3e38":
                    HingeJoint hinge = (HingeJoint)subject;
                    JointSpring spring = hinge.spring;
                    spring.targetPosition = 3e38f;
                    act = () => hinge.spring = spring;
                    read = () => "" + hinge.spring.targetPosition;
                    break;
                case "CharacterJoint.lowTwistLimit bounciness 2":
                    CharacterJoint joint = (CharacterJoint)subject;
                    SoftJointLimit limit = joint.lowTwistLimit;
                    limit.bounciness = 2;
                    act = () => joint.lowTwistLimit = limit;
                    read = () => "" + joint.lowTwistLimit.bounciness;
                    break;
                case "SetEnabledFading -0.04":
                    SkinnedCloth cloth = (SkinnedCloth)subject;
                    act = () => cloth.SetEnabledFading(false, -0.04f);
                    read = () => "" + cloth.enabled;
                    break;
                default: return "no row " + row;
            }
            string outcome = ProbeOutcome.Of(act);
            int colon = outcome.IndexOf(':');
            return (colon < 0 ? outcome : outcome.Substring(0, colon)) + "|" + read();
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
