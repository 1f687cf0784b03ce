// A download's "call me when done": a delayed call that polls the download
// every update and calls back once it is done. Here, beside the delayed
// calls, since the download library lies below the object model.
#include "Runtime/Export/WWW/WWW.h"
#include "Runtime/GameCode/DelayedCallUtility.h"

namespace
{
struct WWWDelayCall
{
    WWW* download; // one reference held
    WWW::DoneFunction* callback;
    Object* object;
    void* userData;
    WWW::CleanupFunction* cleanup;

    static bool MatchForCancel(void* callbackUserData, void* cancelUserData)
    {
        return callbackUserData == cancelUserData;
    }

    static void Callback(Object* object, void* userData)
    {
        WWWDelayCall& record = *static_cast<WWWDelayCall*>(userData);
        if (!record.download->IsDone())
            return;
        // The callback may destroy the object and, with it, this record.
        const PPtr<Object> target(object != nullptr ? object->GetInstanceID() : 0);
        record.callback(record.object, record.userData);
        GetDelayedCallManager().CancelCallDelayed(target, &WWWDelayCall::Callback, &WWWDelayCall::MatchForCancel,
                                                  userData);
    }

    static void Cleanup(void* userData)
    {
        WWWDelayCall* record = static_cast<WWWDelayCall*>(userData);
        record->download->Release();
        if (record->cleanup != nullptr)
            record->cleanup(record->userData);
        delete record;
    }
};
} // namespace

void WWW::CallWhenDone(DoneFunction* callback, Object* object, void* userData, CleanupFunction* cleanup)
{
    Retain();
    WWWDelayCall* record = new WWWDelayCall{this, callback, object, userData, cleanup};
    CallDelayed(&WWWDelayCall::Callback, PPtr<Object>(object != nullptr ? object->GetInstanceID() : 0), 0.0f, record,
                -1.0f, &WWWDelayCall::Cleanup, kRunDynamicFrameRate | kWaitForNextFrame);
}
