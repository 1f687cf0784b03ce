#include "Runtime/UI/UIModule.h"

#include "Runtime/BaseClasses/ClassIDTable.h"
#include "Runtime/UI/ScriptBindings/UIBindings.h"

void RegisterUIClasses()
{
    // Each only records its class's callbacks; bases register on demand.
    RegisterClass_CanvasRenderer();
    RegisterClass_CanvasGroup();
    RegisterClass_RectTransform();
    RegisterClass_Canvas();
}

void RegisterUIICallModule()
{
    ExportCanvasRendererBindings();
    ExportCanvasGroupBindings();
    ExportCanvasBindings();
    ExportRectTransformBindings();
}

void RegisterModule_UI()
{
    RegisterModuleFunctions(&RegisterUIClasses, &RegisterUIICallModule);
}

void CleanupModule_UI()
{
    UnregisterModuleFunctions(&RegisterUIClasses, &RegisterUIICallModule);
}
