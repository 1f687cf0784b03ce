#pragma once
// A request to draw with one shader in place of the materials' own: the
// shader (null when none is in force), the replacement tag as a shader tag ID
// and whether a tag was given at all (an empty tag name gives none).

class Shader;

struct ShaderReplaceData
{
    Shader* replacementShader = nullptr;
    int replacementTagID = 0;
    bool replacementTagSet = false;
};
