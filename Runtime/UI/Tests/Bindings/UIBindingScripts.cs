// Probes of the UI binding tests: they call the UI classes as a game script
// does and report what they saw, or the exception, as text.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.Runtime.InteropServices;
using System.Threading;
using TovixEngine;

namespace BindingTests
{
    public static partial class Probe
    {
        static string F(float value) { return value.ToString("R", CultureInfo.InvariantCulture); }

        // Size and field offsets of the managed vertex, read in place by the engine.
        public static string UIVertexLayout()
        {
            Type t = typeof(UIVertex);
            string[] fields = { "position", "normal", "color", "uv0", "uv1", "tangent" };
            string text = Marshal.SizeOf(t).ToString();
            foreach (string field in fields)
                text += "," + Marshal.OffsetOf(t, field).ToInt32();
            return text;
        }

        public static string GroupAlphaOnOtherThread(CanvasGroup group)
        {
            string outcome = null;
            Thread thread = new Thread(() => outcome = ProbeOutcome.Of(() => { float a = group.alpha; }));
            thread.Start();
            thread.Join();
            return outcome;
        }

        public static string GroupAlphaOf(CanvasGroup group)
        {
            return ProbeOutcome.Of(() => { float a = group.alpha; });
        }

        public static string GroupRoundTrip(CanvasGroup group)
        {
            group.alpha = 2.0f;
            group.interactable = false;
            group.ignoreParentGroups = true;
            return F(group.alpha) + "," + group.interactable + "," + group.blocksRaycasts + "," + group.ignoreParentGroups;
        }

        public static string RendererColorAndDepths(CanvasRenderer renderer)
        {
            renderer.SetColor(new Color { r = 0.25f, g = 0.5f, b = 0.75f, a = 1.0f });
            renderer.SetAlpha(0.5f);
            Color c = renderer.GetColor();
            return F(c.r) + "," + F(c.g) + "," + F(c.b) + "," + F(renderer.GetAlpha()) + "|" + renderer.relativeDepth + "," +
                   renderer.absoluteDepth;
        }

        static UIVertex[] Vertices(int count)
        {
            UIVertex[] vertices = new UIVertex[count];
            for (int i = 0; i < count; ++i)
                vertices[i].position = new Vector3 { x = i, y = 2 * i, z = 0 };
            return vertices;
        }

        // The renderer keeps what it was given: a list by its count, an
        // array by the smaller of size and length (a negative size as none).
        public static string SetVerticesForms(CanvasRenderer renderer, int form)
        {
            switch (form)
            {
                case 0: { List<UIVertex> list = new List<UIVertex>(Vertices(6)); list.RemoveAt(5); renderer.SetVertices(list); break; }
                case 1: renderer.SetVertices(Vertices(4), 9); break;
                case 2: renderer.SetVertices(Vertices(4), -3); break;
                case 3: renderer.SetVertices((List<UIVertex>)null); break;
                case 4: renderer.SetVertices((UIVertex[])null, 4); break;
                case 5:
                {
                    UIVertex[] vertices = Vertices(3);
                    vertices[2].position.y = float.NaN;
                    return ProbeOutcome.Of(() => renderer.SetVertices(vertices, 3));
                }
            }
            return "ok";
        }

        public static string RendererMaterial(CanvasRenderer renderer, Material material, Texture texture)
        {
            renderer.SetMaterial(material, texture);
            renderer.isMask = true;
            Material back = renderer.GetMaterial();
            renderer.SetMaterial(null, null);
            return (back == material) + "," + renderer.isMask + "," + (renderer.GetMaterial() == null);
        }

        public static Material DefaultCanvasMaterial() { return Canvas.GetDefaultCanvasMaterial(); }

        public static string CanvasValues(Canvas nested, Canvas root, Camera camera)
        {
            root.scaleFactor = 2.0f;
            nested.planeDistance = 7.0f;
            nested.renderMode = RenderMode.ScreenSpaceCamera;
            nested.worldCamera = camera;
            nested.sortingOrder = -3;
            return root.renderMode + "," + nested.renderMode + "," + F(nested.scaleFactor) + "," + F(nested.planeDistance) + "," +
                   F(root.planeDistance) + "," + nested.isRootCanvas + "," + (root.worldCamera == camera) + "," + nested.sortingOrder +
                   "," + nested.renderOrder + "," + root.renderOrder;
        }

        public static string RectValues(RectTransform rect)
        {
            rect.sizeDelta = new Vector2 { x = 40, y = 20 };
            rect.pivot = new Vector2 { x = 0, y = 1 };
            rect.anchoredPosition = new Vector2 { x = 3, y = 4 };
            Rect r = rect.rect;
            return F(r.m_XMin) + "," + F(r.m_YMin) + "," + F(r.m_Width) + "," + F(r.m_Height) + "|" + (rect.drivenByObject == null) +
                   "," + rect.drivenProperties;
        }

        public static string UtilitiesWithNulls()
        {
            Vector2 point = new Vector2 { x = 10.4f, y = 20.6f };
            Vector2 adjusted = RectTransformUtility.PixelAdjustPoint(point, null, null);
            Rect r = RectTransformUtility.PixelAdjustRect(null, null);
            return RectTransformUtility.RectangleContainsScreenPoint(null, point, null) + "," + F(adjusted.x) + "," + F(adjusted.y) +
                   "," + F(r.m_Width);
        }

        public static string RendererOf(CanvasRenderer renderer)
        {
            return ProbeOutcome.Of(() => renderer.Clear());
        }

        public static int s_WillRender;
        public static void ListenToWillRender()
        {
            s_WillRender = 0;
            Canvas.willRenderCanvases += () => ++s_WillRender;
        }
        public static int WillRenderCount() { return s_WillRender; }
    }
}

namespace BindingTests
{
    public static partial class Probe
    {
        // The outcome of a hostile write, then whether the value read before is still there.
        static string KeptRow<T>(Func<T> read, Action write)
        {
            T before = read();
            string outcome = ProbeOutcome.Of(write);
            T after = read();
            return outcome + (Equals(before, after) ? " | kept" : " | changed");
        }

        static Vector2 NaNAt(int index)
        {
            return index == 0 ? new Vector2 { x = float.NaN, y = 0 } : new Vector2 { x = 0, y = float.PositiveInfinity };
        }

        public static string NonFiniteLayoutValue(string row, RectTransform rect, Canvas canvas)
        {
            switch (row)
            {
            case "RectTransform.anchorMin NaN x": return KeptRow(() => rect.anchorMin, () => rect.anchorMin = NaNAt(0));
            case "RectTransform.anchorMax inf y": return KeptRow(() => rect.anchorMax, () => rect.anchorMax = NaNAt(1));
            case "RectTransform.anchoredPosition NaN x":
                return KeptRow(() => rect.anchoredPosition, () => rect.anchoredPosition = NaNAt(0));
            case "RectTransform.sizeDelta inf y": return KeptRow(() => rect.sizeDelta, () => rect.sizeDelta = NaNAt(1));
            case "RectTransform.pivot NaN x": return KeptRow(() => rect.pivot, () => rect.pivot = NaNAt(0));
            case "RectTransform.pivot MaxValue y":
                return KeptRow(() => rect.pivot, () => rect.pivot = new Vector2 { x = 0.5f, y = float.MaxValue });
            case "RectTransform.anchorMin MaxValue x":
                return KeptRow(() => rect.anchorMin, () => rect.anchorMin = new Vector2 { x = float.MaxValue, y = 0 });
            case "RectTransform.anchorMax -3e38 y":
                return KeptRow(() => rect.anchorMax, () => rect.anchorMax = new Vector2 { x = 1, y = -3e38f });
            case "RectTransform.anchoredPosition 3e38 x":
                return KeptRow(() => rect.anchoredPosition, () => rect.anchoredPosition = new Vector2 { x = 3e38f, y = 0 });
            case "RectTransform.sizeDelta MaxValue x":
                return KeptRow(() => rect.sizeDelta, () => rect.sizeDelta = new Vector2 { x = float.MaxValue, y = 0 });
            case "RectTransform.sizeDelta 1e9 x":
                return KeptRow(() => rect.sizeDelta, () => rect.sizeDelta = new Vector2 { x = 1e9f, y = 0 });
            case "Canvas.scaleFactor 3e38": return KeptRow(() => canvas.scaleFactor, () => canvas.scaleFactor = 3e38f);
            case "Canvas.planeDistance -MaxValue": return KeptRow(() => canvas.planeDistance, () => canvas.planeDistance = -float.MaxValue);
            case "Canvas.scaleFactor inf": return KeptRow(() => canvas.scaleFactor, () => canvas.scaleFactor = float.PositiveInfinity);
            case "Canvas.referencePixelsPerUnit NaN":
                return KeptRow(() => canvas.referencePixelsPerUnit, () => canvas.referencePixelsPerUnit = float.NaN);
            case "Canvas.planeDistance NaN": return KeptRow(() => canvas.planeDistance, () => canvas.planeDistance = float.NaN);
            }
            return "no row " + row;
        }
    }
}
