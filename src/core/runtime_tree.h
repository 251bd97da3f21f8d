// Finding the run-time tree (the shader sources at its root, the folder
// "Common" beside them) that the game reads every file from, by names
// relative to its working directory.
#pragma once

#include <string>
#include <vector>

// The folder holds the folder "Common" and at least one of the shader
// sources (of any kind: a damaged one is the renderer's to report).
bool isRuntimeTree(const std::string& folder);

// The tree the build made for the program at `programPath` (its full path):
// the build's data folder, found from the program's own folder the way the
// build laid them out. Empty for an empty path.
std::string treeBesideProgram(const std::string& programPath);

// Where the game looks, in this order: the working directory ("."), then the
// tree beside the running program (when /proc tells where it is).
std::vector<std::string> runtimeTreeCandidates();

// Makes the first candidate that is a run-time tree the working directory
// (with one line when that is not the first candidate). When none is, prints
// one line saying where it looked and how to start the game, and returns false.
bool enterRuntimeTree(const std::vector<std::string>& candidates);
