/*
 * Reads text, image and tooltip out of a managed content object's memory by field offset and turns
 * them into a native GUIContent. The two shared temporaries lend their own buffers to the native
 * strings, so they stop allocating once the buffers are large enough, but each conversion
 * overwrites the one before it in the same temporary. MonoGUIContentToNative makes owned copies
 * instead. The offset cache and the temporaries are statics without a lock, so conversions belong
 * on one thread.
 */
#include "Runtime/Export/MonoGUIContent.h"
#include "Runtime/Export/BindingSupport/ScriptingObjectOfType.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>
#include <vector>

namespace
{
struct ManagedFields
{
    MonoString* text = nullptr;
    MonoObject* image = nullptr;
    MonoString* tooltip = nullptr;
};

struct FieldOffsets
{
    MonoClass* klass = nullptr;
    // -1 marks a field the class does not have; ReadReference then gives null.
    int text = -1, image = -1, tooltip = -1;
};

int OffsetOf(MonoClass* klass, const char* name)
{
    MonoClassField* field = scripting_class_get_field_from_name(klass, name);
    return field != nullptr ? scripting_field_get_offset(field) : -1;
}

template<class T>
T* ReadReference(MonoObject* object, int offset)
{
    T* value = nullptr;
    if (offset >= 0)
        std::memcpy(&value, reinterpret_cast<const char*>(object) + offset, sizeof(value));
    return value;
}

// False, with a warning, for a null content.
bool ReadFields(MonoObject* content, ManagedFields& fields)
{
    if (content == nullptr)
    {
        WarningString("GUIContent is null. Use GUIContent.none.");
        return false;
    }
    static FieldOffsets offsets;
    MonoClass* klass = scripting_object_get_class(content);
    // The offsets of the last class seen are kept, so the lookups by name run again only when the
    // class changes.
    if (offsets.klass != klass)
    {
        offsets.klass = klass;
        offsets.text = OffsetOf(klass, "m_Text");
        offsets.image = OffsetOf(klass, "m_Image");
        offsets.tooltip = OffsetOf(klass, "m_Tooltip");
    }
    fields.text = ReadReference<MonoString>(content, offsets.text);
    fields.image = ReadReference<MonoObject>(content, offsets.image);
    fields.tooltip = ReadReference<MonoString>(content, offsets.tooltip);
    return true;
}

int ImageID(MonoObject* image) { return image != nullptr ? scripting_detail::WrapperInstanceID(image) : 0; }

// A content whose strings point into buffers it keeps and only ever grows.
struct TempContent
{
    GUIContent content;
    std::vector<uint16_t> text, tooltip;

    static void Fill(UTF16String& target, std::vector<uint16_t>& buffer, MonoString* source)
    {
        // The string borrows the buffer and must not free it. A null or empty source ends with
        // null text and length 0.
        target.owns = false;
        target.text = nullptr;
        target.length = 0;
        const int units = source != nullptr ? scripting_string_length(source) : 0;
        if (units <= 0)
            return;
        // After a 40-unit text a 10-unit one keeps the 40-unit buffer; length alone says how many
        // units count, and no terminator is written.
        if (buffer.size() < size_t(units))
            buffer.resize(size_t(units));
        std::memcpy(buffer.data(), scripting_string_chars(source), size_t(units) * 2);
        target.text = buffer.data();
        target.length = units;
    }

    GUIContent& Convert(MonoObject* managed)
    {
        ManagedFields fields;
        // On false the fields stay null, so both strings come out empty.
        const bool present = ReadFields(managed, fields);
        Fill(content.m_Text, text, fields.text);
        Fill(content.m_Tooltip, tooltip, fields.tooltip);
        content.m_Image = present ? ImageID(fields.image) : 0;
        return content;
    }
};

TempContent s_TempGUIContent;
TempContent s_TempPrefixLabelGUIContent;
} // namespace

GUIContent& MonoGUIContentToTempNative(MonoObject* content)
{
    return s_TempGUIContent.Convert(content);
}

GUIContent& MonoGUIContentToTempPrefixLabel(MonoObject* content)
{
    return s_TempPrefixLabelGUIContent.Convert(content);
}

void MonoGUIContentToNative(MonoObject* content, GUIContent& out)
{
    ManagedFields fields;
    const bool present = ReadFields(content, fields);
    out.m_Text.CopyString(UTF16String(fields.text));
    out.m_Tooltip.CopyString(UTF16String(fields.tooltip));
    out.m_Image = present ? ImageID(fields.image) : 0;
}
