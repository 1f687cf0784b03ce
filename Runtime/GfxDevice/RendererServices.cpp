/*
 * Holds a plain pointer to the services, which are neither created nor deleted here: whoever
 * registers them must reset it to null before destroying them.
 */
#include "Runtime/GfxDevice/RendererServices.h"

#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
IRendererServices* s_RendererServices = nullptr;
}

IRendererServices* GetRendererServices()
{
    return s_RendererServices;
}

void SetRendererServices(IRendererServices* services)
{
    s_RendererServices = services;
}

void SetupObjectMatrix(const Matrix4x4f& matrix, int transformType)
{
    if (s_RendererServices)
        s_RendererServices->SetupObjectMatrix(matrix, transformType);
    else
        GetGfxDevice().SetWorldMatrixAndType(matrix.GetPtr(), transformType);
}
