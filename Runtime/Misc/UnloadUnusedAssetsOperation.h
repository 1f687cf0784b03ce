#pragma once
// A queued collection of the assets nothing reaches any more. It runs on the
// main thread in the preload queue's turn, so no load is reading meanwhile.

#include "Runtime/Misc/MiscCore/AsyncOperation.h"

class UnloadUnusedAssetsOperation : public PreloadManagerOperation
{
public:
    // Queued; the caller holds one reference.
    static UnloadUnusedAssetsOperation* UnloadUnusedAssets();

    void Perform() override {}
    bool HasIntegrateMainThread() override { return true; }
    void IntegrateMainThread() override;
    std::string GetDebugName() override { return "UnloadUnusedAssets"; }
};
