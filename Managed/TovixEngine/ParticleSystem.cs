using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace TovixEngine
{
    public enum ParticleSystemSimulationSpace { Local = 0, World = 1 }

    public enum ParticleSystemRenderMode { Billboard = 0, Stretch = 1, HorizontalBillboard = 2, VerticalBillboard = 3, Mesh = 4 }

    // One particle as the system exchanges it with scripts: 84 bytes, the
    // native record's layout.
    [StructLayout(LayoutKind.Sequential)]
    public struct ParticleSystemParticle
    {
        Vector3 m_Position;
        Vector3 m_Velocity;
        Vector3 m_AnimatedVelocity;
        Vector3 m_AxisOfRotation;
        float m_Rotation;
        float m_AngularVelocity;
        float m_Size;
        Color32 m_Color;
        uint m_RandomSeed;
        float m_Lifetime;
        float m_StartLifetime;
        float m_EmitAccumulator0;
        float m_EmitAccumulator1;

        public Vector3 position { get { return m_Position; } set { m_Position = value; } }
        public Vector3 velocity { get { return m_Velocity; } set { m_Velocity = value; } }
        public Vector3 axisOfRotation { get { return m_AxisOfRotation; } set { m_AxisOfRotation = value; } }
        public float lifetime { get { return m_Lifetime; } set { m_Lifetime = value; } }
        public float startLifetime { get { return m_StartLifetime; } set { m_StartLifetime = value; } }
        public float size { get { return m_Size; } set { m_Size = value; } }
        // Radians inside, degrees for scripts.
        public float rotation { get { return m_Rotation * 57.29578f; } set { m_Rotation = value * 0.017453292f; } }
        public float angularVelocity { get { return m_AngularVelocity * 57.29578f; } set { m_AngularVelocity = value * 0.017453292f; } }
        public Color32 color { get { return m_Color; } set { m_Color = value; } }
        public uint randomSeed { get { return m_RandomSeed; } set { m_RandomSeed = value; } }
    }

    // One collision of a particle in the last finished update: 40 bytes.
    [StructLayout(LayoutKind.Sequential)]
    public struct ParticleCollisionEvent
    {
        Vector3 m_Intersection;
        Vector3 m_Normal;
        Vector3 m_Velocity;
        int m_ColliderInstanceID;

        public Vector3 intersection { get { return m_Intersection; } }
        public Vector3 normal { get { return m_Normal; } }
        public Vector3 velocity { get { return m_Velocity; } }
        public Collider collider { get { return ParticleSystem.InstanceIDToCollider(m_ColliderInstanceID) as Collider; } }
    }

    // The modular particle system. The calls that take children act on the
    // system and every particle system below its game object.
    public sealed class ParticleSystem : Component
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Object InstanceIDToCollider(int instanceID);

        public extern float startDelay { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool isPlaying { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool isStopped { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool isPaused { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool loop { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool playOnAwake { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float time { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float duration { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float playbackSpeed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int particleCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int safeCollisionEventSize { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool enableEmission { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float emissionRate { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float startSpeed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float startSize { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public Color startColor
        {
            get { Color value; INTERNAL_get_startColor(out value); return value; }
            set { INTERNAL_set_startColor(ref value); }
        }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_startColor(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_startColor(ref Color value);

        public extern float startRotation { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float startLifetime { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float gravityModifier { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int maxParticles { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern ParticleSystemSimulationSpace simulationSpace { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern uint randomSeed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        // A negative size, or one beyond the array, takes the whole array.
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetParticles(ParticleSystemParticle[] particles, int size);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern int GetParticles(ParticleSystemParticle[] particles);
        // The first run of the game object's events in the finished buffer.
        [MethodImpl(MethodImplOptions.InternalCall)] public extern int GetCollisionEvents(GameObject go, ParticleCollisionEvent[] collisionEvents);

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_Simulate(ParticleSystem self, float t, bool restart);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_Play(ParticleSystem self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_Stop(ParticleSystem self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_Pause(ParticleSystem self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_Clear(ParticleSystem self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool Internal_IsAlive(ParticleSystem self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Emit(ParticleSystem self, int count);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_Emit(ref ParticleSystemParticle particle);

        public void Simulate(float t) { Simulate(t, true, true); }
        public void Simulate(float t, bool withChildren) { Simulate(t, withChildren, true); }
        public void Simulate(float t, bool withChildren, bool restart)
        {
            foreach (ParticleSystem system in Systems(withChildren))
                Internal_Simulate(system, t, restart);
        }
        public void Play() { Play(true); }
        public void Play(bool withChildren) { foreach (ParticleSystem system in Systems(withChildren)) Internal_Play(system); }
        public void Stop() { Stop(true); }
        public void Stop(bool withChildren) { foreach (ParticleSystem system in Systems(withChildren)) Internal_Stop(system); }
        public void Pause() { Pause(true); }
        public void Pause(bool withChildren) { foreach (ParticleSystem system in Systems(withChildren)) Internal_Pause(system); }
        public void Clear() { Clear(true); }
        public void Clear(bool withChildren) { foreach (ParticleSystem system in Systems(withChildren)) Internal_Clear(system); }
        public bool IsAlive() { return IsAlive(true); }
        public bool IsAlive(bool withChildren)
        {
            foreach (ParticleSystem system in Systems(withChildren))
                if (Internal_IsAlive(system))
                    return true;
            return false;
        }
        public void Emit(int count) { INTERNAL_CALL_Emit(this, count); }
        public void Emit(ParticleSystemParticle particle) { Internal_Emit(ref particle); }

        // This system, then with children the systems below its game object.
        System.Collections.Generic.List<ParticleSystem> Systems(bool withChildren)
        {
            System.Collections.Generic.List<ParticleSystem> systems = new System.Collections.Generic.List<ParticleSystem>();
            systems.Add(this);
            if (withChildren)
                AddChildren(transform, systems);
            return systems;
        }
        static void AddChildren(Transform parent, System.Collections.Generic.List<ParticleSystem> systems)
        {
            for (int i = 0; i < parent.childCount; ++i)
            {
                Transform child = parent.GetChild(i);
                ParticleSystem system = child.GetComponent<ParticleSystem>();
                if (system != null)
                    systems.Add(system);
                AddChildren(child, systems);
            }
        }
    }

    // Draws the particle system of its game object.
    public sealed class ParticleSystemRenderer : Renderer
    {
        public extern ParticleSystemRenderMode renderMode { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float lengthScale { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float velocityScale { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float cameraVelocityScale { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float maxParticleSize { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern Mesh mesh { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }
}
