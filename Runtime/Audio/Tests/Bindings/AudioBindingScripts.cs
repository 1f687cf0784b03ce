// Scripts of the audio binding tests: filters, generated clips and the
// probes that call the audio classes as a game script does; each probe
// reports what it saw, or the exception, as text.
using System;
using System.Globalization;
using System.Runtime.CompilerServices;
using System.Threading;
using TovixEngine;

namespace BindingTests
{
    // Halves what passes; remembers what it was handed.
    public class HalvingFilter : DazuRavodorud
    {
        public static int s_Calls;
        public static int s_LastLength;
        public static int s_LastChannels;
        public static bool s_SameArray = true;
        public static int s_LastThread;
        static float[] s_Previous;

        void OnAudioFilterRead(float[] data, int channels)
        {
            ++s_Calls;
            s_LastLength = data.Length;
            s_LastChannels = channels;
            s_LastThread = Thread.CurrentThread.ManagedThreadId;
            if (s_Previous != null && !ReferenceEquals(s_Previous, data))
                s_SameArray = false;
            s_Previous = data;
            for (int i = 0; i < data.Length; ++i)
                data[i] *= 0.5f;
        }
    }

    // Turns itself back on as it is turned off.
    public class ReenablingFilter : DazuRavodorud
    {
        void OnDisable() { enabled = true; }

        void OnAudioFilterRead(float[] data, int channels)
        {
            for (int i = 0; i < data.Length; ++i)
                data[i] *= 0.5f;
        }
    }

    public class ThrowingFilter : DazuRavodorud
    {
        void OnAudioFilterRead(float[] data, int channels)
        {
            data[0] = 99.0f;
            throw new InvalidOperationException("filter fault");
        }
    }

    // A clip-less source plays this: a constant level.
    public class ConstantGenerator : DazuRavodorud
    {
        void OnAudioFilterRead(float[] data, int channels)
        {
            for (int i = 0; i < data.Length; ++i)
                data[i] = 0.25f;
        }
    }

    // Counts its calls, and the calls made while the kit's graph lock was held.
    public class LockReportingFilter : DazuRavodorud
    {
        public static int s_Calls;
        public static int s_UnderLock;

        void OnAudioFilterRead(float[] data, int channels)
        {
            ++s_Calls;
            if (Probe.KitLockHeld())
                ++s_UnderLock;
        }
    }

    public static partial class Probe
    {
        // Whether the calling thread holds the audio kit's graph lock.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool KitLockHeld();

        static string F(float value) { return value.ToString("R", CultureInfo.InvariantCulture); }
        static string Outcome(Action action) { return ProbeOutcome.Of(action); }

        // ---- Scene pieces the native side renders

        public static AudioSource SourceWith(string filterClass, AudioClip clip)
        {
            GameObject go = new GameObject("Source");
            AudioSource source = (AudioSource)go.AddComponent(typeof(AudioSource));
            source.playOnAwake = false;
            source.clip = clip;
            source.loop = true;
            if (filterClass != null)
                go.AddComponent(Type.GetType("BindingTests." + filterClass));
            return source;
        }

        // Another source on the same game object, sharing its filters.
        public static AudioSource SecondSource(AudioSource first)
        {
            AudioSource source = (AudioSource)first.gameObject.AddComponent(typeof(AudioSource));
            source.playOnAwake = false;
            return source;
        }

        // A listener, then a script filter added beside it at run time.
        public static GameObject ListenerWith(string filterClass)
        {
            GameObject go = new GameObject("Listener");
            go.AddComponent(typeof(AudioListener));
            go.AddComponent(Type.GetType("BindingTests." + filterClass));
            return go;
        }

        public static Component FilterOf(AudioSource source, string filterClass)
        {
            return source.gameObject.GetComponent(Type.GetType("BindingTests." + filterClass));
        }

        public static void SetEnabled(Component component, bool enabled) { ((Behaviour)component).enabled = enabled; }
        public static void Play(AudioSource source) { source.Play(); }
        public static void DestroyComponent(Component component) { TovixEngine.Object.DestroyImmediate(component); }
        public static void DestroySource(AudioSource source) { TovixEngine.Object.DestroyImmediate(source.gameObject); }
        public static void DestroyGameObject(GameObject go) { TovixEngine.Object.DestroyImmediate(go); }
        public static bool IsPlaying(AudioSource source) { return source.isPlaying; }
        public static string FilterSeen()
        {
            return HalvingFilter.s_Calls + " " + HalvingFilter.s_LastLength + " " + HalvingFilter.s_LastChannels + " " + HalvingFilter.s_SameArray;
        }
        public static void ResetFilterSeen()
        {
            HalvingFilter.s_Calls = 0;
            HalvingFilter.s_SameArray = true;
        }
        public static int FilterThread() { return HalvingFilter.s_LastThread; }
        public static int MainThread() { return Thread.CurrentThread.ManagedThreadId; }

        // ---- Generated clips

        static int s_Phase;
        static int s_Reads;
        static int s_LongestRead;
        static int s_LastPosition = -1;

        static void Sine(float[] data)
        {
            ++s_Reads;
            s_LongestRead = Math.Max(s_LongestRead, data.Length);
            for (int i = 0; i < data.Length; ++i, ++s_Phase)
                data[i] = 0.5f * (float)Math.Sin(2.0 * Math.PI * 440.0 * s_Phase / 48000.0);
        }

        static void Throws(float[] data)
        {
            ++s_Reads;
            throw new InvalidOperationException("reader fault");
        }

        public static AudioClip SineClip(bool stream)
        {
            s_Phase = 0;
            s_Reads = 0;
            s_LongestRead = 0;
            return AudioClip.Create("Sine", 48000 * 2, 1, 48000, false, stream, Sine, p => s_LastPosition = p);
        }

        public static AudioClip ThrowingClip(bool stream)
        {
            s_Reads = 0;
            return AudioClip.Create("Throwing", 48000, 1, 48000, false, stream, Throws);
        }

        static int s_CallbacksUnderLock;

        // A generated stream whose reader and set-position callback report the lock.
        public static AudioClip LockReportingClip()
        {
            s_Reads = 0;
            s_CallbacksUnderLock = 0;
            LockReportingFilter.s_Calls = 0;
            LockReportingFilter.s_UnderLock = 0;
            return AudioClip.Create("Reporting", 48000 * 2, 1, 48000, false, true,
                                    data =>
                                    {
                                        ++s_Reads;
                                        if (KitLockHeld())
                                            ++s_CallbacksUnderLock;
                                        for (int i = 0; i < data.Length; ++i)
                                            data[i] = 0.25f;
                                    },
                                    position =>
                                    {
                                        s_LastPosition = position;
                                        if (KitLockHeld())
                                            ++s_CallbacksUnderLock;
                                    });
        }

        public static string LockSeen()
        {
            return LockReportingFilter.s_Calls + " " + LockReportingFilter.s_UnderLock + " " + s_Reads + " " + s_LastPosition + " " +
                   s_CallbacksUnderLock;
        }

        public static string ReaderSeen() { return s_Reads + " " + s_LongestRead + " " + s_LastPosition; }

        // A streamed tenth of a second at 0.25, for sources that loop it.
        public static AudioClip ConstantStream()
        {
            return AudioClip.Create("Constant", 4800, 1, 48000, false, true,
                                    data =>
                                    {
                                        for (int i = 0; i < data.Length; ++i)
                                            data[i] = 0.25f;
                                    });
        }

        // Samples whose values tell their place: sample n is Ramp(n).
        public static float Ramp(int n) { return ((n % 4096) + 1) / 8192.0f; }

        static int s_RampPhase;

        // A long generated stream of the ramp, read on the kit's stream thread.
        public static AudioClip RampStream()
        {
            s_RampPhase = 0;
            return AudioClip.Create("Ramp", 48000 * 600, 1, 48000, false, true,
                                    data =>
                                    {
                                        for (int i = 0; i < data.Length; ++i)
                                            data[i] = Ramp(s_RampPhase++);
                                    });
        }

        // A clip made here, filled by its reader on this (the main) thread
        // from `first` on: the samples that differ from what the reader wrote.
        public static int MadeClipMismatches(int frames, int first)
        {
            int phase = first;
            AudioClip clip = AudioClip.Create("Made", frames, 1, 48000, false, false,
                                              data =>
                                              {
                                                  for (int i = 0; i < data.Length; ++i)
                                                      data[i] = Ramp(phase++);
                                              });
            float[] back = new float[frames];
            clip.GetData(back, 0);
            int mismatches = 0;
            for (int i = 0; i < frames; ++i)
                if (back[i] != Ramp(first + i))
                    ++mismatches;
            TovixEngine.Object.DestroyImmediate(clip);
            return mismatches;
        }
        public static void SetTimeSamples(AudioSource source, int position) { source.timeSamples = position; }

        // ---- Edge cases, as text

        public static string DspBufferAfter(int length, int count)
        {
            AudioSettings.SetDSPBufferSize(length, count);
            int got = 0, buffers = 0;
            AudioSettings.GetDSPBufferSize(ref got, ref buffers);
            return got + " " + buffers;
        }

        public static string SetDataRows()
        {
            AudioClip clip = AudioClip.Create("Data", 1000, 2, 48000, false, false);
            string rows = Outcome(() => clip.SetData(new float[4], -1));
            rows += "|" + Outcome(() => clip.SetData(new float[4], clip.samples));
            rows += "|" + Outcome(() => clip.SetData(new float[0], 0));
            rows += "|" + Outcome(() => clip.SetData(null, 0));
            float[] ramp = new float[1001];
            for (int i = 0; i < ramp.Length; ++i)
                ramp[i] = 1.0f;
            rows += "|" + Outcome(() => clip.SetData(ramp, 0));
            float[] back = new float[1002];
            clip.GetData(back, 0);
            rows += "|" + back[999] + "," + back[1000];
            rows += "|" + Outcome(() => clip.GetData(null, 0));
            TovixEngine.Object.DestroyImmediate(clip);
            rows += "|" + Outcome(() => clip.SetData(new float[4], -1));
            rows += "|" + Outcome(() => clip.SetData(new float[4], 0));
            return rows;
        }

        public static string CreateRows()
        {
            string rows = Outcome(() => AudioClip.Create("A", 0, 1, 48000, false, false));
            rows += "|" + Outcome(() => AudioClip.Create("A", 10, 9, 48000, false, false));
            rows += "|" + Outcome(() => AudioClip.Create("A", 10, 0, 48000, false, false));
            rows += "|" + Outcome(() => AudioClip.Create("A", 10, 1, 0, false, false));
            rows += "|" + Outcome(() => AudioClip.Create("A", int.MaxValue, 8, 48000, false, false));
            AudioClip fine = AudioClip.Create("Fine", 10, 2, 22050, true, false);
            rows += "|" + fine.samples + " " + fine.channels + " " + fine.frequency + " " + fine.name;
            return rows;
        }

        public static string MicrophoneRows()
        {
            string[] devices = Microphone.devices;
            string rows = (devices == null ? "null" : devices.Length + ":" + string.Join(",", devices));
            AudioClip clip = Microphone.Start("", false, 2, 44100);
            rows += "|" + (clip == null ? "null" : clip.name + " " + clip.samples);
            rows += "|" + Microphone.IsRecording(null) + " " + Microphone.IsRecording("unknown");
            Microphone.End("Mic");
            rows += "|" + Microphone.IsRecording("");
            int low = 0, high = 0;
            Microphone.GetDeviceCaps("Mic 1", ref low, ref high);
            rows += "|" + (low < high);
            return rows;
        }

        public static string SourceRows()
        {
            AudioSource source = SourceWith(null, AudioClip.Create("Tone", 48000, 1, 48000, false, false));
            string rows = Outcome(() => source.pitch = float.PositiveInfinity) + " " + F(source.pitch);
            rows += "|" + Outcome(() => source.pitch = float.NaN) + " " + F(source.pitch);
            rows += "|" + F(source.minVolume) + " " + Outcome(() => source.maxVolume = 3) + " " + Outcome(() => source.rolloffFactor = 2);
            source.clip = null;
            rows += "|" + (source.clip == null);
            TovixEngine.Object.DestroyImmediate(source.gameObject);
            rows += "|" + Outcome(() => source.PlayOneShot(null, 1));
            rows += "|" + Outcome(() => source.pitch = float.NaN);
            rows += "|" + Outcome(() => source.Play());
            return rows;
        }

        public static AudioSource PlayedSource(int how, double value)
        {
            AudioSource source = SourceWith(null, SineClip(false));
            if (how == 0)
                source.Play((ulong)value);
            else if (how == 1)
                source.PlayDelayed((float)value);
            else
                source.PlayScheduled(value);
            return source;
        }

        // how 1: PlayDelayed(value), 2: PlayScheduled(value), 3: PlayScheduled(dspTime + value);
        // the outcome and isPlaying after the call, then the source.
        static string s_TriedOutcome = "";
        public static AudioSource TriedSource(int how, double value)
        {
            AudioSource source = SourceWith(null, SineClip(false));
            s_TriedOutcome = Outcome(() =>
            {
                if (how == 1)
                    source.PlayDelayed((float)value);
                else if (how == 2)
                    source.PlayScheduled(value);
                else
                    source.PlayScheduled(AudioSettings.dspTime + value);
            }) + " " + source.isPlaying;
            return source;
        }
        public static string TriedOutcome() { return s_TriedOutcome; }

        public static string ComponentRows()
        {
            GameObject go = new GameObject("Components");
            go.AddComponent(typeof(AudioSource));
            AudioReverbZone zone = (AudioReverbZone)go.AddComponent(typeof(AudioReverbZone));
            zone.room = 5;
            string rows = zone.room.ToString();
            zone.reflectionsDelay = 0.02f;
            rows += " " + F(zone.reflectionsDelay);
            AudioEchoFilter echo = (AudioEchoFilter)go.AddComponent(typeof(AudioEchoFilter));
            echo.delay = 500.9f;
            rows += "|" + F(echo.delay);
            AudioChorusFilter chorus = (AudioChorusFilter)go.AddComponent(typeof(AudioChorusFilter));
            chorus.feedback = 0.7f;
            rows += "|" + F(chorus.feedback);
            AudioLowPassFilter low = (AudioLowPassFilter)go.AddComponent(typeof(AudioLowPassFilter));
            low.lowpassResonaceQ = 3;
            rows += "|" + F(low.lowpassResonaceQ);
            TovixEngine.Object.DestroyImmediate(go);
            rows += "|" + F(chorus.feedback) + " " + Outcome(() => chorus.feedback = 1) + " " + Outcome(() => echo.delay.ToString());
            return rows;
        }

        // Each non-finite member refused, then the value read back.
        public static string NonFiniteMemberRows()
        {
            GameObject go = new GameObject("NonFinite");
            go.AddComponent(typeof(AudioSource));
            AudioChorusFilter chorus = (AudioChorusFilter)go.AddComponent(typeof(AudioChorusFilter));
            AudioEchoFilter echo = (AudioEchoFilter)go.AddComponent(typeof(AudioEchoFilter));
            AudioReverbFilter reverb = (AudioReverbFilter)go.AddComponent(typeof(AudioReverbFilter));
            AudioReverbZone zone = (AudioReverbZone)go.AddComponent(typeof(AudioReverbZone));
            string rows = Outcome(() => chorus.dryMix = float.NaN) + " " + F(chorus.dryMix);
            rows += "|" + Outcome(() => echo.wetMix = float.NegativeInfinity) + " " + F(echo.wetMix);
            rows += "|" + Outcome(() => reverb.room = float.NaN) + " " + F(reverb.room);
            rows += "|" + Outcome(() => zone.decayTime = float.PositiveInfinity) + " " + F(zone.decayTime);
            rows += "|" + Outcome(() => reverb.room = -1000) + " " + F(reverb.room);
            TovixEngine.Object.DestroyImmediate(go);
            return rows;
        }

        public static string OffMainThread()
        {
            string rows = "";
            Thread thread = new Thread(() =>
            {
                rows = Outcome(() => AudioSettings.speakerMode.ToString());
                rows += "|" + Outcome(() => AudioSettings.dspTime.ToString());
                rows += "|" + Outcome(() => Microphone.GetPosition(""));
            });
            thread.Start();
            thread.Join();
            return rows;
        }

        public static string SpectrumWithoutSound()
        {
            float[] samples = new float[64];
            samples[3] = 7;
            AudioListener.GetSpectrumData(samples, 0, FFTWindow.Rectangular);
            return F(samples[3]);
        }
    }
}
