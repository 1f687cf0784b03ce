// Each Data/<name>.shader parses to the tree and messages in Data/<name>.tree.
// TOVIX_UPDATE_GOLDEN=1 rewrites the .tree files from the current parser.

#include "External/tessaline/Library/ParserShader.h"
#include "External/tessaline/Library/PreParseShader.h"
#include "External/tessaline/Library/ShaderErrors.h"
#include "External/tessaline/Library/Tests/Parser/ParseTreeDump.h"
#include "External/tessaline/Library/Tests/TessalineFixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Tessaline;

namespace
{
// Binary mode keeps line endings as stored. A file that cannot be opened reads as empty, so a
// missing .tree file shows up as a mismatch.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Messages follow the tree, so a text that fails to parse still has a comparable result: "no
// tree", then its errors with their lines.
std::string DumpParse(const std::string& text)
{
    ShaderErrors errors;
    std::unique_ptr<ParserShader> shader(PreParseShader(text.data(), text.size(), kGfxRendererOpenGL, errors));
    std::string out = shader != nullptr ? DumpParseTree(*shader) : "no tree\n";
    for (const ShaderErrors::ShaderError& error : errors)
        out += std::string(error.warning ? "warning " : "error ") + std::to_string(error.line) + " " + error.message +
               "\n";
    return out;
}

class ParseTreeGoldenTest : public TessalineTest
{
};

TEST_F(ParseTreeGoldenTest, EveryTextParsesToItsGoldenTree)
{
    const std::filesystem::path folder(SHADER_PARSER_TEST_DATA);
    std::vector<std::filesystem::path> texts;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".shader")
            texts.push_back(entry.path());
    // Directory order is unspecified; sorting keeps the order of failures the same between runs.
    std::sort(texts.begin(), texts.end());
    // Guards against a wrong or nearly empty folder, where the loop would pass with little or
    // nothing compared.
    ASSERT_GE(texts.size(), 20u);

    const char* update = std::getenv("TOVIX_UPDATE_GOLDEN");
    for (const std::filesystem::path& text : texts)
    {
        const std::string dump = DumpParse(ReadFile(text));
        std::filesystem::path golden = text;
        golden.replace_extension(".tree");
        // Only a value starting with '1' rewrites; such a run compares nothing.
        if (update != nullptr && update[0] == '1')
        {
            std::ofstream(golden, std::ios::binary) << dump;
            continue;
        }
        // EXPECT rather than ASSERT, so one run lists each text that differs.
        EXPECT_EQ(ReadFile(golden), dump) << text.filename() << " (TOVIX_UPDATE_GOLDEN=1 rewrites it)";
    }
}
}
