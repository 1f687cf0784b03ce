#include "Runtime/Export/GameCenterScriptingBridge.h"

#include <atomic>
#include <cstring>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingScopedThreadAttach.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const int kUserImageSize = 76;

// The domain of the scripts, for threads that have none yet.
std::atomic<MonoDomain*> gScriptingDomain{nullptr};

const CommonScriptingClasses* Classes()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

// Writes one field of an unboxed record at the offset the runtime gives for it.
class RecordWriter
{
public:
    RecordWriter(MonoClass* klass, char* record) : m_Class(klass), m_Record(record) {}

    template<class T>
    void Set(const char* field, T value)
    {
        if (char* address = Address(field))
            std::memcpy(address, &value, sizeof(value));
    }
    void SetString(const char* field, const std::string& text)
    {
        if (char* address = Address(field))
            scripting_generic_store(address, reinterpret_cast<MonoObject*>(
                                                 scripting_string_new(text)));
    }

private:
    // Value-type field offsets count the object header the record lacks.
    char* Address(const char* name)
    {
        MonoClassField* field = mono_class_get_field_from_name(m_Class, name);
        if (field == nullptr)
            return nullptr;
        return m_Record + mono_field_get_offset(field) - int(sizeof(MonoObject));
    }

    MonoClass* m_Class;
    char* m_Record;
};

template<class Record, class Fill>
MonoArray* NewRecordArray(MonoClass* klass, const std::vector<Record>& records, Fill fill)
{
    if (klass == nullptr)
        return nullptr;
    const int size = mono_class_value_size(klass, nullptr);
    MonoArray* array = scripting_array_new(klass, size, records.size());
    for (size_t i = 0; i < records.size(); ++i)
    {
        RecordWriter writer(klass, static_cast<char*>(scripting_array_element_ptr(array, int(i), size)));
        fill(writer, records[i]);
    }
    return array;
}

// Calls in from the game service's threads attach for the call; one that
// cannot attach (no domain yet, or the attach table is full) is dropped.
class Bridge : public GameCenter::GameCenterScripting
{
public:
    void CallStaticMethod(const char* method, int value) override
    {
        ScriptingScopedThreadAttach attach(ForeignThreadDomain());
        if (!CanCall(attach))
            return;
        if (value == GameCenter::kNoArgument)
            Call(method, nullptr);
        else
        {
            void* arguments[] = {&value};
            Call(method, arguments);
        }
    }

    void CallStaticMethodWithArray(const char* method, const char* recordType, int count) override
    {
        ScriptingScopedThreadAttach attach(ForeignThreadDomain());
        const CommonScriptingClasses* classes = Classes();
        if (!CanCall(attach) || classes == nullptr || count < 0)
            return;
        MonoClass* klass = std::strcmp(recordType, "GcScoreData") == 0         ? classes->gcScoreData
                           : std::strcmp(recordType, "GcAchievementData") == 0 ? classes->gcAchievementData
                           : std::strcmp(recordType, "GcAchievementDescriptionData") == 0
                               ? classes->gcAchievementDescriptionData
                               : std::strcmp(recordType, "GcUserProfileData") == 0 ? classes->gcUserProfileData
                                                                                   : nullptr;
        if (klass == nullptr)
            return;
        MonoArray* array = scripting_array_new(klass, mono_class_value_size(klass, nullptr), uintptr_t(count));
        void* arguments[] = {array};
        Call(method, arguments);
    }

    ScriptingObjectPtr CreateBlankUserImage() override
    {
        Texture2D* texture = static_cast<Texture2D*>(
            Object::Produce(ClassID(Texture2D), 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        texture->InitTexture(kUserImageSize, kUserImageSize, kTexFormatARGB32, 0, 1, 0);
        return Scripting::ScriptingWrapperFor(texture);
    }

private:
    static MonoDomain* ForeignThreadDomain()
    {
        return Thread::CurrentThreadIsMainThread() ? nullptr : gScriptingDomain.load();
    }
    static bool CanCall(const ScriptingScopedThreadAttach& attach)
    {
        return Thread::CurrentThreadIsMainThread() || attach.IsAttached();
    }

    void Call(const char* method, void** arguments)
    {
        const CommonScriptingClasses* classes = Classes();
        if (classes == nullptr || classes->gameCenterPlatform == nullptr)
            return;
        MonoException* exception = nullptr;
        CallStaticMonoMethod(classes->gameCenterPlatform, method, arguments, &exception);
        if (exception != nullptr)
            Scripting::LogException(exception, 0);
    }
};

Bridge gBridge;
} // namespace

MonoArray* NewGcScoreDataArray(const std::vector<GcScoreRecord>& scores)
{
    const CommonScriptingClasses* classes = Classes();
    return NewRecordArray(classes != nullptr ? classes->gcScoreData : nullptr, scores,
                          [](RecordWriter& writer, const GcScoreRecord& score) {
                              writer.SetString("m_Category", score.category);
                              writer.Set("m_ValueLow", int32_t(uint64_t(score.value) & 0xFFFFFFFFu));
                              writer.Set("m_ValueHigh", int32_t(uint64_t(score.value) >> 32));
                              writer.Set("m_Date", int32_t(score.date));
                              writer.SetString("m_FormattedValue", score.formattedValue);
                              writer.SetString("m_PlayerID", score.playerID);
                              writer.Set("m_Rank", int32_t(score.rank));
                          });
}

MonoArray* NewGcAchievementDataArray(const std::vector<GcAchievementRecord>& achievements)
{
    const CommonScriptingClasses* classes = Classes();
    return NewRecordArray(classes != nullptr ? classes->gcAchievementData : nullptr, achievements,
                          [](RecordWriter& writer, const GcAchievementRecord& achievement) {
                              writer.SetString("m_Identifier", achievement.identifier);
                              writer.Set("m_PercentCompleted", achievement.percentCompleted);
                              writer.Set("m_Completed", int32_t(achievement.completed ? 1 : 0));
                              writer.Set("m_Hidden", int32_t(achievement.hidden ? 1 : 0));
                              writer.Set("m_LastReportedDate", int32_t(achievement.lastReportedDate));
                          });
}

void RememberGameCenterScriptingDomain()
{
    gScriptingDomain.store(scripting_domain_get());
}

GameCenter::GameCenterScripting& GetGameCenterScriptingBridge()
{
    return gBridge;
}

void InstallGameCenterScriptingBridge()
{
    GameCenter::SetGameCenterScripting(&gBridge);
}
