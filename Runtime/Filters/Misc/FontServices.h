#pragma once
// What fonts need from the layers above them, filled in by those layers:
// the text mesh cache and the 3D text component regenerate after a font
// texture rebuild or a font change, the script host tells the managed Font
// class, and materials give their main texture. Fonts never link these
// subsystems; an unset entry is skipped.

#include "Runtime/BaseClasses/PPtr.h"

class Font;
class Material;
namespace Tovix { class Texture; }

struct FontServices
{
    void (*flushTextMeshes)() = nullptr;          // TextMeshGenerator2::Flush
    void (*applyToTextMeshes)() = nullptr;        // TextMesh::ApplyToMesh on every loaded TextMesh
    void (*invokeTextureRebuilt)(Font&) = nullptr; // managed Font.InvokeTextureRebuilt_Internal
    Tovix::Texture* (*materialMainTexture)(PPtr<Material>) = nullptr; // the material's "_MainTex"
};

FontServices& GetFontServices();
