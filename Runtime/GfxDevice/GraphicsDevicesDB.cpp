/*
 * Looks up a rough fill rate by choosing a table from the PCI vendor ID and scanning it row by row
 * for the device ID, so rows need no order but each table must end with the device ID 0 entry that
 * stops the scan.
 */
#include "Runtime/GfxDevice/GraphicsDevicesDB.h"

namespace
{
struct GraphicsDeviceInfo
{
    int deviceID; // 0 ends a table
    const char* name;
    int fillrate; // -1 unknown
};

// Known entries only; the full chip lists are data still to be supplied.
const GraphicsDeviceInfo kATI[] = {
    {0x3150, "Mobility Radeon X600 M24", 1600},
    {0x9990, "Radeon HD 7520G", 3800},
    {0, nullptr, 0},
};
const GraphicsDeviceInfo kNVIDIA[] = {
    {0x0020, "Riva TNT", 180},
    {0x0028, "Riva TNT2/TNT2 Pro", 286},
    {0x00FD, "Quadro NVS 280 PCI-E", -1},
    {0x1251, "GeForce GTX 560M", 18600},
    {0, nullptr, 0},
};
const GraphicsDeviceInfo kIntel[] = {
    {0x0042, "GMA HD", 1466},
    {0x0102, "SandyBridge GT1", 2000},
    {0xA011, "GMA 3150", 1067},
    {0, nullptr, 0},
};
const GraphicsDeviceInfo kSiS[] = {
    {0x6330, "Mirage", 268},
    {0x6351, "Mirage 3", 600},
    {0, nullptr, 0},
};
const GraphicsDeviceInfo kVIA[] = {
    {0x3371, "Chrome9", 502},
    {0, nullptr, 0},
};
const GraphicsDeviceInfo kVMware[] = {
    {0x0405, "Software", 1000},
    {0, nullptr, 0},
};

const GraphicsDeviceInfo* TableForVendor(int vendorID)
{
    switch (vendorID)
    {
        case 0x1002: return kATI;
        case 0x10DE: return kNVIDIA;
        case 0x8086: return kIntel;
        case 0x1039: return kSiS;
        case 0x1106: return kVIA;
        case 0x15AD: return kVMware;
        default: return nullptr;
    }
}
}

// Vendor 0x10DE with device 0x1251 gives 18600. The result -1 covers an unlisted vendor, an
// unlisted device and a listed chip of unknown rate, such as 0x00FD of the same vendor.
int GetGraphicsPixelFillrate(int vendorID, int deviceID)
{
    const GraphicsDeviceInfo* table = TableForVendor(vendorID);
    if (!table)
        return -1;
    for (; table->deviceID != 0; ++table)
        if (table->deviceID == deviceID)
            return table->fillrate;
    return -1;
}
