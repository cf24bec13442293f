// A fresh directory for one test, removed with everything in it when the test ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

// Owns the directory on disk, not just its name. Copying is ruled out because the first copy to go
// would remove the tree under the other.
class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the six X characters in place, so the pattern must be writable and
        // holds the real path afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "vorak_platform_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        m_root = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        // A test may have taken rights away from the root, and without them its entries could not
        // be removed. Errors go to an error_code because an exception leaving a destructor ends
        // the program.
        std::filesystem::permissions(m_root, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
        std::filesystem::remove_all(m_root, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Root() const { return m_root; }
    std::string Path(const std::string& relative) const { return m_root + "/" + relative; }

    void WriteFile(const std::string& relative, const std::string& content) const {
        const auto path = std::filesystem::path(Path(relative));
        // Opening a stream creates no directories, so "a/b.txt" needs "a" made first.
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }
    // A file that cannot be opened reads as an empty string, just like an empty file.
    std::string ReadFile(const std::string& relative) const {
        std::ifstream in(Path(relative), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void MakeDir(const std::string& relative) const { std::filesystem::create_directories(Path(relative)); }
    /// Every name in a directory of the tree, sorted.
    std::set<std::string> List(const std::string& relative = "") const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(relative.empty() ? m_root : Path(relative))) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

private:
    std::string m_root;
};
