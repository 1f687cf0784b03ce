#pragma once
// The multiplayer classes' internal calls. The player registers them with
// the core's (ExportNetworking), which first installs the scene's script
// destroy that network destruction uses: the scene code sits above this
// library.
void ExportNetworkingBindings();
