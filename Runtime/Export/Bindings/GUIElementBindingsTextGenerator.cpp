// Internal calls of TovixEngine.TextGenerator: the engine's generator behind
// the script object's pointer field, one layout per Populate, and its
// vertices, characters and lines handed out as new arrays or into the
// script's own List<T>.
//
// The pointer field is exchanged atomically: Dispose_cpp runs on any thread
// (the finaliser's), so a Dispose followed by the finaliser, or two racing
// disposes, free the generator once; Init frees a generator it replaces.
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/Bindings/GUIElementBindingsParts.h"
#include "Runtime/Export/Bindings/ScriptingColorBytes.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/IMGUI/ScriptingTextGenerator.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Mono/NativeClassWrappers.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingMessages.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Scripting_Mono.h"

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// A script object owns one engine generator through a pointer field, and every call first loads
// that pointer or raises. Populate runs the layout and leaves its results inside the generator,
// where the getters read them until the next Populate. The counts and the array getters report
// nothing after a failed layout, while the list getters copy whatever the vectors hold. One pair
// of templates serves vertices, characters and lines, with a small struct naming the record type,
// its vector and its managed class.
static_assert(sizeof(UICharInfo) == 12 && sizeof(UILineInfo) == 8, "result records keep their script layout");

// The field is a plain pointer inside the managed object, and atomic_ref adds atomic access
// without changing its layout. While threads may race, each access has to go through such a
// reference, so use this function and not the slot itself. It does not test self; callers do that
// first.
std::atomic_ref<ScriptingTextGenerator*> GeneratorField(MonoObject* self)
{
    return std::atomic_ref<ScriptingTextGenerator*>(NativeRecordSlot<ScriptingTextGenerator>(self));
}

// A null script object and a disposed generator raise the same exception. The field is read once,
// so the pointer tested is the pointer returned. The load takes no ownership: the reference is
// good only until an Init or Dispose_cpp on the same object.
ScriptingTextGenerator& GeneratorOrRaise(MonoObject* self)
{
    ScriptingTextGenerator* generator = self != nullptr ? GeneratorField(self).load() : nullptr;
    if (generator == nullptr)
        Scripting::RaiseNullException("GetRef");
    return *generator;
}

void TextGenerator_CUSTOM_Init(MonoObject* self)
{
    TOVIX_BINDING_MAIN_THREAD("Init");
    if (self == nullptr)
        Scripting::RaiseNullException("GetRef");
    // The new generator is complete before the exchange, so the field goes from the old pointer to
    // the new one with no null in between. On the first Init the old value is null, and deleting
    // null does nothing.
    delete GeneratorField(self).exchange(new ScriptingTextGenerator());
}

// There is no main-thread check here, unlike the other calls, because the finaliser has to be able
// to come through.
void TextGenerator_CUSTOM_Dispose_cpp(MonoObject* self)
{
    if (self == nullptr)
        return;
    // The exchange hands the pointer to one caller alone; a later one receives null and its delete
    // does nothing.
    delete GeneratorField(self).exchange(nullptr);
}

// The result tells whether the layout succeeded, and the same state decides whether the counts and
// arrays below report anything. Script bools are compared with 0 to become real bools, and the
// loose extents and pivot floats are paired into vectors.
ScriptingBool TextGenerator_CUSTOM_INTERNAL_CALL_Populate_Internal_cpp(
    MonoObject* self, ICallString text, ReadOnlyScriptingObjectOfType<Font> font, const ColorRGBAf& color, int fontSize,
    float scaleFactor, float lineSpacing, int style, ScriptingBool richText, ScriptingBool resizeTextForBestFit, int minSize,
    int maxSize, int verticalWrapMode, int horizontalWrapMode, ScriptingBool updateBounds, int anchor, float extentsX, float extentsY,
    float pivotX, float pivotY, ScriptingBool generateOutOfBounds)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Populate_Internal_cpp");
    ScriptingTextGenerator& generator = GeneratorOrRaise(self);
    // The named string keeps the characters alive for the whole layout call, which gets only a
    // pointer to them. It is made after the generator is resolved, so a raise for a disposed
    // generator has no string to leave behind.
    const std::string utf8 = text.AsUTF8();
    generator.GetStringRenderInfo(utf8.c_str(), font.GetPtr(), ScriptingColorToBytes(color), fontSize, scaleFactor, lineSpacing, style, richText != 0,
                                  resizeTextForBestFit != 0, minSize, maxSize, verticalWrapMode, horizontalWrapMode, updateBounds != 0,
                                  anchor, Vector2f(extentsX, extentsY), Vector2f(pivotX, pivotY), false, generateOutOfBounds != 0);
    return generator.IsPopulated();
}

void TextGenerator_Get_Custom_PropRectExtents(MonoObject* self, Rectf& value)
{
    TOVIX_BINDING_MAIN_THREAD("get_rectExtents");
    const Vector2f extents = GeneratorOrRaise(self).GetRectExtents();
    // The extents become the size of a rectangle at the origin: 200 by 50 gives (0, 0, 200, 50).
    // This does not depend on IsPopulated, unlike the counts.
    value = Rectf(0, 0, extents.x, extents.y);
}

int TextGenerator_Get_Custom_PropVertexCount(MonoObject* self)
{
    TOVIX_BINDING_MAIN_THREAD("get_vertexCount");
    const ScriptingTextGenerator& generator = GeneratorOrRaise(self);
    // After a failed layout the answer is 0 even if the generator still holds records, which
    // agrees with the length of the array from GetVerticesArray.
    return generator.IsPopulated() ? generator.GetVertexCount() : 0;
}

int TextGenerator_Get_Custom_PropCharacterCount(MonoObject* self)
{
    TOVIX_BINDING_MAIN_THREAD("get_characterCount");
    const ScriptingTextGenerator& generator = GeneratorOrRaise(self);
    return generator.IsPopulated() ? int(generator.GetCharacters().size()) : 0;
}

int TextGenerator_Get_Custom_PropLineCount(MonoObject* self)
{
    TOVIX_BINDING_MAIN_THREAD("get_lineCount");
    const ScriptingTextGenerator& generator = GeneratorOrRaise(self);
    return generator.IsPopulated() ? int(generator.GetLines().size()) : 0;
}

int TextGenerator_Get_Custom_PropFontSizeUsedForBestFit(MonoObject* self)
{
    TOVIX_BINDING_MAIN_THREAD("get_fontSizeUsedForBestFit");
    return GeneratorOrRaise(self).GetFontSizeUsedForBestFit();
}

// The three kinds of result, each with its managed element class.
struct VertexResults
{
    // Record and Class must describe the same memory layout, because records are copied as raw
    // bytes into arrays of that class.
    typedef UI::UIVertex Record;
    static const std::vector<Record>& Of(const ScriptingTextGenerator& g) { return g.GetVertices(); }
    static MonoClass* Class() { return GetScriptingManager().GetCommonClasses().uiVertex; }
};
struct CharacterResults
{
    typedef UICharInfo Record;
    static const std::vector<Record>& Of(const ScriptingTextGenerator& g) { return g.GetCharacters(); }
    static MonoClass* Class() { return GetScriptingManager().GetCommonClasses().uiCharInfo; }
};
struct LineResults
{
    typedef UILineInfo Record;
    static const std::vector<Record>& Of(const ScriptingTextGenerator& g) { return g.GetLines(); }
    static MonoClass* Class() { return GetScriptingManager().GetCommonClasses().uiLineInfo; }
};

// Copies bytes without converting or telling the garbage collector, so a record type must be plain
// data with no managed references. The array must hold at least count elements. The size assertion
// above guards the layout: three UILineInfo records are 3 * 8 = 24 bytes.
template<class Results>
void CopyRecords(MonoArray* array, const typename Results::Record* records, size_t count)
{
    // An empty vector may give a null data pointer, which memcpy must not receive even for zero
    // bytes, and an empty array has no element 0 to address.
    if (count != 0)
        std::memcpy(scripting_array_element_ptr(array, 0, int(sizeof(typename Results::Record))), records,
                    count * sizeof(typename Results::Record));
}

// A new array of the records of the last successful population, empty after a failed one.
template<class Results>
MonoArray* ResultsArray(MonoObject* self)
{
    const ScriptingTextGenerator& generator = GeneratorOrRaise(self);
    const std::vector<typename Results::Record>& records = Results::Of(generator);
    // A failed layout still yields an array, of length 0 and not null, so scripts can loop over it
    // without a test.
    const size_t count = generator.IsPopulated() ? records.size() : 0;
    MonoArray* array = scripting_array_new(Results::Class(), int(sizeof(typename Results::Record)), count);
    CopyRecords<Results>(array, records.data(), count);
    return array;
}

// Fills the script's List<T> in place with every record the generator holds:
// the item array is replaced only when it is missing or too short (a longer
// one keeps its elements past the count), then the count is set and the
// version stepped so that enumerators in flight notice.
template<class Results>
void FillResultsList(MonoObject* self, MonoObject* list)
{
    if (list == nullptr)
        Scripting::RaiseArgumentException("The results list cannot be null");
    const ScriptingTextGenerator& generator = GeneratorOrRaise(self);
    ScriptingListLayout layout;
    // The field offsets are looked up from the list's own class. If no layout is found, the list
    // stays untouched and nothing is raised.
    if (!GetScriptingListLayout(scripting_object_get_class(list), layout))
        return;
    const std::vector<typename Results::Record>& records = Results::Of(generator);
    const size_t count = records.size();
    char* base = reinterpret_cast<char*>(list);
    MonoArray** itemsField = reinterpret_cast<MonoArray**>(base + layout.itemsOffset);
    MonoArray* items = *itemsField;
    // The null test comes first so that a missing array is never measured. For 6 records, an array
    // of 4 is replaced by one of exactly 6, while an array of 8 is kept and its last two elements
    // stay as they were.
    if (items == nullptr || scripting_array_length(items) < count)
    {
        items = scripting_array_new(Results::Class(), int(sizeof(typename Results::Record)), count);
        // The reference is stored through the runtime and not by plain assignment, because a
        // generational collector has to be told when an object starts to point at a newer one.
        scripting_object_set_field_reference(list, itemsField, reinterpret_cast<MonoObject*>(items));
    }
    // The records are in place before the count is raised, so the count never covers elements that
    // are not yet written.
    CopyRecords<Results>(items, records.data(), count);
    *reinterpret_cast<int*>(base + layout.sizeOffset) = int(count);
    *reinterpret_cast<int*>(base + layout.versionOffset) += 1;
}

// Reuses the script's list, so repeated calls allocate only when the item array must grow;
// GetVerticesArray allocates each time. The character and line pairs below work the same way.
void TextGenerator_CUSTOM_GetVerticesInternal(MonoObject* self, MonoObject* list)
{
    TOVIX_BINDING_MAIN_THREAD("GetVerticesInternal");
    FillResultsList<VertexResults>(self, list);
}

MonoArray* TextGenerator_CUSTOM_GetVerticesArray(MonoObject* self)
{
    TOVIX_BINDING_MAIN_THREAD("GetVerticesArray");
    return ResultsArray<VertexResults>(self);
}

void TextGenerator_CUSTOM_GetCharactersInternal(MonoObject* self, MonoObject* list)
{
    TOVIX_BINDING_MAIN_THREAD("GetCharactersInternal");
    FillResultsList<CharacterResults>(self, list);
}

MonoArray* TextGenerator_CUSTOM_GetCharactersArray(MonoObject* self)
{
    TOVIX_BINDING_MAIN_THREAD("GetCharactersArray");
    return ResultsArray<CharacterResults>(self);
}

void TextGenerator_CUSTOM_GetLinesInternal(MonoObject* self, MonoObject* list)
{
    TOVIX_BINDING_MAIN_THREAD("GetLinesInternal");
    FillResultsList<LineResults>(self, list);
}

MonoArray* TextGenerator_CUSTOM_GetLinesArray(MonoObject* self)
{
    TOVIX_BINDING_MAIN_THREAD("GetLinesArray");
    return ResultsArray<LineResults>(self);
}

// A row's function must have the parameters of the managed declaration. Populate's long list is
// the one to watch, since neighbouring ints, floats and bools can be swapped without a compile
// error.
#define TOVIX_TEXTGENERATOR_ICALLS(X)                                                                                      \
    X("TovixEngine.TextGenerator::Init", TextGenerator_CUSTOM_Init)                                                         \
    X("TovixEngine.TextGenerator::Dispose_cpp", TextGenerator_CUSTOM_Dispose_cpp)                                           \
    X("TovixEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp", TextGenerator_CUSTOM_INTERNAL_CALL_Populate_Internal_cpp) \
    X("TovixEngine.TextGenerator::get_rectExtents", TextGenerator_Get_Custom_PropRectExtents)                               \
    X("TovixEngine.TextGenerator::get_vertexCount", TextGenerator_Get_Custom_PropVertexCount)                               \
    X("TovixEngine.TextGenerator::GetVerticesInternal", TextGenerator_CUSTOM_GetVerticesInternal)                           \
    X("TovixEngine.TextGenerator::GetVerticesArray", TextGenerator_CUSTOM_GetVerticesArray)                                 \
    X("TovixEngine.TextGenerator::get_characterCount", TextGenerator_Get_Custom_PropCharacterCount)                         \
    X("TovixEngine.TextGenerator::GetCharactersInternal", TextGenerator_CUSTOM_GetCharactersInternal)                       \
    X("TovixEngine.TextGenerator::GetCharactersArray", TextGenerator_CUSTOM_GetCharactersArray)                             \
    X("TovixEngine.TextGenerator::get_lineCount", TextGenerator_Get_Custom_PropLineCount)                                   \
    X("TovixEngine.TextGenerator::GetLinesInternal", TextGenerator_CUSTOM_GetLinesInternal)                                 \
    X("TovixEngine.TextGenerator::GetLinesArray", TextGenerator_CUSTOM_GetLinesArray)                                       \
    X("TovixEngine.TextGenerator::get_fontSizeUsedForBestFit", TextGenerator_Get_Custom_PropFontSizeUsedForBestFit)

TOVIX_ICALL_TABLES(TextGeneratorGUIElementBindings, TOVIX_TEXTGENERATOR_ICALLS)
} // namespace

void RegisterTextGeneratorGUIElementBindings()
{
    RegisterTextGeneratorGUIElementBindingsTable();
}
