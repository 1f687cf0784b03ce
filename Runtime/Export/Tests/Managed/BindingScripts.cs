// Scripts of the binding tests: each probe calls the bindings the way a game
// script does and reports what happened, exceptions included, as text.
using System;
using System.Threading;
using TovixEngine;
using Object = TovixEngine.Object;

// Without namespace on purpose: its full class name is just its name.
public class PlayerController : DazuRavodorud
{
}

namespace BindingTests
{
    // Detaches the children of `target` when disabled.
    public class DetachOnDisable : DazuRavodorud
    {
        public static Transform target;

        void OnDisable()
        {
            if (target != null)
                target.DetachChildren();
        }
    }

    // Puts itself back under `home` each time it is detached.
    public class ReturnsHome : DazuRavodorud
    {
        public static Transform home;
        public static int detached;

        void OnTransformParentChanged()
        {
            if (transform.parent != null || home == null)
                return;
            ++detached;
            transform.parent = home;
        }
    }

    // Destroys its own game object once its children change.
    public class DestroysItselfOnChildrenChanged : DazuRavodorud
    {
        void OnTransformChildrenChanged() { Object.DestroyImmediate(gameObject); }
    }

    // Added by type only, so it has no script asset before.
    public class AddedByType : DazuRavodorud
    {
    }

    public static partial class Probe
    {
        // The GUI element properties as scripts set and read them.
        static string F(float value) { return value.ToString(System.Globalization.CultureInfo.InvariantCulture); }

        public static string TextRoundTrip(GUIText text)
        {
            text.text = "h\u00e9llo";
            text.anchor = TextAnchor.LowerRight;
            text.alignment = TextAlignment.Center;
            Vector2 offset = new Vector2();
            offset.x = 1.5f;
            offset.y = -2f;
            text.pixelOffset = offset;
            text.lineSpacing = 1.25f;
            text.tabSize = 8f;
            text.fontSize = 12;
            text.fontStyle = FontStyle.Bold;
            text.richText = false;
            Color color = new Color();
            color.r = 1.2f;
            color.g = 0.5f;
            color.b = -1f;
            color.a = 1f;
            text.color = color;
            return text.text + "|" + text.anchor + "|" + text.alignment + "|" + F(text.pixelOffset.x) + "," + F(text.pixelOffset.y) +
                   "|" + F(text.lineSpacing) + "|" + F(text.tabSize) + "|" + text.fontSize + "|" + text.fontStyle + "|" + text.richText +
                   "|" + F(text.color.r) + "," + F(text.color.b);
        }

        // Each read is a new offsets object of its own; a null one raises.
        public static string TextureBorderRules(GUITexture texture)
        {
            RectOffset first = texture.border;
            first.left = 99;
            return (texture.border.left != 99) + "|" + Outcome(() => texture.border = null);
        }

        public static string TextureRoundTrip(GUITexture texture)
        {
            texture.border = new RectOffset(1, 2, 3, 4);
            Rect inset = new Rect();
            inset.m_XMin = -32f;
            inset.m_YMin = -16f;
            inset.m_Width = 64f;
            inset.m_Height = 32f;
            texture.pixelInset = inset;
            Color color = new Color();
            color.r = 0.25f;
            color.a = 0.75f;
            texture.color = color;
            RectOffset border = texture.border;
            Rect back = texture.pixelInset;
            return border.left + "," + border.right + "," + border.top + "," + border.bottom + "|" + F(back.m_XMin) + "," + F(back.m_Height) +
                   "|" + F(texture.color.r) + "," + F(texture.color.a) + "|" + (texture.texture == null);
        }

        public static bool ElementHit(GUIElement element, float x, float y)
        {
            Vector3 point = new Vector3();
            point.x = x;
            point.y = y;
            return element.HitTest(point);
        }

        public static string ScreenRect(GUIElement element)
        {
            Rect r = element.GetScreenRect();
            return F(r.m_XMin) + "," + F(r.m_YMin) + "," + F(r.m_Width) + "," + F(r.m_Height);
        }

        public static GUIElement LayerHit(GUILayer layer, float x, float y)
        {
            Vector3 point = new Vector3();
            point.x = x;
            point.y = y;
            return layer.HitTest(point);
        }

        static string Outcome(Action action) { return ProbeOutcome.Of(action); }

        static string ValueOrOutcome(Func<object> read)
        {
            object value = null;
            string outcome = Outcome(() => value = read());
            return outcome == "ok" ? Convert.ToString(value, System.Globalization.CultureInfo.InvariantCulture) : outcome;
        }

        public static string SetNameOnOtherThread(Object target, string name)
        {
            string outcome = null;
            Thread thread = new Thread(() => { outcome = Outcome(() => target.name = name); });
            thread.Start();
            thread.Join();
            return outcome;
        }

        public static string SetName(Object target, string name) { return Outcome(() => target.name = name); }
        public static string GetName(Object target) { return target.name; }
        public static string ReadPosition(Transform t) { return Outcome(() => { Vector3 p = t.position; }); }
        public static string ToText(Object target) { return target.ToString(); }
        public static bool EqualsNull(Object target) { return target == null; }
        public static bool AreEqual(Object a, Object b) { return a == b; }
        public static bool IsAlive(Object target) { return target; }
        public static void DestroyNow(Object target) { Object.DestroyImmediate(target); }
        public static Object Clone(Object original) { return Object.Instantiate(original); }
        public static Object InstantiateAt(Object original, Vector3 position, Quaternion rotation)
        {
            return Object.Instantiate(original, position, rotation);
        }
        public static string KeepAcrossLoads(Object target) { return Outcome(() => Object.DontDestroyOnLoad(target)); }
        public static int HideFlagsOf(Object target) { return (int)target.hideFlags; }

        public static GameObject CreateUnnamed() { return new GameObject(); }
        public static GameObject CreateNamed(string name) { return new GameObject(name); }
        public static int ComponentCount(GameObject go) { return go.GetComponents(typeof(Component)).Length; }
        public static Component AddByName(GameObject go, string className) { return go.AddComponent(className); }
        public static Component AddPlayerController(GameObject go) { return go.AddComponent(typeof(PlayerController)); }
        public static Component AddAddedByType(GameObject go) { return go.AddComponent(typeof(AddedByType)); }
        public static Component AddByType(GameObject go, Type type) { return go.AddComponent(type); }
        public static Component AddNotAComponent(GameObject go) { return go.AddComponent(typeof(Probe)); }
        public static Component AddImpostorLight(GameObject go) { return go.AddComponent(typeof(BindingTests.Impostors.Light)); }
        public static GameObject FindByPath(string path) { return GameObject.Find(path); }
        public static Transform TransformOf(GameObject go) { return go.transform; }

        public static string SetTag(GameObject go, string tag) { return Outcome(() => go.tag = tag); }
        public static string GetTag(GameObject go)
        {
            string tag = null;
            string outcome = Outcome(() => tag = go.tag);
            return outcome == "ok" ? tag : outcome;
        }
        public static string CompareTag(GameObject go, string tag)
        {
            bool same = false;
            string outcome = Outcome(() => same = go.CompareTag(tag));
            return outcome == "ok" ? same.ToString() : outcome;
        }
        public static string CountWithTag(string tag)
        {
            GameObject[] found = null;
            string outcome = Outcome(() => found = GameObject.FindGameObjectsWithTag(tag));
            if (outcome != "ok")
                return outcome;
            return found == null ? "null" : found.Length.ToString();
        }
        public static string ActiveStates(GameObject go)
        {
            return go.active + " " + go.activeInHierarchy + " " + go.activeSelf;
        }

        public static void LookAt(Transform t, Vector3 target) { t.LookAt(target); }
        public static void LookAtWithUp(Transform t, Vector3 target, Vector3 up) { t.LookAt(target, up); }
        public static void RotateAround(Transform t, Vector3 axis, float degrees) { t.RotateAround(axis, degrees); }
        public static void RotateAroundLocal(Transform t, Vector3 axis, float degrees) { t.RotateAroundLocal(axis, degrees); }
        public static string OrthoNormalize(Vector3 a, Vector3 b)
        {
            Vector3.OrthoNormalize(ref a, ref b);
            return a.x + " " + a.y + " " + a.z + " | " + b.x + " " + b.y + " " + b.z;
        }
        public static Quaternion RotationOf(Transform t) { return t.rotation; }
        public static Vector3 PositionOf(Transform t) { return t.position; }
        public static Vector3 LocalPositionOf(Transform t) { return t.localPosition; }
        public static void SetPosition(Transform t, Vector3 p) { t.position = p; }
        public static void SetParent(Transform t, Transform parent, bool worldPositionStays) { t.SetParent(parent, worldPositionStays); }
        public static string SetLocalScaleOutcome(Transform t, Vector3 scale) { return Outcome(() => t.localScale = scale); }
        public static string SetParentOutcome(Transform t, Transform parent, bool worldPositionStays)
        {
            return Outcome(() => t.SetParent(parent, worldPositionStays));
        }
        public static string SetParentPropertyOutcome(Transform t, Transform parent) { return Outcome(() => t.parent = parent); }
        public static Vector3 LossyScaleOf(Transform t) { return t.lossyScale; }
        public static void SetParentProperty(Transform t, Transform parent) { t.parent = parent; }
        public static Vector3 TransformPoint(Transform t, Vector3 p) { return t.TransformPoint(p); }
        public static Vector3 InverseTransformPoint(Transform t, Vector3 p) { return t.InverseTransformPoint(p); }
        public static Matrix4x4 WorldToLocal(Transform t) { return t.worldToLocalMatrix; }
        public static string GetChild(Transform t, int index)
        {
            Transform child = null;
            string outcome = Outcome(() => child = t.GetChild(index));
            return outcome == "ok" ? child.name : outcome;
        }
        public static string IsChildOf(Transform t, Transform parent)
        {
            bool result = false;
            string outcome = Outcome(() => result = t.IsChildOf(parent));
            return outcome == "ok" ? result.ToString() : outcome;
        }
        public static void DetachChildren(Transform t) { t.DetachChildren(); }
        // Each child puts itself back: how often a child was detached.
        public static int DetachReturningChildren(Transform t)
        {
            for (int i = 0; i < t.childCount; ++i)
                t.GetChild(i).gameObject.AddComponent<ReturnsHome>();
            ReturnsHome.home = t;
            ReturnsHome.detached = 0;
            t.DetachChildren();
            ReturnsHome.home = null;
            return ReturnsHome.detached;
        }
        public static void DestroyItselfOnChildrenChanged(Transform t) { t.gameObject.AddComponent<DestroysItselfOnChildrenChanged>(); }
        public static void SetDetachTarget(Transform t) { DetachOnDisable.target = t; }
        public static void UndoSetParent(Transform t, Transform parent) { RuntimeUndo.SetTransformParent(t, parent, "Move"); }

        public static string Text(TextAsset asset) { return asset.text; }
        public static byte[] Bytes(TextAsset asset) { return asset.bytes; }

        public static string CreateSprite(Texture2D texture, Rect rect, Vector4 border)
        {
            Sprite sprite = null;
            Vector2 centre = new Vector2 { x = 0.5f, y = 0.5f };
            string outcome = Outcome(() => sprite = Sprite.Create(texture, rect, centre, 100.0f, 0, SpriteMeshType.FullRect, border));
            if (outcome != "ok")
                return outcome;
            return sprite == null ? "null" : "id " + sprite.GetInstanceID();
        }
        public static string CreateSpriteWithPivot(Texture2D texture, Rect rect, Vector2 pivot)
        {
            return Outcome(() => Sprite.Create(texture, rect, pivot, 100.0f));
        }
        public static string CreateSpriteWithPixelsPerUnit(Texture2D texture, Rect rect, float pixelsPerUnit)
        {
            Sprite sprite = null;
            Vector2 centre = new Vector2 { x = 0.5f, y = 0.5f };
            string outcome = Outcome(() => sprite = Sprite.Create(texture, rect, centre, pixelsPerUnit, 0, SpriteMeshType.FullRect));
            if (outcome != "ok")
                return outcome;
            return sprite == null ? "null" : "id " + sprite.GetInstanceID();
        }
        public static Sprite CreateTightSprite(Texture2D texture, Rect rect)
        {
            return Sprite.Create(texture, rect, new Vector2 { x = 0.5f, y = 0.5f });
        }
        public static Rect SpriteRect(Sprite s) { return s.rect; }
        public static Bounds SpriteBounds(Sprite s) { return s.bounds; }
        public static float SpritePixelsPerUnit(Sprite s) { return s.pixelsPerUnit; }
        public static Texture2D SpriteTexture(Sprite s) { return s.texture; }
        public static Vector4 SpriteBorder(Sprite s) { return s.border; }
        public static Vector4 SpriteOuterUV(Sprite s) { return TovixEngine.Sprites.DataUtility.GetOuterUV(s); }
        public static Vector4 SpriteInnerUV(Sprite s) { return TovixEngine.Sprites.DataUtility.GetInnerUV(s); }
        public static Vector4 SpritePadding(Sprite s) { return TovixEngine.Sprites.DataUtility.GetPadding(s); }
        public static Vector2 SpriteMinSize(Sprite s) { return TovixEngine.Sprites.DataUtility.GetMinSize(s); }
        // Each packing property as its value or its exception, '|' between them.
        public static string SpritePacking(Sprite s)
        {
            string[] parts = {
                ValueOrOutcome(() => s.textureRect.m_XMin),
                ValueOrOutcome(() => s.textureRectOffset.x),
                ValueOrOutcome(() => s.packed),
                ValueOrOutcome(() => s.packingMode),
                ValueOrOutcome(() => (int)s.packingRotation),
            };
            return string.Join("|", parts);
        }
        public static string TouchSprite(Sprite s) { return Outcome(() => { Rect r = s.rect; }); }

        public static Sprite RendererSprite(SpriteRenderer r) { return r.sprite; }
        public static void SetRendererSprite(SpriteRenderer r, Sprite s) { r.sprite = s; }
        public static Color RendererColor(SpriteRenderer r) { return r.color; }
        public static void SetRendererColor(SpriteRenderer r, Color c) { r.color = c; }
    }
}

// A game's own class that shares its name with an engine component.
namespace BindingTests.Impostors
{
    public class Light : ScriptableObject
    {
    }
}
