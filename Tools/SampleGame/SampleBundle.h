#pragma once
// The asset bundle the sample game ships beside its levels:
// <data folder>/StreamingAssets/Sample.tovix3d, a compressed container whose
// bundle's main asset is a small texture named "SampleTexture".

#include <string>

bool WriteSampleBundle(const std::string& dataFolder);
