using System.Text;
using TovixEngine;

// The rows of the particle, line and trail script calls, run against real
// components by the test process; each returns the failures it saw, one a
// line, and an empty text when all held.
public static class ParticleBindingRows
{
    static StringBuilder failures;

    static void Expect(bool condition, string what)
    {
        if (!condition)
            failures.Append(what).Append('\n');
    }

    static ParticleSystemParticle Particle(float lifetime, float startLifetime)
    {
        ParticleSystemParticle p = new ParticleSystemParticle();
        p.lifetime = lifetime;
        p.startLifetime = startLifetime;
        p.size = 1.0f;
        return p;
    }

    // The refusal's message, or "accepted".
    static string Refused(System.Action action)
    {
        try
        {
            action();
            return "accepted";
        }
        catch (System.ArgumentException e)
        {
            return e.Message;
        }
    }

    public static string Particles(ParticleSystem system)
    {
        failures = new StringBuilder();
        ParticleSystemParticle[] four = { Particle(1, 2), Particle(-1, 2), Particle(5, 2), Particle(0.5f, 2) };

        system.SetParticles(four, -1);
        Expect(system.particleCount == 3, "SetParticles -1: the whole array, the negative lifetime dropped, got " + system.particleCount);
        Expect(four[2].lifetime == 5, "SetParticles leaves the script's array unchanged");
        system.SetParticles(four, 100);
        Expect(system.particleCount == 3, "SetParticles beyond the array: the whole array");
        ParticleSystemParticle[] back = new ParticleSystemParticle[3];
        Expect(system.GetParticles(back) == 3, "GetParticles of three");
        bool lowered = false;
        foreach (ParticleSystemParticle p in back)
            lowered |= p.lifetime == 2;
        Expect(lowered, "a lifetime above the start lifetime is lowered");
        ParticleSystemParticle[] shortArray = new ParticleSystemParticle[2];
        Expect(system.GetParticles(shortArray) == 2, "GetParticles into a short array fills it");
        Expect(system.GetParticles(null) == 0, "GetParticles into null");
        system.SetParticles(four, 0);
        Expect(system.particleCount == 0, "SetParticles 0 removes all");

        system.Emit(0);
        system.Emit(-1);
        Expect(system.particleCount == 0, "Emit 0 and -1 change nothing");
        ParticleSystemParticle none = Particle(0, 3);
        system.Emit(none);
        Expect(system.particleCount == 0, "Internal_Emit with lifetime 0 emits nothing");
        system.Emit(Particle(1, 3));
        Expect(system.particleCount == 1, "Internal_Emit adds one");
        ParticleSystemParticle bad = Particle(1, 3);
        bad.size = float.NaN;
        Expect(Refused(() => system.Emit(bad)) == "ParticleSystem.Emit: particle 0 has a NaN or infinite field", "Emit of a NaN size refused");
        ParticleSystemParticle[] withBad = { Particle(1, 2), Particle(1, 2) };
        Vector3 far = withBad[1].position;
        far.y = float.PositiveInfinity;
        withBad[1].position = far;
        Expect(Refused(() => system.SetParticles(withBad, 2)) == "ParticleSystem.SetParticles: particle 1 has a NaN or infinite field",
               "SetParticles with an infinite position refused");
        Expect(system.particleCount == 1, "the particles left as they were");

        system.simulationSpace = ParticleSystemSimulationSpace.Local;
        Expect(system.simulationSpace == ParticleSystemSimulationSpace.Local, "simulationSpace 0 reads 0");
        system.simulationSpace = (ParticleSystemSimulationSpace)7;
        Expect(system.simulationSpace == ParticleSystemSimulationSpace.World, "simulationSpace 7 reads 1");

        Color c = new Color();
        c.r = 0.5f; c.g = 2; c.b = -1; c.a = 1;
        system.startColor = c;
        Color r = system.startColor;
        Expect(r.r == 128.0f / 255.0f && r.g == 1 && r.b == 0 && r.a == 1, "startColor (0.5, 2, -1, 1) reads (128/255, 1, 0, 1)");

        system.time = 0.25f;
        Expect(system.time == 0.25f, "time");
        system.emissionRate = 0;
        system.startLifetime = 3;
        Expect(Refused(() => system.emissionRate = float.NaN) == "ParticleSystem.emissionRate: the value must be finite (not NaN or infinite)",
               "emissionRate NaN refused");
        Expect(Refused(() => system.startLifetime = float.PositiveInfinity).StartsWith("ParticleSystem.startLifetime:"), "startLifetime inf refused");
        Expect(Refused(() => system.time = float.NaN).StartsWith("ParticleSystem.time:"), "time NaN refused");
        Expect(Refused(() => system.Simulate(float.NaN)).StartsWith("ParticleSystem.Simulate:"), "Simulate NaN refused");
        Expect(system.emissionRate == 0 && system.startLifetime == 3 && system.time == 0.25f, "the old values kept");
        // Finite settings beyond the bound stored data holds them to are
        // refused as well; sane large ones are taken.
        system.startSpeed = 5;
        Expect(Refused(() => system.startSpeed = 3e38f) == "ParticleSystem.startSpeed: every component must lie within -1e+06..1e+06",
               "startSpeed 3e38 refused");
        Expect(Refused(() => system.startSize = -3e38f).StartsWith("ParticleSystem.startSize:"), "startSize -3e38 refused");
        Expect(Refused(() => system.gravityModifier = 1e7f).StartsWith("ParticleSystem.gravityModifier:"), "gravityModifier 1e7 refused");
        Expect(Refused(() => system.playbackSpeed = 1000).StartsWith("ParticleSystem.playbackSpeed: 1000 is more than 100"),
               "playbackSpeed 1000 refused");
        Expect(Refused(() => system.startDelay = 1e30f).StartsWith("ParticleSystem.startDelay:"), "startDelay 1e30 refused");
        Expect(Refused(() => system.startSpeed = 1e6f) == "accepted" && system.startSpeed == 1e6f, "startSpeed 1e6 taken");
        Expect(Refused(() => system.playbackSpeed = -2) == "accepted", "a negative playback speed is the component's to handle");
        Expect(Refused(() => system.time = 1e30f) == "accepted", "any finite time");
        system.time = 0.25f;
        system.startSpeed = 5;
        system.maxParticles = -5;
        Expect(system.maxParticles == -5, "maxParticles stored as given");
        system.maxParticles = 1000;
        system.Stop();
        system.Clear();
        Expect(system.particleCount == 0 && !system.IsAlive(), "Stop and Clear");
        system.Play();
        Expect(system.isPlaying, "Play");
        system.Pause();
        Expect(system.isPaused, "Pause");
        system.Simulate(0.5f);
        Expect(system.isPaused, "paused after Simulate");
        return failures.ToString();
    }

    public static string Collisions(ParticleSystem system, GameObject wall)
    {
        failures = new StringBuilder();
        Expect(ParticleSystem.InstanceIDToCollider(0) == null, "InstanceIDToCollider 0 is null");
        Expect(system.safeCollisionEventSize == 4, "four events in the finished buffer, got " + system.safeCollisionEventSize);
        ParticleCollisionEvent[] events = new ParticleCollisionEvent[8];
        int count = system.GetCollisionEvents(wall, events);
        Expect(count == 2, "only the first run of the wall's events, got " + count);
        Expect(events[0].normal.y == 1, "the event's normal");
        Expect(system.GetCollisionEvents(wall, null) == 0, "a null array holds none");
        return failures.ToString();
    }

    public static string Renderers(ParticleSystemRenderer particles, LineRenderer line, TrailRenderer trail)
    {
        failures = new StringBuilder();
        particles.renderMode = ParticleSystemRenderMode.Stretch;
        Expect(particles.renderMode == ParticleSystemRenderMode.Stretch, "renderMode");
        particles.lengthScale = 3;
        Expect(particles.lengthScale == 3, "lengthScale");
        Expect(Refused(() => particles.velocityScale = 3e38f).StartsWith("ParticleSystemRenderer.velocityScale: every component"),
               "velocityScale 3e38 refused");
        Expect(particles.lengthScale == 3 && particles.velocityScale != 3e38f, "the old values kept");
        particles.mesh = null;
        Expect(particles.mesh == null, "mesh null clears");

        line.SetVertexCount(3);
        line.SetPosition(2, new Vector3());
        line.SetWidth(0.5f, 0.25f);
        Color a = new Color(); a.r = 2; a.g = 0.5f; a.b = -1; a.a = 1;
        line.SetColors(a, a);
        line.useWorldSpace = false;
        Expect(!line.useWorldSpace, "useWorldSpace");

        trail.time = -1;
        Expect(trail.time == -1, "trail time stored unchanged");
        trail.startWidth = 2;
        trail.endWidth = 3;
        trail.autodestruct = true;
        Expect(trail.startWidth == 2 && trail.endWidth == 3 && trail.autodestruct, "trail widths and autodestruct");
        return failures.ToString();
    }
}
