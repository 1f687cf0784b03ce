// Recursive descent over the scanner's tokens with one token of look-ahead,
// fetched only when a decision needs it, so that the scanner's line at an
// error is the line after the offending token. No error recovery: the first
// syntax error ends the parse, and the caller destroys what was built.

#include "External/tessaline/Library/ShaderParserContext.h"

#include "External/tessaline/Library/FastPropertyName.h"
#include "External/tessaline/Library/PreParseShader.h"
#include "External/tessaline/Library/ShaderErrors.h"
#include "External/tessaline/Library/ShaderScanner.h"
#include "External/tessaline/Library/ShaderTags.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>

namespace Tessaline
{
// Must be set before yyparse, which returns 1 while it is null. The parse functions then write
// through it without checking again.
ParserShader* g_ParserCurrentShader = nullptr;
ShaderErrors* g_ParserCurrentErrors = nullptr;
GfxDeviceRenderer g_ParserCurrentRendererType = kGfxRendererOpenGL;
// Holds owning raw pointers: PushState allocates a copy of the top and PopState deletes it. The
// bottom entry must be there before yyparse starts, since the first PushState copies it. A parse
// that fails leaves the states it pushed here.
std::vector<ParserShaderState*> g_StateStack;
std::string g_LastParsedShaderName;
// The hand-over between ParseProgram, which fills a slot, and ParsePass, which empties the slots
// when a pass opens and moves their contents into the pass when it closes. ProgramSlot never gives
// slot 0.
std::unique_ptr<ParserProgram> g_CurrentPrograms[kParserShaderTypeCount];

void yyerror(const char* message)
{
    // Without an error list the message is dropped, but the parse still fails, because the result
    // is kept in the parser and not in the list.
    if (g_ParserCurrentErrors != nullptr)
        AddParseError(*g_ParserCurrentErrors, message, GetParserLine());
}

void ResetShaderParserState()
{
    // Swapping with an empty temporary gives the memory back, which clear() need not do.
    std::string().swap(g_LastParsedShaderName);
    // Drops the pointers without deleting the states, so whoever owns the remaining entries must
    // have deleted them before this call.
    std::vector<ParserShaderState*>().swap(g_StateStack);
    for (std::unique_ptr<ParserProgram>& program : g_CurrentPrograms)
        program.reset();
}

namespace
{
// Tells whether the sub-program being read is meant for another renderer. It outlives a parse, so
// ParseSubProgram sets it afresh at its start instead of relying on the last parse having
// finished.
bool s_IgnoreCurrentSubProgram = false;

std::string ToString(std::string_view text)
{
    return std::string(text.data(), text.size());
}

bool EqualsIgnoreCase(std::string_view text, const char* word)
{
    // Comparing the lengths first keeps text[i] in range; a view has no terminator to stop at.
    const size_t length = std::strlen(word);
    if (text.size() != length)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (ToLower(text[i]) != ToLower(word[i]))
            return false;
    return true;
}

int PropertyId(std::string_view text)
{
    FastPropertyName name;
    // Init takes a C string, and a view into the scanner's buffer need not end in a null, hence
    // the copy.
    name.Init(ToString(text).c_str());
    return name.index;
}

int ProgramSlot(std::string_view type)
{
    static const char* const kTypes[kParserShaderTypeCount] = {"", "vp", "fp", "gp", "hp", "dp"};
    // Starts at 1 so that an empty type string does not match the empty name of slot 0. "fp" gives
    // 2, and an unknown type gives -1.
    for (int slot = 1; slot < kParserShaderTypeCount; ++slot)
        if (type == kTypes[slot])
            return slot;
    return -1;
}

// What "BindChannels" accepts: generic attributes and "none" from any
// channel, else each channel only into its own kind of input.
bool IsValidChannelBinding(int source, int target)
{
    // The source comes from looking up a name. One outside the channel range is refused before the
    // target is looked at, so it cannot even be bound to "none".
    if (source < 0 || source >= kShaderChannelCount)
        return false;
    if (target == kVertexCompNone || (target >= kVertexCompAttrib0 && target < kVertexCompCount))
        return true;
    switch (source)
    {
        case kShaderChannelVertex: return target == kVertexCompVertex;
        case kShaderChannelNormal: return target == kVertexCompNormal;
        case kShaderChannelColor: return target == kVertexCompColor;
        // The remaining channels may go to any texture coordinate input, not just to the one with
        // their own number.
        default: return target >= kVertexCompTexCoord && target < kVertexCompAttrib0;
    }
}

bool IsStateStart(int kind)
{
    // Must list the same tokens as the switch in ParseState. A token missing here ends the state
    // list early, and one missing there is a syntax error. SetTexture is left out on purpose of
    // the grammar: it ends the states of a pass and starts its texture stages.
    switch (kind)
    {
        case kTokLOD:
        case kTokName:
        case kTokTags:
        case kTokBindChannels:
        case kTokMaterial:
        case kTokFog:
        case kTokStencil:
        case kTokColor:
        case kTokLighting:
        case kTokSeparateSpecular:
        case kTokAlphaToMask:
        case kTokZWrite:
        case kTokZTest:
        case kTokAlphaTest:
        case kTokCull:
        case kTokColorMask:
        case kTokColorMaterial:
        case kTokBlend:
        case kTokBlendOp:
        case kTokOffset:
        case kTokGpuProgramID:
        case kTokProgram:
            return true;
        default:
            return false;
    }
}

// Tags of one block: a later entry for a key replaces the earlier one; merged
// into the target, a key already there keeps its value.
void MergeTags(const ParserTagMap& block, ParserTagMap& target)
{
    // Inserting into a map leaves an existing key alone, which is what lets the target's value
    // win.
    for (const auto& tag : block)
        target.insert(tag);
}

// keywords::Create for the names of one parse. Variants list the same few
// names over and over, and the table lookup costs more than scanning them;
// the names are views into the scanner's buffer, which outlives the parse.
class KeywordCache
{
public:
    ShaderKeyword Create(std::string_view name)
    {
        // Length, last and middle character tell apart names like VARIANT_1, VARIANT_2.
        const size_t length = name.size();
        // VARIANT_1 has length 9, last character 49 and middle character 65: 279 + 343 + 65 = 687,
        // which is entry 47 of 128. VARIANT_2 gives 694, entry 54. The casts keep bytes above 127
        // from turning negative, and an empty name gets 0 because it has no last character to
        // read.
        size_t at = length == 0 ? 0 : length * 31 + uint8_t(name[length - 1]) * 7 + uint8_t(name[length / 2]);
        // Linear probing that visits an entry at most once. Entries are never removed, so the
        // first unused one proves that the name is not in the table and is also the place to put
        // it.
        for (int probe = 0; probe < kEntryCount; ++probe, ++at)
        {
            Entry& entry = m_Entries[at % kEntryCount];
            if (entry.used && entry.name == name)
                return entry.keyword;
            if (!entry.used)
            {
                entry.name = name;
                entry.keyword = keywords::Create(ToString(name));
                entry.used = true;
                return entry.keyword;
            }
        }
        return keywords::Create(ToString(name)); // more names than entries
    }

private:
    struct Entry
    {
        std::string_view name;
        ShaderKeyword keyword = 0;
        bool used = false;
    };
    // The table is part of the Parser object and so starts empty for each parse. It must not be
    // kept longer, as its names point into the scanner's buffer.
    static constexpr int kEntryCount = 128;
    Entry m_Entries[kEntryCount];
};

// The parse functions return false to stop, and by then m_Result holds the reason. Callers just
// pass false upwards and report nothing themselves. A function that returns false without going
// through SyntaxError must set m_Result itself, as ParseCategory does, or the failed parse would
// look like a success.
class Parser
{
public:
    int Run()
    {
        // The returned bool can be ignored because m_Result tells the same and also which kind of
        // failure it was.
        ParseShader();
        return m_Result;
    }

private:
    // Repeated calls give the same token until Consume. The reference is to m_Token, which the
    // next fetch overwrites, so anything needed from a token must be taken before the following
    // Peek.
    const ShaderToken& Peek()
    {
        if (!m_HaveToken)
        {
            yylex(m_Token);
            m_HaveToken = true;
        }
        return m_Token;
    }
    int PeekKind() { return Peek().kind; }
    void Consume() { m_HaveToken = false; }
    bool Accept(int kind)
    {
        // A token of another kind stays as the look-ahead, so several Accept calls in a row can
        // test alternatives on the same token.
        if (PeekKind() != kind)
            return false;
        Consume();
        return true;
    }
    // Returns false on a mismatch after reporting it, so that calls can be chained with && and
    // stop at the first one that fails.
    bool Expect(int kind) { return Accept(kind) || SyntaxError(); }
    bool ExpectValue(int kind, ShaderToken& out)
    {
        if (PeekKind() != kind)
            return SyntaxError();
        out = m_Token;
        Consume();
        return true;
    }
    bool ExpectNumber(float& out)
    {
        if (PeekKind() != kTokNumber)
            return SyntaxError();
        out = m_Token.number;
        Consume();
        return true;
    }
    bool ExpectInt(int& out)
    {
        float value = 0;
        if (!ExpectNumber(value))
            return false;
        // Numbers arrive as floats, so whole numbers are exact up to 16777216; 16777217 would be
        // read as 16777216. A value outside the range of int is clamped instead of overflowing in
        // the conversion.
        out = SaturatingFloatToInt(value);
        return true;
    }
    // The token's text stays in the scanner's buffer until the parse ends, so
    // a view of it may be kept that long.
    bool ExpectView(int kind, std::string_view& out)
    {
        if (PeekKind() != kind)
            return SyntaxError();
        out = m_Token.text;
        Consume();
        return true;
    }
    bool ExpectText(int kind, std::string& out)
    {
        // Copies the text for values that outlive the scanner's buffer. On a mismatch out keeps
        // its old contents.
        std::string_view text;
        if (!ExpectView(kind, text))
            return false;
        out.assign(text.data(), text.size());
        return true;
    }
    bool ExpectUpperCased(std::string& out)
    {
        if (!ExpectText(kTokString, out))
            return false;
        // Changes the letters a to z and leaves other bytes alone, whatever the locale: "Base_é 1"
        // becomes "BASE_é 1".
        for (char& c : out)
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
        return true;
    }
    // The int value of a token of that kind.
    bool ExpectIntValue(int kind, int& out)
    {
        if (PeekKind() != kind)
            return SyntaxError();
        out = m_Token.intValue;
        Consume();
        return true;
    }
    // The items of a block whose "{" has been read, up to its "}":
    // readItem(kind) reads each item, which starts with the token of that
    // kind, and returns false to end the parse.
    template <typename ReadItem>
    bool ParseBlockItems(ReadItem readItem)
    {
        // The closing brace is tested before an item is read, so an empty block is accepted.
        // readItem gets the first token still unconsumed and must consume it or return false,
        // otherwise the loop would see the same token for ever. The end of the input also reaches
        // readItem, which has to reject it.
        for (;;)
        {
            const int kind = PeekKind();
            if (kind == '}')
            {
                Consume();
                return true;
            }
            if (!readItem(kind))
                return false;
        }
    }
    template <typename ReadItem>
    bool ParseBlock(ReadItem readItem)
    {
        return Expect('{') && ParseBlockItems(readItem);
    }
    bool SyntaxError()
    {
        // The first failure is the one reported. Later calls while the parse unwinds add no
        // message and do not change the result, so a nesting failure stays 2.
        if (m_Result == 0)
        {
            yyerror("syntax error");
            m_Result = 1;
        }
        return false;
    }
    void ReportError(const std::string& message, int line)
    {
        // For mistakes in meaning, not in syntax: m_Result is left alone and the parse goes on.
        // yyparse can therefore return 0 while the list holds errors, and a caller has to look at
        // both.
        if (g_ParserCurrentErrors != nullptr)
            g_ParserCurrentErrors->AddShaderError(message, line, false, false);
    }
    ParserShaderState& Top() { return *g_StateStack.back(); }
    // Copying the top is how inner blocks inherit: a pass starts with what its sub-shader has set
    // so far, and what it changes is gone again after PopState. The states live on the heap, so a
    // reference from Top() survives growth of the vector but not the PopState of its entry.
    void PushState() { g_StateStack.push_back(new ParserShaderState(Top())); }
    void PopState()
    {
        delete g_StateStack.back();
        g_StateStack.pop_back();
    }

    // Values.
    bool ParseFloat(FloatVal& out) { return ParseConstantOrProperty(kTokNumber, out); }
    // A token of the kind (its int value) or a bracketed property name.
    bool ParseValueOf(int kind, FloatVal& out) { return ParseConstantOrProperty(kind, out); }
    // A number token gives its number, any other kind its int value.
    bool ParseConstantOrProperty(int kind, FloatVal& out)
    {
        const ShaderToken& token = Peek();
        if (token.kind == kind)
            out = FloatVal::Constant(kind == kTokNumber ? token.number : float(token.intValue));
        else if (token.kind == kTokBracketName)
            out = FloatVal::Property(PropertyId(token.text));
        else
            return SyntaxError();
        Consume();
        return true;
    }
    bool ParseValueOrOff(int kind, FloatVal& out)
    {
        // "Off" has a token of its own and would not match the given kind, so it is tested first
        // and stored as 0.
        if (Accept(kTokOff))
        {
            out = FloatVal::Constant(0);
            return true;
        }
        return ParseValueOf(kind, out);
    }
    bool ParseToggle(FloatVal& out)
    {
        if (Accept(kTokOn))
        {
            out = FloatVal::Constant(1);
            return true;
        }
        return ParseValueOrOff(kTokBracketName, out);
    }
    bool ParseSwitch(bool& out)
    {
        // The target is a plain bool and has no room for a property id, so a bracketed name is a
        // syntax error here.
        if (Accept(kTokOn))
            out = true;
        else if (Accept(kTokOff))
            out = false;
        else
            return SyntaxError();
        return true;
    }
    bool ParseColor(ParserVectorValue& out)
    {
        if (PeekKind() == kTokBracketName)
        {
            // A whole colour taken from one property. Starting from a fresh value clears
            // components that were inherited from an outer block.
            out = ParserVectorValue();
            out.vectorNameId = PropertyId(m_Token.text);
            Consume();
            return true;
        }
        // Built in a local and assigned at the end, so out does not change if the parse fails
        // half-way. Components may be mixed, as in (1, [_Green], 0), which gets w 1.
        ParserVectorValue value;
        if (!Expect('(') || !ParseFloat(value.x) || !Expect(',') || !ParseFloat(value.y) || !Expect(',') ||
            !ParseFloat(value.z))
            return false;
        if (Accept(','))
        {
            if (!ParseFloat(value.w))
                return false;
        }
        else
            value.w = FloatVal::Constant(1);
        if (!Expect(')'))
            return false;
        out = value;
        return true;
    }
    // Property defaults: three or four numbers, w 1 when three.
    bool ParseVector(float out[4])
    {
        if (!Expect('(') || !ExpectNumber(out[0]) || !Expect(',') || !ExpectNumber(out[1]) || !Expect(',') ||
            !ExpectNumber(out[2]))
            return false;
        out[3] = 1;
        // When there is no comma the && stops before ExpectNumber and w stays 1.
        if (Accept(',') && !ExpectNumber(out[3]))
            return false;
        return Expect(')');
    }

    // The shader and its blocks.
    bool ParseShader()
    {
        if (!Expect(kTokShader))
            return false;
        std::string name;
        if (!ExpectText(kTokString, name))
            return false;
        // Set before the body is read, so the name is known even when the rest of the shader does
        // not parse.
        g_LastParsedShaderName = name;
        g_ParserCurrentShader->name = name;
        // The properties can stand only here, ahead of the body. The end token makes any text
        // after the closing brace a syntax error.
        return Expect('{') && ParseProperties() && ParseBody() && Expect('}') && Expect(kTokEnd);
    }

    bool ParseProperties()
    {
        if (!Accept(kTokProperties))
            return true;
        return ParseBlock([&](int kind) {
            // An item begins with either a bracketed attribute or the property's name;
            // ParseProperty takes both from there.
            return kind == kTokBracketName || kind == kTokIdent ? ParseProperty() : SyntaxError();
        });
    }

    bool ParseProperty()
    {
        ParserProperty property;
        // Any number of attributes may precede the name. The two known ones become flags, whatever
        // their case, and the others are kept as text in the order written.
        while (PeekKind() == kTokBracketName)
        {
            if (EqualsIgnoreCase(m_Token.text, "HideInInspector"))
                property.flags |= ParserProperty::kHideInInspector;
            else if (EqualsIgnoreCase(m_Token.text, "PerRendererData"))
                property.flags |= ParserProperty::kPerRendererData;
            else
                property.attributes.push_back(ToString(m_Token.text));
            Consume();
        }
        if (!ExpectText(kTokIdent, property.name) || !Expect('(') || !ExpectText(kTokString, property.description) ||
            !Expect(','))
            return false;
        switch (PeekKind())
        {
            case kTokColor:
            case kTokVector:
                // Looking at the kind again is free, as the token is not consumed until the next
                // line.
                property.type = PeekKind() == kTokColor ? ParserProperty::kColor : ParserProperty::kVector;
                Consume();
                if (!Expect(')') || !Expect('=') || !ParseVector(property.defaultValue))
                    return false;
                break;
            case kTokFloat:
                Consume();
                if (!Expect(')') || !Expect('='))
                    return false;
                // The parenthesis after "=" decides the type: Float with = 2 is a float, Float
                // with = (1, 0, 0) is a vector (1, 0, 0, 1).
                if (PeekKind() == '(')
                {
                    // A float with a vector default is a vector.
                    property.type = ParserProperty::kVector;
                    if (!ParseVector(property.defaultValue))
                        return false;
                }
                else
                {
                    property.type = ParserProperty::kFloat;
                    if (!ExpectNumber(property.defaultValue[0]))
                        return false;
                }
                break;
            case kTokRange:
                Consume();
                property.type = ParserProperty::kRange;
                // The limits are read first but stored behind the default: Range(0, 10) = 3 gives
                // {3, 0, 10}. Of the two closing parentheses one ends the range and the other the
                // property's header.
                if (!Expect('(') || !ExpectNumber(property.defaultValue[1]) || !Expect(',') ||
                    !ExpectNumber(property.defaultValue[2]) || !Expect(')') || !Expect(')') || !Expect('=') ||
                    !ExpectNumber(property.defaultValue[0]))
                    return false;
                break;
            case kTokTexDimension:
                property.type = ParserProperty::kTexture;
                property.texture.dimension = m_Token.intValue;
                Consume();
                if (!Expect(')') || !Expect('=') || !ExpectText(kTokString, property.texture.defaultTexture))
                    return false;
                // The option block may be left out or empty. If there is no brace, the token
                // looked at is the start of the next property or the end of the block.
                if (Accept('{') && !ParseTextureOptions(property.texture))
                    return false;
                break;
            default:
                return SyntaxError();
        }
        // Reached after the whole declaration has been read, so the shader never holds a half-read
        // property.
        g_ParserCurrentShader->properties.push_back(std::move(property));
        return true;
    }

    bool ParseTextureOptions(ParserTextureProperty& texture)
    {
        return ParseBlockItems([&](int kind) {
            // The keyword is consumed first for all cases; the switch uses the kind passed in
            // because the look-ahead is gone by then.
            Consume();
            switch (kind)
            {
                case kTokTexDimension: // the declared dimension wins
                case kTokLightmapMode: return true;
                case kTokTexGen: return ExpectIntValue(kTokTexGenMode, texture.texGen);
                case kTokMatrix: return ExpectText(kTokBracketName, texture.matrixName);
                default: return SyntaxError();
            }
        });
    }

    bool ParseBody()
    {
        // Serves the shader and the categories inside it. A token that starts no block is not an
        // error here: it stays the look-ahead, and the caller's Expect('}') decides whether it is
        // allowed.
        for (;;)
        {
            bool ok = true;
            switch (PeekKind())
            {
                case kTokCategory: ok = ParseCategory(); break;
                case kTokSubShader: ok = ParseSubShader(); break;
                case kTokFallback: ok = ParseFallback(); break;
                case kTokDependency:
                {
                    Consume();
                    std::pair<std::string, std::string> dependency;
                    ok = ExpectText(kTokString, dependency.first) && Expect('=') &&
                         ExpectText(kTokString, dependency.second);
                    // Stored as a pair once both strings are there; several dependencies keep
                    // their order.
                    if (ok)
                        g_ParserCurrentShader->dependencies.push_back(std::move(dependency));
                    break;
                }
                case kTokCustomEditor:
                    Consume();
                    // A second custom editor replaces the first.
                    ok = ExpectText(kTokString, g_ParserCurrentShader->customEditor);
                    break;
                default:
                    return true;
            }
            if (!ok)
                return false;
        }
    }

    bool ParseFallback()
    {
        Consume();
        // "Off" is recorded in its own flag, which keeps it apart from a shader with no fallback
        // statement.
        if (Accept(kTokOff))
        {
            g_ParserCurrentShader->fallbackOff = true;
            return true;
        }
        if (!ExpectText(kTokString, g_ParserCurrentShader->fallbackName))
            return false;
        // A number after the name is accepted and dropped: Fallback "Name", 1 means the same as
        // Fallback "Name".
        float ignored = 0;
        return !Accept(',') || ExpectNumber(ignored);
    }

    bool ParseCategory()
    {
        Consume();
        if (!Expect('{'))
            return false;
        // Categories are the only blocks that nest without bound.
        if (m_Depth >= kMaxShaderBlockNesting)
        {
            yyerror("memory exhausted");
            // Set directly so that yyparse returns 2 instead of the 1 of a syntax error.
            m_Result = 2;
            return false;
        }
        ++m_Depth;
        PushState();
        // Required by ParseStateList but not used: a category without states is valid. Its states
        // must all come before its blocks, as the list is not read again after them.
        bool any = false;
        if (!ParseStateList(any) || !ParseBody() || !Expect('}'))
            return false;
        PopState();
        --m_Depth;
        return true;
    }

    bool ParseSubShader()
    {
        Consume();
        if (!Expect('{'))
            return false;
        // States between the passes change this copy. Passes read later start from the changed
        // copy, while those read before have their own and keep it.
        PushState();
        // Owned locally until complete, so a syntax error inside deletes the passes read so far.
        std::unique_ptr<ParserSubShader> subShader(new ParserSubShader());
        for (;;)
        {
            // Starts false in each round, so it tells of states since the last pass. "Cull Off
            // Pass {}" is fine, but "Pass {} Cull Off" followed by the closing brace is a syntax
            // error.
            bool statesSinceLastPass = false;
            if (!ParseStateList(statesSinceLastPass))
                return false;
            const int kind = PeekKind();
            if (kind == kTokPass || kind == kTokGrabPass || kind == kTokUsePass)
            {
                if (!ParsePass(subShader->passes))
                    return false;
                continue;
            }
            // At least one pass, and no state after the last one.
            if (kind != '}' || statesSinceLastPass || subShader->passes.empty())
                return SyntaxError();
            Consume();
            break;
        }
        // Read at the closing brace, so tags and LOD given between passes count for the whole
        // sub-shader. It must happen before PopState, which deletes the state they come from.
        subShader->tags = Top().tags;
        subShader->lod = Top().lod;
        g_ParserCurrentShader->subShaders.push_back(std::move(subShader));
        PopState();
        return true;
    }

    bool ParsePass(std::vector<std::unique_ptr<ParserBasePass>>& passes)
    {
        const int kind = PeekKind();
        Consume();
        // UsePass is the one kind without a block, so it is finished before the brace is asked
        // for.
        if (kind == kTokUsePass)
        {
            std::unique_ptr<ParserUsePass> pass(new ParserUsePass());
            if (!ExpectText(kTokString, pass->passName))
                return false;
            passes.push_back(std::move(pass));
            return true;
        }
        if (!Expect('{'))
            return false;
        // A grab pass takes no render states and keeps its tags and name itself, so it returns
        // before a state is pushed.
        if (kind == kTokGrabPass)
            return ParseGrabPassBody(passes);

        PushState();
        for (std::unique_ptr<ParserProgram>& program : g_CurrentPrograms)
            program.reset(); // a program given outside a pass is dropped
        bool any = false;
        if (!ParseStateList(any))
            return false;
        std::unique_ptr<ParserPass> pass(new ParserPass());
        // Texture stages come last in a pass: after the first one a state statement is no longer
        // accepted and fails at the closing brace.
        while (PeekKind() == kTokSetTexture)
            if (!ParseTextureStage(pass->textureStages))
                return false;
        if (!Expect('}'))
            return false;
        // Copied after the block has been read, so it holds the inherited states together with
        // those of the pass.
        pass->state = Top();
        for (int slot = 0; slot < kParserShaderTypeCount; ++slot)
            pass->programs[slot] = std::move(g_CurrentPrograms[slot]);
        passes.push_back(std::move(pass));
        PopState();
        return true;
    }

    bool ParseGrabPassBody(std::vector<std::unique_ptr<ParserBasePass>>& passes)
    {
        std::unique_ptr<ParserGrabPass> pass(new ParserGrabPass());
        // The items may come in any order or be missing, so "GrabPass {}" is valid. If several
        // texture names are given, the last one stays.
        const bool ok = ParseBlockItems([&](int kind) {
            if (kind == kTokString)
            {
                pass->textureName.assign(m_Token.text.data(), m_Token.text.size());
                Consume();
                return true;
            }
            Consume();
            if (kind == kTokTags)
                return ParseTags(pass->tags);
            if (kind == kTokName)
                return ExpectUpperCased(pass->name);
            return SyntaxError();
        });
        if (!ok)
            return false;
        passes.push_back(std::move(pass));
        return true;
    }

    bool ParseTags(ParserTagMap& target)
    {
        // Collected apart from the target because repeats inside the block follow another rule
        // than the merge. With A=1 A=2 in the block, 2 wins there; if the target already has A=0
        // from an outer block, the merge keeps 0.
        ParserTagMap block;
        const bool ok = ParseBlock([&](int kind) {
            if (kind != kTokIdent && kind != kTokString)
                return SyntaxError();
            const std::string key = ToString(m_Token.text);
            Consume();
            std::string value;
            // The value must be of the same token kind as the key: both quoted or both bare words,
            // not one of each.
            if (!Expect('=') || !ExpectText(kind, value))
                return false;
            const int keyId = GetShaderTagID(key);
            block[keyId] = GetShaderTagID(value);
            return true;
        });
        if (!ok)
            return false;
        MergeTags(block, target);
        return true;
    }

    // State statements.
    bool ParseStateList(bool& any)
    {
        while (IsStateStart(PeekKind()))
        {
            // Set to true and never cleared, so callers pass in a flag that is false.
            any = true;
            if (!ParseState())
                return false;
        }
        return true;
    }

    bool ParseState()
    {
        // Statements write straight into the innermost state, so a later one overrides both an
        // earlier one and what was inherited. Statements that fail may leave part of their values
        // behind, which is acceptable because the parse ends there.
        ParserShaderState& state = Top();
        const int kind = PeekKind();
        Consume();
        switch (kind)
        {
            case kTokLOD: return ExpectInt(state.lod);
            case kTokGpuProgramID: return ExpectInt(state.gpuProgramId);
            case kTokName: return ExpectUpperCased(state.name);
            case kTokTags: return ParseTags(state.tags);
            case kTokBindChannels: return ParseBindChannels(state.channels);
            case kTokMaterial: return ParseMaterial(state);
            case kTokFog: return ParseFog(state);
            case kTokStencil: return ParseStencil(state);
            case kTokColor: return ParseColor(state.color);
            case kTokLighting: return ParseSwitch(state.lighting);
            case kTokSeparateSpecular: return ParseSwitch(state.separateSpecular);
            case kTokAlphaToMask: return ParseToggle(state.alphaToMask);
            case kTokZWrite: return ParseToggle(state.zWrite);
            case kTokZTest:
                // "On" is no comparison function to the scanner, so it is handled here. It gives
                // the same value as AlphaTest On.
                if (Accept(kTokOn))
                {
                    state.zTest = FloatVal::Constant(4);
                    return true;
                }
                return ParseValueOrOff(kTokCompareFunc, state.zTest);
            case kTokAlphaTest:
                // "Off" takes no reference value and leaves the inherited one as it was; the other
                // forms must be followed by one.
                if (Accept(kTokOff))
                {
                    state.alphaTestFunc = FloatVal::Constant(0);
                    return true;
                }
                if (Accept(kTokOn))
                    state.alphaTestFunc = FloatVal::Constant(4);
                else if (!ParseValueOf(kTokCompareFunc, state.alphaTestFunc))
                    return false;
                return ParseFloat(state.alphaTestRef);
            case kTokCull: return ParseValueOrOff(kTokCullMode, state.cull);
            case kTokColorMask: return ParseValueOrOff(kTokColorMaskValue, state.colorMask);
            case kTokColorMaterial: return ExpectIntValue(kTokColorMaterialMode, state.colorMaterial);
            case kTokBlend:
                if (Accept(kTokOff))
                {
                    // All four factors are set, so separate alpha factors inherited from an outer
                    // block do not remain.
                    state.srcBlend = state.srcBlendAlpha = FloatVal::Constant(1);
                    state.dstBlend = state.dstBlendAlpha = FloatVal::Constant(0);
                    return true;
                }
                if (!ParseValueOf(kTokBlendFactor, state.srcBlend) || !ParseValueOf(kTokBlendFactor, state.dstBlend))
                    return false;
                if (!Accept(','))
                {
                    // "Blend A B" is stored as A B for colour and A B for alpha; "Blend A B, C D"
                    // gives alpha C D. The copy is needed because the inherited alpha factors may
                    // differ.
                    state.srcBlendAlpha = state.srcBlend;
                    state.dstBlendAlpha = state.dstBlend;
                    return true;
                }
                return ParseValueOf(kTokBlendFactor, state.srcBlendAlpha) &&
                       ParseValueOf(kTokBlendFactor, state.dstBlendAlpha);
            case kTokBlendOp:
                if (!ParseValueOf(kTokBlendOperation, state.blendOp))
                    return false;
                if (!Accept(','))
                {
                    // As with Blend, the alpha operation follows the colour one unless it is given
                    // after a comma.
                    state.blendOpAlpha = state.blendOp;
                    return true;
                }
                return ParseValueOf(kTokBlendOperation, state.blendOpAlpha);
            case kTokOffset:
                return ParseFloat(state.offsetFactor) && Expect(',') && ParseFloat(state.offsetUnits);
            // Stands among the states, but the result goes into g_CurrentPrograms and not into the
            // state, so programs are not inherited by inner blocks.
            case kTokProgram: return ParseProgram();
            default: return SyntaxError();
        }
    }

    bool ParseBindChannels(ParserBindChannels& channels)
    {
        if (!Expect('{'))
            return false;
        bool any = false;
        // Bindings are added to the channels inherited from the outer block. A block without a
        // single Bind is a syntax error.
        while (Accept(kTokBind))
        {
            any = true;
            ShaderToken name, channel;
            if (!ExpectValue(kTokString, name) || !Expect(',') || !ExpectValue(kTokChannel, channel))
                return false;
            const int source = GetShaderChannelFromName(name.text);
            const int target = channel.intValue;
            if (IsValidChannelBinding(source, target))
                channels.Bind(source, target);
            else
                ReportError(Format("Invalid channel binding (%d to %d)", source, target), 0);
        }
        return any ? Expect('}') : SyntaxError();
    }

    bool ParseMaterial(ParserShaderState& state)
    {
        // The items may come in any order, and those left out keep the values inherited from the
        // outer block.
        return ParseBlock([&](int kind) {
            Consume();
            switch (kind)
            {
                case kTokAmbient: return ParseColor(state.ambient);
                case kTokDiffuse: return ParseColor(state.diffuse);
                case kTokSpecular: return ParseColor(state.specular);
                case kTokEmission: return ParseColor(state.emission);
                case kTokShininess: return ParseFloat(state.shininess);
                default: return SyntaxError();
            }
        });
    }

    bool ParseFog(ParserShaderState& state)
    {
        return ParseBlock([&](int kind) {
            Consume();
            // Color and Range are the same tokens as elsewhere in the language; inside this block
            // they mean the fog colour and its start and end.
            switch (kind)
            {
                case kTokColor: return ParseColor(state.fogColor);
                case kTokMode: return ExpectIntValue(kTokFogMode, state.fogMode);
                case kTokDensity: return ParseFloat(state.fogDensity);
                case kTokRange: return ParseFloat(state.fogStart) && Expect(',') && ParseFloat(state.fogEnd);
                default: return SyntaxError();
            }
        });
    }

    bool ParseStencil(ParserShaderState& state)
    {
        // A row ties a keyword to the field it fills and to the token kind its constant has. A new
        // stencil keyword needs a row here and a token, but no further code.
        struct StencilField
        {
            int token;
            FloatVal ParserShaderState::*field;
            int valueKind; // kTokNumber: a float
        };
        static const StencilField kFields[] = {
            {kTokRef, &ParserShaderState::stencilRef, kTokNumber},
            {kTokReadMask, &ParserShaderState::stencilReadMask, kTokNumber},
            {kTokWriteMask, &ParserShaderState::stencilWriteMask, kTokNumber},
            {kTokComp, &ParserShaderState::stencilComp, kTokCompareFunc},
            {kTokCompFront, &ParserShaderState::stencilCompFront, kTokCompareFunc},
            {kTokCompBack, &ParserShaderState::stencilCompBack, kTokCompareFunc},
            {kTokStencilPass, &ParserShaderState::stencilPass, kTokStencilOp},
            {kTokFail, &ParserShaderState::stencilFail, kTokStencilOp},
            {kTokZFail, &ParserShaderState::stencilZFail, kTokStencilOp},
            {kTokPassFront, &ParserShaderState::stencilPassFront, kTokStencilOp},
            {kTokFailFront, &ParserShaderState::stencilFailFront, kTokStencilOp},
            {kTokZFailFront, &ParserShaderState::stencilZFailFront, kTokStencilOp},
            {kTokPassBack, &ParserShaderState::stencilPassBack, kTokStencilOp},
            {kTokFailBack, &ParserShaderState::stencilFailBack, kTokStencilOp},
            {kTokZFailBack, &ParserShaderState::stencilZFailBack, kTokStencilOp},
        };
        return ParseBlock([&](int kind) {
            for (const StencilField& entry : kFields)
                if (entry.token == kind)
                {
                    // Writes just the field of the row: "Comp" leaves the front and back
                    // comparisons alone.
                    Consume();
                    FloatVal& field = state.*entry.field;
                    return entry.valueKind == kTokNumber ? ParseFloat(field) : ParseValueOf(entry.valueKind, field);
                }
            return SyntaxError();
        });
    }

    // Fixed-function texture stages.
    bool ParseTextureStage(std::vector<ParserSetTexture>& stages)
    {
        Consume();
        std::string_view name;
        if (!ExpectView(kTokBracketName, name))
            return false;
        ParserSetTexture stage;
        stage.textureName = PropertyId(name);
        // "SetTexture [_MainTex]" without a block is a complete stage with default settings. The
        // stage is added after its block has been read, and the order of the stages is kept.
        if (Accept('{') && !ParseBlockItems([&](int kind) { return ParseStageItem(kind, stage); }))
            return false;
        stages.push_back(stage);
        return true;
    }

    bool ParseStageItem(int kind, ParserSetTexture& stage)
    {
        Consume();
        switch (kind)
        {
            case kTokConstantColor:
                stage.hasConstantColor = true;
                return ParseColor(stage.constantColor);
            case kTokCombine:
            {
                uint32_t color = 0;
                if (!ParseCombiner(color))
                    return false;
                // One combiner serves colour and alpha, unless a second one follows after a comma.
                stage.colorCombiner = stage.alphaCombiner = color;
                if (!Accept(','))
                    return true;
                uint32_t alpha = 0;
                const bool ok = ParseCombiner(alpha);
                // Both plain sources of the alpha combiner read alpha.
                stage.alphaCombiner = alpha | 0x00040004;
                return ok;
            }
            case kTokMatrix:
            {
                std::string_view matrix;
                if (!ExpectView(kTokBracketName, matrix))
                    return false;
                stage.matrixName = PropertyId(matrix);
                return true;
            }
            default: return SyntaxError();
        }
    }

    bool ParseCombinerSource(int& source)
    {
        if (PeekKind() == kTokCombinerSource)
        {
            source = m_Token.intValue;
            Consume();
            return true;
        }
        if (!Accept(kTokOne))
            return SyntaxError();
        ShaderToken token;
        if (!Expect('-') || !ExpectValue(kTokCombinerSource, token))
            return false;
        // "one - X" is stored as the number of X plus 8: source 2 becomes 10.
        source = token.intValue + 8;
        return true;
    }

    bool ParseCombiner(uint32_t& word)
    {
        // A lone source leaves the operation and the second source at 0.
        int first = 0, operation = 0, second = 0;
        if (!ParseCombinerSource(first))
            return false;
        switch (PeekKind())
        {
            case '*':
            {
                Consume();
                int factor = 0;
                if (!ParseCombinerSource(factor))
                    return false;
                // With a third source the factor moves into the operation byte, and the base value
                // tells the forms apart: 0xA0 for "a * b + c", 0xC0 for "a * b +- c", 0xE0 for "a
                // * b - c". The "+-" arrives as two tokens.
                if (Accept('+'))
                    operation = (Accept('-') ? 0xC0 : 0xA0) + factor;
                else if (Accept('-'))
                    operation = 0xE0 + factor;
                else
                {
                    // A plain product has just two sources, so the factor becomes the second one
                    // and the break skips reading a third.
                    operation = 1;
                    second = factor;
                    break;
                }
                if (!ParseCombinerSource(second))
                    return false;
                break;
            }
            case '+':
                Consume();
                operation = Accept('-') ? 3 : 2;
                if (!ParseCombinerSource(second))
                    return false;
                break;
            case '-':
            case kTokDot3:
            case kTokDot3rgba:
            {
                // Saved before Consume, since the operation is worked out from it afterwards.
                const int kind = PeekKind();
                Consume();
                operation = kind == '-' ? 4 : kind == kTokDot3 ? 6 : 7;
                if (!ParseCombinerSource(second))
                    return false;
                break;
            }
            case kTokLerp:
            {
                Consume();
                ShaderToken factor;
                // The factor must be a plain source; "one - X" is not accepted between these
                // parentheses.
                if (!Expect('(') || !ExpectValue(kTokCombinerSource, factor) || !Expect(')'))
                    return false;
                operation = 0x80 + factor.intValue;
                if (!ParseCombinerSource(second))
                    return false;
                break;
            }
            default:
                break;
        }
        int scale = 1;
        if (Accept(kTokDouble))
            scale = 2;
        else if (Accept(kTokQuad))
            scale = 4;
        // From the top byte down: scale, first source, operation, second source. With sources
        // numbered 1, 2 and 3, "1 * 2 + 3" gives 0x0101A203 and the same with "Double" gives
        // 0x0201A203; "1 * 2" alone gives 0x01010102.
        word = (uint32_t(scale) << 24) | (uint32_t(first) << 16) | (uint32_t(operation) << 8) | uint32_t(second);
        return true;
    }

    // GPU programs.
    bool ParseProgram()
    {
        std::string_view type;
        if (!ExpectView(kTokString, type))
            return false;
        std::unique_ptr<ParserProgram> program(new ParserProgram());
        const bool ok = ParseBlock([&](int kind) { return kind == kTokSubProgram ? ParseSubProgram(*program) : SyntaxError(); });
        if (!ok)
            return false;
        // The type is checked after the block has been read, so an unknown one is reported, its
        // program is dropped, and the parse goes on behind it.
        const int slot = ProgramSlot(type);
        if (slot < 0)
        {
            ReportError("Shader program had errors", GetParserLine());
            return true;
        }
        // A second program of the same type is reported as an error and still takes the place of
        // the first.
        if (g_CurrentPrograms[slot] != nullptr)
            ReportError(Format("Shader program of type '%s' already exists", ToString(type).c_str()), GetParserLine());
        g_CurrentPrograms[slot] = std::move(program);
        return true;
    }

    bool ParseSubProgram(ParserProgram& program)
    {
        Consume();
        // Cleared here too, as a syntax error inside an ignored sub-program leaves before the
        // reset at the end.
        s_IgnoreCurrentSubProgram = false;
        if (PeekKind() == kTokString)
        {
            const std::string platform = ToString(m_Token.text);
            Consume();
            if (!Expect('{'))
                return false;
            // Decided from the platform name and the current renderer. A sub-program that names no
            // platform is always kept.
            s_IgnoreCurrentSubProgram = ComputeIgnoreCurrentSubProgram(g_ParserCurrentRendererType, platform.c_str());
        }
        else if (!Expect('{'))
            return false;
        // An ignored sub-program is read all the same and changes nothing.
        std::unique_ptr<ParserSubProgram> subProgram(s_IgnoreCurrentSubProgram ? nullptr : new ParserSubProgram());
        if (!ParseBlockItems([&](int kind) { return ParseSubProgramItem(kind, subProgram.get()); }))
            return false;
        // Added after its closing brace, in the order of the text; for an ignored one the pointer
        // is null and nothing is added.
        if (subProgram != nullptr)
            program.subPrograms.push_back(std::move(subProgram));
        s_IgnoreCurrentSubProgram = false;
        return true;
    }

    // A vector or matrix parameter: NUMBER BRACKET_NAME, then a number that is
    // required, optional or absent.
    enum TrailingNumber
    {
        kNoNumber,
        kOptionalNumber,
        kRequiredNumber
    };
    bool ParseParameter(int& index, std::string_view& name, int& last, TrailingNumber trailing)
    {
        if (!ExpectInt(index) || !ExpectView(kTokBracketName, name))
            return false;
        // No item of a sub-program starts with a number, so a number here belongs to this
        // parameter. If it is absent, last is not touched and the caller's default remains.
        if (trailing == kRequiredNumber || (trailing == kOptionalNumber && PeekKind() == kTokNumber))
            return ExpectInt(last);
        return true;
    }

    // The items of an ignored sub-program (sub null) are read and dropped.
    bool ParseSubProgramItem(int kind, ParserSubProgram* sub)
    {
        // A bare string is the program text. It is taken before the common Consume below, as it
        // has no keyword in front; a second string replaces the first.
        if (kind == kTokString)
        {
            if (sub != nullptr)
                sub->source.assign(m_Token.text.data(), m_Token.text.size());
            Consume();
            return true;
        }
        Consume();
        int index = 0, last = 0;
        // A view costs no allocation, so the names in ignored sub-programs are read without being
        // copied.
        std::string_view name;
        switch (kind)
        {
            case kTokBind:
            {
                std::string_view channelName;
                int channel = 0;
                if (!ExpectView(kTokString, channelName) || !ExpectIntValue(kTokChannel, channel))
                    return false;
                const int source = GetShaderChannelFromName(channelName);
                // A name that is no channel binds nothing.
                if (sub != nullptr && source != kShaderChannelNone)
                    sub->channels.Bind(source, channel);
                return true;
            }
            case kTokFloat:
            case kTokScalarInt:
            case kTokScalarBool:
            case kTokScalarHalf:
            case kTokScalarShort:
            {
                // Scalars are stored as vectors with one component.
                if (!ParseParameter(index, name, last, kNoNumber))
                    return false;
                if (sub != nullptr)
                    sub->AddVectorParam(ToString(name), ScalarType(kind), index, 1);
                return true;
            }
            case kTokVector:
                // The default when no number follows: "Vector 3 [_Color]" has four components,
                // "Vector 3 [_Color] 2" has two.
                last = 4;
                if (!ParseParameter(index, name, last, kOptionalNumber))
                    return false;
                if (sub != nullptr)
                    sub->AddVectorParam(ToString(name), 0, index, last);
                return true;
            case kTokVectorInt:
            case kTokVectorBool:
            case kTokVectorHalf:
            case kTokVectorShort:
                // Typed vectors have no default size, so a missing count is a syntax error.
                if (!ParseParameter(index, name, last, kRequiredNumber))
                    return false;
                if (sub != nullptr)
                    sub->AddVectorParam(ToString(name), ScalarType(kind), index, last);
                return true;
            case kTokMatrix:
            case kTokMatrixHalf:
                // A matrix may be followed by a number as well, and 4 is passed on when it is not.
                last = 4;
                if (!ParseParameter(index, name, last, kOptionalNumber))
                    return false;
                if (sub != nullptr)
                    sub->AddMatrixParam(ToString(name), kind == kTokMatrix ? 0 : 3, index, last);
                return true;
            case kTokSetTexture: return ParseTextureParameter(sub);
            case kTokKeywords:
            {
                // Filled locally and assigned as a whole, so a second keyword block replaces the
                // first instead of adding to it.
                ShaderKeywordSet set;
                const bool ok = ParseBlock([&](int item) {
                    if (item != kTokString)
                        return SyntaxError();
                    // Keywords of ignored sub-programs are not created at all, so they take no
                    // entry in the keyword table.
                    if (sub != nullptr)
                        set.Enable(m_Keywords.Create(m_Token.text));
                    Consume();
                    return true;
                });
                if (ok && sub != nullptr)
                    sub->keywords = set;
                return ok;
            }
            case kTokConstBuffer:
            case kTokBindCB:
            {
                if (!ExpectView(kTokString, name) || !ExpectInt(index))
                    return false;
                if (sub == nullptr)
                    return true;
                if (kind == kTokConstBuffer)
                    sub->SetConstBuffer(ToString(name), index);
                else
                    sub->constantBufferBindings.push_back(ParserSubProgram::BufferBinding{ToString(name), index});
                return true;
            }
            case kTokSetBuffer:
                if (!ExpectInt(index) || !ExpectView(kTokBracketName, name))
                    return false;
                if (sub != nullptr)
                    sub->bufferParams.push_back(ParserSubProgram::BufferBinding{ToString(name), index});
                return true;
            default: return SyntaxError();
        }
    }

    static int ScalarType(int kind)
    {
        // Float is the default 0; the same numbers are used for scalars and vectors of a type, and
        // the matrix case above uses 0 and 3 in the same sense.
        switch (kind)
        {
            case kTokScalarInt:
            case kTokVectorInt: return 1;
            case kTokScalarBool:
            case kTokVectorBool: return 2;
            case kTokScalarHalf:
            case kTokVectorHalf: return 3;
            case kTokScalarShort:
            case kTokVectorShort: return 4;
            default: return 0;
        }
    }

    bool ParseTextureParameter(ParserSubProgram* sub)
    {
        int index = -1, sampler = -1, dimension = 0;
        std::string_view name;
        // Has to be remembered, because the number is consumed before the choice of index and
        // sampler is made.
        const bool numbered = PeekKind() == kTokNumber;
        if (numbered && !ExpectInt(index))
            return false;
        if (!ExpectView(kTokBracketName, name) || !ExpectIntValue(kTokTexDimension, dimension))
            return false;
        // Without a number both come from the count of textures so far, so the third texture gets
        // 2 and 2. With one, "3 [_MainTex] 2D" gives index 3 and sampler 3, and "3 [_MainTex] 2D
        // 1" gives index 3 and sampler 1.
        if (!numbered)
            index = sampler = sub != nullptr ? int(sub->textureParams.size()) : 0;
        else if (PeekKind() == kTokNumber)
        {
            if (!ExpectInt(sampler))
                return false;
        }
        else
            sampler = index;
        if (sub == nullptr)
            return true;
        if (sub->textureParams.capacity() == 0)
            sub->textureParams.reserve(4); // room for a typical program's textures
        sub->textureParams.push_back(ParserSubProgram::TextureParameter{ToString(name), index, sampler, dimension});
        return true;
    }

    ShaderToken m_Token;
    KeywordCache m_Keywords;
    // While false, m_Token is stale and the next Peek overwrites it.
    bool m_HaveToken = false;
    int m_Result = 0;
    int m_Depth = 0;
};
}

int yyparse()
{
    // Checked because parsing writes to the shader and copies the top state. This failure returns
    // 1 like a syntax error but adds no message.
    if (g_ParserCurrentShader == nullptr || g_StateStack.empty())
        return 1;
    // A new parser per call, so look-ahead, nesting depth and keyword cache never carry over from
    // one shader to the next.
    Parser parser;
    return parser.Run();
}
}
