// A runtime folder of the test's own, private as a session's is (mode 0700), named by XDG_RUNTIME_DIR
// while the object lives: the window system's and the sound system's libraries look for one, and say so
// on the error output when there is none. Construct it before the window or the sound layer starts;
// the earlier value comes back, or the variable goes, when it ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/temp_dir.h"

class RuntimeFolder {
public:
    RuntimeFolder() {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) {
            m_hadOld = true;
            m_old = old;
        }
        std::filesystem::permissions(m_dir.Root(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        setenv("XDG_RUNTIME_DIR", m_dir.Root().c_str(), 1);
    }
    ~RuntimeFolder() {
        if (m_hadOld) {
            setenv("XDG_RUNTIME_DIR", m_old.c_str(), 1);
        } else {
            unsetenv("XDG_RUNTIME_DIR");
        }
    }
    RuntimeFolder(const RuntimeFolder&) = delete;
    RuntimeFolder& operator=(const RuntimeFolder&) = delete;

    const std::string& Path() const { return m_dir.Root(); }

private:
    TempDir m_dir;
    bool m_hadOld = false;
    std::string m_old;
};
