#pragma once

#include <filesystem>
#include <string>

// A folder of many large pictures, made cheaply: a few distinct pictures of noise, so none
// compresses or opens quickly, and the folder's files are hard links to them, so the disk
// holds only the few.
namespace largefolder {

// Writes the distinct pictures into `files` and the folder `files / folder` of `count`
// pictures named Bild001.png and on, each `side` pixels square. Failures are the test's.
void Write(const std::filesystem::path& files, const std::string& folder, int side, int count,
           int distinct);

}  // namespace largefolder
