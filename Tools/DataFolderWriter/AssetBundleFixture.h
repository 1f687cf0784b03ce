#pragma once
// Test tooling: the files of an asset bundle as the build tool lays them out
// (the bundle object at local identifier 1, or at 2 after the preload data
// of a bundle of scenes, then its assets), written through the engine's own
// writers and packed as a web-stream container. Not a player feature.
//
//   AssetBundle* bundle = ...;  // tables over live assets' instance IDs
//   Bytes file = BuildAssetBundleFile(*bundle, {asset1, asset2});
//   Bytes container = PackWebStream({{"CAB-fixture", file}}, layout);

#include "Tools/DataFolderWriter/ObjectListWriter.h"
#include "Tools/WebStreamWriter/WebStreamWriter.h"

#include <vector>

class AssetBundle;
class Object;

// The bundle's first file: with a preload data object (a bundle of scenes)
// that object comes first and the bundle second.
SerializedFileWriter::Bytes BuildAssetBundleFile(AssetBundle& bundle, const std::vector<Object*>& assets,
                                                 Object* preloadData = nullptr);
