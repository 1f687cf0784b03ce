using System;
using System.Collections.Generic;
using System.IO;
using System.Threading;
using TovixEngine;
using Object = TovixEngine.Object;

// The chaos stage's script. ChaosDriver puts it on many objects of the game;
// in every engine callback it receives it chooses one action from the seeded
// stream: nothing; destroy itself, its game object, its parent, the sibling
// before or after it, a child, the camera's target (or the cube map being
// rendered into), the shader the walk was given, or the textures it was
// given; or add a component; each by Destroy or DestroyImmediate, and then
// sometimes a few new objects of the same kind, so that a freed block is
// taken at once. A choice depends only on the seed, the step, the frame, the
// callback, the object's path and how often the object had that callback in
// the frame, so that a step played alone chooses as it did in its run.
//
// The oracle: a callback received by a script that is gone, or whose instance
// ID the scripts recorded as destroyed, is logged as "dead ..."; a destroy
// from the audio thread that is not refused, as "refusal ...".
public class Chaos : DazuRavodorud, ISerializationCallbackReceiver
{
    string m_Path;
    int m_CountFrame = -1;
    readonly Dictionary<string, int> m_Counts = new Dictionary<string, int>();

    void Awake() { Act("Awake"); }
    void Start() { Act("Start"); }
    void OnEnable() { Act("OnEnable"); }
    void OnDisable() { Act("OnDisable"); }
    void OnDestroy() { Act("OnDestroy"); }
    void Update() { Act("Update"); }
    void LateUpdate() { Act("LateUpdate"); }
    void FixedUpdate() { Act("FixedUpdate"); }
    void OnTransformParentChanged() { Act("OnTransformParentChanged"); }
    void OnTransformChildrenChanged() { Act("OnTransformChildrenChanged"); }
    void OnBeforeTransformParentChanged() { Act("OnBeforeTransformParentChanged"); }
    public void OnBeforeSerialize() { Act("OnBeforeSerialize"); }
    public void OnAfterDeserialize() { Act("OnAfterDeserialize"); }
    void OnWillRenderObject() { Act("OnWillRenderObject"); }
    void OnPreCull() { Act("OnPreCull"); }
    void OnPreRender() { Act("OnPreRender"); }
    void OnPostRender() { Act("OnPostRender"); }
    void OnRenderObject() { Act("OnRenderObject"); }
    void OnBecameVisible() { Act("OnBecameVisible"); }
    void OnBecameInvisible() { Act("OnBecameInvisible"); }
    void OnCollisionEnter(Collision c) { Act("OnCollisionEnter"); }
    void OnCollisionStay(Collision c) { Act("OnCollisionStay"); }
    void OnCollisionExit(Collision c) { Act("OnCollisionExit"); }
    void OnTriggerEnter(Collider c) { Act("OnTriggerEnter"); }
    void OnTriggerStay(Collider c) { Act("OnTriggerStay"); }
    void OnTriggerExit(Collider c) { Act("OnTriggerExit"); }
    void OnCollisionEnter2D(Collision2D c) { Act("OnCollisionEnter2D"); }
    void OnCollisionStay2D(Collision2D c) { Act("OnCollisionStay2D"); }
    void OnCollisionExit2D(Collision2D c) { Act("OnCollisionExit2D"); }
    void OnTriggerEnter2D(Collider2D c) { Act("OnTriggerEnter2D"); }
    void OnTriggerStay2D(Collider2D c) { Act("OnTriggerStay2D"); }
    void OnTriggerExit2D(Collider2D c) { Act("OnTriggerExit2D"); }
    void OnParticleCollision(GameObject other) { Act("OnParticleCollision"); }
    void OnControllerColliderHit(ControllerColliderHit hit) { Act("OnControllerColliderHit"); }
    void OnJointBreak(float force) { Act("OnJointBreak"); }
    void OnRectTransformDimensionsChange() { Act("OnRectTransformDimensionsChange"); }
    void OnCanvasGroupChanged() { Act("OnCanvasGroupChanged"); }
    void OnSerializeNetworkView(BitStream stream, NetworkMessageInfo info) { Act("OnSerializeNetworkView"); }
    void OnNetworkInstantiate(NetworkMessageInfo info) { Act("OnNetworkInstantiate"); }
    void OnLevelWasLoaded(int level) { Act("OnLevelWasLoaded"); }
    void OnAnimatorMove() { Act("OnAnimatorMove"); }
    void OnAnimatorIK(int layer) { Act("OnAnimatorIK"); }
    void OnApplicationFocus(bool focus) { Act("OnApplicationFocus"); }
    void OnApplicationPause(bool pause) { Act("OnApplicationPause"); }
    // Sent by the driver's SendMessage and BroadcastMessage walks, by the
    // animation events it adds, and by the planted fault's walk.
    void ChaosPing() { Act("ChaosPing"); }
    void ChaosEvent() { Act("AnimationEvent"); }
    void ChaosPlanted() { Act("ChaosPlanted"); }

    void OnGUI()
    {
        Act("OnGUI");
        if (this != null && Choose("OnGUI.Window", 0) % 16 == 0)
            GUI.Window(17, new Rect { m_XMin = 10, m_YMin = 10, m_Width = 100, m_Height = 60 }, WindowFunction, "chaos");
    }

    void WindowFunction(int id) { Act("WindowFunction"); }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        ChaosStage.givenTextures.Add(source);
        ChaosStage.givenTextures.Add(destination);
        Act("OnRenderImage");
        ChaosStage.givenTextures.Remove(source);
        ChaosStage.givenTextures.Remove(destination);
        try
        {
            if (source != null)
                Graphics.Blit(source, destination);
        }
        catch (Exception)
        {
            ChaosStage.exceptions++;
        }
    }

    // The mixer's thread: every engine call must be refused from here.
    void OnAudioFilterRead(float[] data, int channels) { ChaosStage.TryDestroyFromAudioThread(); }

    ulong Choose(string callback, int count)
    {
        ulong h = ChaosStage.Mix(ChaosStage.seed, (ulong)ChaosStage.step);
        h = ChaosStage.Mix(h, (ulong)ChaosStage.frame);
        h = ChaosStage.Mix(h, ChaosStage.Hash(callback));
        h = ChaosStage.Mix(h, ChaosStage.Hash(m_Path));
        return ChaosStage.Mix(h, (ulong)count);
    }

    void Act(string callback)
    {
        if (ChaosStage.log == null || !ChaosStage.OnMainThread())
            return;
        // Before anything of this script is read: a call on a freed script
        // crashes on its first read, and the trace names the callback.
        if (ChaosStage.trace)
            ChaosStage.Write("callback " + ChaosStage.step + " " + ChaosStage.frame + " " + callback);
        ChaosStage.Received(callback);
        ChaosStage.SweepPending();
        if (this == null || ChaosStage.IsDead(GetInstanceID()))
        {
            ChaosStage.Fail("dead", callback + " on " + (m_Path ?? "?") + " (instance " + GetInstanceID() + ")" +
                                        (this == null ? ", its engine object gone" : ", destroyed by the stage"));
            return;
        }
        if (!ChaosStage.armed)
            return;
        if (m_Path == null)
            m_Path = ChaosStage.PathOf(transform);
        if (m_CountFrame != ChaosStage.frame)
        {
            m_CountFrame = ChaosStage.frame;
            m_Counts.Clear();
        }
        int count;
        m_Counts.TryGetValue(callback, out count);
        m_Counts[callback] = count + 1;
        ulong choice = Choose(callback, count);
        ChaosStage.Action action = ChaosStage.Pick(callback, choice);
        if (action == ChaosStage.Action.Nothing)
            return;
        bool immediate = (choice >> 40 & 1) != 0;
        int refill = (int)(choice >> 44 & 7);
        Object victim = Victim(action, choice);
        if (victim == null && action != ChaosStage.Action.AddComponent)
            return;
        ChaosStage.Spend(callback);
        string what = ChaosStage.ActionName(action) + (immediate ? " immediately" : "");
        ChaosStage.Write("act " + ChaosStage.step + " " + ChaosStage.frame + " " + callback + " " + m_Path + ": " + what +
                         (victim != null ? " " + ChaosStage.Describe(victim) : " " + s_Added[(int)((choice >> 52) % 4)].Name));
        ChaosStage.actions++;
        try
        {
            if (action == ChaosStage.Action.AddComponent)
                AddSomeComponent(choice);
            else if (victim != null)
                ChaosStage.Destroy(victim, immediate);
            // Up to three new objects of the victim's kind take its freed blocks.
            if (refill < 4 && victim != null)
                ChaosStage.MakeLike(victim, refill);
        }
        catch (Exception)
        {
            ChaosStage.exceptions++;
        }
    }

    Object Victim(ChaosStage.Action action, ulong choice)
    {
        Transform t = transform;
        Transform parent = t.parent;
        switch (action)
        {
        case ChaosStage.Action.DestroySelf:
            return this;
        case ChaosStage.Action.DestroyGameObject:
            return gameObject;
        case ChaosStage.Action.DestroyParent:
            return parent != null ? parent.gameObject : null;
        case ChaosStage.Action.DestroyEarlierSibling:
        case ChaosStage.Action.DestroyLaterSibling:
        {
            if (parent == null)
                return null;
            int index = t.GetSiblingIndex() + (action == ChaosStage.Action.DestroyEarlierSibling ? -1 : 1);
            return index >= 0 && index < parent.childCount ? parent.GetChild(index).gameObject : null;
        }
        case ChaosStage.Action.DestroyChild:
            return t.childCount > 0 ? t.GetChild((int)(choice >> 48) % t.childCount).gameObject : null;
        case ChaosStage.Action.DestroyTarget:
        {
            if (ChaosStage.givenTarget != null)
                return ChaosStage.givenTarget;
            Camera camera = Camera.current != null ? Camera.current : GetComponent<Camera>();
            return camera != null ? camera.targetTexture : null;
        }
        case ChaosStage.Action.DestroyShader:
        {
            if (ChaosStage.givenShader != null)
                return ChaosStage.givenShader;
            Renderer renderer = GetComponent<Renderer>();
            Material material = renderer != null ? renderer.sharedMaterial : null;
            return material != null ? material.shader : null;
        }
        case ChaosStage.Action.DestroyGiven:
        {
            List<Texture> given = ChaosStage.givenTextures;
            for (int i = 0; i < given.Count; ++i)
            {
                Texture texture = given[((int)(choice >> 48) + i) % given.Count];
                if (texture != null)
                    return texture;
            }
            return null;
        }
        }
        return null;
    }

    static readonly Type[] s_Added = {typeof(Chaos), typeof(BoxCollider), typeof(Light), typeof(AudioSource)};

    void AddSomeComponent(ulong choice) { gameObject.AddComponent(s_Added[(int)((choice >> 52) % 4)]); }
}

// What the stage's scripts share: the stream, the log, the record of what
// they destroyed and what the driver's walk gave them to destroy.
public static class ChaosStage
{
    public enum Action
    {
        Nothing,
        DestroySelf,
        DestroyGameObject,
        DestroyParent,
        DestroyEarlierSibling,
        DestroyLaterSibling,
        DestroyChild,
        DestroyTarget,
        DestroyShader,
        DestroyGiven,
        AddComponent,
    }

    static readonly string[] s_ActionNames = {"nothing", "destroy itself", "destroy its game object", "destroy its parent",
                                              "destroy the earlier sibling", "destroy the later sibling", "destroy a child",
                                              "destroy the target", "destroy the shader", "destroy a given texture",
                                              "add a component"};

    // Null: no stage runs, and the scripts do nothing.
    public static StreamWriter log;
    static readonly object s_LogLock = new object();
    static int s_MainThread;
    public static ulong seed;
    public static int step = -1, frame;
    // Off between steps: the scripts only count and check.
    public static bool armed;
    // Every callback logged as it comes (-chaos-trace), to name the one a crash is in.
    public static bool trace;
    // What the walk under way gave: the cube map it renders into, the
    // replacement shader, and textures (an image filter's source and
    // destination, the buffers of SetTargetBuffers, procedural outputs).
    public static Texture givenTarget;
    public static Shader givenShader;
    public static readonly List<Texture> givenTextures = new List<Texture>();
    public static int actions, exceptions, failures;

    static readonly HashSet<int> s_Dead = new HashSet<int>();
    // Destroyed with Destroy: recorded once the engine has taken them.
    static readonly List<KeyValuePair<Object, int>> s_Pending = new List<KeyValuePair<Object, int>>();
    static readonly Dictionary<string, int> s_Received = new Dictionary<string, int>();
    // How often a callback acted in the step: a few times each, so that a
    // frequent one does not take the whole scene before the rare ones come.
    static readonly Dictionary<string, int> s_Spent = new Dictionary<string, int>();
    // New objects made to take freed blocks; destroyed when the step ends.
    public static readonly List<Object> made = new List<Object>();

    // The audio thread's check: a wrapper to destroy, set on the main thread.
    public static Object audioVictim;
    static int s_AudioRefused, s_AudioTried;

    public const string kFillShader = "Shader \"Chaos/Fill\" { SubShader { Pass { Color (1,0,1,1) } } }";

    public static void Open(string path)
    {
        s_MainThread = Thread.CurrentThread.ManagedThreadId;
        log = new StreamWriter(path, true, new System.Text.UTF8Encoding(false));
    }

    public static bool OnMainThread() { return Thread.CurrentThread.ManagedThreadId == s_MainThread; }

    public static void Write(string line)
    {
        lock (s_LogLock)
        {
            if (log == null)
                return;
            log.WriteLine(line);
            log.Flush();
        }
    }

    public static void Fail(string kind, string what)
    {
        failures++;
        Write(kind + " " + step + " " + frame + " " + what);
    }

    public static ulong Mix(ulong h, ulong v)
    {
        ulong z = h ^ (v + 0x9E3779B97F4A7C15UL + (h << 6) + (h >> 2));
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9UL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBUL;
        return z ^ (z >> 31);
    }

    public static ulong Hash(string text)
    {
        ulong h = 14695981039346656037UL;
        if (text != null)
            foreach (char c in text)
                h = (h ^ c) * 1099511628211UL;
        return h;
    }

    // Callbacks that come every frame (or every contact) act rarely; the
    // others often. Each acts at most kBudget times in a step.
    static readonly HashSet<string> s_Frequent = new HashSet<string> {
        "Update", "LateUpdate", "FixedUpdate", "OnRenderObject", "OnWillRenderObject", "OnCollisionStay",
        "OnTriggerStay", "OnCollisionStay2D", "OnTriggerStay2D", "OnGUI", "WindowFunction", "OnAnimatorMove",
        "OnAnimatorIK", "Awake", "OnEnable", "Start",
    };
    const int kBudget = 3;

    // Null: every callback acts; else only those named (-chaos-callbacks).
    public static HashSet<string> onlyCallbacks;

    public static Action Pick(string callback, ulong choice)
    {
        if (onlyCallbacks != null && !onlyCallbacks.Contains(callback))
            return Action.Nothing;
        int spent;
        s_Spent.TryGetValue(callback, out spent);
        if (spent >= kBudget)
            return Action.Nothing;
        ulong roll = choice % 1000;
        if (roll >= (s_Frequent.Contains(callback) ? 4UL : 250UL))
            return Action.Nothing;
        return (Action)(1 + (int)((choice >> 20) % (ulong)(s_ActionNames.Length - 1)));
    }

    // An action that found something to do takes from the callback's budget.
    public static void Spend(string callback)
    {
        int spent;
        s_Spent.TryGetValue(callback, out spent);
        s_Spent[callback] = spent + 1;
    }

    public static string ActionName(Action action) { return s_ActionNames[(int)action]; }

    public static string PathOf(Transform t)
    {
        string path = t.gameObject.name;
        for (Transform p = t.parent; p != null; p = p.parent)
            path = p.gameObject.name + "/" + path;
        return path.Replace(' ', '_');
    }

    public static string Describe(Object obj)
    {
        Component component = obj as Component;
        if (component != null)
            return component.GetType().Name + " of " + PathOf(component.transform);
        GameObject go = obj as GameObject;
        if (go != null)
            return "GameObject " + PathOf(go.transform);
        return obj.GetType().Name + " " + obj.name.Replace(' ', '_');
    }

    public static void Received(string callback)
    {
        int count;
        s_Received.TryGetValue(callback, out count);
        s_Received[callback] = count + 1;
    }

    public static bool IsDead(int instanceID) { return s_Dead.Contains(instanceID); }

    // The scripts under what is destroyed, whose callbacks must stop with it.
    static void Collect(Object victim, List<Object> into)
    {
        into.Add(victim);
        GameObject go = victim as GameObject;
        if (go != null)
            foreach (Component c in go.GetComponentsInChildren(typeof(Chaos), true))
                into.Add(c);
    }

    public static void Destroy(Object victim, bool immediate)
    {
        List<Object> doomed = new List<Object>();
        Collect(victim, doomed);
        if (immediate)
        {
            Object.DestroyImmediate(victim);
            foreach (Object obj in doomed)
                if (obj == null)
                    s_Dead.Add(obj.GetInstanceID());
            return;
        }
        Object.Destroy(victim);
        foreach (Object obj in doomed)
            s_Pending.Add(new KeyValuePair<Object, int>(obj, obj.GetInstanceID()));
    }

    public static void SweepPending()
    {
        for (int i = s_Pending.Count - 1; i >= 0; --i)
        {
            if (s_Pending[i].Key != null)
                continue;
            s_Dead.Add(s_Pending[i].Value);
            s_Pending.RemoveAt(i);
        }
    }

    public static void MakeLike(Object victim, int count)
    {
        for (int i = 0; i <= count; ++i)
        {
            Object fill;
            if (victim is Cubemap)
                fill = new Cubemap(16, TextureFormat.ARGB32, false);
            else if (victim is Texture)
                fill = new RenderTexture(16, 16, 16);
            else if (victim is Shader)
                fill = new Material(kFillShader);
            else
            {
                GameObject go = new GameObject("ChaosFill");
                go.AddComponent<Chaos>();
                fill = go;
            }
            made.Add(fill);
        }
    }

    public static void TryDestroyFromAudioThread()
    {
        if (log == null)
            return;
        int tried = Interlocked.Increment(ref s_AudioTried);
        Object victim = audioVictim;
        try
        {
            if ((tried & 1) != 0)
                Object.DestroyImmediate(victim);
            else
                Object.Destroy(victim);
        }
        catch (ArgumentException)
        {
            Interlocked.Increment(ref s_AudioRefused);
            return;
        }
        catch (Exception e)
        {
            Write("refusal " + step + " " + frame + " a destroy from the audio thread raised " + e.GetType().Name);
            return;
        }
        Write("refusal " + step + " " + frame + " a destroy from the audio thread was not refused");
    }

    public static string AudioSummary() { return s_AudioRefused + " of " + s_AudioTried + " refused"; }

    public static string ReceivedSummary()
    {
        List<string> names = new List<string>(s_Received.Keys);
        names.Sort(StringComparer.Ordinal);
        System.Text.StringBuilder text = new System.Text.StringBuilder();
        foreach (string name in names)
            text.Append(' ').Append(name).Append('=').Append(s_Received[name]);
        return text.ToString();
    }

    // Everything of the step before goes: the record, the budget, what was made.
    public static void BeginStep(int newStep)
    {
        step = newStep;
        frame = 0;
        armed = false;
        givenTarget = null;
        givenShader = null;
        givenTextures.Clear();
        s_Dead.Clear();
        s_Pending.Clear();
        s_Received.Clear();
        s_Spent.Clear();
        actions = exceptions = 0;
        foreach (Object obj in made)
            if (obj != null)
                Object.DestroyImmediate(obj);
        made.Clear();
    }
}
