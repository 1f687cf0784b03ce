// Scripts of the font, text and sprite binding tests: each probe uses the
// bindings as a game script does and reports what happened as text, with
// exceptions written as "<type>: <message>".
using System;
using System.Collections.Generic;
using System.Globalization;
using System.Reflection;
using System.Runtime.InteropServices;
using System.Threading;
using TovixEngine;
using Object = TovixEngine.Object;

namespace BindingTests
{
    public static partial class Probe
    {
        static string Num(float value) { return value.ToString("R", CultureInfo.InvariantCulture); }

        static string Attempt(Action action)
        {
            try
            {
                action();
                return "ok";
            }
            catch (Exception e)
            {
                return e.GetType().FullName + ": " + e.Message;
            }
        }

        static Color MakeColor(float r, float g, float b, float a)
        {
            Color c = new Color();
            c.r = r;
            c.g = g;
            c.b = b;
            c.a = a;
            return c;
        }

        // ---- GUIText

        public static Color SetTextColor(GUIText text, float r, float g, float b, float a)
        {
            text.color = MakeColor(r, g, b, a);
            return text.color;
        }

        // alignment and anchor as the script reads them back after storing the value.
        public static string TextAlignmentAndAnchor(GUIText text, int value)
        {
            text.alignment = (TextAlignment)value;
            text.anchor = (TextAnchor)value;
            return (int)text.alignment + "," + (int)text.anchor;
        }

        public static Material TextMaterial(GUIText text) { return text.material; }
        public static Font TextFont(GUIText text) { return text.font; }
        public static void SetTextFont(GUIText text, Font font) { text.font = font; }

        public static bool ElementHitAt(GUIElement element, float x, float y)
        {
            Vector3 point = new Vector3();
            point.x = x;
            point.y = y;
            point.z = -5;
            return element.HitTest(point);
        }

        // ---- Font

        public static Font NewFont(string name) { return name == null ? new Font() : new Font(name); }

        public static string FontSummary(Font font)
        {
            return font.name + "|" + font.dynamic + "|" + font.fontSize + "|" + font.characterInfo.Length + "|" + font.fontNames.Length;
        }

        static CharacterInfo MakeInfo(int index, float u, float width, int size, FontStyle style, bool flipped)
        {
            CharacterInfo info = new CharacterInfo();
            info.index = index;
            info.uv.m_XMin = u;
            info.uv.m_YMin = 0.5f;
            info.uv.m_Width = 0.125f;
            info.uv.m_Height = 0.25f;
            info.vert.m_XMin = 1;
            info.vert.m_YMin = -2;
            info.vert.m_Width = 7;
            info.vert.m_Height = -9;
            info.width = width;
            info.size = size;
            info.style = style;
            info.flipped = flipped;
            return info;
        }

        static string InfoText(CharacterInfo i)
        {
            return i.index + ":" + Num(i.uv.m_XMin) + "," + Num(i.uv.m_YMin) + "," + Num(i.uv.m_Width) + "," + Num(i.uv.m_Height) + ":" +
                   Num(i.vert.m_XMin) + "," + Num(i.vert.m_YMin) + "," + Num(i.vert.m_Width) + "," + Num(i.vert.m_Height) + ":" +
                   Num(i.width) + ":" + i.size + ":" + (int)i.style + ":" + i.flipped;
        }

        static string TableText(Font font)
        {
            CharacterInfo[] table = font.characterInfo;
            string[] parts = new string[table.Length];
            for (int i = 0; i < table.Length; ++i)
                parts[i] = InfoText(table[i]);
            return "[" + string.Join(" ", parts) + "]";
        }

        // A table of 'A' at the given advance and a second record whose quad is `height` tall:
        // "outcome|table read back".
        public static string SetCharacterRecords(Font font, float width, float height)
        {
            CharacterInfo tall = MakeInfo(66, 0.5f, 9, 0, FontStyle.Normal, false);
            tall.vert.m_Height = height;
            string outcome = Attempt(() => font.characterInfo = new CharacterInfo[] { MakeInfo(65, 0.25f, width, 0, FontStyle.Normal, false), tall });
            return outcome + "|" + TableText(font);
        }

        // Two entries (one flipped, one at a size and style of its own), then an empty table.
        public static string CharacterTableRoundTrip(Font font)
        {
            font.characterInfo = new CharacterInfo[] { MakeInfo(65, 0.25f, 8, 0, FontStyle.Normal, true),
                                                       MakeInfo(66, 0.5f, 9.5f, 14, FontStyle.Italic, false) };
            string filled = TableText(font) + "|" + font.HasCharacter('A') + "," + font.HasCharacter('C');
            font.characterInfo = new CharacterInfo[0];
            string emptied = TableText(font) + "|" + font.HasCharacter('A');
            font.characterInfo = null;
            return filled + "|" + emptied + "|" + TableText(font);
        }

        // Through the binding itself, so that a record the script filled beforehand is seen.
        public static string CharacterInfoInPlace(Font font, char ch, int size, int style)
        {
            MethodInfo call = typeof(Font).GetMethod("GetCharacterInfo", BindingFlags.NonPublic | BindingFlags.Static);
            object[] arguments = { font, ch, MakeInfo(-7, 0.75f, 3, 99, FontStyle.Bold, true), size, (FontStyle)style };
            bool found = (bool)call.Invoke(null, arguments);
            return found + "|" + InfoText((CharacterInfo)arguments[2]);
        }

        public static string PublicCharacterInfo(Font font, char ch, int size, int style)
        {
            CharacterInfo info;
            bool found = font.GetCharacterInfo(ch, out info, size, (FontStyle)style);
            return found + "|" + InfoText(info);
        }

        public static CharacterInfo CharacterInfoRecord(Font font, char ch, int size, int style)
        {
            CharacterInfo info;
            font.GetCharacterInfo(ch, out info, size, (FontStyle)style);
            return info;
        }

        public static void RequestCharacters(Font font, string text, int size, int style)
        {
            font.RequestCharactersInTexture(text, size, (FontStyle)style);
        }

        // Font.textureRebuilt, heard by a counter; `throwing` makes a second
        // handler raise after it.
        static int s_Rebuilds;
        static Font s_Rebuilt;
        static void CountRebuild(Font font) { s_Rebuilds++; s_Rebuilt = font; }
        static void ThrowOnRebuild(Font font) { throw new InvalidOperationException("handler raised"); }
        public static void HearTextureRebuilds(bool on, bool throwing)
        {
            Font.textureRebuilt -= CountRebuild;
            Font.textureRebuilt -= ThrowOnRebuild;
            s_Rebuilds = 0;
            s_Rebuilt = null;
            if (on)
                Font.textureRebuilt += CountRebuild;
            if (on && throwing)
                Font.textureRebuilt += ThrowOnRebuild;
        }
        // The calls since the last take, and whether each came with `font`.
        public static string TakeTextureRebuilds(Font font)
        {
            string text = s_Rebuilds + (s_Rebuilds > 0 ? (object.ReferenceEquals(s_Rebuilt, font) ? " with the font" : " with another font") : "");
            s_Rebuilds = 0;
            return text;
        }

        public static string SetFontNames(Font font, bool nullArray)
        {
            string outcome = Attempt(() => font.fontNames = nullArray ? null : new string[] { "DejaVu Sans", null, "Other" });
            return outcome + "|" + string.Join(",", font.fontNames) + "|" + font.fontNames.Length;
        }

        public static bool FontNamesAreNewArrays(Font font) { return !object.ReferenceEquals(font.fontNames, font.fontNames); }

        public static Material FontMaterial(Font font) { return font.material; }
        public static void SetFontMaterial(Font font, Material material) { font.material = material; }
        public static string TouchFont(Font font) { return Attempt(() => { int size = font.fontSize; }); }

        // ---- TextGenerator

        public static TextGenerator NewGenerator() { return new TextGenerator(); }

        static TextGenerationSettings Settings(Font font)
        {
            TextGenerationSettings s = new TextGenerationSettings();
            s.font = font;
            s.color = MakeColor(1, 0.5f, 0, 1);
            s.fontSize = 16;
            s.lineSpacing = 1;
            s.scaleFactor = 1;
            s.richText = true;
            s.textAnchor = TextAnchor.UpperLeft;
            s.verticalOverflow = VerticalWrapMode.Overflow;
            s.horizontalOverflow = HorizontalWrapMode.Overflow;
            s.generationExtents.x = 200;
            s.generationExtents.y = 50;
            s.pivot.x = 0;
            s.pivot.y = 1;
            s.updateBounds = true;
            return s;
        }

        public static string Populate(TextGenerator generator, string text, Font font)
        {
            bool populated = generator.Populate(text, Settings(font));
            Rect r = generator.rectExtents;
            return populated + "|" + generator.vertexCount + "," + generator.characterCount + "," + generator.lineCount + "|" +
                   generator.GetVerticesArray().Length + "," + generator.GetCharactersArray().Length + "," + generator.GetLinesArray().Length +
                   "|" + generator.fontSizeUsedForBestFit + "|" + Num(r.m_XMin) + "," + Num(r.m_YMin) + "," + (r.m_Width > 0) + "," +
                   (r.m_Height > 0);
        }

        public static string FirstVertexColor(TextGenerator generator)
        {
            UIVertex[] vertices = generator.GetVerticesArray();
            if (vertices.Length == 0)
                return "none";
            Color32 c = vertices[0].color;
            return c.r + "," + c.g + "," + c.b + "," + c.a;
        }

        static int Version<T>(List<T> list)
        {
            return (int)typeof(List<T>).GetField("_version", BindingFlags.NonPublic | BindingFlags.Instance).GetValue(list);
        }
        static T[] Items<T>(List<T> list)
        {
            return (T[])typeof(List<T>).GetField("_items", BindingFlags.NonPublic | BindingFlags.Instance).GetValue(list);
        }

        // A list whose item array holds `capacity` marked elements, filled by the generator:
        // "count|version step|array kept|array length|mark past the count kept|records equal the array call's".
        public static string FillVertexList(TextGenerator generator, int capacity)
        {
            List<UIVertex> list = new List<UIVertex>(capacity);
            UIVertex marked = new UIVertex();
            marked.uv1.x = 42;
            for (int i = 0; i < capacity; ++i)
                list.Add(marked);
            UIVertex[] before = Items(list);
            int version = Version(list);
            generator.GetVertices(list);
            UIVertex[] after = Items(list);
            UIVertex[] array = generator.GetVerticesArray();
            bool same = true;
            for (int i = 0; i < list.Count && i < array.Length; ++i)
                same &= list[i].position.x == array[i].position.x && list[i].uv0.y == array[i].uv0.y;
            bool markKept = after.Length > list.Count ? after[list.Count].uv1.x == 42 : true;
            return list.Count + "|" + (Version(list) - version) + "|" + object.ReferenceEquals(before, after) + "|" + after.Length + "|" +
                   markKept + "|" + same;
        }

        public static string FillCharacterAndLineLists(TextGenerator generator)
        {
            List<UICharInfo> characters = new List<UICharInfo>();
            List<UILineInfo> lines = new List<UILineInfo>();
            generator.GetCharacters(characters);
            generator.GetLines(lines);
            string text = characters.Count + "," + lines.Count;
            if (characters.Count > 1)
                text += "|" + (characters[1].cursorPos.x > characters[0].cursorPos.x) + "," + (characters[0].charWidth > 0);
            if (lines.Count > 0)
                text += "|" + lines[0].startCharIdx + "," + (lines[0].height > 0);
            return text;
        }

        public static string NullResultLists(TextGenerator generator)
        {
            return Attempt(() => generator.GetVertices(null)) + "|" + Attempt(() => generator.GetCharacters(null)) + "|" +
                   Attempt(() => generator.GetLines(null));
        }

        static IntPtr PointerField(TextGenerator generator)
        {
            return (IntPtr)typeof(TextGenerator).GetField("m_Ptr", BindingFlags.NonPublic | BindingFlags.Instance).GetValue(generator);
        }

        // Dispose twice (as Dispose then the finaliser do), then use it.
        public static string DisposeTwice(TextGenerator generator)
        {
            generator.Dispose();
            bool cleared = PointerField(generator) == IntPtr.Zero;
            generator.Dispose();
            return cleared + "|" + Attempt(() => { int n = generator.vertexCount; }) + "|" +
                   Attempt(() => generator.GetVertices(new List<UIVertex>()));
        }

        // Init again on a live generator: a fresh one replaces it.
        public static string InitAgain(TextGenerator generator)
        {
            IntPtr before = PointerField(generator);
            typeof(TextGenerator).GetMethod("Init", BindingFlags.NonPublic | BindingFlags.Instance).Invoke(generator, null);
            IntPtr after = PointerField(generator);
            return (after != IntPtr.Zero) + "|" + (after != before) + "|" + generator.vertexCount;
        }

        public static void InitTimes(TextGenerator generator, int times)
        {
            MethodInfo init = typeof(TextGenerator).GetMethod("Init", BindingFlags.NonPublic | BindingFlags.Instance);
            for (int i = 0; i < times; ++i)
                init.Invoke(generator, null);
        }

        // Dispose on a worker thread is allowed; any other call there is refused.
        public static string FromWorkerThread(TextGenerator generator)
        {
            string read = null, disposed = null;
            Thread worker = new Thread(() => {
                read = Attempt(() => { int n = generator.vertexCount; });
                disposed = Attempt(() => generator.Dispose());
            });
            worker.Start();
            worker.Join();
            return read + "|" + disposed + "|" + (PointerField(generator) == IntPtr.Zero);
        }

        // ---- records

        public static string RecordSizes()
        {
            return Marshal.SizeOf(typeof(CharacterInfo)) + "," + Marshal.SizeOf(typeof(UIVertex)) + "," + Marshal.SizeOf(typeof(UICharInfo)) + "," +
                   Marshal.SizeOf(typeof(UILineInfo));
        }

        public static object BoxedRecord(int which)
        {
            switch (which)
            {
                case 0: return new CharacterInfo();
                case 1: return new UIVertex();
                case 2: return new UICharInfo();
                default: return new UILineInfo();
            }
        }

        // ---- TextMesh

        public static Color SetMeshColor(TextMesh mesh, float r, float g, float b, float a)
        {
            mesh.color = MakeColor(r, g, b, a);
            return mesh.color;
        }

        public static string MeshText(TextMesh mesh, string text)
        {
            mesh.text = text;
            return mesh.text;
        }

        public static Font MeshFont(TextMesh mesh) { return mesh.font; }
        public static void SetMeshFont(TextMesh mesh, Font font) { mesh.font = font; }

        // One float setting from a script: "outcome|value read back".
        public static string SetMeshSetting(TextMesh mesh, string which, float value)
        {
            string outcome = Attempt(() =>
            {
                switch (which)
                {
                    case "characterSize": mesh.characterSize = value; break;
                    case "lineSpacing": mesh.lineSpacing = value; break;
                    case "offsetZ": mesh.offsetZ = value; break;
                    default: mesh.tabSize = value; break;
                }
            });
            float now = which == "characterSize" ? mesh.characterSize
                        : which == "lineSpacing" ? mesh.lineSpacing
                        : which == "offsetZ" ? mesh.offsetZ : mesh.tabSize;
            return outcome + "|" + Num(now);
        }

        public static string MeshProperties(TextMesh mesh)
        {
            mesh.fontSize = 24;
            mesh.fontStyle = FontStyle.BoldAndItalic;
            mesh.offsetZ = -0.5f;
            mesh.alignment = (TextAlignment)65537;
            mesh.anchor = (TextAnchor)(-2);
            mesh.characterSize = 0.25f;
            mesh.lineSpacing = 1.5f;
            mesh.tabSize = 2;
            mesh.richText = false;
            return mesh.fontSize + "|" + mesh.fontStyle + "|" + Num(mesh.offsetZ) + "|" + (int)mesh.alignment + "|" + (int)mesh.anchor + "|" +
                   Num(mesh.characterSize) + "|" + Num(mesh.lineSpacing) + "|" + Num(mesh.tabSize) + "|" + mesh.richText;
        }

        // ---- Sprite

        public static string MakeSprite(Texture2D texture, Rect rect, int meshType, Vector4 border)
        {
            Sprite sprite = null;
            Vector2 centre = new Vector2();
            centre.x = 0.5f;
            centre.y = 0.5f;
            string outcome = Attempt(() => sprite = Sprite.Create(texture, rect, centre, 100.0f, 0, (SpriteMeshType)meshType, border));
            if (outcome != "ok")
                return outcome;
            return sprite == null ? "null" : "id " + sprite.GetInstanceID();
        }

        public static string SpritePackingMode(Sprite sprite) { return Attempt(() => { SpritePackingMode mode = sprite.packingMode; }); }
        public static string SpriteMinimum(Sprite sprite)
        {
            Vector2 size = TovixEngine.Sprites.DataUtility.GetMinSize(sprite);
            return Num(size.x) + "," + Num(size.y);
        }
        public static void ShowSprite(SpriteRenderer renderer, Sprite sprite) { renderer.sprite = sprite; }
    }
}
