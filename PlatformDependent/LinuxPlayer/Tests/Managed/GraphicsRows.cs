using System;
using System.Threading;
using TovixEngine;

// Graphics script calls as a game makes them in the player: each row says
// what it expected, the summary line counts them, then the game quits.
public class GraphicsRows : DazuRavodorud
{
    int passed, failed;
    string failures = "";

    void Row(string name, bool ok)
    {
        if (ok)
            ++passed;
        else
        {
            ++failed;
            failures += " " + name;
        }
    }

    static string Raised(Action action)
    {
        try
        {
            action();
            return "";
        }
        catch (Exception e)
        {
            return e.GetType().Name + ":" + e.Message;
        }
    }

    void Start()
    {
        QualitySettings.SetQualityLevel(100);
        Row("quality", QualitySettings.GetQualityLevel() == QualitySettings.names.Length - 1);

        Light light = gameObject.AddComponent<Light>();
        light.intensity = 10;
        Row("light", light.intensity == 8);

        Camera camera = gameObject.AddComponent<Camera>();
        Row("camera", Raised(() => camera.layerCullDistances = new float[31]).StartsWith("TovixException: "));

        Row("gl mode", Raised(() => GL.Begin(2)).Contains("Invalid mode for GL.Begin"));

        Mesh mesh = new Mesh();
        Vector3 a = new Vector3(), b = new Vector3(), c = new Vector3();
        b.x = 1;
        c.y = 1;
        mesh.vertices = new Vector3[] { a, b, c };
        mesh.triangles = new int[] { 0, 1, 2 };
        Row("mesh", mesh.triangles.Length == 3 && mesh.vertices[1].x == 1);

        Texture2D texture = new Texture2D(4, 4);
        Color32[] pixels = new Color32[16];
        for (int i = 0; i < 16; ++i)
            pixels[i] = new Color32 { r = (byte)(i * 16), g = 7, b = 9, a = 255 };
        texture.SetPixels32(pixels);
        Color32[] back = texture.GetPixels32();
        Row("texture", back.Length == 16 && back[5].r == 80 && back[15].b == 9);

        // Drawn by the device: a render texture cleared red and read back.
        RenderTexture target = new RenderTexture(4, 4, 0);
        if (target.Create())
        {
            RenderTexture.active = target;
            GL.Clear(false, true, new Color { r = 1, g = 0, b = 0, a = 1 });
            Texture2D read = new Texture2D(4, 4);
            Rect all = new Rect();
            all.m_Width = 4;
            all.m_Height = 4;
            read.ReadPixels(all, 0, 0);
            Color32 red = read.GetPixels32()[0];
            RenderTexture.active = null;
            Row("device", red.r == 255 && red.g == 0 && red.b == 0);
        }
        else
            Row("device", false);

        string otherThread = "";
        Thread worker = new Thread(() => otherThread = Raised(() => QualitySettings.GetQualityLevel()));
        worker.Start();
        worker.Join();
        Row("thread", otherThread.StartsWith("ArgumentException:") && otherThread.Contains("can only be called from the main thread"));

        Debug.Log("graphics rows: " + passed + " passed, " + failed + " failed" + failures);
        Application.Quit();
    }
}
