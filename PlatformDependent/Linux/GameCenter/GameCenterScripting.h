#pragma once
// What the game-service back end calls on the script side: static methods of
// the managed "GameCenterPlatform" class (namespace
// "TovixEngine.SocialPlatforms.GameCenter") and the blank user image. The
// script runtime installs the bridge; until then every call is dropped.
// Called on the main thread only: this platform has no game service whose
// threads would call in.

struct _MonoObject;
typedef _MonoObject* ScriptingObjectPtr;

namespace GameCenter
{
// The argument value that calls a method without its int parameter.
const int kNoArgument = -1000;

class GameCenterScripting
{
public:
    virtual ~GameCenterScripting() {}
    // value kNoArgument calls the method without arguments.
    virtual void CallStaticMethod(const char* method, int value) = 0;
    // Calls the method with a managed array of `count` records of the named
    // type ("GcAchievementData", "GcScoreData", ...).
    virtual void CallStaticMethodWithArray(const char* method, const char* recordType, int count) = 0;
    // A 76 × 76 texture of format 5 ("ARGB 32 bit") without mip maps, wrapped
    // for scripts.
    virtual ScriptingObjectPtr CreateBlankUserImage() = 0;
};

// Null drops every call. Not owned.
void SetGameCenterScripting(GameCenterScripting* scripting);
GameCenterScripting* GetGameCenterScripting();
} // namespace GameCenter
