// Reading only regular files, writing the save in one safe step, and the
// lock that keeps a second run off a save.
#include "Files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Errors.h"
#include "Log.h"
#include "Persistence.h"
#include "ErrorText.h"
#include "TempDir.h"

namespace zorv {
namespace {

namespace fs = std::filesystem;
using testutil::TempDir;
using testutil::errorOf;

// Keeps the permission bits with setuid, setgid and sticky, and drops the file type, so the result
// compares directly with a mode such as 0640. stat follows links, so a link gives its target's
// mode. When stat fails the test is marked as failed and the zeroed st yields 0.
mode_t modeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// The names in a folder (temporary files left behind would show here).
std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    // A directory iterator gives its entries in no set order, so they are sorted before being
    // compared with a written list.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(ReadRegularFile, OnlyARegularFileIsReadAndNothingBlocks) {
    TempDir dir;
    const std::string fifo = dir.file("fifo");
    // Nothing ever opens the other end, so a read that waited for a writer would hang the test
    // instead of failing it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string file = dir.write("file.txt", "text");
    const std::string link = dir.file("link");
    fs::create_symlink(file, link);
    struct Case {
        std::string path;
        std::string reason;  // empty: read
    };
    const std::vector<Case> cases = {
        {file, ""},
        {link, ""},
        {dir.path().string(), "it is a folder"},
        {fifo, "it is a FIFO"},  // opened without a writer: would block a plain open
        {"/dev/zero", "it is a device"},
        {dir.file("absent.txt"), "no such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The comparison sits inside the call: a refused path throws before reaching it, and a
        // path that is read must give "text". A path that should be refused but is read leaves msg
        // empty, and the searches below then fail.
        const std::string msg = errorOf([&] { EXPECT_EQ(readRegularFile(c.path), "text"); });
        if (c.reason.empty()) {
            EXPECT_EQ(msg, "");
        } else {
            EXPECT_NE(msg.find("'" + c.path + "'"), std::string::npos) << msg;
            EXPECT_NE(msg.find(c.reason), std::string::npos) << msg;
        }
    }
}

TEST(WriteFileAtomically, LinksPlantedBesideTheSaveAreNeverWrittenThrough) {
    TempDir dir;
    const std::string save = dir.write("save.json", "old");
    const std::string other = dir.write("other.txt", "precious");
    // The names a fixed temporary file would take, each a link to another file.
    for (const char* planted : {"save.json.tmp", ".save.json.tmp", "save.json.lock.tmp"})
        fs::create_symlink(other, dir.file(planted));
    writeFileAtomically(save, "new");
    EXPECT_EQ(TempDir::read(save), "new");
    // A temporary file opened by one of the planted names would have put "new" here, through the
    // link.
    EXPECT_EQ(TempDir::read(other), "precious");
    EXPECT_FALSE(fs::is_symlink(save));
    // The three links are still there and no further name has joined them. The list is in byte
    // order: the dot comes before the letters, and "save.json" before the longer names it begins.
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{".save.json.tmp", "other.txt", "save.json",
                                                              "save.json.lock.tmp", "save.json.tmp"}));
}

TEST(WriteFileAtomically, ConcurrentWritersAlwaysLeaveOneWholeText) {
    TempDir dir;
    const std::string save = dir.file("save.json");
    constexpr int kWriters = 8, kRounds = 25;
    std::vector<std::string> texts;
    // Each text has its own letter and its own length, from 20000 times 'a' to 27000 times 'h', so
    // a cut or mixed file equals none of them.
    for (int w = 0; w < kWriters; ++w) texts.push_back(std::string(20000 + w * 1000, static_cast<char>('a' + w)));
    std::vector<std::thread> threads;
    // One slot for each writer, sized before the threads start, so they need no lock; the slots
    // are read only after the joins.
    std::vector<std::string> errors(kWriters);
    for (int w = 0; w < kWriters; ++w)
        threads.emplace_back([&, w] {
            for (int r = 0; r < kRounds; ++r) {
                // An exception that left a thread's function would end the whole test program, so
                // its text is kept for the main thread to check.
                try {
                    writeFileAtomically(save, texts[w]);
                } catch (const DataError& e) {
                    errors[w] = e.what();
                }
            }
        });
    for (auto& t : threads) t.join();
    for (const auto& e : errors) EXPECT_EQ(e, "");
    const std::string result = TempDir::read(save);
    EXPECT_NE(std::find(texts.begin(), texts.end(), result), texts.end()) << "a torn or mixed file";
    // After 8 writers with 25 rounds each, 200 writes in all, the save is the only name in the
    // folder.
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"save.json"}) << "no temporary file is left";
}

TEST(WriteFileAtomically, ALinkedSaveKeepsItsLinkAndTheFileKeepsItsMode) {
    struct Case {
        const char* label;
        bool linked;
        bool exists;
        mode_t mode;  // of the existing target
    };
    // A mode of 0 goes with the target that does not exist yet; there the expected mode comes from
    // the umask instead.
    const std::vector<Case> cases = {
        {"plain file, private", false, true, 0600},
        {"plain file, shared", false, true, 0644},
        {"link to a file, group readable", true, true, 0640},
        {"link to a file yet to be made", true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        const std::string target = dir.file("real/save.json");
        fs::create_directories(dir.file("real"));
        if (c.exists) {
            dir.write("real/save.json", "old");
            ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
        }
        std::string save = target;
        if (c.linked) {
            save = dir.file("save.json");
            fs::create_symlink("real/save.json", save);  // relative to the link's folder
        }
        writeFileAtomically(save, "new");
        EXPECT_EQ(TempDir::read(target), "new");
        // Renaming a new file over the link itself would turn it into a plain file and leave the
        // target with its old text.
        EXPECT_EQ(fs::is_symlink(save), c.linked);
        if (c.exists) {
            EXPECT_EQ(modeOf(target), c.mode);
        } else {
            // The umask can be read only by setting it, so it is set to 0 and put back at once.
            // With a mask of 022 a new file is expected to have 0666 & ~022, which is 0644.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            EXPECT_EQ(modeOf(target), 0666 & ~mask);
        }
        EXPECT_EQ(namesIn(dir.file("real")), std::vector<std::string>{"save.json"});
    }
}

TEST(WriteFileAtomically, AFailedWriteNamesTheFileAndLeavesNothingBehind) {
    TempDir dir;
    fs::create_directories(dir.file("folder"));
    struct Case {
        std::string path;
        std::string fault;
    };
    // The first path fails because its parent folder does not exist, the second because a folder
    // already has the name.
    const std::vector<Case> cases = {
        {dir.file("missing/save.json"), "No such file"},
        {dir.file("folder"), "it is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string msg = errorOf([&] { writeFileAtomically(c.path, "text"); });
        EXPECT_NE(msg.find("'" + c.path + "'"), std::string::npos) << msg;
        EXPECT_NE(msg.find(c.fault), std::string::npos) << msg;
    }
    // The missing parent has not been created either.
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"folder"});
}

TEST(SaveLock, ASecondLockOnTheSameSaveIsRefusedAndTheSaveIsUntouched) {
    TempDir dir;
    const std::string save = dir.write("save.json", "kept");
    const std::string link = dir.file("alias.json");
    fs::create_symlink(save, link);
    {
        // Held to the end of this block, so every attempt inside it meets a lock in use.
        SaveLock first(save);
        // The same save by its own name and through a link, and from another process.
        for (const std::string& again : {save, link}) {
            // The refusal comes from the constructor, so no second lock ever exists. The message
            // must carry the name as it was given, link or not.
            const std::string msg = errorOf([&] { SaveLock second(again); });
            EXPECT_NE(msg.find("'" + again + "' is in use by another run"), std::string::npos) << msg;
        }
        // The child starts with a copy of this process, the held lock object and the test runner
        // included. It leaves through _exit, which runs no destructors and no exit handlers, and
        // tells its result by its code: 0 for a lock it got, 3 for a refusal.
        const pid_t child = ::fork();
        if (child == 0) {
            try {
                SaveLock other(save);
                ::_exit(0);
            } catch (const DataError&) {
                ::_exit(3);
            }
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // WIFEXITED comes first because the exit code means something only for a child that ended
        // by itself and not by a signal.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << "another process got the lock";
        // Another save in the same folder is free.
        EXPECT_NO_THROW(SaveLock(dir.file("other.json")));
    }
    EXPECT_NO_THROW(SaveLock again(save)) << "the lock goes with its holder";
    EXPECT_EQ(TempDir::read(save), "kept");
}

}  // namespace
}  // namespace zorv
