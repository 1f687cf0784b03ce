using System;
using System.Threading;
using TovixEngine;

namespace Physics2DScriptTests
{
    // Drives the 2D physics script classes through their public wrappers and
    // returns what went wrong, one line per fault ("" when nothing did).
    public static class BindingDriver
    {
        static string s_Faults;

        static void Check(bool condition, string what)
        {
            if (!condition)
                s_Faults += what + "\n";
        }

        static Vector2 V(float x, float y) { Vector2 v; v.x = x; v.y = y; return v; }

        static GameObject At(string name, float x, float y)
        {
            GameObject go = new GameObject(name);
            Vector3 p; p.x = x; p.y = y; p.z = 0;
            go.transform.position = p;
            return go;
        }

        static string Raised<T>(Action call) where T : Exception
        {
            try { call(); }
            catch (T e) { return e.Message; }
            catch (Exception e) { return "wrong exception " + e.GetType().Name + ": " + e.Message; }
            return null;
        }

        static Ray MakeRay()
        {
            Ray ray;
            ray.m_Origin.x = 10; ray.m_Origin.y = 0; ray.m_Origin.z = -10;
            ray.m_Direction.x = 0; ray.m_Direction.y = 0; ray.m_Direction.z = 1;
            return ray;
        }

        static Rigidbody2D s_Body;
        static PolygonCollider2D s_Polygon;

        public static string Run()
        {
            s_Faults = "";
            Settings();
            Queries();
            Bodies();
            Colliders();
            Joints();
            Materials();
            return s_Faults;
        }

        static void Settings()
        {
            Physics2D.changeStopsCallbacks = true;
            Check(Physics2D.deleteStopsCallbacks, "the older name reads the same flag");
            Physics2D.deleteStopsCallbacks = false;
            Check(!Physics2D.changeStopsCallbacks, "the older name writes the same flag");
            Vector2 gravity = V(1, -20);
            Physics2D.gravity = gravity;
            Check(Physics2D.gravity.x == 1 && Physics2D.gravity.y == -20, "gravity round trip");
            Physics2D.gravity = V(0, -9.81f);
            Physics2D.velocityIterations = 12;
            Check(Physics2D.velocityIterations == 12, "velocity iterations");
            Physics2D.IgnoreLayerCollision(3, 4, true);
            Check(Physics2D.GetIgnoreLayerCollision(4, 3), "layer pairs ignore both ways");
            Physics2D.IgnoreLayerCollision(3, 4, false);
            Physics2D.IgnoreCollision(null, null, true);
            Check(!Physics2D.GetIgnoreCollision(null, null), "a null pair is never ignored");
        }

        static void Queries()
        {
            BoxCollider2D wall = At("Wall", 0, 0).AddComponent<BoxCollider2D>();
            RaycastHit2D[] hits = Physics2D.RaycastAll(V(-5, 0), V(1, 0));
            GC.Collect();
            Check(hits.Length == 1 && hits[0].collider == wall, "RaycastAll finds the wall");
            Check(hits.Length == 1 && Math.Abs(hits[0].point.x + 0.5f) < 1e-4 && hits[0].normal.x == -1, "hit point and normal");
            Check(Physics2D.RaycastAll(V(-5, 5), V(1, 0)).Length == 0, "an All query that misses gives an empty array");
            Check(!Physics2D.Raycast(V(-5, 5), V(1, 0)), "a single miss has no collider");
            Check(Physics2D.Raycast(V(-5, 0), V(1, 0)).collider == wall, "a single hit has the collider");
            Check(Physics2D.RaycastNonAlloc(V(-5, 0), V(1, 0), null) == 0, "a null results array gives 0");
            for (int i = 0; i < 5; ++i)
                At("Disc" + i, 10, 0).AddComponent<CircleCollider2D>();
            RaycastHit2D[] buffer = new RaycastHit2D[3];
            buffer[1] = Physics2D.Raycast(V(10, 5), V(0, -1));
            Check(buffer[1].collider is CircleCollider2D, "a disc hit");
            Check(Physics2D.LinecastNonAlloc(V(-5, 0), V(5, 0), buffer) == 1 && buffer[0].collider == wall, "LinecastNonAlloc");
            GC.Collect();
            Check(buffer[1].collider is CircleCollider2D && buffer[2].collider == null, "elements past the hits keep what they held");
            Check(Physics2D.CircleCastAll(V(-5, 0), 0.5f, V(1, 0), 8).Length == 1, "CircleCastAll");
            Check(Physics2D.BoxCast(V(-5, 0), V(1, 1), 0, V(1, 0)).collider == wall, "BoxCast");
            Check(Physics2D.GetRayIntersectionAll(MakeRay()).Length == 5, "a ray through the depth plane meets the discs");
            Collider2D[] few = new Collider2D[3];
            Check(Physics2D.OverlapPointNonAlloc(V(10, 0), few) == 3 && few[2] != null, "3 of 5 fill a 3-element array");
            Collider2D[] many = new Collider2D[10];
            for (int i = 5; i < 10; ++i)
                many[i] = wall;
            GC.Collect();
            Check(Physics2D.OverlapCircleNonAlloc(V(10, 0), 0.1f, many) == 5, "5 of 5 in a 10-element array");
            Check(many[4] is CircleCollider2D && many[5] == wall && many[9] == wall, "the rest of the array is untouched");
            Check(Physics2D.OverlapAreaAll(V(9, -1), V(11, 1)).Length == 5, "OverlapAreaAll");
            Check(Physics2D.OverlapPointAll(V(50, 50)).Length == 0, "an empty overlap gives an empty array");
            Check(Physics2D.OverlapPoint(V(0, 0)) == wall, "OverlapPoint");
        }

        static void Bodies()
        {
            GameObject go = At("Body", 0, 20);
            Rigidbody2D body = go.AddComponent<Rigidbody2D>();
            s_Body = body;
            body.mass = 0;
            Check(body.mass == 0.0001f, "mass is clamped by the body: " + body.mass);
            body.mass = 2;
            Check(body.IsAwake() != body.IsSleeping(), "awake and sleeping are opposite");
            body.Sleep();
            Check(body.IsSleeping() && !body.IsAwake(), "Sleep");
            body.WakeUp();
            Check(body.IsAwake(), "WakeUp");
            body.interpolation = RigidbodyInterpolation2D.Extrapolate;
            Check(body.interpolation == RigidbodyInterpolation2D.Extrapolate, "interpolation");
            body.sleepMode = RigidbodySleepMode2D.NeverSleep;
            Check(body.sleepMode == RigidbodySleepMode2D.NeverSleep, "sleep mode");
            body.collisionDetectionMode = CollisionDetectionMode2D.Continuous;
            Check(body.collisionDetectionMode == CollisionDetectionMode2D.Continuous, "collision detection mode");
            body.AddForce(V(4, 0), ForceMode2D.Impulse);
            Check(Math.Abs(body.velocity.x - 2) < 1e-4, "an impulse of 4 on a mass of 2: " + body.velocity.x);
            body.velocity = V(0, 0);
            body.angularVelocity = 90;
            Check(Math.Abs(body.angularVelocity - 90) < 1e-3, "angular velocity in degrees per second");
            body.angularVelocity = 0;
            body.position = V(3, 20);
            Check(body.position.x == 3, "position");
            body.rotation = 90;
            Vector2 local = body.GetPoint(V(3, 21));
            Check(Math.Abs(local.x - 1) < 1e-4 && Math.Abs(local.y) < 1e-4, "GetPoint in the body frame");
            Vector2 world = body.GetRelativePoint(local);
            Check(Math.Abs(world.x - 3) < 1e-4 && Math.Abs(world.y - 21) < 1e-4, "GetRelativePoint");
            body.rotation = 0;
            body.MovePosition(V(4, 20));
            body.MoveRotation(10);
            body.AddTorque(1, ForceMode2D.Force);
            body.AddRelativeForce(V(1, 0));
            body.AddForceAtPosition(V(1, 0), V(3, 21));
            body.isKinematic = true;
            Check(body.isKinematic, "isKinematic");
            body.isKinematic = false;
            body.gravityScale = 0;
            body.drag = 0.5f;
            Check(body.drag == 0.5f && body.gravityScale == 0, "drag and gravity scale");

            GameObject doomed = At("Doomed", 0, 40);
            Rigidbody2D gone = doomed.AddComponent<Rigidbody2D>();
            TovixEngine.Object.DestroyImmediate(gone);
            Check(Raised<NullReferenceException>(() => gone.Sleep()) != null, "a destroyed body raises");
            Check(Raised<NullReferenceException>(() => { float m = gone.mass; }) != null, "also for a getter");
        }

        static void Colliders()
        {
            GameObject go = At("Shapes", -20, 0);
            BoxCollider2D box = go.AddComponent<BoxCollider2D>();
            box.size = V(2, 3);
            Check(box.size.x == 2 && box.size.y == 3 && box.shapeCount == 1, "box size");
            Check(box.bounds.m_Extents.y > 1.49f, "box bounds");
            Check(box.OverlapPoint(V(-20, 1.4f)) && !box.OverlapPoint(V(-20, 1.6f)), "box OverlapPoint");
            box.isTrigger = true;
            Check(box.isTrigger && box.errorState == 0 && box.attachedRigidbody == null, "box flags");

            CircleCollider2D circle = At("Circle", -20, 10).AddComponent<CircleCollider2D>();
            circle.radius = 2;
            circle.center = V(1, 0);
            Check(circle.radius == 2 && circle.center.x == 1, "circle");

            EdgeCollider2D edge = At("Edge", -20, 20).AddComponent<EdgeCollider2D>();
            edge.points = new Vector2[] { V(0, 0), V(1, 0), V(2, 1) };
            Check(edge.pointCount == 3 && edge.edgeCount == 2 && edge.points[2].y == 1, "edge points");
            edge.points = new Vector2[] { V(5, 5) };
            edge.points = null;
            Check(edge.pointCount == 3, "too few points keep the old ones");
            edge.Reset();
            Check(edge.pointCount == 2 && edge.points[0].x == -0.5f, "Reset gives the default line");

            PolygonCollider2D polygon = At("Polygon", -20, 30).AddComponent<PolygonCollider2D>();
            s_Polygon = polygon;
            polygon.pathCount = 2;
            polygon.SetPath(1, new Vector2[] { V(3, 0), V(4, 0), V(3.5f, 1) });
            Check(polygon.points.Length == 5, "points are path 0 only: " + polygon.points.Length);
            Check(polygon.GetTotalPointCount() == 8, "the total counts every path");
            Check(polygon.GetPath(1).Length == 3, "GetPath");
            Check(Raised<ArgumentException>(() => polygon.GetPath(2)) == "Path 2 does not exist.", "GetPath past the end");
            Check(Raised<ArgumentException>(() => polygon.GetPath(-1)) == "Path -1 does not exist; negative path index is invalid.",
                  "GetPath with a negative index");
            polygon.SetPath(5, new Vector2[] { V(0, 0), V(1, 0), V(0, 1) });
            Check(polygon.pathCount == 2, "SetPath past the end changes nothing");
            polygon.CreatePrimitive(2);
            polygon.CreatePrimitive(3, V(1, 0));
            Check(polygon.pathCount == 2, "refused primitives change nothing");
            polygon.CreatePrimitive(3, V(2, 1));
            Check(polygon.pathCount == 1 && polygon.points[0].y == 1 && polygon.shapeCount == 1, "a triangle primitive");
            polygon.points = new Vector2[] { V(0, 0), V(1, 0), V(1, 1), V(0, 1) };
            Check(polygon.shapeCount == 1 && polygon.errorState == 0, "a square outline");

            PhysicsMaterial2D ice = new PhysicsMaterial2D("Ice");
            polygon.sharedMaterial = ice;
            Check(polygon.sharedMaterial == ice, "a material");
            polygon.sharedMaterial = null;
            Check(polygon.sharedMaterial == null, "null clears the material");
        }

        static void Joints()
        {
            Rigidbody2D a = At("JointA", 30, 0).AddComponent<Rigidbody2D>();
            Rigidbody2D b = At("JointB", 31, 0).AddComponent<Rigidbody2D>();
            HingeJoint2D hinge = a.gameObject.AddComponent<HingeJoint2D>();
            Check(hinge.connectedBody == null, "never connected");
            AnchoredJoint2D anchored = hinge;
            anchored.anchor = V(0.5f, 0);
            Check(hinge.anchor.x == 0.5f, "the anchor through the base class");
            hinge.connectedBody = b;
            Check(hinge.connectedBody == b, "connected");
            JointMotor2D motor = new JointMotor2D();
            motor.motorSpeed = 2000000;
            motor.maxMotorTorque = 50;
            hinge.useMotor = false;
            hinge.motor = motor;
            Check(hinge.motor.motorSpeed == 1000000 && hinge.useMotor, "the motor is clamped and on");
            JointAngleLimits2D limits = new JointAngleLimits2D();
            limits.min = 90;
            limits.max = -90;
            hinge.limits = limits;
            Check(hinge.useLimits && hinge.limits.min == 90, "limits stored as given");
            Check(Math.Abs(hinge.jointAngle) < 1e-3 && hinge.GetReactionForce(0.00005f).x == 0, "read-outs");
            Check(hinge.GetMotorTorque(0.02f) == 0 && hinge.GetReactionTorque(0.02f) == 0, "nothing solved yet");

            DistanceJoint2D distance = b.gameObject.AddComponent<DistanceJoint2D>();
            distance.distance = -3;
            Check(distance.distance == 0.005f, "distance clamp");
            distance.maxDistanceOnly = true;
            Check(distance.maxDistanceOnly, "max distance only");
            Check(distance.GetReactionTorque(0.02f) == 0 && distance.GetReactionForce(0.02f).y == 0, "distance read-outs");

            SpringJoint2D spring = b.gameObject.AddComponent<SpringJoint2D>();
            spring.dampingRatio = 2;
            spring.frequency = -1;
            spring.distance = 2;
            Check(spring.dampingRatio == 1 && spring.frequency == 0 && spring.distance == 2, "spring clamps");
            spring.collideConnected = true;
            Check(spring.collideConnected, "collide connected");
            Check(spring.GetReactionForce(0.02f).x == 0 && spring.GetReactionTorque(0.02f) == 0, "spring read-outs");

            SliderJoint2D slider = b.gameObject.AddComponent<SliderJoint2D>();
            slider.connectedBody = a;
            JointTranslationLimits2D translation = new JointTranslationLimits2D();
            translation.min = 5;
            translation.max = 2;
            slider.limits = translation;
            Check(slider.limits.min == 5 && slider.limits.max == 5, "slider limits raise the upper");
            slider.angle = 30;
            slider.useMotor = true;
            slider.motor = motor;
            Check(slider.angle == 30 && slider.useMotor && slider.useLimits, "slider settings");
            Check(Math.Abs(slider.referenceAngle) < 1e-3 && slider.jointSpeed == 0 && slider.GetMotorForce(0.00001f) == 0,
                  "slider read-outs");

            WheelJoint2D wheel = a.gameObject.AddComponent<WheelJoint2D>();
            JointSuspension2D suspension = wheel.suspension;
            Check(suspension.angle == 90 && suspension.frequency == 2, "the default suspension");
            suspension.angle = 45;
            suspension.dampingRatio = 0.25f;
            wheel.suspension = suspension;
            JointSuspension2D again = wheel.suspension;
            Check(again.angle == 45 && again.dampingRatio == 0.25f && again.frequency == 2, "suspension round trip");
            wheel.suspension = again;
            Check(wheel.suspension.angle == 45, "the same record stores the same floats");
            wheel.useMotor = true;
            wheel.motor = motor;
            Check(wheel.motor.motorSpeed == 2000000 && wheel.useMotor, "the wheel stores its motor as given");
            Check(wheel.jointSpeed == 0 && wheel.jointTranslation == 0 && wheel.GetMotorTorque(0.02f) == 0, "wheel read-outs");

            Rigidbody2D doomed = At("DoomedTarget", 32, 0).AddComponent<Rigidbody2D>();
            TovixEngine.Object.DestroyImmediate(doomed.gameObject);
            hinge.connectedBody = doomed;
            Check(hinge.connectedBody == null, "a destroyed body resolves to nothing");
        }

        static void Materials()
        {
            PhysicsMaterial2D material = new PhysicsMaterial2D("Rubber");
            Check(material.GetInstanceID() < 0, "a material made by script has a negative instance ID");
            Check(material.name == "Rubber", "named: " + material.name);
            material.friction = 0.25f;
            material.bounciness = 0.75f;
            Check(material.friction == 0.25f && material.bounciness == 0.75f, "material values");
        }

        // Calls from a worker thread: each raises the argument exception with
        // its own name and changes nothing.
        public static string RunOffMainThread()
        {
            s_Faults = "";
            float massBefore = s_Body.mass;
            int iterations = Physics2D.velocityIterations;
            string[] messages = new string[4];
            int readIterations = -1;
            Thread worker = new Thread(() =>
            {
                messages[0] = Raised<ArgumentException>(() => s_Body.mass = 77);
                messages[1] = Raised<ArgumentException>(() => Physics2D.velocityIterations = 3);
                messages[2] = Raised<ArgumentException>(() => { Vector2[] p = s_Polygon.points; });
                messages[3] = Raised<ArgumentException>(() => s_Body.IsAwake());
                readIterations = Physics2D.velocityIterations;
            });
            worker.Start();
            worker.Join();
            string tail = " can only be called from the main thread.\nConstructors and field initializers will be executed from the loading thread when loading a scene.\nDon't use this function in the constructor or field initializers, instead move initialization code to the Awake or Start function.";
            Check(messages[0] == "set_mass" + tail, "set_mass: " + messages[0]);
            Check(messages[1] == "SetVelocityIterations" + tail, "set_velocityIterations: " + messages[1]);
            Check(messages[2] == "get_points" + tail, "get_points: " + messages[2]);
            Check(messages[3] == "IsAwake" + tail, "IsAwake: " + messages[3]);
            Check(readIterations == iterations, "get_velocityIterations reads from any thread");
            Check(s_Body.mass == massBefore && Physics2D.velocityIterations == iterations, "nothing changed");
            return s_Faults;
        }
    }
}
