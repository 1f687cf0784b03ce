#include "Runtime/Misc/MiscCore/PrimitiveServices.h"

namespace
{
IPrimitiveServices gDefaultServices;
IPrimitiveServices* gServices = &gDefaultServices;
DefaultDiffuseMaterialQuery gDefaultDiffuseMaterial = nullptr;
} // namespace

int IPrimitiveServices::GetDefaultDiffuseMaterial()
{
    return gDefaultDiffuseMaterial != nullptr ? gDefaultDiffuseMaterial() : 0;
}

void SetDefaultDiffuseMaterialQuery(DefaultDiffuseMaterialQuery query)
{
    gDefaultDiffuseMaterial = query;
}

IPrimitiveServices& GetPrimitiveServices()
{
    return *gServices;
}

void SetPrimitiveServices(IPrimitiveServices* services)
{
    gServices = services != nullptr ? services : &gDefaultServices;
}
