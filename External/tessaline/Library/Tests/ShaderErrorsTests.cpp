/*
 * Pins down how ShaderErrors stores, sorts, clears and prints shader messages. The tests fill a
 * list through AddShaderError, either from loose arguments or from a full record built by
 * MakeError, then read it back by iterating, by counting or by capturing the log. Insertion order
 * is often the reverse of the expected order, so a list that merely appended would fail.
 */
#include "External/tessaline/Library/ShaderErrors.h"
#include "External/tessaline/Library/Tests/CaptureLog.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The defaults describe an entry that is not a program error and has platform -1, so a test spells
// out these two only when they matter to it.
ShaderErrors::ShaderError MakeError(const char* message, const char* details, const char* file, int line, bool warning,
                                    bool programError = false, int platform = -1)
{
    ShaderErrors::ShaderError e;
    e.message = message;
    e.messageDetails = details;
    e.file = file;
    e.platform = platform;
    e.line = line;
    e.warning = warning;
    e.programError = programError;
    return e;
}

// Reduces the list to its messages in iteration order, so a whole ordering can be checked with one
// vector comparison.
std::vector<std::string> Messages(const ShaderErrors& errors)
{
    std::vector<std::string> out;
    for (const ShaderErrors::ShaderError& e : errors)
        out.push_back(e.message);
    return out;
}
}

TEST(ShaderErrors, DuplicatesAreListedOnce)
{
    ShaderErrors errors;
    errors.AddShaderError("syntax error", 12, false, false);
    errors.AddShaderError("syntax error", 12, false, false);
    EXPECT_EQ(1u, errors.size());

    // Details and the program flag do not count: the first entry stays.
    errors.AddShaderError(MakeError("compile", "first details", "", 3, false));
    // Differs from the entry before it only in details and program flag, so it is dropped. The
    // count becomes 2: one "syntax error" and one "compile".
    errors.AddShaderError(MakeError("compile", "second details", "", 3, false, true));
    EXPECT_EQ(2u, errors.size());
    for (const ShaderErrors::ShaderError& e : errors)
        if (e.message == "compile")
        {
            EXPECT_EQ("first details", e.messageDetails);
            EXPECT_FALSE(e.programError);
        }
}

TEST(ShaderErrors, OrderedErrorsFirstThenFileLinePlatformMessage)
{
    ShaderErrors errors;
    errors.AddShaderError(MakeError("w", "", "", 1, true));
    errors.AddShaderError(MakeError("e-b-file", "", "b.shader", 1, false));
    errors.AddShaderError(MakeError("e-a-line9", "", "a.shader", 9, false));
    errors.AddShaderError(MakeError("e-a-line2-p1", "", "a.shader", 2, false, false, 1));
    errors.AddShaderError(MakeError("e-a-line2-p0-z", "", "a.shader", 2, false, false, 0));
    errors.AddShaderError(MakeError("e-a-line2-p0-a", "", "a.shader", 2, false, false, 0));
    errors.AddShaderError(MakeError("e-nofile", "", "", 50, false));
    const std::vector<std::string> expected = {"e-nofile", "e-a-line2-p0-a", "e-a-line2-p0-z", "e-a-line2-p1",
                                               "e-a-line9", "e-b-file", "w"};
    EXPECT_EQ(expected, Messages(errors));

    // Same text and line as error and warning: two entries, the error first.
    ShaderErrors pair;
    // The warning is added first, so finding the error at begin() shows sorting rather than
    // insertion order.
    pair.AddShaderError("same", 4, true, false);
    pair.AddShaderError("same", 4, false, false);
    ASSERT_EQ(2u, pair.size());
    EXPECT_FALSE(pair.begin()->warning);
}

TEST(ShaderErrors, ClearNonProgramErrorsKeepsCompileErrors)
{
    ShaderErrors errors;
    errors.AddShaderError("parse", 1, false, false);
    errors.AddShaderError("parse warning", 2, true, false);
    // Neither entry carries the program flag, so both the error and the warning go.
    errors.ClearNonProgramErrors();
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(errors.HasErrors());

    errors.AddShaderError("program warning", 2, true, true);
    // A list holding just a warning is not empty, yet does not count as having errors.
    EXPECT_FALSE(errors.HasErrors());
    errors.AddShaderError("program error", 3, false, true);
    errors.AddShaderError("parse", 1, false, false);
    // Removes "parse" alone. The program warning and program error remain, which gives the size of
    // 2, and the latter keeps HasErrors true.
    errors.ClearNonProgramErrors();
    EXPECT_EQ(2u, errors.size());
    EXPECT_TRUE(errors.HasErrors());
}

TEST(ShaderErrors, LogFormat)
{
    struct Case
    {
        ShaderErrors::ShaderError error;
        const char* text;
        const char* file;
    };
    const Case cases[] = {
        {MakeError("bad token", "", "", 0, false), "Shader error in 'My/Shader': bad token", "Assets/My.shader"},
        {MakeError("bad token", "", "", -1, true), "Shader warning in 'My/Shader': bad token", "Assets/My.shader"},
        {MakeError("bad token", "", "", 12, false), "Shader error in 'My/Shader': bad token at line 12", "Assets/My.shader"},
        {MakeError("undeclared", "", "a.shader", 7, false), "Shader error in 'My/Shader': undeclared at a.shader(7)", "a.shader"},
        {MakeError("undeclared", "", "a.shader", 0, false), "Shader error in 'My/Shader': undeclared", "Assets/My.shader"},
        {MakeError("compile", "0(3): error", "", 3, false), "Shader error in 'My/Shader': compile at line 3\n\n0(3): error", "Assets/My.shader"},
    };
    for (const Case& c : cases)
    {
        std::string text, file;
        FormatShaderErrorForLog(c.error, "My/Shader", "Assets/My.shader", text, file);
        EXPECT_EQ(c.text, text);
        EXPECT_EQ(c.file, file);
    }
}

TEST(ShaderErrors, LogErrorsWritesEveryEntryInOrder)
{
    // The warning goes in first on the same line number, so its later place in the log comes from
    // the sort.
    const std::string log = CaptureStdoutInChild([] {
        ShaderErrors errors;
        errors.AddShaderError("second", 5, true, false);
        errors.AddShaderError("first", 5, false, false);
        errors.LogErrors("S", "S.shader", nullptr, 0);
    });
    const size_t first = log.find("Shader error in 'S': first at line 5");
    const size_t second = log.find("Shader warning in 'S': second at line 5");
    // npos is the largest size_t, so without these checks a missing second message would still
    // satisfy the less-than test below.
    ASSERT_NE(std::string::npos, first);
    ASSERT_NE(std::string::npos, second);
    EXPECT_LT(first, second);
    EXPECT_NE(std::string::npos, log.find("Filename: S.shader Line: 5"));

    // An empty list must print nothing at all, not even a header.
    EXPECT_EQ("", CaptureStdoutInChild([] { ShaderErrors().LogErrors("S", "S.shader", nullptr, 0); }));
}
