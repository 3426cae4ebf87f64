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

// Opens start folder + stem (+ ".txt" unless the stem holds ".txt") for reading; when that
// fails, the same name in the home folder, printing "Using default log: %s\n".
// nullptr when neither opens.
FILE *OpenReportFile(const std::string &stem, const char *mode);

// A file written under a temporary name beside its final name and renamed into place on
// Commit, so the old file is replaced whole and a link at the final name is replaced, never
// written through. Without Commit (a failed write, a killed run) the old file stays as it was.
class ReplacementFile {
public:
    ReplacementFile() = default;
    ReplacementFile(const ReplacementFile &) = delete;
    ReplacementFile &operator=(const ReplacementFile &) = delete;
    ~ReplacementFile() { Abandon(); }

    // Creates the temporary file. With `append` it starts as a copy of the current file
    // (a link there is not followed: the copy then starts empty). False with errno set.
    bool Begin(const std::string &finalPath, bool append);
    FILE *File() const { return file_; }
    bool IsOpen() const { return file_ != nullptr; }
    const std::string &Path() const { return path_; }
    // Flushes, syncs and renames into place. On any failure the temporary file is removed,
    // "Cannot write %s [Error %d]\n" is printed and false returned.
    bool Commit();
    // Removes the temporary file; the final name keeps what it had.
    void Abandon();

private:
    FILE *file_ = nullptr;
    std::string path_, temp_;
};

// Begins a report file in the start folder, or when that cannot be made, in the home
// folder (printing "Using default log: %s\n"). False when neither can be made.
bool BeginReportFile(ReplacementFile &file, const std::string &stem, bool append);

// True when the folder lies on a read-only mount or on an ISO 9660 / UDF file system.
bool IsReadOnlyMedia(const std::string &folder);

} // namespace kest
