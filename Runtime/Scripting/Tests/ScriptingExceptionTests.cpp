/*
 * Makes script methods throw or log and checks what comes back to native code: the text a script
 * catches, the file and line read from a stack trace, and the resulting log entries. The tests
 * that need a live exception call Fails with logException off and an exception pointer, then hand
 * the object to the trace or logging function being checked. The log-callback test collects its
 * entries in gLogged through CollectLog and takes its hooks out again before it looks at them.
 */
#include <gtest/gtest.h>
#include <mono/metadata/object.h>
#include <string>
#include <vector>
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Scripting/Tests/ScriptingTestRuntime.h"
#include "Runtime/Mono/MonoManager.h"
#include "Tests/Support/LogMessageCapture.h"

namespace
{
// The script's return value is cast to MonoString without a type check, so method has to name a
// Calls method that takes one string and returns a string.
std::string CallCatching(const char* method, const std::string& message)
{
    ScriptingInvocation invocation(GetTestClass("Calls"), method);
    invocation.arguments.AddString(message);
    return MonoStringToCpp(reinterpret_cast<MonoString*>(invocation.Invoke()));
}

TEST(ScriptingRaise, ReachesTheScriptAsACatchableException)
{
    EXPECT_EQ("bad value", CallCatching("CatchArgument", "bad value"));
    // The expected text matches RaiseEngineICall in the test main, which formats 7 and ignores its
    // string argument, so an empty message is enough.
    EXPECT_EQ("TovixEngine.TovixException:engine says 7", CallCatching("CatchEngine", ""));
    // Longer messages are cut to the raise buffer, terminator included.
    EXPECT_EQ(std::string(5119, 'x'), CallCatching("CatchArgument", std::string(6000, 'x')));
}

TEST(ScriptingStackTrace, LineAndPathOfTheFirstFrame)
{
    struct Case { const char* trace; const char* path; int line; bool found; };
    const Case cases[] = {
        {"Player:Update() (at Assets/Scripts/Player.cs:42)\n", "Assets/Scripts/Player.cs", 42, true},
        {"Player:Update() (at Assets\\Scripts\\Enemy.cs:7)\nX:Y() (at Other.cs:3)\n", "Assets/Scripts/Enemy.cs", 7, true},
        {"Player:Update()\n", "", -1, false},
        {"Broken (at no colon", "", -1, false},
    };
    for (const Case& c : cases)
    {
        int line = -1;
        std::string path;
        size_t position = 0;
        EXPECT_EQ(c.found, ExtractLineAndPath(c.trace, position, line, path)) << c.trace;
        // Both outputs are reset so that values left by ExtractLineAndPath can't pass for results
        // of ExceptionToLineAndPath; -1 and an empty path are also what the rows without a
        // location expect.
        line = -1;
        path.clear();
        ExceptionToLineAndPath(c.trace, line, path);
        EXPECT_EQ(c.path, path) << c.trace;
        EXPECT_EQ(c.line, line) << c.trace;
    }
}

TEST(ScriptingStackTrace, ThrownExceptionNamesTheScriptFileAndLine)
{
    ScriptingInvocation invocation(GetTestClass("Player"), "Fails");
    invocation.logException = false;
    MonoException* exception = nullptr;
    invocation.Invoke(&exception);
    ASSERT_NE(nullptr, exception);
    StackTraceInfo info;
    scripting_stack_trace_info_for(exception, info);
    EXPECT_EQ("InvalidOperationException: player crashed 1", info.message);
    EXPECT_EQ("Assets/Scripts/Player.cs", info.file);
    EXPECT_EQ(42, info.line);
    EXPECT_NE(std::string::npos, info.rawTrace.find("ScriptingTests.Player:Crash() (at Assets/Scripts/Player.cs:42)"))
        << info.rawTrace;
    EXPECT_NE(std::string::npos, SimpleGetExceptionString(exception).find("player crashed"));
}

TEST(ScriptingStackTrace, LogExceptionPutsThePrefixFirst)
{
    ScriptingInvocation invocation(GetTestClass("Player"), "Fails");
    invocation.logException = false;
    MonoException* exception = nullptr;
    invocation.Invoke(&exception);
    // Capturing starts after the call, so the count of one covers LogException alone.
    LogMessageCapture log;
    Scripting::LogException(exception, 0, "While updating: ");
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ(0u, log.Last().find("While updating: InvalidOperationException: player crashed"));
    EXPECT_EQ(1u, log.MessagesOfType(kLogTypeException).size());
}

struct LoggedEntry
{
    std::string message;
    std::string trace;
};
// The log callback has no user-data parameter, so its entries have to go to a variable at
// namespace scope.
std::vector<LoggedEntry> gLogged;

void CollectLog(const std::string& condition, const std::string& stackTrace, int)
{
    gLogged.push_back(LoggedEntry{condition, stackTrace});
}

TEST(ScriptingStackTrace, LogMessagesFromScriptsGetTheScriptTrace)
{
    gLogged.clear();
    RegisterLogPreprocessor(ExtractMonoStacktrace);
    RegisterLogCallback(CollectLog, true);
    ScriptingInvocation(GetTestClass("Calls"), "LogWhileRunning").Invoke();
    // Outside managed code nothing is added.
    LogString("from the engine");
    // Both hooks come out before the checks: a failing ASSERT_EQ returns from the test at once and
    // would leave them registered for the tests that follow.
    RegisterLogCallback(nullptr, false);
    RegisterLogPreprocessor(nullptr);

    ASSERT_EQ(2u, gLogged.size());
    EXPECT_EQ("from a script", gLogged[0].message);
    EXPECT_NE(std::string::npos, gLogged[0].trace.find("ScriptingTests.Calls:LogWhileRunning()")) << gLogged[0].trace;
    // This frame comes from the file name and line number that LogFromEngineICall passes to
    // DebugStringToFile.
    EXPECT_NE(std::string::npos, gLogged[0].trace.find("[Engine.cpp line 10]")) << gLogged[0].trace;
    EXPECT_EQ("", gLogged[1].trace);
}
} // namespace
