#include "Tools/DataFolderWriter/AssetBundleFixture.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/AssetBundle.h"

SerializedFileWriter::Bytes BuildAssetBundleFile(AssetBundle& bundle, const std::vector<Object*>& assets,
                                                 Object* preloadData)
{
    std::vector<Object*> objects;
    if (preloadData != nullptr)
        objects.push_back(preloadData);
    objects.push_back(&bundle);
    objects.insert(objects.end(), assets.begin(), assets.end());
    return BuildObjectListFile(objects);
}
