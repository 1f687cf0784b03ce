// Hostile values handed to the engine from compiled scripts: non-finite
// floats, zero quaternions, sizes no subsystem can hold, made-up property IDs;
// and struct results read through reflection. Each row reads the member,
// makes the hostile call and reads again.
using System;
using System.Reflection;
using TovixEngine;

namespace BindingTests
{
    public static partial class Probe
    {
        static readonly float NaN = float.NaN;
        static readonly float Inf = float.PositiveInfinity;

        static Vector2 V2(float x, float y)
        {
            Vector2 v;
            v.x = x;
            v.y = y;
            return v;
        }

        static Vector3 V3(float x, float y, float z)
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

        // The outcome of the write, then whether the value read before is still there.
        static string Row<T>(Func<T> read, Action write)
        {
            T before = read();
            string outcome = ProbeOutcome.Of(write);
            T after = read();
            return outcome + (Equals(before, after) ? " | kept" : " | changed " + before + " -> " + after);
        }

        // ---- the scene: a ground, a crate 6 m from the subject, in 3D and 2D

        static GameObject s_Crate, s_Subject, s_Crate2D, s_Subject2D, s_Ground, s_Ground2D, s_Graphics, s_Line, s_Trail, s_Joints2D;

        static GameObject Solid(string name, Vector3 position, Vector3 size, bool dynamic)
        {
            GameObject go = new GameObject(name);
            go.transform.position = position;
            go.AddComponent<BoxCollider>().size = size;
            if (dynamic)
                go.AddComponent<Rigidbody>();
            return go;
        }

        static GameObject Solid2D(string name, Vector3 position, Vector2 size, bool dynamic)
        {
            GameObject go = new GameObject(name);
            go.transform.position = position;
            go.AddComponent<BoxCollider2D>().size = size;
            if (dynamic)
                go.AddComponent<Rigidbody2D>();
            return go;
        }

        public static void BuildHostileScene()
        {
            s_Ground = Solid("Ground", V3(0, -0.5f, 0), V3(40, 1, 40), false);
            s_Crate = Solid("Crate", V3(6, 0.5f, 0), V3(1, 1, 1), true);
            s_Subject = Solid("Subject", V3(0, 0.5f, 0), V3(1, 1, 1), true);
            s_Subject.AddComponent<SphereCollider>();
            s_Ground2D = Solid2D("Ground2D", V3(0, -100.5f, 0), V2(40, 1), false);
            s_Crate2D = Solid2D("Crate2D", V3(6, -99.5f, 0), V2(1, 1), true);
            s_Subject2D = Solid2D("Subject2D", V3(0, -99.5f, 0), V2(1, 1), true);
            s_Subject2D.AddComponent<CircleCollider2D>();
            s_Subject2D.AddComponent<PolygonCollider2D>();
            s_Graphics = new GameObject("Graphics");
            s_Graphics.AddComponent<MeshFilter>().sharedMesh = new Mesh();
            s_Line = new GameObject("Line");
            s_Line.AddComponent<LineRenderer>();
            s_Trail = new GameObject("Trail");
            s_Trail.AddComponent<TrailRenderer>();
            // Joints on a weightless body of their own, away from the crates.
            s_Joints2D = new GameObject("Joints2D");
            s_Joints2D.transform.position = V3(60, -99.5f, 0);
            s_Joints2D.AddComponent<Rigidbody2D>().gravityScale = 0;
            s_Joints2D.AddComponent<HingeJoint2D>();
            s_Joints2D.AddComponent<SliderJoint2D>();
            s_Joints2D.AddComponent<WheelJoint2D>();
        }

        public static void DestroyHostileScene()
        {
            foreach (GameObject go in new[] { s_Ground, s_Crate, s_Subject, s_Ground2D, s_Crate2D, s_Subject2D, s_Graphics, s_Line, s_Trail, s_Joints2D })
                TovixEngine.Object.DestroyImmediate(go);
        }

        public static Vector3 CratePosition() { return s_Crate.transform.position; }
        public static Vector3 Crate2DPosition() { return s_Crate2D.transform.position; }
        public static Vector3 SubjectPosition() { return s_Subject.transform.position; }

        // ---- non-finite floats and vectors

        public static string NonFinite(string row)
        {
            Rigidbody body = s_Subject.GetComponent<Rigidbody>();
            Rigidbody2D body2D = s_Subject2D.GetComponent<Rigidbody2D>();
            Transform t = s_Subject.transform;
            switch (row)
            {
            case "Physics.gravity NaN": return Row(() => Physics.gravity, () => Physics.gravity = V3(0, NaN, 0));
            case "Physics.gravity huge": return Row(() => Physics.gravity, () => Physics.gravity = V3(0, float.MaxValue, 0));
            case "Physics.bounceThreshold NaN": return Row(() => Physics.bounceThreshold, () => Physics.bounceThreshold = NaN);
            case "Rigidbody.velocity inf": return Row(() => body.velocity, () => body.velocity = V3(Inf, 0, 0));
            case "Rigidbody.angularVelocity NaN": return Row(() => body.angularVelocity, () => body.angularVelocity = V3(0, NaN, 0));
            case "Rigidbody.position NaN": return Row(() => body.position, () => body.position = V3(NaN, 0, 0));
            case "Rigidbody.mass NaN": return Row(() => body.mass, () => body.mass = NaN);
            case "Rigidbody.mass MaxValue": return Row(() => body.mass, () => body.mass = float.MaxValue);
            case "Rigidbody.drag -inf": return Row(() => body.drag, () => body.drag = -Inf);
            case "Rigidbody.SetDensity MaxValue": return Row(() => body.mass, () => body.SetDensity(float.MaxValue));
            case "Rigidbody.AddForce inf": return Row(() => body.velocity, () => body.AddForce(V3(0, Inf, 0)));
            case "BoxCollider.center NaN":
                return Row(() => s_Subject.GetComponent<BoxCollider>().center, () => s_Subject.GetComponent<BoxCollider>().center = V3(NaN, 0, 0));
            case "SphereCollider.radius inf":
                return Row(() => s_Subject.GetComponent<SphereCollider>().radius, () => s_Subject.GetComponent<SphereCollider>().radius = Inf);
            case "SphereCollider.radius -MaxValue":
                return Row(() => s_Subject.GetComponent<SphereCollider>().radius, () => s_Subject.GetComponent<SphereCollider>().radius = -float.MaxValue);
            case "BoxCollider.size MaxValue":
                return Row(() => s_Subject.GetComponent<BoxCollider>().size, () => s_Subject.GetComponent<BoxCollider>().size = V3(1, float.MaxValue, 1));
            case "Physics2D.gravity NaN": return Row(() => Physics2D.gravity, () => Physics2D.gravity = V2(NaN, 0));
            case "HingeJoint2D.motor NaN speed":
            {
                HingeJoint2D hinge = s_Joints2D.GetComponent<HingeJoint2D>();
                JointMotor2D motor = hinge.motor;
                motor.motorSpeed = NaN;
                return Row(() => hinge.motor.motorSpeed, () => hinge.motor = motor);
            }
            case "HingeJoint2D.limits inf":
            {
                HingeJoint2D hinge = s_Joints2D.GetComponent<HingeJoint2D>();
                JointAngleLimits2D limits = hinge.limits;
                limits.max = Inf;
                return Row(() => hinge.limits.max, () => hinge.limits = limits);
            }
            case "SliderJoint2D.limits NaN":
            {
                SliderJoint2D slider = s_Joints2D.GetComponent<SliderJoint2D>();
                JointTranslationLimits2D limits = slider.limits;
                limits.min = NaN;
                return Row(() => slider.limits.min, () => slider.limits = limits);
            }
            case "WheelJoint2D.suspension NaN angle":
            {
                WheelJoint2D wheel = s_Joints2D.GetComponent<WheelJoint2D>();
                JointSuspension2D suspension = wheel.suspension;
                suspension.angle = NaN;
                return Row(() => wheel.suspension.angle, () => wheel.suspension = suspension);
            }
            case "WheelJoint2D.motor -inf torque":
            {
                WheelJoint2D wheel = s_Joints2D.GetComponent<WheelJoint2D>();
                JointMotor2D motor = wheel.motor;
                motor.maxMotorTorque = -Inf;
                return Row(() => wheel.motor.maxMotorTorque, () => wheel.motor = motor);
            }
            case "Physics2D.minPenetrationForPenalty NaN":
                return Row(() => Physics2D.minPenetrationForPenalty, () => Physics2D.minPenetrationForPenalty = NaN);
            case "Rigidbody2D.velocity inf": return Row(() => body2D.velocity, () => body2D.velocity = V2(Inf, 0));
            case "Rigidbody2D.angularVelocity NaN": return Row(() => body2D.angularVelocity, () => body2D.angularVelocity = NaN);
            case "Rigidbody2D.mass inf": return Row(() => body2D.mass, () => body2D.mass = Inf);
            case "Rigidbody2D.AddForce NaN": return Row(() => body2D.velocity, () => body2D.AddForce(V2(NaN, 1)));
            case "Rigidbody2D.AddTorque inf": return Row(() => body2D.angularVelocity, () => body2D.AddTorque(-Inf));
            case "CircleCollider2D.radius inf":
                return Row(() => s_Subject2D.GetComponent<CircleCollider2D>().radius, () => s_Subject2D.GetComponent<CircleCollider2D>().radius = Inf);
            case "BoxCollider2D.center NaN":
                return Row(() => s_Subject2D.GetComponent<BoxCollider2D>().center, () => s_Subject2D.GetComponent<BoxCollider2D>().center = V2(0, NaN));
            case "PolygonCollider2D.points NaN":
                return Row(() => s_Subject2D.GetComponent<PolygonCollider2D>().GetTotalPointCount(),
                           () => s_Subject2D.GetComponent<PolygonCollider2D>().points = new[] { V2(0, 0), V2(1, 0), V2(NaN, 1) });
            case "Transform.position NaN": return Row(() => t.position, () => t.position = V3(0, NaN, 0));
            case "Transform.localScale inf": return Row(() => t.localScale, () => t.localScale = V3(1, Inf, 1));
            case "Transform.position huge": return Row(() => t.position, () => t.position = V3(0, 3e38f, 0));
            case "Transform.localPosition huge": return Row(() => t.localPosition, () => t.localPosition = V3(-2e9f, 0, 0));
            case "Transform.localScale huge": return Row(() => t.localScale, () => t.localScale = V3(1, 1, 3e38f));
            case "Transform.localEulerAngles NaN": return Row(() => t.localEulerAngles, () => t.localEulerAngles = V3(NaN, 0, 0));
            case "Transform.RotateAround NaN axis": return Row(() => t.rotation, () => t.RotateAround(V3(NaN, 1, 0), 30));
            case "LineRenderer.SetWidth inf":
                return Row(() => 0, () => s_Line.GetComponent<LineRenderer>().SetWidth(Inf, 1));
            case "LineRenderer.SetWidth MaxValue":
                return Row(() => 0, () => s_Line.GetComponent<LineRenderer>().SetWidth(1, float.MaxValue));
            case "TrailRenderer.startWidth NaN":
                return Row(() => s_Trail.GetComponent<TrailRenderer>().startWidth, () => s_Trail.GetComponent<TrailRenderer>().startWidth = NaN);
            case "TrailRenderer.endWidth inf":
                return Row(() => s_Trail.GetComponent<TrailRenderer>().endWidth, () => s_Trail.GetComponent<TrailRenderer>().endWidth = Inf);
            }
            return "no row " + row;
        }

        // ---- quaternions with no direction

        // From a turned rotation, the outcome of writing `given` and whether
        // the rotation read back is the identity.
        static string ToIdentity(Func<Quaternion> read, Action<Quaternion> write, Quaternion given)
        {
            Quaternion before = read();
            write(Q(0, 0.6f, 0, 0.8f));
            string outcome = ProbeOutcome.Of(() => write(given));
            Quaternion after = read();
            write(before);
            bool identity = after.x == 0 && after.y == 0 && after.z == 0 && after.w == 1;
            return outcome + (identity ? " | identity" : " | " + after.x + "," + after.y + "," + after.z + "," + after.w);
        }

        public static string Rotation(string row)
        {
            Rigidbody body = s_Subject.GetComponent<Rigidbody>();
            Transform t = s_Subject.transform;
            switch (row)
            {
            case "Transform.rotation zero": return ToIdentity(() => t.rotation, v => t.rotation = v, Q(0, 0, 0, 0));
            case "Transform.rotation tiny": return ToIdentity(() => t.rotation, v => t.rotation = v, Q(0, 0, 0, 1e-7f));
            case "Transform.localRotation zero": return ToIdentity(() => t.localRotation, v => t.localRotation = v, Q(0, 0, 0, 0));
            case "Transform.localRotation tiny": return ToIdentity(() => t.localRotation, v => t.localRotation = v, Q(0, 0, 0, 1e-7f));
            case "Transform.localRotation NaN": return Row(() => t.localRotation, () => t.localRotation = Q(0, NaN, 0, 1));
            case "Rigidbody.rotation zero": return Row(() => body.rotation, () => body.rotation = Q(0, 0, 0, 0));
            case "Rigidbody.MoveRotation zero": return Row(() => body.rotation, () => body.MoveRotation(Q(0, 0, 0, 0)));
            }
            return "no row " + row;
        }

        // ---- sizes, counts and indices past what the subsystem holds

        public static Material MaterialFromText(string text) { return new Material(text); }

        public static string Oversize(string row, Material material)
        {
            Texture2D texture = new Texture2D(4, 4);
            Mesh mesh = s_Graphics.GetComponent<MeshFilter>().sharedMesh;
            PolygonCollider2D polygon = s_Subject2D.GetComponent<PolygonCollider2D>();
            switch (row)
            {
            case "LineRenderer.SetVertexCount": return Row(() => 0, () => s_Line.GetComponent<LineRenderer>().SetVertexCount(int.MaxValue));
            case "Mesh.subMeshCount": return Row(() => mesh.subMeshCount, () => mesh.subMeshCount = int.MaxValue);
            case "Mesh.CombineMeshes": return Row(() => mesh.vertexCount, () => mesh.CombineMeshes(new CombineInstance[65536]));
            case "Renderer.materials":
                return Row(() => s_Line.GetComponent<LineRenderer>().sharedMaterials.Length,
                           () => s_Line.GetComponent<LineRenderer>().materials = new Material[65536]);
            case "PolygonCollider2D.pathCount": return Row(() => polygon.pathCount, () => polygon.pathCount = int.MaxValue);
            case "PolygonCollider2D.CreatePrimitive": return Row(() => polygon.GetTotalPointCount(), () => polygon.CreatePrimitive(int.MaxValue));
            case "Physics2D.velocityIterations": return Row(() => Physics2D.velocityIterations, () => Physics2D.velocityIterations = int.MaxValue);
            case "Physics2D.positionIterations": return Row(() => Physics2D.positionIterations, () => Physics2D.positionIterations = int.MaxValue);
            case "Rigidbody.solverIterationCount":
                return Row(() => s_Subject.GetComponent<Rigidbody>().solverIterationCount, () => s_Subject.GetComponent<Rigidbody>().solverIterationCount = int.MaxValue);
            case "Texture2D.PackTextures": return Row(() => texture.width, () => texture.PackTextures(new[] { texture }, -1));
            case "Material.SetTexture": return Row(() => material.mainTexture, () => material.SetTexture(int.MaxValue, texture));
            case "Material.GetColor": return Row(() => 0, () => material.GetColor(int.MinValue + 100));
            case "Shader.SetGlobalTexture": return Row(() => 0, () => Shader.SetGlobalTexture(int.MaxValue, texture));
            case "MaterialPropertyBlock.SetTexture": return Row(() => 0, () => new MaterialPropertyBlock().SetTexture(-2, texture));
            case "TerrainData.treeInstances":
                TerrainData data = new TerrainData();
                return Row(() => data.treeInstances.Length, () => data.treeInstances = new TreeInstance[(1 << 18) + 1]);
            case "Network.Connect": return Row(() => 0, () => Network.Connect(new string[4097], 25000));
            case "TerrainData.detailPrototypes":
                TerrainData details = new TerrainData();
                return Row(() => details.detailPrototypes.Length, () => details.detailPrototypes = new DetailPrototype[8388608]);
            case "TerrainData.treePrototypes":
                TerrainData trees = new TerrainData();
                return Row(() => trees.treePrototypes.Length, () => trees.treePrototypes = new TreePrototype[(1 << 16) + 1]);
            case "Material.shaderKeywords":
                material.shaderKeywords = new[] { "KEPT_ON" };
                return Row(() => string.Join(",", material.shaderKeywords), () => material.shaderKeywords = new string[8388608]);
            }
            return "no row " + row;
        }

        // ---- clipped, not refused: a rectangle far outside the map changes nothing

        public static string FarHeights(TerrainData data)
        {
            float[,] heights = new float[2, 2] { { 1, 1 }, { 1, 1 } };
            string text = "";
            foreach (int x in new[] { int.MaxValue, int.MinValue, int.MaxValue - 1 })
            {
                text += ProbeOutcome.Of(() => data.SetHeights(x, 0, heights)) + " ";
                text += ProbeOutcome.Of(() => data.SetHeightsDelayLOD(0, x, heights)) + " ";
            }
            return text + data.GetHeight(0, 0);
        }

        // ---- struct results through reflection agree with compiled calls

        static object Invoke(Type type, string name, object self, object[] arguments, Type[] signature)
        {
            const BindingFlags all = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance | BindingFlags.Static;
            return type.GetMethod(name, all, null, signature, null).Invoke(self, arguments);
        }

        static string Same(string what, object reflected, object compiled)
        {
            return Equals(reflected, compiled) ? "" : what + ": " + reflected + " != " + compiled + "; ";
        }

        public static string ReflectedStructResults(Material material)
        {
            Transform t = s_Subject.transform;
            Vector3 point = V3(1, 2, 3);
            string text = "";
            text += Same("TransformPoint", Invoke(typeof(Transform), "TransformPoint", t, new object[] { point }, new[] { typeof(Vector3) }),
                         t.TransformPoint(point));
            // The extern itself, its result in the out slot.
            object[] slots = { t, point, null };
            Invoke(typeof(Transform), "INTERNAL_CALL_TransformPoint", null, slots,
                   new[] { typeof(Transform), typeof(Vector3).MakeByRefType(), typeof(Vector3).MakeByRefType() });
            text += Same("INTERNAL_CALL_TransformPoint", slots[2], t.TransformPoint(point));
            text += Same("Perspective", Invoke(typeof(Matrix4x4), "Perspective", null, new object[] { 60f, 1.5f, 0.3f, 100f },
                                                new[] { typeof(float), typeof(float), typeof(float), typeof(float) }),
                         Matrix4x4.Perspective(60, 1.5f, 0.3f, 100));
            text += Same("AngleAxis", Invoke(typeof(Quaternion), "AngleAxis", null, new object[] { 30f, V3(0, 1, 0) },
                                              new[] { typeof(float), typeof(Vector3) }),
                         Quaternion.AngleAxis(30, V3(0, 1, 0)));
            Color tint;
            tint.r = 0.25f;
            tint.g = 0.5f;
            tint.b = 0.75f;
            tint.a = 1;
            material.SetColor(Shader.PropertyToID("_Color"), tint);
            text += Same("GetColor", Invoke(typeof(Material), "GetColor", material, new object[] { Shader.PropertyToID("_Color") }, new[] { typeof(int) }),
                         material.GetColor(Shader.PropertyToID("_Color")));
            text += Same("currentResolution", typeof(Screen).GetProperty("currentResolution").GetValue(null, null), Screen.currentResolution);
            text += Same("acceleration", typeof(Input).GetProperty("acceleration").GetValue(null, null), Input.acceleration);
            Renderer line = s_Line.GetComponent<LineRenderer>();
            text += Same("bounds", typeof(Renderer).GetProperty("bounds").GetValue(line, null), line.bounds);
            return text == "" ? "same" : text;
        }

        // ---- joints, cloth and the loads of a body, on a body of their own far from the crates

        static GameObject s_Jointed;

        static GameObject Jointed()
        {
            if (s_Jointed != null)
                return s_Jointed;
            s_Jointed = Solid("Jointed", V3(100, 5, 0), V3(1, 1, 1), true);
            s_Jointed.AddComponent<HingeJoint>();
            s_Jointed.AddComponent<SpringJoint>();
            s_Jointed.AddComponent<CharacterJoint>();
            s_Jointed.AddComponent<ConfigurableJoint>();
            s_Jointed.AddComponent<ConstantForce>();
            s_Jointed.AddComponent<InteractiveCloth>();
            return s_Jointed;
        }

        public static string JointsAndCloth(string row)
        {
            GameObject go = Jointed();
            Rigidbody body = go.GetComponent<Rigidbody>();
            HingeJoint hinge = go.GetComponent<HingeJoint>();
            SpringJoint spring = go.GetComponent<SpringJoint>();
            CharacterJoint character = go.GetComponent<CharacterJoint>();
            ConfigurableJoint configurable = go.GetComponent<ConfigurableJoint>();
            InteractiveCloth cloth = go.GetComponent<InteractiveCloth>();
            float max = float.MaxValue;
            switch (row)
            {
            case "Joint.anchor MaxValue": return Row(() => hinge.anchor, () => hinge.anchor = V3(max, max, max));
            case "Joint.anchor NaN": return Row(() => hinge.anchor, () => hinge.anchor = V3(NaN, 0, 0));
            case "Joint.connectedAnchor inf": return Row(() => hinge.connectedAnchor, () => hinge.connectedAnchor = V3(0, Inf, 0));
            case "Joint.breakForce NaN": return Row(() => hinge.breakForce, () => hinge.breakForce = NaN);
            case "Joint.breakTorque -inf": return Row(() => hinge.breakTorque, () => hinge.breakTorque = -Inf);
            case "SpringJoint.spring MaxValue": return Row(() => spring.spring, () => spring.spring = max);
            case "SpringJoint.spring NaN": return Row(() => spring.spring, () => spring.spring = NaN);
            case "SpringJoint.spring 1e6": return Row(() => spring.spring, () => spring.spring = 1e6f);
            case "SpringJoint.maxDistance inf": return Row(() => spring.maxDistance, () => spring.maxDistance = Inf);
            case "HingeJoint.motor NaN force":
                return Row(() => hinge.motor, () => { JointMotor m = hinge.motor; m.force = NaN; hinge.motor = m; });
            case "HingeJoint.spring MaxValue spring":
                return Row(() => hinge.spring, () => { JointSpring s = hinge.spring; s.spring = max; hinge.spring = s; });
            case "HingeJoint.limits NaN min":
                return Row(() => hinge.limits, () => { JointLimits l = hinge.limits; l.min = NaN; hinge.limits = l; });
            case "CharacterJoint.targetRotation NaN": return Row(() => character.targetRotation, () => character.targetRotation = Q(NaN, 0, 0, 1));
            case "CharacterJoint.swing1Limit inf":
                return Row(() => character.swing1Limit, () => { SoftJointLimit l = character.swing1Limit; l.limit = Inf; character.swing1Limit = l; });
            case "ConfigurableJoint.xDrive MaxValue spring":
                return Row(() => configurable.xDrive, () => { JointDrive d = configurable.xDrive; d.positionSpring = max; configurable.xDrive = d; });
            case "ConfigurableJoint.targetPosition MaxValue":
                return Row(() => configurable.targetPosition, () => configurable.targetPosition = V3(0, max, 0));
            case "Cloth.externalAcceleration NaN": return Row(() => cloth.externalAcceleration, () => cloth.externalAcceleration = V3(NaN, 0, 0));
            case "Cloth.randomAcceleration inf": return Row(() => cloth.randomAcceleration, () => cloth.randomAcceleration = V3(0, Inf, 0));
            case "InteractiveCloth.density NaN": return Row(() => cloth.density, () => cloth.density = NaN);
            case "InteractiveCloth.density 3e38": return Row(() => cloth.density, () => cloth.density = 3e38f);
            case "Cloth.thickness MaxValue": return Row(() => cloth.thickness, () => cloth.thickness = max);
            case "Rigidbody.inertiaTensor MaxValue": return Row(() => body.inertiaTensor, () => body.inertiaTensor = V3(max, max, max));
            case "Rigidbody.inertiaTensor 1e6": return Row(() => body.inertiaTensor.y, () => body.inertiaTensor = V3(1e6f, 1e6f, 1e6f));
            case "Rigidbody.centerOfMass MaxValue": return Row(() => body.centerOfMass, () => body.centerOfMass = V3(max, 0, 0));
            case "Rigidbody.AddTorque MaxValue": return Row(() => body.angularVelocity, () => body.AddTorque(V3(0, max, 0)));
            case "Rigidbody.AddExplosionForce MaxValue":
                return Row(() => body.velocity, () => body.AddExplosionForce(max, V3(100, 4, 0), 5));
            case "ConstantForce.relativeTorque MaxValue":
                return Row(() => go.GetComponent<ConstantForce>().relativeTorque, () => go.GetComponent<ConstantForce>().relativeTorque = V3(0, max, 0));
            }
            return "no row " + row;
        }

        public static void DestroyJointed()
        {
            if (s_Jointed != null)
                TovixEngine.Object.DestroyImmediate(s_Jointed);
            s_Jointed = null;
        }
    }

    // Lights, flares, projectors, LOD groups and occlusion areas, and the
    // static quality and render settings: each row on a fresh object.
    public static partial class Probe
    {
        static Color Tint(float r, float g, float b, float a)
        {
            Color c;
            c.r = r;
            c.g = g;
            c.b = b;
            c.a = a;
            return c;
        }

        // A row on a game object of its own, gone afterwards whatever the row did.
        static string OnNewObject(string name, Func<GameObject, string> row)
        {
            GameObject go = new GameObject(name);
            try
            {
                return row(go);
            }
            finally
            {
                TovixEngine.Object.DestroyImmediate(go);
            }
        }

        public static string LightingAndView(string row)
        {
            return OnNewObject("Lit", go => LightingAndViewRow(go, row));
        }

        static string LightingAndViewRow(GameObject go, string row)
        {
            switch (row)
            {
            case "Light.color NaN blue":
            {
                Light l = go.AddComponent<Light>();
                return Row(() => l.color, () => l.color = Tint(1, 1, NaN, 1));
            }
            case "Light.cookieSize inf": { Light l = go.AddComponent<Light>(); return Row(() => l.cookieSize, () => l.cookieSize = Inf); }
            case "Light.range inf": { Light l = go.AddComponent<Light>(); return Row(() => l.range, () => l.range = Inf); }
            case "Light.range 3e38": { Light l = go.AddComponent<Light>(); return Row(() => l.range, () => l.range = 3e38f); }
            case "Light.shadowStrength NaN": { Light l = go.AddComponent<Light>(); return Row(() => l.shadowStrength, () => l.shadowStrength = NaN); }
            case "Light.shadowBias -inf": { Light l = go.AddComponent<Light>(); return Row(() => l.shadowBias, () => l.shadowBias = -Inf); }
            case "Light.shadowSoftness NaN": { Light l = go.AddComponent<Light>(); return Row(() => l.shadowSoftness, () => l.shadowSoftness = NaN); }
            case "Light.shadowSoftnessFade inf":
            {
                Light l = go.AddComponent<Light>();
                return Row(() => l.shadowSoftnessFade, () => l.shadowSoftnessFade = Inf);
            }
            case "LensFlare.brightness NaN": { LensFlare f = go.AddComponent<LensFlare>(); return Row(() => f.brightness, () => f.brightness = NaN); }
            case "LensFlare.fadeSpeed inf": { LensFlare f = go.AddComponent<LensFlare>(); return Row(() => f.fadeSpeed, () => f.fadeSpeed = Inf); }
            case "LensFlare.color NaN alpha":
            {
                LensFlare f = go.AddComponent<LensFlare>();
                return Row(() => f.color, () => f.color = Tint(1, 1, 1, NaN));
            }
            case "Projector.nearClipPlane NaN": { Projector p = go.AddComponent<Projector>(); return Row(() => p.nearClipPlane, () => p.nearClipPlane = NaN); }
            case "Projector.farClipPlane inf": { Projector p = go.AddComponent<Projector>(); return Row(() => p.farClipPlane, () => p.farClipPlane = Inf); }
            case "Projector.fieldOfView NaN": { Projector p = go.AddComponent<Projector>(); return Row(() => p.fieldOfView, () => p.fieldOfView = NaN); }
            case "Projector.aspectRatio -inf": { Projector p = go.AddComponent<Projector>(); return Row(() => p.aspectRatio, () => p.aspectRatio = -Inf); }
            case "Projector.orthographicSize NaN":
            {
                Projector p = go.AddComponent<Projector>();
                return Row(() => p.orthographicSize, () => p.orthographicSize = NaN);
            }
            case "LODGroup.localReferencePoint NaN z":
            {
                LODGroup g = go.AddComponent<LODGroup>();
                return Row(() => g.localReferencePoint, () => g.localReferencePoint = V3(0, 0, NaN));
            }
            case "LODGroup.size NaN": { LODGroup g = go.AddComponent<LODGroup>(); return Row(() => g.size, () => g.size = NaN); }
            case "LODGroup.size MaxValue": { LODGroup g = go.AddComponent<LODGroup>(); return Row(() => g.size, () => g.size = float.MaxValue); }
            case "OcclusionArea.center inf y":
            {
                OcclusionArea a = go.AddComponent<OcclusionArea>();
                return Row(() => a.center, () => a.center = V3(0, Inf, 0));
            }
            case "OcclusionArea.size MaxValue y":
            {
                OcclusionArea a = go.AddComponent<OcclusionArea>();
                return Row(() => a.size, () => a.size = V3(1, float.MaxValue, 1));
            }
            case "OcclusionArea.size NaN x":
            {
                OcclusionArea a = go.AddComponent<OcclusionArea>();
                return Row(() => a.size, () => a.size = V3(NaN, 1, 1));
            }
            case "QualitySettings.lodBias inf": return Row(() => QualitySettings.lodBias, () => QualitySettings.lodBias = Inf);
            case "QualitySettings.shadowDistance inf":
                return Row(() => QualitySettings.shadowDistance, () => QualitySettings.shadowDistance = Inf);
            case "RenderSettings.fogDensity NaN": return Row(() => RenderSettings.fogDensity, () => RenderSettings.fogDensity = NaN);
            case "RenderSettings.fogStartDistance inf":
                return Row(() => RenderSettings.fogStartDistance, () => RenderSettings.fogStartDistance = Inf);
            case "RenderSettings.fogEndDistance -inf":
                return Row(() => RenderSettings.fogEndDistance, () => RenderSettings.fogEndDistance = -Inf);
            case "RenderSettings.fogEndDistance huge":
                return Row(() => RenderSettings.fogEndDistance, () => RenderSettings.fogEndDistance = 3e38f);
            case "RenderSettings.haloStrength NaN": return Row(() => RenderSettings.haloStrength, () => RenderSettings.haloStrength = NaN);
            case "RenderSettings.flareStrength inf": return Row(() => RenderSettings.flareStrength, () => RenderSettings.flareStrength = Inf);
            case "RenderSettings.flareFadeSpeed -inf":
                return Row(() => RenderSettings.flareFadeSpeed, () => RenderSettings.flareFadeSpeed = -Inf);
            case "RenderSettings.fogColor NaN green": return Row(() => RenderSettings.fogColor, () => RenderSettings.fogColor = Tint(0, NaN, 0, 1));
            case "RenderSettings.ambientLight inf alpha":
                return Row(() => RenderSettings.ambientLight, () => RenderSettings.ambientLight = Tint(0, 0, 0, Inf));
            }
            return "no row " + row;
        }

        static Rect R(float x, float y, float width, float height)
        {
            Rect r;
            r.m_XMin = x;
            r.m_YMin = y;
            r.m_Width = width;
            r.m_Height = height;
            return r;
        }

        public static string CameraValues(string row)
        {
            return OnNewObject("Viewer", go => CameraRow(go.AddComponent<Camera>(), row));
        }

        static string CameraRow(Camera c, string row)
        {
            float max = float.MaxValue;
            switch (row)
            {
            case "Camera.fieldOfView NaN": return Row(() => c.fieldOfView, () => c.fieldOfView = NaN);
            case "Camera.nearClipPlane NaN": return Row(() => c.nearClipPlane, () => c.nearClipPlane = NaN);
            case "Camera.farClipPlane inf": return Row(() => c.farClipPlane, () => c.farClipPlane = Inf);
            case "Camera.orthographicSize -inf": return Row(() => c.orthographicSize, () => c.orthographicSize = -Inf);
            case "Camera.depth NaN": return Row(() => c.depth, () => c.depth = NaN);
            case "Camera.aspect NaN": return Row(() => c.aspect, () => c.aspect = NaN);
            case "Camera.aspect 0": return Row(() => c.aspect, () => c.aspect = 0);
            case "Camera.aspect -2": c.aspect = 2; return Row(() => c.aspect, () => c.aspect = -2);
            case "Camera.stereoSeparation inf": return Row(() => c.stereoSeparation, () => c.stereoSeparation = Inf);
            case "Camera.stereoConvergence NaN": return Row(() => c.stereoConvergence, () => c.stereoConvergence = NaN);
            case "Camera.backgroundColor NaN red": return Row(() => c.backgroundColor, () => c.backgroundColor = Tint(NaN, 0, 0, 1));
            case "Camera.rect NaN height": return Row(() => c.rect, () => c.rect = R(0, 0, 1, NaN));
            case "Camera.rect MaxValue x": return Row(() => c.rect, () => c.rect = R(max, 0, 1, 1));
            case "Camera.rect 2 wide": return Row(() => c.rect.m_Width, () => c.rect = R(0, 0, 2, 1));
            case "Camera.pixelRect inf y": return Row(() => c.rect, () => c.pixelRect = R(0, Inf, 10, 10));
            case "Camera.pixelRect MaxValue x": return Row(() => c.rect, () => c.pixelRect = R(max, 0, 10, 10));
            case "Camera.worldToCameraMatrix NaN":
                return Row(() => c.worldToCameraMatrix, () => { Matrix4x4 m = new Matrix4x4(); m.m00 = m.m11 = m.m22 = m.m33 = 1; m.m23 = NaN; c.worldToCameraMatrix = m; });
            case "Camera.projectionMatrix inf":
                return Row(() => c.projectionMatrix, () => { Matrix4x4 m = new Matrix4x4(); m.m00 = m.m11 = m.m22 = m.m33 = 1; m.m32 = float.PositiveInfinity; c.projectionMatrix = m; });
            }
            return "no row " + row;
        }
    }
}

namespace BindingTests
{
    public static partial class Probe
    {
        // ---- non-finite layout, text and trail values, each on an object of its own

        public static string NonFiniteLayout(string row)
        {
            return OnNewObject("Layout", go => NonFiniteLayoutOn(go, row));
        }

        static string NonFiniteLayoutOn(GameObject go, string row)
        {
            switch (row)
            {
            case "TrailRenderer.time NaN":
            {
                TrailRenderer trail = go.AddComponent<TrailRenderer>();
                return Row(() => trail.time, () => trail.time = NaN);
            }
            case "TextMesh.characterSize NaN":
            {
                TextMesh text = go.AddComponent<TextMesh>();
                return Row(() => text.characterSize, () => text.characterSize = NaN);
            }
            case "TextMesh.lineSpacing inf":
            {
                TextMesh text = go.AddComponent<TextMesh>();
                return Row(() => text.lineSpacing, () => text.lineSpacing = Inf);
            }
            case "TextMesh.offsetZ NaN":
            {
                TextMesh text = go.AddComponent<TextMesh>();
                return Row(() => text.offsetZ, () => text.offsetZ = NaN);
            }
            case "TextMesh.tabSize -inf":
            {
                TextMesh text = go.AddComponent<TextMesh>();
                return Row(() => text.tabSize, () => text.tabSize = -Inf);
            }
            case "GUIText.lineSpacing NaN":
            {
                GUIText text = go.AddComponent<GUIText>();
                return Row(() => text.lineSpacing, () => text.lineSpacing = NaN);
            }
            case "GUIText.tabSize inf":
            {
                GUIText text = go.AddComponent<GUIText>();
                return Row(() => text.tabSize, () => text.tabSize = Inf);
            }
            case "GUIText.pixelOffset NaN y":
            {
                GUIText text = go.AddComponent<GUIText>();
                return Row(() => text.pixelOffset, () => text.pixelOffset = V2(0, NaN));
            }
            case "GUITexture.color NaN alpha":
            {
                GUITexture texture = go.AddComponent<GUITexture>();
                return Row(() => texture.color, () => texture.color = new Color { r = 1, g = 1, b = 1, a = NaN });
            }
            case "GUITexture.pixelInset MaxValue width":
            {
                GUITexture texture = go.AddComponent<GUITexture>();
                return Row(() => texture.pixelInset,
                           () => texture.pixelInset = new Rect { m_XMin = 0, m_YMin = 0, m_Width = float.MaxValue, m_Height = 10 });
            }
            case "GUIText.pixelOffset 3e38 x":
            {
                GUIText text = go.AddComponent<GUIText>();
                return Row(() => text.pixelOffset, () => text.pixelOffset = V2(3e38f, 0));
            }
            case "TextMesh.characterSize MaxValue":
            {
                TextMesh text = go.AddComponent<TextMesh>();
                return Row(() => text.characterSize, () => text.characterSize = float.MaxValue);
            }
            case "GUITexture.pixelInset inf height":
            {
                GUITexture texture = go.AddComponent<GUITexture>();
                return Row(() => texture.pixelInset,
                           () => texture.pixelInset = new Rect { m_XMin = 0, m_YMin = 0, m_Width = 10, m_Height = Inf });
            }
            }
            return "no row " + row;
        }

        // ---- non-finite colours and bounds, each on an object of its own

        public static string NonFiniteDrawn(string row, Material material)
        {
            return OnNewObject("Drawn", go => NonFiniteDrawnOn(go, row, material));
        }

        static Bounds BoundsOf(Vector3 center, Vector3 extents)
        {
            Bounds b;
            b.m_Center = center;
            b.m_Extents = extents;
            return b;
        }

        static Matrix4x4 Identity()
        {
            Matrix4x4 m = new Matrix4x4();
            m.m00 = m.m11 = m.m22 = m.m33 = 1;
            return m;
        }

        static string NonFiniteDrawnOn(GameObject go, string row, Material material)
        {
            switch (row)
            {
            case "Material.SetTextureScale inf x":
                return Row(() => material.GetTextureScale("_MainTex"), () => material.SetTextureScale("_MainTex", V2(Inf, 1)));
            case "Material.SetTextureOffset NaN y":
                return Row(() => material.GetTextureOffset("_MainTex"), () => material.SetTextureOffset("_MainTex", V2(0, NaN)));
            case "Material.color NaN green":
                return Row(() => material.color, () => material.color = new Color { r = 1, g = NaN, b = 1, a = 1 });
            case "SpriteRenderer.color inf red":
            {
                SpriteRenderer sprite = go.AddComponent<SpriteRenderer>();
                return Row(() => sprite.color, () => sprite.color = new Color { r = Inf, g = 1, b = 1, a = 1 });
            }
            case "Renderer.lightmapTilingOffset NaN offset":
            {
                Renderer renderer = go.AddComponent<SpriteRenderer>();
                return Row(() => renderer.lightmapTilingOffset, () => renderer.lightmapTilingOffset = new Vector4 { x = 1, y = 1, z = NaN, w = 0 });
            }
            case "Texture.mipMapBias NaN":
            {
                Texture2D texture = new Texture2D(4, 4);
                try
                {
                    return Row(() => texture.mipMapBias, () => texture.mipMapBias = NaN);
                }
                finally
                {
                    TovixEngine.Object.DestroyImmediate(texture);
                }
            }
            case "Mesh.bounds NaN centre":
            case "Mesh.bounds 3e38 extent":
            {
                Mesh mesh = new Mesh();
                try
                {
                    if (row == "Mesh.bounds 3e38 extent")
                        return Row(() => mesh.bounds, () => mesh.bounds = BoundsOf(V3(0, 0, 0), V3(1, 3e38f, 1)));
                    return Row(() => mesh.bounds, () => mesh.bounds = BoundsOf(V3(0, NaN, 0), V3(1, 1, 1)));
                }
                finally
                {
                    TovixEngine.Object.DestroyImmediate(mesh);
                }
            }
            case "SkinnedMeshRenderer.localBounds 3e38 centre":
            {
                SkinnedMeshRenderer skinned = go.AddComponent<SkinnedMeshRenderer>();
                return Row(() => skinned.localBounds, () => skinned.localBounds = BoundsOf(V3(3e38f, 0, 0), V3(1, 1, 1)));
            }
            case "SkinnedMeshRenderer.localBounds inf extents":
            {
                SkinnedMeshRenderer skinned = go.AddComponent<SkinnedMeshRenderer>();
                return Row(() => skinned.localBounds, () => skinned.localBounds = BoundsOf(V3(0, 0, 0), V3(Inf, 1, 1)));
            }
            case "Mesh.bindposes one NaN element":
            {
                Mesh mesh = new Mesh();
                try
                {
                    Matrix4x4 pose = Identity();
                    Matrix4x4 bad = Identity();
                    bad.m13 = NaN;
                    return Row(() => mesh.bindposes.Length, () => mesh.bindposes = new[] { pose, bad });
                }
                finally
                {
                    TovixEngine.Object.DestroyImmediate(mesh);
                }
            }
            case "Mesh.vertices one NaN vertex":
            case "Mesh.normals one infinite normal":
            {
                Mesh mesh = new Mesh();
                try
                {
                    Vector3[] triangle = { V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0) };
                    mesh.vertices = triangle;
                    mesh.normals = new[] { V3(0, 0, 1), V3(0, 0, 1), V3(0, 0, 1) };
                    Vector3[] bad = { V3(0, 0, 0), V3(1, NaN, 0), V3(0, 1, 0) };
                    if (row == "Mesh.vertices one NaN vertex")
                        return Row(() => mesh.vertices[1] + " " + mesh.bounds, () => mesh.vertices = bad);
                    bad[1] = V3(0, float.PositiveInfinity, 1);
                    return Row(() => mesh.normals[1], () => mesh.normals = bad);
                }
                finally
                {
                    TovixEngine.Object.DestroyImmediate(mesh);
                }
            }
            case "GL.modelview NaN":
            {
                Matrix4x4 m = Identity();
                m.m03 = NaN;
                return Row(() => GL.modelview, () => GL.modelview = m);
            }
            case "GL.MultMatrix -inf":
            {
                Matrix4x4 m = Identity();
                m.m22 = -Inf;
                return Row(() => GL.modelview, () => GL.MultMatrix(m));
            }
            case "GL.MultMatrix -3e38 under a scaled view":
            {
                Matrix4x4 view = Identity();
                view.m00 = view.m11 = view.m22 = 10;
                GL.modelview = view;
                Matrix4x4 m = new Matrix4x4();
                m.m00 = m.m10 = m.m20 = m.m30 = m.m01 = m.m11 = m.m21 = m.m31 = -3e38f;
                m.m02 = m.m12 = m.m22 = m.m32 = m.m03 = m.m13 = m.m23 = m.m33 = -3e38f;
                return Row(() => GL.modelview, () => GL.MultMatrix(m));
            }
            }
            return "no row " + row;
        }
    }
}

namespace BindingTests
{
    // Tints, volumes, distances, rates and billboard scales: one NaN or
    // infinity reaches everything drawn or mixed after it.
    public static partial class Probe
    {

        public static string TintsAndScales(string row)
        {
            GameObject go = new GameObject("TintsAndScales");
            try
            {
                AudioSource source = go.AddComponent<AudioSource>();
                ParticleRenderer legacy = go.AddComponent<ParticleRenderer>();
                GameObject other = new GameObject("SystemRenderer");
                go.transform.parent = other.transform;
                ParticleSystemRenderer system = other.AddComponent<ParticleSystemRenderer>();
                float neg = float.NegativeInfinity;
                switch (row)
                {
                case "GUI.color NaN red": return Row(() => GUI.color, () => GUI.color = Tint(NaN, 1, 1, 1));
                case "GUI.backgroundColor inf alpha": return Row(() => GUI.backgroundColor, () => GUI.backgroundColor = Tint(1, 1, 1, Inf));
                case "GUI.contentColor -inf blue": return Row(() => GUI.contentColor, () => GUI.contentColor = Tint(1, 1, neg, 1));
                case "AudioListener.volume NaN": return Row(() => AudioListener.volume, () => AudioListener.volume = NaN);
                case "AudioSource.minDistance inf": return Row(() => source.minDistance, () => source.minDistance = Inf);
                case "AudioSource.maxDistance inf": return Row(() => source.maxDistance, () => source.maxDistance = Inf);
                case "ParticleRenderer.lengthScale NaN": return Row(() => legacy.lengthScale, () => legacy.lengthScale = NaN);
                case "ParticleRenderer.velocityScale inf": return Row(() => legacy.velocityScale, () => legacy.velocityScale = Inf);
                case "ParticleRenderer.cameraVelocityScale NaN":
                    return Row(() => legacy.cameraVelocityScale, () => legacy.cameraVelocityScale = NaN);
                case "ParticleRenderer.maxParticleSize NaN": return Row(() => legacy.maxParticleSize, () => legacy.maxParticleSize = NaN);
                case "ParticleRenderer.uvAnimationCycles NaN":
                    return Row(() => legacy.uvAnimationCycles, () => legacy.uvAnimationCycles = NaN);
                case "ParticleRenderer.uvTiles NaN height in the second":
                {
                    Rect whole, broken;
                    whole.m_XMin = whole.m_YMin = 0;
                    whole.m_Width = whole.m_Height = 1;
                    broken = whole;
                    broken.m_Height = NaN;
                    return Row(() => legacy.uvTiles.Length, () => legacy.uvTiles = new[] { whole, broken });
                }
                case "ParticleSystemRenderer.lengthScale -inf": return Row(() => system.lengthScale, () => system.lengthScale = neg);
                case "ParticleSystemRenderer.velocityScale NaN": return Row(() => system.velocityScale, () => system.velocityScale = NaN);
                case "ParticleSystemRenderer.cameraVelocityScale NaN":
                    return Row(() => system.cameraVelocityScale, () => system.cameraVelocityScale = NaN);
                case "ParticleSystemRenderer.maxParticleSize inf":
                    return Row(() => system.maxParticleSize, () => system.maxParticleSize = Inf);
                }
                return "no row " + row;
            }
            finally
            {
                GameObject root = go.transform.parent != null ? go.transform.parent.gameObject : null;
                TovixEngine.Object.DestroyImmediate(go);
                if (root != null)
                    TovixEngine.Object.DestroyImmediate(root);
            }
        }
    }
}

namespace BindingTests
{
    // Records the GUI draws and hit-tests with, and what goes to input and
    // capture devices: a NaN or infinity is refused before it is stored.
    public static partial class Probe
    {
        public static string StylesAndEvents(string row)
        {
            GUIStyle style = new GUIStyle();
            Event e = new Event();
            switch (row)
            {
            case "GUIStyle.fixedWidth NaN": return Row(() => style.fixedWidth, () => style.fixedWidth = NaN);
            case "GUIStyle.fixedHeight inf": return Row(() => style.fixedHeight, () => style.fixedHeight = Inf);
            case "GUIStyle.contentOffset NaN y": return Row(() => style.contentOffset, () => style.contentOffset = V2(0, NaN));
            case "GUIStyle.fixedWidth MaxValue": return Row(() => style.fixedWidth, () => style.fixedWidth = float.MaxValue);
            case "GUIStyle.contentOffset -3e38 x": return Row(() => style.contentOffset, () => style.contentOffset = V2(-3e38f, 0));
            case "GUIStyleState.textColor inf green":
                return Row(() => style.normal.textColor, () => style.normal.textColor = Tint(1, Inf, 1, 1));
            case "Event.mousePosition inf x": return Row(() => e.mousePosition, () => e.mousePosition = V2(Inf, 3));
            case "Event.delta NaN y": return Row(() => e.delta, () => e.delta = V2(1, NaN));
            case "Event.mousePosition -MaxValue y": return Row(() => e.mousePosition, () => e.mousePosition = V2(0, -float.MaxValue));
            case "Event.delta 3e38 x": return Row(() => e.delta, () => e.delta = V2(3e38f, 0));
            case "Event.pressure NaN": return Row(() => e.pressure, () => e.pressure = NaN);
            case "GUISettings.cursorColor NaN alpha":
            {
                GUISettings settings = new GUISettings();
                return Row(() => settings.cursorColor, () => settings.cursorColor = Tint(1, 1, 1, NaN));
            }
            case "GUISettings.selectionColor inf red":
            {
                GUISettings settings = new GUISettings();
                return Row(() => settings.selectionColor, () => settings.selectionColor = Tint(Inf, 1, 1, 1));
            }
            case "GUISettings.cursorFlashSpeed inf":
            {
                GUISettings settings = new GUISettings();
                settings.cursorFlashSpeed = 2;
                return Row(() => settings.cursorFlashSpeed, () => settings.cursorFlashSpeed = Inf);
            }
            case "WebCamTexture.requestedFPS NaN":
            {
                WebCamTexture camera = new WebCamTexture();
                return Row(() => camera.requestedFPS, () => camera.requestedFPS = NaN);
            }
            }
            return "no row " + row;
        }
    }
}

namespace BindingTests
{
    // Animation records: event times and arguments, a clip's culling box,
    // an animator's root pose.
    public static partial class Probe
    {
        static Bounds Box(Vector3 center, Vector3 extents)
        {
            Bounds b;
            b.m_Center = center;
            b.m_Extents = extents;
            return b;
        }

        public static string AnimationRecords(string row)
        {
            AnimationEvent e = new AnimationEvent();
            AnimationClip clip = new AnimationClip();
            GameObject go = new GameObject("Animated");
            try
            {
                Animator animator = go.AddComponent<Animator>();
                switch (row)
                {
                case "AnimationEvent.time NaN": return Row(() => e.time, () => e.time = NaN);
                case "AnimationEvent.floatParameter inf": return Row(() => e.floatParameter, () => e.floatParameter = Inf);
                case "AnimationClip.localBounds NaN extent":
                    return Row(() => clip.localBounds.m_Extents.z, () => clip.localBounds = Box(V3(0, 0, 0), V3(1, 1, NaN)));
                case "AnimationClip.localBounds inf center":
                    return Row(() => clip.localBounds.m_Center.x, () => clip.localBounds = Box(V3(Inf, 0, 0), V3(1, 1, 1)));
                case "Animator.rootPosition NaN": return Row(() => animator.rootPosition, () => animator.rootPosition = V3(0, NaN, 0));
                case "Animator.rootRotation MaxValue x and w":
                    return Row(() => animator.rootRotation.w, () => animator.rootRotation = Q(float.MaxValue, 0, 0, float.MaxValue));
                case "Animator.rootRotation tiny": return Row(() => animator.rootRotation, () => animator.rootRotation = Q(0, 0, 0, 1e-30f));
                case "AnimationClip.SetCurve NaN value":
                    return Row(() => clip.length, () => clip.SetCurve("", typeof(Transform), "localPosition.x",
                                                                     new AnimationCurve(new Keyframe(0, 0), new Keyframe(2, NaN))));
                case "AnimationClip.SetCurve huge slope":
                    return Row(() => clip.length, () => clip.SetCurve("", typeof(Transform), "localPosition.x",
                                                                     new AnimationCurve(new Keyframe(0, 0, 0, 3e38f), new Keyframe(2, 1))));
                }
                return "no row " + row;
            }
            finally
            {
                TovixEngine.Object.DestroyImmediate(go);
                TovixEngine.Object.DestroyImmediate(clip);
            }
        }
    }
}

namespace BindingTests
{
    // ---- wind and terrain settings: each its own object, made for the row
    public static partial class Probe
    {
        static string OnFresh<T>(Func<T, string> row) where T : Component
        {
            return OnNewObject("Settings", go => row(go.AddComponent<T>()));
        }

        // A terrain whose stored setting (the row: "field property value") was
        // written NaN or infinite before its engine half was made: what the
        // property then reads, and what the stored field holds.
        public static string StoredTerrainSetting(string row)
        {
            string[] parts = row.Split(' ');
            return OnNewObject("Stored", go =>
            {
                go.SetActive(false);
                Terrain terrain = go.AddComponent<Terrain>();
                FieldInfo field = typeof(Terrain).GetField(parts[0], BindingFlags.NonPublic | BindingFlags.Instance);
                field.SetValue(terrain, parts[2] == "NaN" ? NaN : parts[2] == "-inf" ? -Inf : Inf);
                PropertyInfo property = typeof(Terrain).GetProperty(parts[1]);
                string read = "";
                string outcome = ProbeOutcome.Of(() => { read = ((float)property.GetValue(terrain, null)).ToString(System.Globalization.CultureInfo.InvariantCulture); });
                return outcome + " | reads " + read + " | stored " +
                       ((float)field.GetValue(terrain)).ToString(System.Globalization.CultureInfo.InvariantCulture);
            });
        }

        public static string WindAndTerrain(string row)
        {
            TerrainData data = new TerrainData();
            switch (row)
            {
            case "WindZone.radius NaN": return OnFresh<WindZone>(w => Row(() => w.radius, () => w.radius = NaN));
            case "WindZone.windMain inf": return OnFresh<WindZone>(w => Row(() => w.windMain, () => w.windMain = Inf));
            case "WindZone.windTurbulence NaN": return OnFresh<WindZone>(w => Row(() => w.windTurbulence, () => w.windTurbulence = NaN));
            case "WindZone.windPulseMagnitude -inf":
                return OnFresh<WindZone>(w => Row(() => w.windPulseMagnitude, () => w.windPulseMagnitude = -Inf));
            case "WindZone.windPulseFrequency NaN":
                return OnFresh<WindZone>(w => Row(() => w.windPulseFrequency, () => w.windPulseFrequency = NaN));
            case "TerrainData.wavingGrassStrength NaN": return Row(() => data.wavingGrassStrength, () => data.wavingGrassStrength = NaN);
            case "TerrainData.wavingGrassAmount inf": return Row(() => data.wavingGrassAmount, () => data.wavingGrassAmount = Inf);
            case "TerrainData.wavingGrassSpeed NaN": return Row(() => data.wavingGrassSpeed, () => data.wavingGrassSpeed = NaN);
            case "TerrainData.wavingGrassTint NaN alpha":
                return Row(() => data.wavingGrassTint, () => data.wavingGrassTint = Tint(0.5f, 0.5f, 0.5f, NaN));
            case "TerrainData.size NaN height": return Row(() => data.size, () => data.size = V3(100, NaN, 100));
            case "Terrain.treeDistance NaN": return OnFresh<Terrain>(t => Row(() => t.treeDistance, () => t.treeDistance = NaN));
            case "Terrain.treeBillboardDistance inf":
                return OnFresh<Terrain>(t => Row(() => t.treeBillboardDistance, () => t.treeBillboardDistance = Inf));
            case "Terrain.treeCrossFadeLength NaN":
                return OnFresh<Terrain>(t => Row(() => t.treeCrossFadeLength, () => t.treeCrossFadeLength = NaN));
            case "Terrain.detailObjectDistance -inf":
                return OnFresh<Terrain>(t => Row(() => t.detailObjectDistance, () => t.detailObjectDistance = -Inf));
            case "Terrain.heightmapPixelError NaN":
                return OnFresh<Terrain>(t => Row(() => t.heightmapPixelError, () => t.heightmapPixelError = NaN));
            case "Terrain.basemapDistance NaN": return OnFresh<Terrain>(t => Row(() => t.basemapDistance, () => t.basemapDistance = NaN));
            }
            return "no row " + row;
        }
    }
}

namespace BindingTests
{
    // ---- collider centres far past any extent, and wheel records with a bad field
    public static partial class Probe
    {
        public static string ColliderRecords(string row)
        {
            float max = float.MaxValue;
            switch (row)
            {
            case "BoxCollider.center MaxValue": return OnFresh<BoxCollider>(c => Row(() => c.center, () => c.center = V3(max, 0, 0)));
            case "BoxCollider.center 1e5": return OnFresh<BoxCollider>(c => Row(() => c.center.x, () => c.center = V3(1e5f, 0, 0)));
            case "CapsuleCollider.center 3e38": return OnFresh<CapsuleCollider>(c => Row(() => c.center, () => c.center = V3(0, 3e38f, 0)));
            case "RaycastCollider.center -MaxValue":
                return OnFresh<RaycastCollider>(c => Row(() => c.center, () => c.center = V3(0, 0, -max)));
            case "CharacterController.Move -MaxValue":
                return OnFresh<CharacterController>(c => Row(() => c.velocity, () => c.Move(V3(-max, -max, -max))));
            case "CharacterController.radius MaxValue": return OnFresh<CharacterController>(c => Row(() => c.radius, () => c.radius = max));
            case "CharacterController.height -3e38": return OnFresh<CharacterController>(c => Row(() => c.height, () => c.height = -3e38f));
            case "CharacterController.center 3e38": return OnFresh<CharacterController>(c => Row(() => c.center, () => c.center = V3(0, 3e38f, 0)));
            case "CharacterController.stepOffset -MaxValue": return OnFresh<CharacterController>(c => Row(() => c.stepOffset, () => c.stepOffset = -max));
            case "SphereCollider.center -MaxValue": return OnFresh<SphereCollider>(c => Row(() => c.center, () => c.center = V3(-max, 0, 0)));
            case "WheelCollider.suspensionSpring NaN damper":
                return OnFresh<WheelCollider>(w => Row(() => w.suspensionSpring, () => { JointSpring s = w.suspensionSpring; s.damper = NaN; w.suspensionSpring = s; }));
            case "WheelCollider.forwardFriction NaN stiffness":
                return OnFresh<WheelCollider>(w => Row(() => w.forwardFriction, () => { WheelFrictionCurve f = w.forwardFriction; f.stiffness = NaN; w.forwardFriction = f; }));
            case "WheelCollider.sidewaysFriction inf asymptoteSlip":
                return OnFresh<WheelCollider>(w => Row(() => w.sidewaysFriction, () => { WheelFrictionCurve f = w.sidewaysFriction; f.asymptoteSlip = Inf; w.sidewaysFriction = f; }));
            }
            return "no row " + row;
        }
    }
}

namespace BindingTests
{
    // ---- terrain prototypes: records a script fills before handing them over
    public static partial class Probe
    {
        public static string Prototypes(string row)
        {
            DetailPrototype detail = new DetailPrototype();
            TreePrototype tree = new TreePrototype();
            SplatPrototype splat = new SplatPrototype();
            switch (row)
            {
            case "DetailPrototype.minWidth NaN": return Row(() => detail.minWidth, () => detail.minWidth = NaN);
            case "DetailPrototype.maxWidth inf": return Row(() => detail.maxWidth, () => detail.maxWidth = Inf);
            case "DetailPrototype.minHeight NaN": return Row(() => detail.minHeight, () => detail.minHeight = NaN);
            case "DetailPrototype.maxHeight -inf": return Row(() => detail.maxHeight, () => detail.maxHeight = -Inf);
            case "DetailPrototype.noiseSpread NaN": return Row(() => detail.noiseSpread, () => detail.noiseSpread = NaN);
            case "DetailPrototype.bendFactor NaN": return Row(() => detail.bendFactor, () => detail.bendFactor = NaN);
            case "DetailPrototype.healthyColor NaN green":
                return Row(() => detail.healthyColor, () => detail.healthyColor = Tint(0, NaN, 0, 1));
            case "DetailPrototype.dryColor inf alpha": return Row(() => detail.dryColor, () => detail.dryColor = Tint(1, 1, 0, Inf));
            case "DetailPrototype.maxWidth 7": return Row(() => detail.maxWidth, () => detail.maxWidth = 7);
            case "TreePrototype.bendFactor NaN": return Row(() => tree.bendFactor, () => tree.bendFactor = NaN);
            case "SplatPrototype.tileSize NaN y": return Row(() => splat.tileSize, () => splat.tileSize = V2(15, NaN));
            case "SplatPrototype.tileOffset inf x": return Row(() => splat.tileOffset, () => splat.tileOffset = V2(Inf, 0));
            }
            return "no row " + row;
        }
    }
}

namespace BindingTests
{
    // ---- 2D loads and offsets large enough to overflow a step
    public static partial class Probe
    {
        public static string Loads2D(string row)
        {
            Rigidbody2D body = s_Subject2D.GetComponent<Rigidbody2D>();
            CircleCollider2D circle = s_Subject2D.GetComponent<CircleCollider2D>();
            float max = float.MaxValue;
            switch (row)
            {
            case "Rigidbody2D.AddTorque MaxValue": return Row(() => body.angularVelocity, () => body.AddTorque(max));
            case "Rigidbody2D.AddTorque -3e38": return Row(() => body.angularVelocity, () => body.AddTorque(-3e38f));
            case "Rigidbody2D.AddForceAtPosition 1e20":
                return Row(() => body.angularVelocity, () => body.AddForceAtPosition(V2(1e20f, 1e20f), V2(1e20f, 1e20f)));
            case "Rigidbody2D.centerOfMass MaxValue": return Row(() => body.centerOfMass, () => body.centerOfMass = V2(max, max));
            case "CircleCollider2D.center 3e38": return Row(() => circle.center, () => circle.center = V2(3e38f, 0));
            case "Rigidbody2D.AddForce MaxValue": return Row(() => body.velocity, () => body.AddForce(V2(0, max)));
            case "Rigidbody2D.AddRelativeForce -MaxValue": return Row(() => body.velocity, () => body.AddRelativeForce(V2(-max, 0)));
            case "Rigidbody2D.velocity 3e38": return Row(() => body.velocity, () => body.velocity = V2(3e38f, 0));
            case "Rigidbody2D.angularVelocity MaxValue": return Row(() => body.angularVelocity, () => body.angularVelocity = max);
            }
            return "no row " + row;
        }
    }
}
