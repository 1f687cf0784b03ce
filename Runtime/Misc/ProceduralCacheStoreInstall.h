#pragma once
// Gives procedural materials' disk cache its folders in the download cache.

void InstallProceduralCacheStore();
