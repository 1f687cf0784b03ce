// Scripts of the legacy particle binding tests. Each probe does what a game
// script would and answers what it saw: "" when every check held, else one
// line per failed check (the log is checked natively).
using System;
using System.Globalization;
using System.Text;
using System.Threading;
using TovixEngine;

namespace BindingTests
{
    public static class Probe
    {
        static readonly StringBuilder s_Failures = new StringBuilder();

        static void Check(bool condition, string what)
        {
            if (!condition)
                s_Failures.Append(what).Append('\n');
        }

        static string Result()
        {
            string text = s_Failures.ToString();
            s_Failures.Length = 0;
            return text;
        }

        static string F(float value) { return value.ToString("R", CultureInfo.InvariantCulture); }
        static bool Near(float a, float b) { return Math.Abs(a - b) <= 1e-4f; }
        static string Outcome(Action action) { return ProbeOutcome.Of(action); }

        static Vector3 V3(float x, float y, float z) { Vector3 v; v.x = x; v.y = y; v.z = z; return v; }
        static Color C(float r, float g, float b, float a) { Color c; c.r = r; c.g = g; c.b = b; c.a = a; return c; }
        static Rect R(float x, float y, float w, float h) { Rect r; r.m_XMin = x; r.m_YMin = y; r.m_Width = w; r.m_Height = h; return r; }
        static string S(Rect r) { return F(r.m_XMin) + " " + F(r.m_YMin) + " " + F(r.m_Width) + " " + F(r.m_Height); }

        static Particle P(float energy, float rotation, float red)
        {
            Particle p = new Particle();
            p.position = V3(1, 2, 3);
            p.velocity = V3(0, 1, 0);
            p.size = 0.5f;
            p.rotation = rotation;
            p.angularVelocity = 45;
            p.energy = energy;
            p.startEnergy = 1;
            p.color = C(red, 1, 0, 1);
            return p;
        }

        // ---- ParticleEmitter

        public static string EmitterSettersKeepTheirRanges(ParticleEmitter emitter)
        {
            emitter.minSize = -2;
            Check(emitter.minSize == 0, "minSize -2 reads " + F(emitter.minSize));
            Check(Outcome(() => emitter.minEnergy = float.NaN).StartsWith("System.ArgumentException: ParticleEmitter.minEnergy:"),
                  "minEnergy NaN refused");
            Check(Outcome(() => emitter.worldVelocity = V3(float.NegativeInfinity, 0, 0))
                      .StartsWith("System.ArgumentException: ParticleEmitter.worldVelocity:"),
                  "worldVelocity -inf refused");
            emitter.maxEnergy = -1;
            Check(emitter.maxEnergy == 0, "maxEnergy -1 reads " + F(emitter.maxEnergy));
            emitter.minEmission = -5;
            Check(emitter.minEmission == 0, "minEmission -5 reads " + F(emitter.minEmission));
            emitter.emitterVelocityScale = -2;
            Check(emitter.emitterVelocityScale == -2, "emitterVelocityScale -2 reads " + F(emitter.emitterVelocityScale));
            emitter.angularVelocity = -30;
            Check(emitter.angularVelocity == -30, "angularVelocity -30 reads " + F(emitter.angularVelocity));
            emitter.rndAngularVelocity = -30;
            Check(emitter.rndAngularVelocity == 0, "rndAngularVelocity -30 reads " + F(emitter.rndAngularVelocity));
            emitter.worldVelocity = V3(1, 2, 3);
            emitter.localVelocity = V3(4, 5, 6);
            emitter.rndVelocity = V3(7, 8, 9);
            Check(emitter.worldVelocity.y == 2 && emitter.localVelocity.z == 6 && emitter.rndVelocity.x == 7, "velocities");
            emitter.useWorldSpace = false;
            emitter.rndRotation = true;
            Check(!emitter.useWorldSpace && emitter.rndRotation, "flags");
            emitter.emit = false;
            Check(!emitter.emit, "emit off");
            emitter.enabled = false;
            Check(!emitter.enabled, "enabled off");
            return Result();
        }

        // Writes three particles (the middle one without energy) and reads them back.
        public static string ParticlesConvertBetweenDegreesAndRadians(ParticleEmitter emitter)
        {
            emitter.particles = new Particle[] { P(2, 90, 0.5f), P(0, 10, 1), P(3, -45, 0) };
            Check(emitter.particleCount == 2, "count " + emitter.particleCount);
            Particle[] back = emitter.particles;
            Check(back.Length == 2, "read length " + back.Length);
            if (back.Length != 2)
                return Result();
            Check(Near(back[0].rotation, 90), "rotation 90 reads " + F(back[0].rotation));
            Check(Near(back[0].angularVelocity, 45), "angular velocity 45 reads " + F(back[0].angularVelocity));
            Check(back[0].color.r == 128 / 255.0f, "red 0.5 reads " + F(back[0].color.r));
            Check(back[0].energy == 2 && back[0].startEnergy == 2, "start energy raised to the energy: " + F(back[0].startEnergy));
            Check(back[0].position.z == 3 && back[0].size == 0.5f, "position and size");
            Check(Near(back[1].rotation, -45) && back[1].energy == 3, "second particle");
            return Result();
        }

        public static string NullParticlesClear(ParticleEmitter emitter)
        {
            emitter.particles = null;
            Check(emitter.particleCount == 0 && emitter.particles.Length == 0, "a null array clears");
            return Result();
        }

        public static int AssignParticles(ParticleEmitter emitter, int count)
        {
            Particle[] many = new Particle[count];
            for (int i = 0; i < count; ++i)
                many[i] = P(1, 0, 1);
            emitter.particles = many;
            return emitter.particleCount;
        }

        public static string EmitCountsAndSingleParticles(ParticleEmitter emitter)
        {
            emitter.ClearParticles();
            emitter.Emit(3);
            Check(emitter.particleCount == 3, "Emit(3) gives " + emitter.particleCount);
            emitter.Emit(-1);
            emitter.Emit(0);
            Check(emitter.particleCount == 3, "Emit(-1), Emit(0) give " + emitter.particleCount);
            emitter.ClearParticles();
            emitter.Emit(V3(5, 0, 0), V3(0, 0, 1), 2, 4, C(0.5f, 0, 1, 1), 180, 90);
            Particle[] one = emitter.particles;
            Check(one.Length == 1, "one particle: " + one.Length);
            if (one.Length == 1)
            {
                Check(one[0].position.x == 5 && one[0].velocity.z == 1 && one[0].size == 2, "place, velocity, size");
                Check(one[0].energy == 4 && one[0].startEnergy == 4, "energy is the start energy");
                Check(Near(one[0].rotation, 180) && Near(one[0].angularVelocity, 90), "angles " + F(one[0].rotation));
                Check(one[0].color.r == 128 / 255.0f && one[0].color.b == 1, "colour");
            }
            emitter.ClearParticles();
            Check(emitter.particleCount == 0, "cleared");
            return Result();
        }

        // Fills the emitter to the cap, then asks for more of each kind.
        public static string EmitStopsAtTheCap(ParticleEmitter emitter)
        {
            emitter.ClearParticles();
            emitter.Emit(20000);
            Check(emitter.particleCount == 16250, "Emit(20000) gives " + emitter.particleCount);
            emitter.Emit(V3(0, 0, 0), V3(0, 0, 0), 1, 1, C(1, 1, 1, 1));
            Check(emitter.particleCount == 16250, "a single emit at the cap gives " + emitter.particleCount);
            emitter.ClearParticles();
            return Result();
        }

        public static int SimulateFor(ParticleEmitter emitter, float seconds)
        {
            emitter.Simulate(seconds);
            return emitter.particleCount;
        }

        // Finite values beyond the settings' bounds are refused with the old
        // value kept; steps that are not finite or negative too. Growth has
        // no bound: the step holds the grown size.
        public static string FiniteExtremesAreRefused(ParticleEmitter emitter, ParticleAnimator animator)
        {
            string beyond = "System.ArgumentOutOfRangeException: ";
            Check(Outcome(() => animator.force = V3(3e38f, 0, 0)).StartsWith(beyond + "ParticleAnimator.force: every component must lie within -1e+06..1e+06"),
                  "force 3e38 refused");
            Check(Outcome(() => animator.rndForce = V3(0, float.MaxValue, 0)).StartsWith(beyond + "ParticleAnimator.rndForce"), "rndForce refused");
            Check(Outcome(() => animator.worldRotationAxis = V3(0, 0, 2e6f)).StartsWith(beyond + "ParticleAnimator.worldRotationAxis"),
                  "rotation axis refused");
            animator.force = V3(0, 1e6f, 0);
            Check(animator.force.y == 1e6f, "force 1e6 taken");
            animator.sizeGrow = 1e30f;
            Check(animator.sizeGrow == 1e30f, "sizeGrow 1e30 taken");
            Check(Outcome(() => emitter.worldVelocity = V3(float.MaxValue, 0, 0)).StartsWith(beyond + "ParticleEmitter.worldVelocity"),
                  "worldVelocity refused");
            Check(Outcome(() => emitter.emitterVelocityScale = 3e38f).StartsWith(beyond + "ParticleEmitter.emitterVelocityScale"),
                  "velocity scale refused");
            Check(Outcome(() => emitter.maxSize = 1e30f).StartsWith(beyond + "ParticleEmitter.maxSize"), "maxSize refused");
            Check(Outcome(() => emitter.maxEnergy = 1e30f) == "ok", "energies need only be finite");
            emitter.maxEnergy = 3;
            int before = emitter.particleCount;
            Check(Outcome(() => emitter.Emit(V3(0, 0, 0), V3(float.MaxValue, 0, 0), 1, 100, C(1, 1, 1, 1))).StartsWith(beyond + "ParticleEmitter.Emit: velocity"),
                  "an emitted velocity of float.MaxValue refused");
            Check(emitter.particleCount == before, "nothing emitted");
            string refused = "System.ArgumentException: ParticleEmitter.Simulate: deltaTime";
            Check(Outcome(() => emitter.Simulate(float.NaN)).StartsWith(refused), "Simulate NaN refused");
            Check(Outcome(() => emitter.Simulate(float.PositiveInfinity)).StartsWith(refused), "Simulate +inf refused");
            Check(Outcome(() => emitter.Simulate(-1)).StartsWith(refused), "Simulate -1 refused");
            Check(Outcome(() => emitter.Simulate(1e30f)) == "ok", "Simulate 1e30 runs");
            return Result();
        }

        public static string RendererScalesBeyondTheirBound(ParticleRenderer renderer)
        {
            renderer.velocityScale = 2;
            Check(Outcome(() => renderer.velocityScale = 3e38f).StartsWith("System.ArgumentOutOfRangeException: ParticleRenderer.velocityScale"),
                  "velocityScale 3e38 refused");
            Check(Outcome(() => renderer.lengthScale = -1e7f).StartsWith("System.ArgumentOutOfRangeException: ParticleRenderer.lengthScale"),
                  "lengthScale -1e7 refused");
            Check(renderer.velocityScale == 2, "the old value kept");
            renderer.uvAnimationCycles = 1e30f;
            Check(renderer.uvAnimationCycles == 1e30f, "cycles need only be finite");
            renderer.uvAnimationCycles = 1;
            return Result();
        }

        public static string TouchEmitter(ParticleEmitter emitter) { return Outcome(() => { float unused = emitter.minSize; }); }

        public static string ReadMinSizeFromAnotherThread(ParticleEmitter emitter)
        {
            string outcome = "";
            Thread thread = new Thread(() => { outcome = Outcome(() => { float unused = emitter.minSize; }); });
            thread.Start();
            thread.Join();
            return outcome;
        }

        // ---- ParticleAnimator

        public static string AnimatorMembersRoundTrip(ParticleAnimator animator)
        {
            animator.doesAnimateColor = false;
            Check(!animator.doesAnimateColor, "doesAnimateColor");
            animator.worldRotationAxis = V3(0, 1, 0);
            animator.localRotationAxis = V3(1, 0, 0);
            animator.rndForce = V3(0, 0, 2);
            animator.force = V3(0, -9, 0);
            Check(animator.worldRotationAxis.y == 1 && animator.localRotationAxis.x == 1, "rotation axes");
            Check(animator.rndForce.z == 2 && animator.force.y == -9, "forces");
            animator.sizeGrow = -0.5f;
            animator.damping = 3;
            Check(animator.sizeGrow == -0.5f && animator.damping == 3, "sizeGrow and damping are not range checked");
            // Non-finite values are refused: a NaN would reach every particle.
            string refused = "System.ArgumentException: ParticleAnimator.";
            string finite = ": the value must be finite (not NaN or infinite)";
            Check(Outcome(() => animator.damping = float.NaN) == refused + "damping" + finite, "damping NaN refused");
            Check(Outcome(() => animator.sizeGrow = float.PositiveInfinity) == refused + "sizeGrow" + finite, "sizeGrow inf refused");
            Check(Outcome(() => animator.force = V3(0, float.NaN, 0)) == refused + "force" + finite, "force NaN refused");
            Check(animator.sizeGrow == -0.5f && animator.damping == 3 && animator.force.y == -9, "the old values kept");
            animator.autodestruct = true;
            Check(animator.autodestruct, "autodestruct on");
            animator.autodestruct = false;
            Check(!animator.autodestruct, "autodestruct off");
            return Result();
        }

        public static string ColorAnimationHoldsFiveColours(ParticleAnimator animator)
        {
            Color[] five = { C(0.5f, 0, 0, 1), C(0, 1, 0, 1), C(0, 0, 1, 1), C(1, 1, 1, 0.5f), C(0, 0, 0, 0) };
            animator.colorAnimation = five;
            Color[] back = animator.colorAnimation;
            Check(back.Length == 5, "length " + back.Length);
            if (back.Length == 5)
            {
                Check(back[0].r == 128 / 255.0f, "0.5 is kept as a byte: " + F(back[0].r));
                Check(back[2].b == 1 && back[3].a == 128 / 255.0f && back[4].a == 0, "the other keys");
            }
            return Result();
        }

        public static string SetColorAnimation(ParticleAnimator animator, int length)
        {
            Color[] colors = length < 0 ? null : new Color[length];
            return Outcome(() => animator.colorAnimation = colors);
        }

        public static float FirstColorKeyRed(ParticleAnimator animator) { return animator.colorAnimation[0].r; }

        // ---- ParticleRenderer

        public static string RendererMembersRoundTrip(ParticleRenderer renderer)
        {
            renderer.particleRenderMode = ParticleRenderMode.Stretch;
            Check(renderer.particleRenderMode == ParticleRenderMode.Stretch, "render mode");
            renderer.lengthScale = -3;
            renderer.velocityScale = 0.25f;
            renderer.cameraVelocityScale = -1;
            renderer.maxParticleSize = 0.75f;
            Check(renderer.lengthScale == -3 && renderer.velocityScale == 0.25f, "scales");
            Check(renderer.cameraVelocityScale == -1 && renderer.maxParticleSize == 0.75f, "camera scale and size");
            renderer.uvAnimationCycles = -1;
            Check(renderer.uvAnimationCycles == 0, "cycles -1 reads " + F(renderer.uvAnimationCycles));
            return Result();
        }

        public static string TilesMakeFrames(ParticleRenderer renderer)
        {
            renderer.uvAnimationXTile = 0;
            renderer.uvAnimationYTile = 1;
            Check(renderer.uvAnimationXTile == 1, "x tile 0 reads " + renderer.uvAnimationXTile);
            Check(renderer.uvTiles.Length == 0, "1 x 1 has no frames: " + renderer.uvTiles.Length);
            renderer.uvAnimationXTile = 4;
            renderer.uvAnimationYTile = 2;
            Rect[] frames = renderer.uvTiles;
            Check(frames.Length == 8, "4 x 2 gives " + frames.Length + " frames");
            if (frames.Length == 8)
            {
                Check(S(frames[0]) == "0 0.5 0.25 0.5", "frame 0 " + S(frames[0]));
                Check(S(frames[5]) == "0.25 0 0.25 0.5", "frame 5 " + S(frames[5]));
            }
            renderer.uvTiles = new Rect[] { R(0, 0, 1, 1), R(0.5f, 0.5f, 0.5f, 0.5f) };
            frames = renderer.uvTiles;
            Check(frames.Length == 2 && S(frames[1]) == "0.5 0.5 0.5 0.5", "assigned frames read back");
            renderer.uvTiles = new Rect[0];
            Check(renderer.uvTiles.Length == 0, "an empty array leaves no frames");
            return Result();
        }

        public static string SetUvTiles(ParticleRenderer renderer, bool asNull)
        {
            Rect[] tiles = asNull ? null : new Rect[1];
            return Outcome(() => renderer.uvTiles = tiles);
        }
    }
}
