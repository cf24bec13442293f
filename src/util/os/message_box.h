/// A modal question to the user: an icon, a caption, a text and a set of buttons.
///
/// The box itself is the platform's hook (platform/message_box.h): the window layer shows it and first
/// handles the window messages pending for the calling thread, so window procedures may run inside
/// this call. Without a window layer the text goes to standard error and the answer is 0 at once.
#pragma once

#include <string_view>

/// Flags.
inline constexpr int kUtilMsgBoxIconError = 0x1;  // without it the information icon
inline constexpr int kUtilMsgBoxCancel = 0x4;     // OK and Cancel; with kUtilMsgBoxYesNo: Yes, No and Cancel
inline constexpr int kUtilMsgBoxYesNo = 0x8;      // neither flag: OK alone

/// Answers; 0 for anything else (no box could be shown, or it was closed otherwise).
inline constexpr int kUtilMsgBoxOk = 2;
inline constexpr int kUtilMsgBoxCancelled = 4;
inline constexpr int kUtilMsgBoxYes = 8;
inline constexpr int kUtilMsgBoxNo = 16;

/// Caption and text are UTF-8.
int v3d_UtilMessageBox(std::string_view caption, std::string_view text, int flags);
