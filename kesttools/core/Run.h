#pragma once
#include <cstdio>
#include <string>
#include <vector>

namespace kest {

// One whole run of the auditor in the current folder; returns the exit code.
int RunKest(const std::vector<std::string> &args);

// Two empty lines, product and version with credits, and the news line.
void PrintBanner(FILE *out);
// The help screen with its two ENTER pauses; the banner goes to standard output or error.
void ShowHelp(bool bannerToStdout);

} // namespace kest
