/*
 * Reads whole files, replaces a save file in one step and locks it against a second run, using
 * POSIX calls. A write follows links to the real target, fills a temporary file beside it, flushes
 * that and renames it over the target, so a reader finds the old text or the new, not a mix. The
 * lock follows links the same way and is held from constructor to destructor. Writing does not
 * check the lock, so holding one is up to the caller.
 */
#include "Files.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace zorv {

namespace {

// Longer chains of links than this are refused (the system's own limit for
// a path is 40).
constexpr int kMaxLinks = 40;
// Attempts at a fresh temporary name before giving up.
constexpr int kTempAttempts = 100;

std::string errnoText(int err) { return std::strerror(err); }

std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// Closes the descriptor when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    // Closes now and reports whether the close succeeded.
    bool close() {
        const int fd = fd_;
        // Cleared before the close, so the destructor does not close the same number again, even
        // when this close reports a failure.
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// A write may take only part of the text, so the loop goes on from what is done: if 6 of 10 bytes
// went out, the next call offers the last 4. On false, errno still holds the reason for the
// caller.
bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string folderOf(const std::string& path) {
    const fs::path parent = fs::path(path).parent_path();
    // A bare name such as "a.sav" has no parent part; "." lets the folder still be opened and
    // flushed.
    return parent.empty() ? std::string(".") : parent.string();
}

}  // namespace

std::string readRegularFile(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO; the type check
    // below then refuses it.
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) throw FileError(path, errno == ENOENT ? std::string("no such file") : errnoText(errno));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) throw FileError(path, errnoText(errno));
    if (!S_ISREG(st.st_mode)) throw FileError(path, "it is " + kindOf(st.st_mode) + ", not a regular file");
    std::string text;
    // The size is only a hint for the first allocation; the loop reads until end of file, so a
    // file that grows meanwhile is still read whole.
    text.reserve(static_cast<std::size_t>(st.st_size));
    char buf[1 << 14];  // not cleared: only what a read fills is used
    while (true) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileError(path, errnoText(errno));
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    return text;
}

PathKind pathKind(const std::string& path) {
    struct stat st {};
    // Only ENOENT counts as missing; another failure, such as a folder that may not be searched,
    // gives Other.
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? PathKind::Missing : PathKind::Other;
    return S_ISREG(st.st_mode) ? PathKind::Regular : PathKind::Other;
}

std::string describePath(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errnoText(errno);
    return kindOf(st.st_mode);
}

std::string finalTarget(const std::string& path) {
    std::string p = path;
    // The extra pass looks at what the last allowed link points to: a chain of 40 links ends on
    // the 41st look, and a longer one or a loop throws.
    for (int i = 0; i <= kMaxLinks; ++i) {
        struct stat st {};
        // A path that does not exist is returned as it is, so a save not yet written, or a link to
        // one, still resolves.
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        std::vector<char> buf(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = ::readlink(p.c_str(), buf.data(), buf.size());
        if (n < 0) throw DataError("cannot follow the link '" + p + "': " + errnoText(errno));
        const fs::path link(std::string(buf.data(), static_cast<std::size_t>(n)));
        // A relative link counts from the folder holding it: "a/s" pointing to "b/t" becomes
        // "a/b/t".
        p = link.is_absolute() ? link.string() : (fs::path(p).parent_path() / link).string();
    }
    throw DataError("'" + path + "': too many links in a chain (or a loop of links)");
}

void writeFileAtomically(const std::string& path, const std::string& text) {
    auto fail = [&](const std::string& why) -> void {
        throw DataError("cannot write the save file '" + path + "': " + why);
    };
    const std::string target = finalTarget(path);
    const std::string folder = folderOf(target);

    // The mode of the file replaced; a new file gets the usual 0666 less the umask.
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    if (replacing && !S_ISREG(old.st_mode)) fail("it is " + kindOf(old.st_mode) + ", not a regular file");

    std::string tmp;
    Fd fd;
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
        tmp = (fs::path(folder) / ("." + fs::path(target).filename().string() + "." + std::to_string(::getpid()) +
                                   "." + std::to_string(stamp) + "." + std::to_string(attempt) + ".tmp"))
                  .string();
        // O_EXCL refuses a name already taken, so no existing file is overwritten; the loop then
        // tries the next number.
        const int f = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (f >= 0) {
            fd.reset(f);
            break;
        }
        if (errno != EEXIST) fail(errnoText(errno));
    }
    if (fd.get() < 0) fail("no free name for a temporary file in '" + folder + "'");

    // Takes the error as an argument because unlink may change errno before the message is built.
    auto failRemoving = [&](int err) {
        ::unlink(tmp.c_str());
        fail(errnoText(err));
    };
    if (!writeAll(fd.get(), text)) failRemoving(errno);
    // The umask may have cut bits at creation, so the old mode is set outright; the mask drops the
    // file type, turning 0100640 into 0640.
    if (replacing && ::fchmod(fd.get(), old.st_mode & 07777) != 0) failRemoving(errno);
    // Flushed before the rename, so that after a crash the target's name does not lead to text
    // that never reached the disk.
    if (::fsync(fd.get()) != 0) failRemoving(errno);
    if (!fd.close()) failRemoving(errno);
    if (::rename(tmp.c_str(), target.c_str()) != 0) failRemoving(errno);
    // The rename itself reaches the disk with the folder.
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A failure here comes after the rename: the target already holds the new text, though the
    // caller gets an exception.
    if (dir.get() < 0 || ::fsync(dir.get()) != 0) fail("the folder '" + folder + "' could not be flushed: " + errnoText(errno));
}

SaveLock::SaveLock(const std::string& savePath) {
    // The lock needs a file of its own because each write puts a new file under the save's name,
    // and a lock on the old one would not cover it.
    lockPath_ = finalTarget(savePath) + ".lock";
    fd_ = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd_ < 0)
        throw DataError("cannot lock the save file '" + savePath + "': cannot open the lock file '" + lockPath_ +
                        "': " + errnoText(errno));
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        // The destructor does not run for a constructor that throws, so each failure path closes
        // the descriptor itself.
        fd_ = -1;
        throw DataError("cannot lock the save file '" + savePath + "': the lock file '" + lockPath_ +
                        "' is not a regular file");
    }
    // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK instead of waiting.
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const int err = errno;
        ::close(fd_);
        fd_ = -1;
        if (err == EWOULDBLOCK)
            throw DataError("the save file '" + savePath + "' is in use by another run (locked through '" +
                            lockPath_ + "')");
        throw DataError("cannot lock the save file '" + savePath + "': " + errnoText(err));
    }
}

SaveLock::~SaveLock() {
    // Closing the descriptor releases the lock; the lock file itself stays on disk for the next
    // run to open.
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace zorv
