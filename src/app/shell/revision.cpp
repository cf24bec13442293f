/*
 * Cuts the program's revision out of a text file and leaves it, behind a prefix, in the global
 * `AppRevision`.
 */
#include "app/shell/revision.h"

#include "app/shell/app_globals.h"
#include "util/os/machine.h"
#include "util/stream/file_stream.h"

namespace {

constexpr std::string_view kMarker = " Rev: ";
/// The start of the file that is searched; a revision line lies at its top.
constexpr int kReadLimit = 1023;

}  // namespace

v3d_CUtilStr App_ParseRevision(std::string_view text) {
    const std::size_t marker = text.find(kMarker);
    if (marker == std::string_view::npos) return {};
    const std::string_view rest = text.substr(marker + kMarker.size());
    // Without a line end the search gives npos and `substr` keeps the whole rest; "x Rev: 12\r\n"
    // gives "12".
    return v3d_CUtilStr(rest.substr(0, rest.find_first_of("\r\n")));
}

void App_ReadRevision(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& prefix) {
    App_ReadRevisionFrom(handler, prefix, v3d_UtilGetAppDir());
}

void App_ReadRevisionFrom(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& prefix, const v3d_CUtilStr& dir) {
    if (AppRevisionRead) return;
    // Set before the open, so a missing or unreadable file also uses up the one attempt.
    AppRevisionRead = true;
    v3d_CUtilPtr<v3d_CUtilFile> file = new v3d_CUtilFile;
    const v3d_CUtilStr path = dir + "version.txt";
    if (file->Open(handler, "", "", path, v3d_UtilFileFlag::Read | v3d_UtilFileFlag::QuietMissing) !=
        v3d_UtilFileResult::Opened) {
        return;
    }
    char text[kReadLimit];
    const int size = file->ReadPartial(kReadLimit, text);
    file->Close();
    // No terminating zero is added to the buffer, so the length bounds the text; a revision
    // running past byte 1023 is cut there.
    const v3d_CUtilStr revision = App_ParseRevision(std::string_view(text, static_cast<std::size_t>(size)));
    if (!revision.IsEmpty()) AppRevision = prefix + revision;
}
