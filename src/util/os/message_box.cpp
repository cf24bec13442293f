#include "util/os/message_box.h"

#include "platform/message_box.h"

namespace {

platform::MessageBoxButtons ButtonsFor(int flags) {
    const bool cancel = (flags & kUtilMsgBoxCancel) != 0;
    if ((flags & kUtilMsgBoxYesNo) != 0) {
        return cancel ? platform::MessageBoxButtons::YesNoCancel : platform::MessageBoxButtons::YesNo;
    }
    return cancel ? platform::MessageBoxButtons::OkCancel : platform::MessageBoxButtons::Ok;
}

int ResultFor(platform::MessageBoxAnswer answer) {
    switch (answer) {
        case platform::MessageBoxAnswer::Ok: return kUtilMsgBoxOk;
        case platform::MessageBoxAnswer::Cancel: return kUtilMsgBoxCancelled;
        case platform::MessageBoxAnswer::Yes: return kUtilMsgBoxYes;
        case platform::MessageBoxAnswer::No: return kUtilMsgBoxNo;
        case platform::MessageBoxAnswer::None: break;
    }
    return 0;
}

}  // namespace

int v3d_UtilMessageBox(std::string_view caption, std::string_view text, int flags) {
    const platform::MessageBoxRequest request{
        caption, text,
        (flags & kUtilMsgBoxIconError) != 0 ? platform::MessageBoxIcon::Error : platform::MessageBoxIcon::Information,
        ButtonsFor(flags)};
    return ResultFor(platform::ShowMessageBox(request));
}
