/*
 * Checks where the lock file of a named instance lies and who can hold it. A helper class moves
 * the runtime directory to a fresh folder, so the locks taken here do not meet those of a running
 * program. A forked child plays the other instance, with two pipes setting the order of the steps.
 */
#include "platform/instance_lock.h"

#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>

#include "platform/temp_dir.h"

namespace {

using platform::InstanceLockResult;

/// Points the runtime directory at a fresh folder for the length of a test.
class RuntimeDir {
public:
    RuntimeDir() {
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        // Copied, because the text getenv points to may not outlast the setenv below.
        if (old != nullptr) m_old = old;
        // Keeps a variable that was empty apart from one that was not set, so the destructor can
        // restore either.
        m_hadOld = old != nullptr;
        setenv("XDG_RUNTIME_DIR", m_dir.Root().c_str(), 1);
    }
    ~RuntimeDir() {
        if (m_hadOld) {
            setenv("XDG_RUNTIME_DIR", m_old.c_str(), 1);
        } else {
            unsetenv("XDG_RUNTIME_DIR");
        }
    }
    const TempDir& Dir() const { return m_dir; }

private:
    TempDir m_dir;
    std::string m_old;
    bool m_hadOld = false;
};

}  // namespace

TEST(InstanceLockTest, LivesInTheRuntimeDirElseInTheTemporaryFolderPerUser) {
    {
        RuntimeDir runtime;
        EXPECT_EQ(platform::InstanceLockPath("velmora"), runtime.Dir().Root() + "/velmora.lock");
    }
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = old != nullptr ? old : "";
    unsetenv("XDG_RUNTIME_DIR");
    const std::string expected =
        std::filesystem::temp_directory_path().string() + "/velmora-" + std::to_string(getuid()) + ".lock";
    EXPECT_EQ(platform::InstanceLockPath("velmora"), expected);
    setenv("XDG_RUNTIME_DIR", "", 1);
    EXPECT_EQ(platform::InstanceLockPath("velmora"), expected) << "an empty runtime dir counts as none";
    if (old != nullptr) {
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    } else {
        unsetenv("XDG_RUNTIME_DIR");
    }
}

TEST(InstanceLockTest, OneHolderAtATimeUntilItEnds) {
    RuntimeDir runtime;
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child reports its result, then holds the lock until the parent writes to the other
        // pipe.
        const char result = platform::AcquireInstanceLock("lock_test") == InstanceLockResult::Acquired ? 'a' : 'x';
        (void)!write(ready[1], &result, 1);
        char ignored;
        (void)!read(release[0], &ignored, 1);
        // Leaves without running the test program's exit handlers or flushing buffers copied by
        // the fork.
        _exit(0);
    }
    char result = 0;
    // Blocks until the child has tried for the lock, so the parent's attempt is sure to come
    // second.
    ASSERT_EQ(read(ready[0], &result, 1), 1);
    EXPECT_EQ(result, 'a');
    EXPECT_EQ(platform::AcquireInstanceLock("lock_test"), InstanceLockResult::HeldElsewhere);
    EXPECT_EQ(platform::AcquireInstanceLock("other_name"), InstanceLockResult::Acquired);
    (void)!write(release[1], "x", 1);
    int status = 0;
    // Only after the child has ended is its lock certain to be free.
    waitpid(child, &status, 0);
    EXPECT_EQ(platform::AcquireInstanceLock("lock_test"), InstanceLockResult::Acquired)
        << "the system releases the lock of a process that ended";
    EXPECT_EQ(platform::AcquireInstanceLock("lock_test"), InstanceLockResult::HeldElsewhere)
        << "the same process asking again finds it held";
    for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
}

TEST(InstanceLockTest, AnUnusableLockFileIsUnavailableNotHeld) {
    RuntimeDir runtime;
    runtime.Dir().MakeDir("blocked.lock");  // a directory cannot be opened for writing
    EXPECT_EQ(platform::AcquireInstanceLock("blocked"), InstanceLockResult::Unavailable);
    // The link's target does not exist. Opening through the link with creation would make it,
    // which the last check would notice.
    std::filesystem::create_symlink(runtime.Dir().Path("elsewhere"), runtime.Dir().Path("linked.lock"));
    EXPECT_EQ(platform::AcquireInstanceLock("linked"), InstanceLockResult::Unavailable);
    EXPECT_FALSE(std::filesystem::exists(runtime.Dir().Path("elsewhere"))) << "a planted link is not followed";
}
