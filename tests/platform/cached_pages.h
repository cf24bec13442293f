// Which pages of a file the system's cache holds, for tests of reads that depend on it: seen through
// a mapping that touches none of them, and dropped as a cold start would find them.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

/// Which pages of a file the system's cache holds, seen through a mapping that touches none of them.
class CachedPages {
public:
    explicit CachedPages(const std::string& path) : m_fd(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        struct stat st {};
        fstat(m_fd, &st);
        m_size = static_cast<std::size_t>(st.st_size);
        m_map = mmap(nullptr, m_size, PROT_READ, MAP_SHARED, m_fd, 0);
    }
    ~CachedPages() {
        munmap(m_map, m_size);
        close(m_fd);
    }
    CachedPages(const CachedPages&) = delete;
    CachedPages& operator=(const CachedPages&) = delete;

    static std::size_t PageSize() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }
    /// Whether the cache holds every page of the bytes from `first` up to `end`.
    bool Holds(std::size_t first, std::size_t end) const {
        const std::size_t from = first - first % PageSize();
        std::vector<unsigned char> pages((end - from + PageSize() - 1) / PageSize());
        mincore(static_cast<char*>(m_map) + from, end - from, pages.data());
        return std::all_of(pages.begin(), pages.end(), [](unsigned char page) { return (page & 1) != 0; });
    }
    bool HoldsNone() const {
        std::vector<unsigned char> pages((m_size + PageSize() - 1) / PageSize());
        mincore(m_map, m_size, pages.data());
        return std::none_of(pages.begin(), pages.end(), [](unsigned char page) { return (page & 1) != 0; });
    }
    /// Waits for the cache to hold the bytes, which the system may read in the background. The default
    /// wait is long, so that a disk busy with other work delays the answer instead of changing it.
    bool HoldsSoon(std::size_t first, std::size_t end,
                   std::chrono::milliseconds wait = std::chrono::seconds(20)) const {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (!Holds(first, end)) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    /// Whether the system can read this file from its cache alone, without waiting for the disk: what
    /// a read needs to know when to bring in the range around it.
    bool ReadsCacheOnly() const {
        char byte = 0;
        iovec piece{&byte, 1};
        return preadv2(m_fd, &piece, 1, 0, RWF_NOWAIT) >= 0 || errno == EAGAIN;
    }
    /// Asks the system to forget the file's pages; false when it keeps some (a file system in memory).
    /// Pages still on their way from the disk are passed over by the request and arrive after it, so
    /// it is repeated for a while before it gives up.
    bool Drop() const {
        fdatasync(m_fd);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        for (;;) {
            posix_fadvise(m_fd, 0, 0, POSIX_FADV_DONTNEED);
            if (HoldsNone()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

private:
    int m_fd;
    std::size_t m_size = 0;
    void* m_map = nullptr;
};
