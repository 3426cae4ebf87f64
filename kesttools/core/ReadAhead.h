#pragma once
// The next plain image of the walk, read on a helper thread into the spare buffer while the
// current image is worked on: two image buffers in flight at most.
#include <cstddef>
#include <functional>
#include <string>
#include <sys/stat.h>

namespace kest {

// Whether a file of this name would be read whole by the plain-file reader (an image name,
// not an archive), so that reading it ahead can pay.
bool IsReadAheadName(const std::string &name);

class ReadAhead {
public:
    ReadAhead() = default;
    ~ReadAhead() { Drop(); }
    ReadAhead(const ReadAhead &) = delete;
    ReadAhead &operator=(const ReadAhead &) = delete;

    // Starts reading entry `index` of the walk at `path`, unless a later entry is being read
    // already. Files too small to be worth it, or not regular files, are left to the walk.
    // `then`, when not empty, is the file the walk reads after it: the system is asked to
    // bring it into its cache meanwhile, so that the disk never waits between two files.
    void Start(std::size_t index, const std::string &path, const std::string &then = std::string());
    // Whether an entry after `index` is being read or was read.
    bool Ahead(std::size_t index) const { return pending_ && index_ > index; }
    // When entry `index` is the one read ahead: waits for its read to end (and tells the test
    // hook) before the walk looks at the file again.
    void Settle(std::size_t index, const std::string &path);
    // True when entry `index`, now as `st` says, was read ahead and has not changed since:
    // its bytes are then in the image buffer. Forgets what was read ahead for the entry.
    bool Take(std::size_t index, const struct stat &st);
    // Waits for a read in flight and forgets it.
    void Drop();

private:
    bool pending_ = false;
    std::size_t index_ = 0;
    bool ok_ = false;
    struct stat stat_ {};
};

// Tests: called on the walk's thread when the read ahead of `path` has ended and the walk is
// about to look at that file again.
extern std::function<void(const std::string &path)> ReadAheadSettled;

} // namespace kest
