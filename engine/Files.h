// The engine's file access: every file the engine reads goes through
// readRegularFile, and the save file is written by writeFileAtomically under
// a SaveLock.
//
// Reading. readRegularFile takes only a regular file (a link to one is
// followed). A folder, a FIFO or a device such as /dev/zero is refused with a
// FileError before anything is read: the file is opened without blocking and
// checked with fstat first, so a FIFO with no writer never holds the caller.
//
// Writing. writeFileAtomically(path, text) replaces the file in one step:
//   1. the final target is found (a link, or a chain of links, is followed;
//      the link itself is kept and its target is what gets replaced);
//   2. a temporary file with a unique name is made in the target's folder,
//      created exclusively and never through a link (O_CREAT | O_EXCL |
//      O_NOFOLLOW), so a file or link planted beside the save is never
//      written through and two writers never share a temporary file;
//   3. the text is written, the file gets the mode of the file it replaces
//      (a new file: 0666 less the umask) and is flushed to disk (fsync);
//   4. it is renamed over the target and the folder is flushed to disk.
// On any failure the temporary file is removed, the target is left as it
// was, and a DataError names the file and the fault.
//
// Locking. A SaveLock holds an exclusive advisory lock (flock) on the lock
// file "<target>.lock" beside the save's final target for as long as it
// lives. A second lock on the same save, from any process, is refused at
// once with a DataError naming the save file. The lock file is made when
// missing (never through a link) and left in place; it holds nothing.
#pragma once

#include <string>

#include "Errors.h"

namespace zorv {

// A file that cannot be read: what() is "cannot read '<path>': <reason>".
class FileError : public DataError {
public:
    FileError(const std::string& path, const std::string& reason)
        : DataError("cannot read '" + path + "': " + reason), path_(path), reason_(reason) {}
    const std::string& path() const { return path_; }
    const std::string& reason() const { return reason_; }

private:
    std::string path_;
    std::string reason_;
};

// The whole content of a regular file; FileError otherwise (see the top).
std::string readRegularFile(const std::string& path);

// What stands at the path: nothing, a regular file (a link to one counts),
// or something else (a folder, a FIFO, a device, a dangling link counts as
// nothing).
enum class PathKind { Missing, Regular, Other };
PathKind pathKind(const std::string& path);
// "a folder", "a FIFO", "a device", "a socket" or "not a regular file".
std::string describePath(const std::string& path);

// The file a path finally names, every link in the chain followed (a
// dangling link gives the missing file it points to). DataError for a chain
// that loops or is too long.
std::string finalTarget(const std::string& path);

void writeFileAtomically(const std::string& path, const std::string& text);

class SaveLock {
public:
    explicit SaveLock(const std::string& savePath);
    ~SaveLock();
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    const std::string& lockPath() const { return lockPath_; }

private:
    std::string lockPath_;
    int fd_ = -1;
};

}  // namespace zorv
