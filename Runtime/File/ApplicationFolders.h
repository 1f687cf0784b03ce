#pragma once
// The folders a game sees as its application data, streaming assets,
// persistent data and temporary cache paths. A folder named company/product
// is preferred over one named after the application identifier when it
// already exists, so that data stored by earlier versions is found again.

#include <string>

// The application's folder: the one holding the executable.
std::string GetApplicationPath();
// Stands in for a bundle identifier: the executable's file name.
std::string GetApplicationIdentifier();

std::string GetAppDataPath();
std::string GetStreamingAssetsPath();
// Created on first request; empty when none can be made.
std::string GetPersistentDataPathApplicationSpecific();
std::string GetTemporaryCachePathApplicationSpecific();
// byName: "company/product" from the player settings, else the identifier.
std::string GetApplicationSpecificDataPathAppendix(bool byName);

// Every character other than an ASCII letter, digit or white space becomes "_".
void ConvertToLegalPathNameCorrectly(std::string& name);
// Names existing folders, so its odd result is kept: the character after each
// illegal one becomes "_" (the illegal one stays, the first never changes).
void ConvertToLegalPathNameBroken(std::string& name);
