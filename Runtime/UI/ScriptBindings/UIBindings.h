#pragma once
// The UI module's internal-call registration, one function per binding
// file, called in this order by the module's entry.

void ExportCanvasRendererBindings();
void ExportCanvasGroupBindings();
void ExportCanvasBindings();
// The rect transform's calls and the static utility class's.
void ExportRectTransformBindings();
