#pragma once
// Small host services: digests, the proxy for a URL, opening a URL in the
// user's browser and locating a native plug-in.

#include <cstddef>
#include <string>

// Over OpenSSL; output holds 16 (MD5) or 20 (SHA-1) bytes. False when the library fails.
bool ComputeMD5Hash(const unsigned char* data, size_t length, unsigned char output[16]);
bool ComputeSHA1Hash(const unsigned char* data, size_t length, unsigned char output[20]);

// From https_proxy (for https URLs) or http_proxy, either case: proxy "host:port",
// authentication "user:" or "user:password". Both empty and false when none applies.
bool GetProxyForURL(const std::string& url, std::string& proxy, std::string& authentication);

// Only http and https URLs with a host are opened.
bool IsOpenableURL(const std::string& url);
// Hands the URL to xdg-open as one argument (never through a shell); false when
// the URL is refused or the program cannot be started.
bool OpenURL(const std::string& url);
// The same for a file the engine itself names (its log), never a script's
// path; false when the path is empty or xdg-open cannot start.
bool OpenEngineFile(const std::string& path);

// A plug-in name is a plain file name: no "/", no "..", not empty.
bool IsSafePluginName(const std::string& name);
// The plug-in's shared library "<name>.so" in the "Plugins" folder beside the
// executable (or "Contents/Plugins" below it), or an empty text when the name
// is refused or no such file exists: a bare name is never handed on to the
// system's library search. The text stays valid until the next call.
const char* FindPluginExecutable(const std::string& name);
// The plug-in folders searched, beside the executable first.
std::string GetPluginFolder(bool contentsLayout);
// The folder of the application's native libraries: the plug-in folder that
// exists ("Plugins" beside the executable first), else the first one.
std::string GetApplicationNativeLibsPath();
