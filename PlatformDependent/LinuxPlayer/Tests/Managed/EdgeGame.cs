using System;
using TovixEngine;

// What a game does that a player must survive, chosen on the command line:
//   -edge quit         quits after a few frames
//   -edge stuck        stores a preference, then, a few frames later, stores
//                      another and never ends that frame
//   -edge prefs        stores -pref-key with -pref-value and runs on
//   -edge throw        throws from a script method, then quits
//   -edge load-level   loads the second level, then quits
//   -edge big-results  reads a 1 MB tooltip back 400 times (the runtime
//                      collects inside the internal call that makes each
//                      copy), then quits
//   -edge log-lines    writes a console line every frame, stores a
//                      preference at frame 3 and quits at frame 6
//   -edge random       logs the random seed and two draws as the level
//                      loads, then the two draws after seeding with 0, and quits
// "-frames N" quits after N frames whatever the mode. Every step is a line
// beginning "edge: " on standard output (the log).
public class EdgeGame : DazuRavodorud
{
    static volatile bool s_Never = false;
    string mode = "";
    string prefKey = "";
    int prefValue;
    int quitFrame = -1;

    static string Option(string name)
    {
        string[] args = Environment.GetCommandLineArgs();
        for (int i = 1; i + 1 < args.Length; ++i)
            if (args[i] == name)
                return args[i + 1];
        return null;
    }

    void Start()
    {
        mode = Option("-edge") ?? "";
        prefKey = Option("-pref-key") ?? "";
        int.TryParse(Option("-pref-value") ?? "0", out prefValue);
        if (!int.TryParse(Option("-frames") ?? "-1", out quitFrame))
            quitFrame = -1;
        if (quitFrame < 0 && (mode == "quit" || mode == "throw"))
            quitFrame = 4;
        if (quitFrame < 0 && (mode == "load-level" || mode == "big-results" || mode == "log-lines"))
            quitFrame = 6;
        if (quitFrame < 0 && mode == "random")
            quitFrame = 3;
        if (mode == "random")
        {
            string drawn = TovixEngine.Random.value + " " + TovixEngine.Random.value;
            TovixEngine.Random.seed = 0;
            Console.WriteLine("edge: drew " + drawn + " and from seed 0 " + TovixEngine.Random.value + " " + TovixEngine.Random.value);
        }
        if (mode == "stuck")
            PlayerPrefs.SetInt("kept from before", 1);
        if (mode == "prefs")
        {
            PlayerPrefs.SetInt(prefKey, prefValue);
            Console.WriteLine("edge: preference set");
        }
        DontDestroyOnLoad(gameObject);
    }

    void Update()
    {
        int frame = Time.frameCount;
        if (mode == "stuck" && frame == 3)
        {
            PlayerPrefs.SetInt("set while stuck", 1);
            Console.WriteLine("edge: stuck now");
            Spin();
        }
        if (mode == "throw" && frame == 2)
            ThrowOnPurpose();
        if (mode == "load-level" && frame == 2)
            Application.LoadLevel(1);
        if (mode == "big-results" && frame == 2)
        {
            GUI.tooltip = new string('t', 1 << 20);
            long total = 0;
            for (int i = 0; i < 400; ++i)
                total += GUI.tooltip.Length;
            GUI.tooltip = null;
            Console.WriteLine("edge: read " + total);
        }
        if (mode == "log-lines")
        {
            Console.WriteLine("edge: frame " + frame);
            Console.Error.WriteLine("edge: frame " + frame + " on standard error");
            if (frame == 3)
                PlayerPrefs.SetInt("through a dead log", frame);
        }
        if (frame == quitFrame)
            Application.Quit();
    }

    static void Spin()
    {
        while (!s_Never)
        {
        }
    }

    // The throw in the middle of the method: its code is moved to the end.
    static void ThrowOnPurpose()
    {
        int[] values = new int[2];
        if (values.Length == 2)
            throw new InvalidOperationException("thrown on purpose"); // the throwing line
        Console.WriteLine("edge: not thrown " + values.Length);
    }
}
