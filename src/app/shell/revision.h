/// The program's revision: the text after the first " Rev: " of "version.txt" beside the program, up
/// to the end of that line, read once at start into `AppRevision` (app_globals.h).
///
/// A missing file, a text without the marker or an empty revision leave `AppRevision` empty; an
/// unreadable file is reported to the given handler (at start it has no evaluator, so that shows and
/// counts nothing). Only the first call reads; later calls do nothing.
#pragma once

#include <string_view>

#include "util/base/msg_handler.h"
#include "util/base/str.h"

/// What follows the first " Rev: " up to the first carriage return or line feed behind it, or to the
/// end of the text; empty without the marker.
v3d_CUtilStr App_ParseRevision(std::string_view text);

/// Reads "version.txt" in the program's directory; `AppRevision` becomes the prefix and the revision
/// found, and stays empty without one.
void App_ReadRevision(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& prefix);
/// The same with the file in the given directory ("" or ending in "/").
void App_ReadRevisionFrom(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& prefix, const v3d_CUtilStr& dir);
