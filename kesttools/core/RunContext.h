#pragma once
#include <cstdio>
#include <string>

namespace kest {

// Folder the run started in, with a trailing '/'. Reports go here.
extern std::string StartFolder;
// Folder of the running executable, with a trailing '/'. KestInfo.cfg and KestSNES.db live here.
extern std::string ExeFolder;

// The folder of /proc/self/exe with a trailing '/'.
std::string ExecutableFolder();

// Opens start folder + stem (+ ".txt" unless the stem holds ".txt") with the given fopen mode;
// when that fails, the same name in the home folder, printing "Using default log: %s\n".
// nullptr when neither opens.
FILE *OpenReportFile(const std::string &stem, const char *mode);

// True when the folder lies on a read-only mount or on an ISO 9660 / UDF file system.
bool IsReadOnlyMedia(const std::string &folder);

} // namespace kest
