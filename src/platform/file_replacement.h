/// New content for a file, written beside it and put in its place in one step.
///
/// `Begin` creates an empty temporary sibling of the target (same directory, so the final rename stays
/// on one file system) and opens it for reading and writing. `Commit` waits until the content is on the
/// disk, closes it, renames it over the target, which until then is untouched, and waits until the
/// directory holds the new name, so that a power cut after a successful `Commit` cannot bring the old
/// content back. `Discard`, a failing `Commit`, and the destructor of an uncommitted replacement remove
/// the temporary file and nothing else. So a reader of the target sees the old content or the whole new
/// one, never a part.
///
/// The target is found like every engine path, ignoring letter case, unless `TargetName::Exact` is asked
/// for: then its last component is taken exactly as written, so that "Slot01.sav" never replaces
/// "slot01.sav" (its directories are still found case-blind).
#pragma once

#include <string>
#include <string_view>

#include "platform/file.h"
#include "platform/os_error.h"

namespace platform {

enum class TargetName {
    CaseBlind,  // replaces an existing file whose name differs only in letter case
    Exact,      // the file's own name as written, whatever lies beside it
};

class FileReplacement {
public:
    FileReplacement() = default;
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    /// Discards an earlier replacement first. An empty target or one that ends in a separator fails with
    /// `kMissingFile`; an existing directory with EISDIR.
    OsError Begin(std::string_view target, TargetName name = TargetName::CaseBlind);
    /// Between a successful `Begin` and the `Commit` or `Discard`.
    bool IsActive() const { return !m_temp.empty(); }
    /// The temporary file; its position and size are those of the new content. Closing it directly
    /// leaves nothing to commit: `Commit` then fails with EBADF and removes the temporary file.
    File& Content() { return m_content; }
    const std::string& GetTargetPath() const { return m_target; }
    const std::string& GetTempPath() const { return m_temp; }

    /// EBADF when nothing is active. A directory that cannot be synchronised after the rename fails the
    /// commit although the new content is already in place: its durability is then not assured.
    OsError Commit();
    void Discard();

private:
    File m_content;
    std::string m_target;
    std::string m_temp;
};

/// Removes the temporary files that replacements in the directory left behind when their process ended
/// between `Begin` and `Commit` (killed while writing): names "<target>~<8 hex digits>.tmp" whose
/// target the filter accepts (null: every one), unless a live replacement still holds the file. Answers
/// how many were removed; a directory that cannot be read removes nothing.
int RemoveAbandonedReplacements(std::string_view dir, bool (*isTarget)(std::string_view target));

}  // namespace platform
