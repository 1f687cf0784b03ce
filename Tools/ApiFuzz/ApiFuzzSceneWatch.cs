using System;
using System.Collections.Generic;
using System.Threading;
using TovixEngine;
using Object = TovixEngine.Object;

// The whole scene read back: every reader of every component and of the
// settings (a renderer's world bounds and a transform's matrices among
// them), the material each renderer draws with, every particle system's
// particles, and the mix the listener hears. The API fuzzer reads it a few
// frames after every call and fails the call on a value that went wrong
// since the last reading; the data fuzzer reads it every 25 frames
// (-api-fuzz-watch) and compares it with the unchanged game's.
public partial class ApiFuzzer
{
    static readonly Type[] s_WatchedSettings = {typeof(RenderSettings), typeof(QualitySettings), typeof(Physics),
                                                typeof(Physics2D), typeof(Time), typeof(AudioSettings)};

    // One wrong value of the scene.
    class Finding
    {
        public string key; // what it is read from, and the reader: the same key is one finding
        public string name; // "Class.member", the data fuzzer's key
        public string where; // the object, for the report
        public Type type; // the object's class, null for settings and the mix
        public Reading reading;
    }

    // Wrong values seen at the last reading of the scene, and those
    // reported since the player started: neither fails a later call.
    Dictionary<string, Finding> m_LastWrong = new Dictionary<string, Finding>();
    readonly HashSet<string> m_KnownWrong = new HashSet<string>();
    static float[] s_MixBlock;

    void Add(Dictionary<string, Finding> found, string key, string name, string where, Type type, Reading reading)
    {
        if (!found.ContainsKey(key))
            found[key] = new Finding {key = key, name = name, where = where, type = type, reading = reading};
    }

    // Readers that log when read (retired getters): the scene watch leaves
    // them to the readback of their own calls.
    readonly HashSet<string> m_LoggingReaders = new HashSet<string>();
    int m_LogLines;

    void CountLog(string condition, string stackTrace, LogType type)
    {
        ++m_LogLines;
    }

    // `id` and `where` name the receiver: made only for a finding.
    void ReadReceiver(Dictionary<string, Finding> found, Type t, object receiver, Func<string> id, Func<string> where)
    {
        Flags flags = new Flags();
        foreach (Reader reader in Readers(t, receiver != null))
        {
            if (m_LoggingReaders.Contains(reader.name))
                continue;
            int lines = m_LogLines;
            bool failed;
            object value = ReadValue(reader, receiver, out failed);
            if (m_LogLines != lines)
                m_LoggingReaders.Add(reader.name);
            if (failed)
                continue;
            flags.nan = flags.infinite = false;
            flags.outOfRange = null;
            Scan(value, flags, reader.range);
            if (!flags.nan && !flags.infinite && flags.outOfRange == null)
                continue;
            Reading r = Read(reader, receiver);
            if (r == null || !(r.nan || r.infinite || r.outOfRange != null))
                continue;
            if (!r.nan && r.outOfRange == null && m_InfiniteByDefault.Contains(DefaultKey(t, reader)))
                continue;
            Add(found, id() + ":" + reader.name, reader.name, where(), receiver != null ? t : null, r);
        }
    }

    static Reading Wrong(string value)
    {
        return new Reading {value = value, nan = true};
    }

    // Every wrong value of the scene now, by key. The settings of `skipped`
    // (the class just called) were read back with the call.
    Dictionary<string, Finding> ReadScene(Type skipped)
    {
        Dictionary<string, Finding> found = new Dictionary<string, Finding>();
        Application.RegisterLogCallback(CountLog);
        foreach (Type settings in s_WatchedSettings)
            if (settings != skipped)
                ReadReceiver(found, settings, null, () => "settings", () => "the settings");
        HashSet<int> materials = new HashSet<int>();
        foreach (Component c in FindObjectsOfType<Component>())
        {
            if (c == null)
                continue;
            Component component = c;
            Func<string> where = () => "\"" + Clip(component.gameObject.name) + "\"";
            ReadReceiver(found, c.GetType(), c, () => component.GetInstanceID().ToString(), where);
            Renderer renderer = c as Renderer;
            Material material = renderer != null ? renderer.sharedMaterial : null;
            if (material != null && materials.Add(material.GetInstanceID()))
                ReadReceiver(found, typeof(Material), material, () => material.GetInstanceID().ToString(),
                             () => "the material \"" + Clip(material.name) + "\" of " + where());
            ParticleSystem shuriken = c as ParticleSystem;
            if (shuriken != null && shuriken.particleCount > 0)
            {
                ParticleSystemParticle[] particles = new ParticleSystemParticle[Math.Min(shuriken.particleCount, kMaxReadElements)];
                int count = shuriken.GetParticles(particles);
                Flags flags = new Flags();
                for (int i = 0; i < count && !flags.nan && !flags.infinite; ++i)
                    Scan(particles[i], flags, null);
                if (flags.nan || flags.infinite)
                    Add(found, c.GetInstanceID() + ":particles", "ParticleSystem.GetParticles", where(), null,
                        Wrong("a particle that is not finite"));
            }
        }
        Application.RegisterLogCallback(null);
        if (ApiFuzzListenerWatch.s_NonFinite)
        {
            ApiFuzzListenerWatch.s_NonFinite = false;
            Add(found, "listener:mix", "AudioListener.mix", "the listener", null, Wrong("a block that is not finite"));
        }
        if (ApiFuzzAudioWatch.s_NonFinite)
        {
            ApiFuzzAudioWatch.s_NonFinite = false;
            Add(found, "audio:filtered", "ApiFuzzAudioWatch.output", "the watched audio source", null,
                Wrong("a block that is not finite"));
        }
        if (s_MixBlock == null)
            s_MixBlock = new float[1024];
        AudioListener.GetOutputData(s_MixBlock, 0);
        foreach (float f in s_MixBlock)
            if (float.IsNaN(f) || float.IsInfinity(f))
            {
                Add(found, "listener:output", "AudioListener.GetOutputData", "the listener", null, Wrong(f.ToString("R")));
                break;
            }
        return found;
    }

    // The listener's mix passes through a filter of the fuzzer's, which
    // counts and checks its blocks. A level load brings a new listener.
    static void WatchListener()
    {
        AudioListener listener = FindObjectOfType(typeof(AudioListener)) as AudioListener;
        if (listener != null && listener.GetComponent(typeof(ApiFuzzListenerWatch)) == null)
        {
            // A filter added to a listener's object joins its chain only when
            // the listener is enabled again.
            listener.gameObject.AddComponent(typeof(ApiFuzzListenerWatch));
            listener.enabled = false;
            listener.enabled = true;
        }
    }

    // The data fuzzer's reading: a wrong value is written once per reader,
    // "state 0 Class.member reads VALUE".
    bool m_Watching;
    int m_WatchedFrames;
    readonly HashSet<string> m_Reported = new HashSet<string>();

    void WatchScene()
    {
        WatchListener();
        foreach (Finding f in ReadScene(null).Values)
            if (m_Reported.Add(f.name))
                Write("state 0 " + f.name + " reads " + Clip(f.reading.value) +
                      (f.reading.nan || f.reading.infinite ? "" : ", " + f.reading.outOfRange));
    }

    // The reading a few frames after a call: a value that went wrong since
    // the last reading fails the call, unless a default object of its class
    // reads it so as well. True when one did.
    bool CheckScene(Type called)
    {
        WatchListener();
        Dictionary<string, Finding> now = ReadScene(called);
        bool failed = false;
        foreach (Finding f in now.Values)
        {
            if (m_LastWrong.ContainsKey(f.key) || m_KnownWrong.Contains(f.key))
                continue;
            if (f.type != null && f.reading.reader != null && WrongByDefault(f.type, f.reading.reader, f.reading))
                continue;
            m_KnownWrong.Add(f.key);
            failed = true;
            Write("state " + m_CallIndex + " in the scene, " + f.where + ": " +
                  (f.reading.nan || f.reading.infinite ? "not finite: " : "out of range: ") + f.name + " reads " +
                  Clip(f.reading.value) + (f.reading.nan || f.reading.infinite ? "" : ", " + f.reading.outOfRange));
        }
        m_LastWrong = now;
        return failed;
    }

    // What the scene reads once it has settled, before any call or after
    // the neighbours were built again: the start for the next comparison.
    void TakeSceneBaseline()
    {
        WatchListener();
        m_LastWrong = ReadScene(null);
        foreach (Finding f in m_LastWrong.Values)
            Write("note the scene already reads " + f.name + " of " + f.where + " as " + Clip(f.reading.value));
    }
}

// Sits beside the listener: its filter sees the whole mix on the mixer
// thread, one block at a time.
public class ApiFuzzListenerWatch : DazuRavodorud
{
    public static volatile bool s_NonFinite;
    static int s_Blocks;

    public static int Blocks
    {
        get { return Thread.VolatileRead(ref s_Blocks); }
    }

    void OnAudioFilterRead(float[] data, int channels)
    {
        foreach (float f in data)
            if (float.IsNaN(f) || float.IsInfinity(f))
            {
                s_NonFinite = true;
                break;
            }
        Interlocked.Increment(ref s_Blocks);
    }
}

// Reads the watched audio source's output block on the mixer thread.
public class ApiFuzzAudioWatch : DazuRavodorud
{
    public static volatile bool s_NonFinite;

    void OnAudioFilterRead(float[] data, int channels)
    {
        foreach (float f in data)
            if (float.IsNaN(f) || float.IsInfinity(f))
            {
                s_NonFinite = true;
                return;
            }
    }
}
