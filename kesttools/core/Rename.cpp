/*
 * Gives an identified image its known name on disk, or in list runs only works out that name, and
 * counts it in the have and session counters. RenameStep drives the work: it identifies the image,
 * then builds a target from the rename folder or current folder, an optional pattern folder, the
 * formatted known name and an extension. It then moves the file with MoveNoReplace, which never
 * overwrites. In an in-place run a taken target is first parked under a "{Kest}" name for a second
 * walk; otherwise it goes to the duplicates folder through MoveToDuplicates.
 */
#include "core/Rename.h"

#include "core/Config.h"
#include "core/Constants.h"
#include "core/KnownImageList.h"
#include "core/Messages.h"
#include "core/Reports.h"
#include "core/RunOptions.h"
#include "core/Scanner.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kest {

namespace {

// Set by the first identified image of a run, whether or not the folders could be made; cleared by
// ResetRenameState.
bool foldersDone = false;

std::string BaseName(const std::string &path)
{
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ".Smc" of "game.Smc"; empty when the name has no extension
std::string OwnExtension(const std::string &path)
{
    std::string base = BaseName(path);
    std::size_t dot = base.rfind('.');
    return dot == std::string::npos ? std::string() : base.substr(dot);
}

std::string Lower(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void RemoveAll(std::string &s, const std::string &what)
{
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        if (s.compare(i, what.size(), what) == 0) {
            i += what.size();
        } else {
            out += s[i];
            ++i;
        }
    }
    s = out;
}

void RemoveChars(std::string &s, const char *chars)
{
    std::string out;
    for (char c : s)
        if (!std::strchr(chars, c))
            out += c;
    s = out;
}

// True only when both files open, read without error and give the same bytes in 64 KiB chunks; the
// loop stops at the first short read, which ends both files when they are equal.
bool SameFile(const std::string &a, const std::string &b)
{
    FILE *fa = std::fopen(a.c_str(), "rb");
    FILE *fb = std::fopen(b.c_str(), "rb");
    bool same = fa && fb;
    std::vector<char> x(1 << 16), y(1 << 16);
    while (same) {
        std::size_t na = std::fread(x.data(), 1, x.size(), fa);
        std::size_t nb = std::fread(y.data(), 1, y.size(), fb);
        same = na == nb && std::memcmp(x.data(), y.data(), na) == 0;
        if (na == 0 || na < x.size())
            break;
    }
    same = same && std::ferror(fa) == 0 && std::ferror(fb) == 0;
    if (fa)
        std::fclose(fa);
    if (fb)
        std::fclose(fb);
    return same;
}

// A copy that never replaces `to`, then the source removed once the copy reads back equal.
int CopyThenRemove(const std::string &from, const std::string &to)
{
    // The copy gets the source's permission bits and is flushed with fsync and compared byte for
    // byte before the source is unlinked. On any failure the half-made copy is removed and the
    // source stays. If unlinking the source fails, its errno is returned with both files present.
    struct stat st;
    if (stat(from.c_str(), &st) != 0)
        return errno;
    int in = open(from.c_str(), O_RDONLY);
    if (in < 0)
        return errno;
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL, st.st_mode & 07777);
    if (out < 0) {
        int e = errno;
        close(in);
        return e;
    }
    std::vector<char> buf(1 << 16);
    int err = 0;
    while (true) {
        ssize_t n = read(in, buf.data(), buf.size());
        if (n < 0) {
            err = errno;
            break;
        }
        if (n == 0)
            break;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(out, buf.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0) {
                err = errno;
                break;
            }
            done += w;
        }
        if (err)
            break;
    }
    if (!err && fsync(out) != 0)
        err = errno;
    close(in);
    if (close(out) != 0 && !err)
        err = errno;
    if (!err && !SameFile(from, to))
        err = EIO;
    if (err) {
        unlink(to.c_str()); // ours: created above with O_EXCL
        return err;
    }
    return unlink(from.c_str()) == 0 ? 0 : errno;
}

bool IsTaken(int err) { return err == EEXIST || err == ENOTEMPTY; }
bool IsDenied(int err) { return err == EACCES || err == EPERM; }

// Creates the rename folder and the pattern folders, once per run.
bool CreateTargetFolders()
{
    // List runs move nothing, so no folder is made; in-place runs need no rename folder; an
    // existing folder counts as made.
    if (Options.listCmd)
        return true;
    if (!Options.inPlace && mkdir(kRenameFolder, 0777) != 0 && errno != EEXIST) {
        PrintMessage("Error creating dir: '%s'\n", kRenameFolder);
        return false;
    }
    if (Options.dirs && Config.loaded && !CreatePatternFolders()) {
        PrintMessage("Unable to create folders!\n");
        return false;
    }
    return true;
}

// Cuts the strerror text at its first control character, such as a newline, so the message stays
// on one line.
std::string ErrorText(int err)
{
    std::string text = std::strerror(err);
    std::size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) >= 32)
        ++i;
    return text.substr(0, i);
}

} // namespace

int MoveNoReplace(const std::string &from, const std::string &to)
{
    // Falls back in turn. Across file systems it uses the verified copy. Where a no-replace rename
    // is unsupported, it uses link plus unlink. Where links fail too, it uses the copy, after
    // checking that the target does not exist.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    int err = errno;
    if (err == EXDEV)
        return CopyThenRemove(from, to);
    if (err != EINVAL && err != ENOSYS)
        return err;
    // the file system has no no-replace rename: a hard link cannot replace either
    if (link(from.c_str(), to.c_str()) == 0)
        return unlink(from.c_str()) == 0 ? 0 : errno;
    err = errno;
    if (err == EPERM || err == EOPNOTSUPP || err == EXDEV) {
        if (access(to.c_str(), F_OK) == 0)
            return EEXIST;
        return CopyThenRemove(from, to);
    }
    return err;
}

// Counts up in the last two characters: for dupes/game.smc the 'c' is no digit, so it becomes
// game.sm0, then game.sm1 to game.sm9. After that the 'm' is no digit and becomes '1', giving
// game.s10, and so on to game.s99, where the run ends fatally. A denied target is counted past
// like a taken one.
int MoveToDuplicates(std::string &target, const std::string &current)
{
    while (true) {
        int err = MoveNoReplace(current, target);
        if (!IsTaken(err) && !IsDenied(err))
            return err;
        std::size_t n = target.size();
        if (n < 2 || (target[n - 1] == '9' && target[n - 2] == '9')) {
            PrintMessage("Out of temp filenames!\n");
            PrintMessage("Too Many Duplicate Filenames.. fix and retry\n");
            FatalExit();
        }
        char &units = target[n - 1];
        char &tens = target[n - 2];
        if (!std::isdigit(static_cast<unsigned char>(units))) {
            units = '0';
        } else if (units == '9') {
            units = '0';
            int t = std::isdigit(static_cast<unsigned char>(tens)) ? tens - '0' : 0;
            tens = static_cast<char>('0' + t + 1);
        } else {
            ++units;
        }
    }
}

// Each rule shortens step by step and stops once short enough. Joliet over 60 drops spaces, then
// "][" joins, then keeps 21 characters, "~" and the last 36 (58 in all); Dreamcast over 29 keeps
// 23, "~" and 4 (28). XBOX drops ',' ';' '=', turns '+' into '_' inside brackets and drops it
// outside; at 39 or more it strips spaces, "][" and parentheses, then keeps the first 12 and last
// 26 (38).
std::string FormatTargetName(const std::string &knownName)
{
    std::string n = knownName.substr(0, 4318);
    if (Options.forceJoliet && n.size() > 60) {
        if (n.size() >= 60)
            RemoveChars(n, " ");
        if (n.size() >= 60)
            RemoveAll(n, "][");
        if (n.size() >= 60)
            n = n.substr(0, 21) + "~" + n.substr(n.size() - 36);
    }
    if (Options.forceDC && n.size() > 29) {
        RemoveChars(n, " ");
        if (n.size() >= 30)
            RemoveAll(n, "][");
        if (n.size() >= 30)
            n = n.substr(0, 23) + "~" + n.substr(n.size() - 4);
    }
    if (Options.forceXbox) {
        std::string out;
        int depth = 0;
        for (char c : n) {
            if (c == '[')
                ++depth;
            else if (c == ']')
                --depth;
            if (c == '+') {
                if (depth != 0)
                    out += '_';
                continue;
            }
            if (c == ',' || c == ';' || c == '=')
                continue;
            out += c;
        }
        n = out;
        if (n.size() >= 39)
            RemoveChars(n, " ");
        if (n.size() >= 39)
            RemoveAll(n, "][");
        if (n.size() >= 39)
            RemoveChars(n, "()");
        if (n.size() >= 39)
            n = n.substr(0, 12) + n.substr(n.size() - 26);
    }
    return ApplySeparator(n);
}

std::string ApplySeparator(std::string name)
{
    if (Options.sepOn) {
        if (Options.sepRemove)
            RemoveChars(name, " ");
        else
            for (char &c : name)
                if (c == ' ')
                    c = Options.sepChar;
    }
    return name;
}

void ResetRenameState()
{
    foldersDone = false;
    SecondPassRequested = false;
}

bool RenameStep(uint32_t crc, const std::string &name, std::size_t size)
{
    // 1, 2
    int entry = IdentifyImage(crc, size);
    // Convert runs only identify; an unknown image returns false and is neither counted nor
    // logged.
    if (Options.convert || entry < 0)
        return entry >= 0;
    const std::string known = KnownList.name(entry);

    // 3
    if (!foldersDone) {
        foldersDone = true; // later images do not retry
        // On failure the image counts as identified but is neither counted nor logged.
        if (!CreateTargetFolders())
            return true;
    }

    std::string finalName;
    if (Options.listCmd) {
        // 4: a list run moves nothing; its log names the name a rename would give
        finalName = ApplySeparator(known);
    } else {
        // 5
        std::string target = Options.inPlace ? "./" : std::string(kRenameFolder) + "/";
        int pattern = -1;
        // A pattern is looked up only with a loaded config, in in-place runs for its extension or
        // in folder runs for its folder too.
        if ((Options.inPlace || Options.dirs) && Config.loaded)
            pattern = MatchPattern(entry);
        if (Options.dirs && pattern >= 0)
            target += PatternFolderPath(Config.table[pattern].folder);
        std::string current = BaseName(name);
        // A move keeps the file's own name. A rename uses the formatted known name with, in order
        // of choice, the archive's extension, the pattern's extension, or the file's own extension
        // lowercased when under 32 characters.
        if (Options.move) {
            target += current;
        } else {
            target += FormatTargetName(known);
            if (InsideArchive)
                target += ArchiveExtension;
            else if (pattern >= 0 && !Config.table[pattern].extension.empty())
                target += "." + Config.table[pattern].extension;
            else if (OwnExtension(name).size() < 32)
                target += Lower(OwnExtension(name));
        }
        // 6
        struct stat st;
        // The file is made owner-writable and read back, so a failed permission change ends the
        // step before any move.
        if (stat(name.c_str(), &st) != 0) {
            PrintMessage("Error reading attributes for %s\n", name.c_str());
            return true;
        }
        if (!(st.st_mode & S_IWUSR)) {
            if (chmod(name.c_str(), (st.st_mode & 07777) | S_IWUSR) != 0)
                return true;
            if (stat(name.c_str(), &st) != 0 || !(st.st_mode & S_IWUSR)) {
                PrintMessage("Can't set R/W permission for file %s\n", name.c_str());
                return true;
            }
        }
        // 7; a file that already has its name stays as it is
        struct stat tst;
        // Same device, inode and base name: the file already sits at its target.
        bool alreadyNamed = stat(target.c_str(), &tst) == 0 && tst.st_dev == st.st_dev && tst.st_ino == st.st_ino &&
                            BaseName(target) == current;
        int err = alreadyNamed ? 0 : MoveNoReplace(name, target);
        // A formatted name that could not be made is tried once more with each '~' turned into
        // '^'.
        if (err != 0 && (Options.forceJoliet || Options.forceDC || Options.forceXbox || Options.sepOn) &&
            target.find('~') != std::string::npos) {
            for (char &c : target)
                if (c == '~')
                    c = '^';
            err = MoveNoReplace(name, target);
        }
        std::string got = err == 0 ? target : current; // where the file is now
        bool toDupes = false;
        // First pass of an in-place run: the file is parked as ./{Kest} plus the target's name
        // after its first slash (./game.smc becomes ./{Kest}game.smc) and a second walk is
        // requested. If that name is taken or denied too, the file goes to the duplicates.
        if (IsTaken(err) && Options.inPlace && !SecondPassMode) {
            std::string parked = "./{Kest}" + target.substr(target.find('/') + 1);
            int perr = MoveNoReplace(name, parked);
            if (perr == 0) {
                SecondPassRequested = true;
                target = parked;
                got = parked;
            }
            toDupes = IsTaken(perr) || IsDenied(perr);
        } else if (IsTaken(err) || IsDenied(err)) {
            toDupes = true;
        } else if (err != 0) {
            PrintMessage("Untrapped File Error \"%s\" Renaming %s to %s\n", ErrorText(err).c_str(), name.c_str(),
                         target.c_str());
        }
        if (toDupes) {
            PrintMessage("File %s already exists (Original: %s)\n", target.c_str(), name.c_str());
            if (mkdir(kDupesFolder, 0777) != 0 && errno != EEXIST) {
                PrintMessage("Error creating dir: '%s'\n", kDupesFolder);
                return true;
            }
            // A duplicate gets the unformatted known name with the file's own extension as
            // written, or in a move its current name.
            std::string dupe = std::string(kDupesFolder) + "/" + (Options.move ? current : known + OwnExtension(name));
            int derr = MoveToDuplicates(dupe, name);
            if (derr != 0)
                PrintMessage("Untrapped File Error \"%s\" Renaming %s to %s\n", ErrorText(derr).c_str(), name.c_str(),
                             dupe.c_str());
            else
                got = dupe;
        }
        // The log names where the file ended: target, parked name, duplicate name, or its
        // unchanged name after an error.
        finalName = BaseName(got);
    }
    // 8: counted whatever happened to the file
    if (!SecondPassMode) {
        // Counters stop at 255, and a second pass does not count, so a file parked and counted on
        // the first pass counts once.
        std::size_t k = static_cast<std::size_t>(entry);
        if (haveCount[k] < 255)
            ++haveCount[k];
        if (sessionCount[k] < 255)
            ++sessionCount[k];
    }
    // 9: the name the file really got (a move keeps its name, a duplicate its known name)
    WriteChangeEntry(name, finalName);
    return true;
}

} // namespace kest
