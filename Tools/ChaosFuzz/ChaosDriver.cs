using System;
using System.Collections.Generic;
using TovixEngine;
using Object = TovixEngine.Object;

// The chaos stage's driver (Tools/ChaosFuzz): plays steps of a seed. A step
// loads a level of the game (chosen by the seed and the step, the driver
// surviving the load), puts a Chaos script on every game object, and runs
// frames in which it makes the engine walk what carries the engine's
// callbacks: clones of objects with the script, renders into a cube map and
// a cube texture, renders with a replacement shader, cameras with targets
// and image filters, SetTargetBuffers with a later Release, level loads with
// DontDestroyOnLoad survivors, the animator's hierarchy optimisation and its
// undoing on the rig, SendMessage and BroadcastMessage, procedural rebuilds,
// animation sampling, shorter meshes, rect sizes, activation and parenting,
// joints that break and canvas groups that change.
// Frames run at a fixed 50 a second, so a step played alone is the step of
// its run. Driven by the chaos_fuzz tool through the command line:
//   -chaos-log PATH       every line written and flushed at once
//   -chaos-seed S         the seed
//   -chaos-first K        the first step
//   -chaos-end E          one past the last step
//   -chaos-frames F       frames a step (30)
//   -chaos-walks W,W...   only these walks (their names in RunFrame; "none": none)
//   -chaos-callbacks C,C... the scripts act only in these callbacks
//   -chaos-trace          every callback logged as it comes ("callback K F NAME")
//   -chaos-host PORT      serves on PORT: views on some scripts send their state
//   -chaos-join PORT      joins a host on 127.0.0.1:PORT (and keeps trying)
// Log lines: "plan FIRST END FRAMES", "step K level L scripts N", "frame K F
// WALKS", "act ..." before a script acts, "dead ..." and "refusal ..." when
// the oracle fails, "done K CALLBACK=COUNT ..." after a step, and "end".
public class ChaosDriver : DazuRavodorud
{
    const string kWorkerName = "chaos driver";
    static bool s_Running;
    // The game's levels: the title over a 2D scene, the game, the win screen.
    const int kLevels = 3;

    enum Phase
    {
        Load,
        WaitForLevel,
        Run,
        Finished,
    }

    Phase m_Phase = Phase.Load;
    int m_Step, m_End, m_Frames = 30;
    int m_LevelAwaited = -1;
    readonly List<GameObject> m_Survivors = new List<GameObject>();
    // The walks' own objects, made again when a script destroyed them.
    Camera m_Camera;
    Cubemap m_Cubemap;
    RenderTexture m_CubeTexture, m_Target, m_ColorTexture, m_DepthTexture;
    Shader m_Shader;
    readonly List<Object> m_Assets = new List<Object>();

    static string Option(string name)
    {
        string[] args = Environment.GetCommandLineArgs();
        for (int i = 1; i < args.Length; ++i)
            if (args[i] == name)
                return i + 1 < args.Length ? args[i + 1] : "";
        return null;
    }

    static int IntOption(string name, int fallback)
    {
        int value;
        string text = Option(name);
        return text != null && int.TryParse(text, out value) ? value : fallback;
    }

    void Start()
    {
        string path = Option("-chaos-log");
        // The work is done on an object of its own that outlives level loads.
        if (path == null || gameObject.name != kWorkerName)
        {
            if (path != null && !s_Running)
            {
                s_Running = true;
                GameObject worker = new GameObject(kWorkerName);
                DontDestroyOnLoad(worker);
                worker.AddComponent<ChaosDriver>();
            }
            Destroy(this);
            return;
        }
        ChaosStage.Open(path);
        ulong seed;
        ulong.TryParse(Option("-chaos-seed") ?? "1", out seed);
        ChaosStage.seed = seed;
        m_Step = IntOption("-chaos-first", 0);
        m_End = IntOption("-chaos-end", m_Step + 1);
        m_Frames = Math.Max(1, IntOption("-chaos-frames", 30));
        ChaosStage.trace = Option("-chaos-trace") != null;
        string only = Option("-chaos-callbacks");
        if (only != null)
            ChaosStage.onlyCallbacks = new HashSet<string>(only.Split(','));
        Time.captureFramerate = 50;
        Application.runInBackground = true;
        m_HostPort = IntOption("-chaos-host", 0);
        m_JoinPort = IntOption("-chaos-join", 0);
        if (m_HostPort != 0)
            ChaosStage.Write("network host " + Network.InitializeServer(4, m_HostPort, false));
        ChaosStage.Write("plan " + m_Step + " " + m_End + " " + m_Frames);
    }

    ulong Roll(string what, int n)
    {
        ulong h = ChaosStage.Mix(ChaosStage.seed, (ulong)m_Step);
        h = ChaosStage.Mix(h, ChaosStage.Hash(what));
        return ChaosStage.Mix(h, (ulong)n);
    }

    // A host serves state to a client that joins it: the views it makes observe
    // scripts, whose OnSerializeNetworkView each send calls. The client keeps
    // trying to join and plays its own steps meanwhile.
    int m_HostPort, m_JoinPort;
    float m_NextJoin;

    void KeepJoining()
    {
        if (m_JoinPort == 0 || Network.peerType != NetworkPeerType.Disconnected || Time.realtimeSinceStartup < m_NextJoin)
            return;
        m_NextJoin = Time.realtimeSinceStartup + 1;
        ChaosStage.Write("network join " + Network.Connect("127.0.0.1", m_JoinPort));
    }

    // Views on a few game objects, each observing its Chaos script.
    void AddNetworkViews()
    {
        if (m_HostPort == 0)
            return;
        Chaos[] scripts = Object.FindObjectsOfType<Chaos>();
        Array.Sort(scripts, (a, b) => string.CompareOrdinal(ChaosStage.PathOf(a.transform), ChaosStage.PathOf(b.transform)));
        for (int i = 0; i < scripts.Length; i += 7)
        {
            if (scripts[i].GetComponent<NetworkView>() != null)
                continue;
            NetworkView view = scripts[i].gameObject.AddComponent<NetworkView>();
            view.viewID = Network.AllocateViewID();
            view.observed = scripts[i];
            view.stateSynchronization = (i & 8) != 0 ? NetworkStateSynchronization.Unreliable
                                                     : NetworkStateSynchronization.ReliableDeltaCompressed;
        }
    }

    void Update()
    {
        if (ChaosStage.log == null)
            return;
        KeepJoining();
        switch (m_Phase)
        {
        case Phase.Load:
            BeginStep();
            break;
        case Phase.WaitForLevel:
            // Loaded by now unless a script stopped it: the step goes on in what there is.
            if (!Application.isLoadingLevel && ++m_LevelWait > 3)
                StartRunning();
            break;
        case Phase.Run:
            RunFrame();
            break;
        }
    }

    int m_LevelWait;

    void BeginStep()
    {
        ChaosStage.BeginStep(m_Step);
        foreach (GameObject survivor in m_Survivors)
            if (survivor != null)
                Object.DestroyImmediate(survivor);
        m_Survivors.Clear();
        foreach (Object asset in m_Assets)
            if (asset != null)
                Object.DestroyImmediate(asset);
        m_Assets.Clear();
        // The game level most often: it holds the most of what calls scripts.
        int[] levels = {1, 1, 1, 0, 2};
        int level = levels[(int)(Roll("level", 0) % (ulong)levels.Length)];
        m_LevelAwaited = level;
        m_LevelWait = 0;
        m_Phase = Phase.WaitForLevel;
        Application.LoadLevel(level);
    }

    void OnLevelWasLoaded(int level)
    {
        // With -play the title loads the game level at once: the step stays in the title.
        foreach (TitleScreen title in Object.FindObjectsOfType<TitleScreen>())
            title.enabled = false;
        if (m_Phase == Phase.WaitForLevel && level == m_LevelAwaited)
            StartRunning();
        else if (m_Phase == Phase.Run)
            Spread(); // the level load walk: the new level gets its scripts too
    }

    void StartRunning()
    {
        if (m_Phase != Phase.WaitForLevel)
            return;
        int scripts = Spread();
        AddAnimationEvents();
        AddNetworkViews();
        // A source without a clip plays its first filter: the mixer thread
        // calls that script, whose engine calls must be refused there.
        GameObject audio = new GameObject("ChaosAudio");
        AudioSource source = audio.AddComponent<AudioSource>();
        source.playOnAwake = false;
        audio.AddComponent<Chaos>();
        source.Play();
        ChaosStage.Write("step " + m_Step + " level " + Application.loadedLevel + " scripts " + scripts);
        ChaosStage.frame = 0;
        ChaosStage.armed = true;
        m_Phase = Phase.Run;
    }

    // A Chaos on every game object of the scene but the driver's.
    int Spread()
    {
        int count = 0;
        foreach (GameObject go in Object.FindObjectsOfType<GameObject>())
        {
            if (go == gameObject || go.GetComponent<Chaos>() != null)
                continue;
            go.AddComponent<Chaos>();
            ++count;
        }
        return count;
    }

    // The clips given events so far (a clip stays across the steps).
    static readonly HashSet<int> s_ClipsWithEvents = new HashSet<int>();

    // Events early in the clips of the legacy components and the Animators,
    // since a step plays only its first frames: the animation event walks
    // call the scripts (destruction is refused there, which the stage checks).
    void AddAnimationEvents()
    {
        List<AnimationClip> clips = new List<AnimationClip>();
        foreach (Animation animation in Object.FindObjectsOfType<Animation>())
            foreach (AnimationState state in animation)
                if (state.clip != null)
                    clips.Add(state.clip);
        foreach (Animator animator in Object.FindObjectsOfType<Animator>())
            foreach (AnimationInfo info in animator.GetCurrentAnimationClipState(0))
                if (info.clip != null)
                    clips.Add(info.clip);
        foreach (AnimationClip clip in clips)
        {
            if (!s_ClipsWithEvents.Add(clip.GetInstanceID()))
                continue;
            for (int i = 1; i <= 4; ++i)
            {
                AnimationEvent e = new AnimationEvent();
                e.functionName = "ChaosEvent";
                e.time = Math.Min(clip.length, 0.12f * i);
                clip.AddEvent(e);
            }
        }
    }

    void EndStep()
    {
        ChaosStage.armed = false;
        ChaosStage.SweepPending();
        ChaosStage.Write("done " + m_Step + " acts " + ChaosStage.actions + " exceptions " + ChaosStage.exceptions +
                         " audio " + ChaosStage.AudioSummary() + " received" + ChaosStage.ReceivedSummary());
        ++m_Step;
        if (m_Step >= m_End)
        {
            ChaosStage.Write("end");
            m_Phase = Phase.Finished;
            Application.Quit();
            return;
        }
        m_Phase = Phase.Load;
    }

    // ---- The walks -----------------------------------------------------

    delegate void Walk();
    List<int> m_Allowed; // the walks -chaos-walks names (all without it)

    void RunFrame()
    {
        ++ChaosStage.frame;
        if (ChaosStage.frame > m_Frames)
        {
            EndStep();
            return;
        }
        ChaosStage.SweepPending();
        // The audio thread's check takes a live object of the scene each frame.
        Chaos any = Object.FindObjectOfType(typeof(Chaos)) as Chaos;
        ChaosStage.audioVictim = any != null ? any.gameObject : null;

        string[] names = {"instantiate", "cubemap", "cube-texture", "replacement", "target-camera", "target-buffers",
                          "release", "level-load", "optimize", "deoptimize", "send-message", "broadcast", "procedural",
                          "sample-animation", "shorter-mesh", "rect-size", "activation", "parenting", "render-main",
                          "joint-break", "canvas-group"};
        Walk[] walks = {Instantiate, RenderCubemap, RenderCubeTexture, RenderReplacement, RenderTargetCamera,
                        RenderTargetBuffers, ReleaseTargetBuffers, LoadLevelWithSurvivors, Optimize, Deoptimize,
                        SendMessageWalk, BroadcastWalk, Procedural, SampleAnimationWalk, ShorterMesh, RectSize,
                        Activation, Parenting, RenderMain, JointBreak, CanvasGroupChange};
        if (m_Allowed == null)
        {
            m_Allowed = new List<int>();
            string only = Option("-chaos-walks");
            for (int i = 0; i < names.Length; ++i)
                if (only == null || Array.IndexOf(only.Split(','), names[i]) >= 0)
                    m_Allowed.Add(i);
        }
        if (m_Allowed.Count == 0)
        {
            ChaosStage.Write("frame " + m_Step + " " + ChaosStage.frame + " none");
            return;
        }
        ulong pick = Roll("walks", ChaosStage.frame);
        int first = m_Allowed[(int)(pick % (ulong)m_Allowed.Count)];
        int second = m_Allowed[(int)((pick >> 16) % (ulong)m_Allowed.Count)];
        ChaosStage.Write("frame " + m_Step + " " + ChaosStage.frame + " " + names[first] + " " + names[second]);
        foreach (int index in new[] {first, second})
        {
            try
            {
                walks[index]();
            }
            catch (Exception)
            {
                ChaosStage.exceptions++;
            }
            ChaosStage.givenTarget = null;
            ChaosStage.givenShader = null;
            ChaosStage.givenTextures.Clear();
            if (m_Phase != Phase.Run)
                return;
        }
    }

    ulong FrameRoll(string what) { return Roll(what, ChaosStage.frame); }

    // A game object of the scene chosen by the stream, or null.
    GameObject AnyGameObject(string what)
    {
        Chaos[] scripts = Object.FindObjectsOfType<Chaos>();
        if (scripts.Length == 0)
            return null;
        Array.Sort(scripts, (a, b) => string.CompareOrdinal(ChaosStage.PathOf(a.transform), ChaosStage.PathOf(b.transform)));
        Chaos chosen = scripts[(int)(FrameRoll(what) % (ulong)scripts.Length)];
        return chosen != null ? chosen.gameObject : null;
    }

    Camera WalkCamera()
    {
        if (m_Camera == null)
        {
            GameObject go = new GameObject("ChaosCamera");
            go.AddComponent<Chaos>();
            m_Camera = go.AddComponent<Camera>();
            m_Camera.enabled = false;
        }
        return m_Camera;
    }

    void Instantiate()
    {
        GameObject original = AnyGameObject("instantiate");
        if (original == null || original.transform.childCount > 16)
            return;
        Object.Instantiate(original);
    }

    void RenderCubemap()
    {
        if (m_Cubemap == null)
            m_Assets.Add(m_Cubemap = new Cubemap(16, TextureFormat.ARGB32, false));
        ChaosStage.givenTarget = m_Cubemap;
        WalkCamera().RenderToCubemap(m_Cubemap);
    }

    void RenderCubeTexture()
    {
        if (m_CubeTexture == null)
        {
            m_CubeTexture = new RenderTexture(16, 16, 16);
            m_CubeTexture.isCubemap = true;
            m_Assets.Add(m_CubeTexture);
        }
        ChaosStage.givenTarget = m_CubeTexture;
        WalkCamera().RenderToCubemap(m_CubeTexture);
    }

    RenderTexture Target()
    {
        if (m_Target == null)
            m_Assets.Add(m_Target = new RenderTexture(32, 32, 16));
        return m_Target;
    }

    void RenderReplacement()
    {
        if (m_Shader == null)
        {
            Material material = new Material(ChaosStage.kFillShader);
            m_Assets.Add(material);
            m_Shader = material.shader;
            m_Assets.Add(m_Shader);
        }
        Camera camera = WalkCamera();
        camera.targetTexture = Target();
        ChaosStage.givenShader = m_Shader;
        camera.RenderWithShader(m_Shader, "");
    }

    void RenderTargetCamera()
    {
        Camera camera = WalkCamera();
        camera.targetTexture = Target();
        camera.Render();
    }

    void RenderTargetBuffers()
    {
        if (m_ColorTexture == null)
            m_Assets.Add(m_ColorTexture = new RenderTexture(32, 32, 0));
        if (m_DepthTexture == null)
            m_Assets.Add(m_DepthTexture = new RenderTexture(32, 32, 24));
        Camera camera = WalkCamera();
        camera.targetTexture = null;
        camera.SetTargetBuffers(m_ColorTexture.colorBuffer, m_DepthTexture.depthBuffer);
        ChaosStage.givenTextures.Add(m_ColorTexture);
        ChaosStage.givenTextures.Add(m_DepthTexture);
        camera.Render();
    }

    void ReleaseTargetBuffers()
    {
        bool colour = (FrameRoll("release") & 1) != 0;
        RenderTexture released = colour ? m_ColorTexture : m_DepthTexture;
        if (released != null)
        {
            ChaosStage.Write("note " + m_Step + " " + ChaosStage.frame + " releases the " + (colour ? "colour" : "depth") +
                             " buffer's texture");
            released.Release();
        }
        if (m_Camera != null)
            m_Camera.Render();
    }

    void LoadLevelWithSurvivors()
    {
        ulong roll = FrameRoll("level-load");
        for (int i = 0; i < 1 + (int)(roll % 3); ++i)
        {
            GameObject survivor = new GameObject("ChaosSurvivor");
            survivor.AddComponent<Chaos>();
            if (i == 1)
                survivor.AddComponent("Halo");
            if (i == 2)
                survivor.AddComponent<Light>();
            new GameObject("ChaosSurvivorChild").transform.parent = survivor.transform;
            DontDestroyOnLoad(survivor);
            m_Survivors.Add(survivor);
        }
        // A survivor of the scene's own, with its hierarchy.
        GameObject own = AnyGameObject("level-load-own");
        if (own != null && own.transform.parent == null)
        {
            DontDestroyOnLoad(own);
            m_Survivors.Add(own);
        }
        Application.LoadLevel((int)((roll >> 8) % kLevels));
    }

    static GameObject Rig() { return GameObject.Find("Walker"); }

    void Optimize()
    {
        GameObject rig = Rig();
        if (rig != null)
            AnimatorUtility.OptimizeTransformHierarchy(rig, new string[0]);
    }

    void Deoptimize()
    {
        GameObject rig = Rig();
        if (rig != null)
            AnimatorUtility.DeoptimizeTransformHierarchy(rig);
    }

    void SendMessageWalk()
    {
        GameObject go = AnyGameObject("send-message");
        if (go == null)
            return;
        if ((FrameRoll("send-message-upwards") & 1) != 0)
            go.SendMessageUpwards("ChaosPing", null, SendMessageOptions.DontRequireReceiver);
        else
            go.SendMessage("ChaosPing", null, SendMessageOptions.DontRequireReceiver);
    }

    void BroadcastWalk()
    {
        GameObject go = AnyGameObject("broadcast");
        if (go == null)
            return;
        Transform root = go.transform;
        while (root.parent != null)
            root = root.parent;
        root.gameObject.BroadcastMessage("ChaosPing", null, SendMessageOptions.DontRequireReceiver);
    }

    void Procedural()
    {
        ulong roll = FrameRoll("procedural");
        foreach (Renderer renderer in Object.FindObjectsOfType<Renderer>())
        {
            ProceduralMaterial material = renderer.sharedMaterial as ProceduralMaterial;
            if (material == null)
                continue;
            Texture[] outputs = material.GetGeneratedTextures();
            foreach (Texture output in outputs)
                ChaosStage.givenTextures.Add(output);
            if ((roll & 3) == 0 && outputs.Length > 0)
                ChaosStage.Destroy(outputs[(int)(roll >> 8) % outputs.Length], (roll & 4) != 0);
            if ((roll & 8) != 0)
                material.RebuildTexturesImmediately();
            else
                material.RebuildTextures();
        }
    }

    void SampleAnimationWalk()
    {
        foreach (Animation animation in Object.FindObjectsOfType<Animation>())
            foreach (AnimationState state in animation)
                if (state.clip != null)
                    animation.gameObject.SampleAnimation(state.clip, state.length * 0.25f);
    }

    // A mesh made shorter than what was checked when it loaded: fewer
    // vertices, bone weights and bind poses; one triangle.
    void ShorterMesh()
    {
        ulong roll = FrameRoll("shorter-mesh");
        List<Mesh> meshes = new List<Mesh>();
        foreach (SkinnedMeshRenderer skinned in Object.FindObjectsOfType<SkinnedMeshRenderer>())
            if (skinned.sharedMesh != null)
                meshes.Add(skinned.sharedMesh);
        foreach (MeshFilter filter in Object.FindObjectsOfType<MeshFilter>())
            if (filter.sharedMesh != null)
                meshes.Add(filter.sharedMesh);
        if (meshes.Count == 0)
            return;
        Mesh mesh = meshes[(int)(roll % (ulong)meshes.Count)];
        Vector3[] vertices = mesh.vertices;
        int keep = Math.Min(vertices.Length, 3 + (int)(roll >> 8) % 4);
        if (keep < 3)
            return;
        mesh.triangles = new int[] {0, 1, 2};
        Vector3[] shorter = new Vector3[keep];
        Array.Copy(vertices, shorter, keep);
        mesh.vertices = shorter;
        BoneWeight[] weights = mesh.boneWeights;
        if (weights.Length > keep && (roll & 0x10000) != 0)
        {
            BoneWeight[] fewer = new BoneWeight[keep];
            Array.Copy(weights, fewer, keep);
            mesh.boneWeights = fewer;
        }
        Matrix4x4[] poses = mesh.bindposes;
        if (poses.Length > 1 && (roll & 0x20000) != 0)
            mesh.bindposes = new Matrix4x4[] {poses[0]};
    }

    void RectSize()
    {
        ulong roll = FrameRoll("rect-size");
        foreach (RectTransform rect in Object.FindObjectsOfType<RectTransform>())
            rect.sizeDelta = new Vector2 { x = 10 + roll % 200, y = 10 + (roll >> 8) % 200 };
    }

    void Activation()
    {
        GameObject go = AnyGameObject("activation");
        if (go == null)
            return;
        go.SetActive(false);
        if ((FrameRoll("reactivation") & 1) != 0)
            go.SetActive(true);
    }

    void Parenting()
    {
        GameObject child = AnyGameObject("parenting-child");
        GameObject parent = AnyGameObject("parenting-parent");
        if (child != null && parent != null && !parent.transform.IsChildOf(child.transform))
            child.transform.SetParent((FrameRoll("parenting-root") & 3) == 0 ? null : parent.transform);
    }

    // The joints break at the next physics step: OnJointBreak, then the joint goes.
    void JointBreak()
    {
        foreach (Joint joint in Object.FindObjectsOfType<Joint>())
            joint.breakForce = 0.001f;
    }

    // A group's change is told to every canvas element below it.
    void CanvasGroupChange()
    {
        RectTransform[] rects = Object.FindObjectsOfType<RectTransform>();
        if (rects.Length == 0)
            return;
        Array.Sort(rects, (a, b) => string.CompareOrdinal(ChaosStage.PathOf(a), ChaosStage.PathOf(b)));
        ulong roll = FrameRoll("canvas-group");
        GameObject go = rects[(int)(roll % (ulong)rects.Length)].gameObject;
        CanvasGroup group = go.GetComponent<CanvasGroup>();
        if (group == null)
            group = go.AddComponent<CanvasGroup>();
        group.alpha = (roll >> 8) % 2 == 0 ? 0.5f : 1.0f;
        group.interactable = ((roll >> 9) & 1) != 0;
    }

    void RenderMain()
    {
        foreach (Camera camera in Camera.allCameras)
            if (camera != null && camera != m_Camera)
                camera.Render();
    }
}
