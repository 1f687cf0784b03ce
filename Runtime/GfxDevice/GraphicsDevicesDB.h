#pragma once
// Rough pixel fill rate of known graphics chips by PCI vendor and device ID;
// larger is faster, -1 unknown.
int GetGraphicsPixelFillrate(int vendorID, int deviceID);
