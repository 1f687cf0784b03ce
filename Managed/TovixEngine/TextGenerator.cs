using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace TovixEngine
{
    public enum VerticalWrapMode { Truncate = 0, Overflow = 1 }
    public enum HorizontalWrapMode { Wrap = 0, Overflow = 1 }

    // How a TextGenerator lays its text out.
    public struct TextGenerationSettings
    {
        public Font font;
        public Color color;
        public int fontSize;
        public float lineSpacing;
        public bool richText;
        public float scaleFactor;
        public FontStyle fontStyle;
        public TextAnchor textAnchor;
        public bool resizeTextForBestFit;
        public int resizeTextMinSize;
        public int resizeTextMaxSize;
        public bool updateBounds;
        public VerticalWrapMode verticalOverflow;
        public HorizontalWrapMode horizontalOverflow;
        public Vector2 generationExtents;
        public Vector2 pivot;
        public bool generateOutOfBounds;
    }

    // Lays text out into vertices, characters and lines that stay readable
    // until the next Populate. m_Ptr owns the engine's generator from the
    // constructor until Dispose or the finalizer, whichever comes first.
    public sealed partial class TextGenerator : IDisposable
    {
        public TextGenerator() { Init(); }
        ~TextGenerator() { Dispose_cpp(); }
        public void Dispose() { Dispose_cpp(); }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Dispose_cpp();

        // False when nothing could be laid out (no font); the lists of the
        // last successful call stay readable through GetVertices and its kin.
        public bool Populate(string str, TextGenerationSettings settings)
        {
            Color color = settings.color;
            return INTERNAL_CALL_Populate_Internal_cpp(this, str, settings.font, ref color, settings.fontSize, settings.scaleFactor,
                                                       settings.lineSpacing, settings.fontStyle, settings.richText,
                                                       settings.resizeTextForBestFit, settings.resizeTextMinSize,
                                                       settings.resizeTextMaxSize, settings.verticalOverflow, settings.horizontalOverflow,
                                                       settings.updateBounds, settings.textAnchor, settings.generationExtents.x,
                                                       settings.generationExtents.y, settings.pivot.x, settings.pivot.y,
                                                       settings.generateOutOfBounds);
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_Populate_Internal_cpp(TextGenerator self, string str, Font font, ref Color color, int fontSize,
                                                               float scaleFactor, float lineSpacing, FontStyle style, bool richText,
                                                               bool resizeTextForBestFit, int resizeTextMinSize, int resizeTextMaxSize,
                                                               VerticalWrapMode verticalOverFlow, HorizontalWrapMode horizontalOverflow,
                                                               bool updateBounds, TextAnchor anchor, float extentsX, float extentsY,
                                                               float pivotX, float pivotY, bool generateOutOfBounds);

        public Rect rectExtents { get { Rect value; get_rectExtents(out value); return value; } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void get_rectExtents(out Rect value);
        public extern int vertexCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int characterCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int lineCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int fontSizeUsedForBestFit { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // The lists are filled in place: their item array is replaced only
        // when too short.
        public void GetVertices(List<UIVertex> vertices) { GetVerticesInternal(vertices); }
        public void GetCharacters(List<UICharInfo> characters) { GetCharactersInternal(characters); }
        public void GetLines(List<UILineInfo> lines) { GetLinesInternal(lines); }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void GetVerticesInternal(object vertices);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void GetCharactersInternal(object characters);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void GetLinesInternal(object lines);

        [MethodImpl(MethodImplOptions.InternalCall)] public extern UIVertex[] GetVerticesArray();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern UICharInfo[] GetCharactersArray();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern UILineInfo[] GetLinesArray();
    }
}
