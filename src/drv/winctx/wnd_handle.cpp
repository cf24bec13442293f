/*
 * Holds the window and turns its last presented frame into a file. StoreScreenshot picks a free
 * name and announces it, then WriteScreenshot fetches the frame, encodes it and writes it out. The
 * handler, the pattern and the window are filled in by the derived context.
 */
#include "drv/winctx/wnd_handle.h"

#include <vector>

#include "drv/winctx/screenshot.h"
#include "util/os/file_system.h"
#include "util/stream/cached_file.h"

v3d_CDrvWinCtxWndHandle::~v3d_CDrvWinCtxWndHandle() = default;

// Shifted by one so that display 0 becomes 1 and is not mistaken for the value 0; DisplayOfMonitor
// takes the one off again and gives -1 for the primary monitor.
v3d_DrvMonitor v3d_CDrvWinCtxWndHandle::MonitorOfDisplay(int display) {
    return static_cast<v3d_DrvMonitor>(static_cast<std::uintptr_t>(display) + 1);
}

int v3d_CDrvWinCtxWndHandle::DisplayOfMonitor(v3d_DrvMonitor monitor) {
    return monitor == v3d_DrvMonitor::Primary ? -1 : static_cast<int>(static_cast<std::uintptr_t>(monitor) - 1);
}

void v3d_CDrvWinCtxWndHandle::EnumMonitors(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                           v3d_CUtilArray<v3d_DrvMonitor>& out) {
    out.Clear();
    const std::vector<platform::DisplayInfo> displays = platform::ListDisplays();
    for (std::size_t i = 0; i < displays.size(); ++i) out.PushBack(MonitorOfDisplay(static_cast<int>(i)));
    v3d_UtilMsgInfo(handler, kDrvWinCtxMonitorCount, info, static_cast<int>(displays.size()));
}

v3d_DrvWnd v3d_CDrvWinCtxWndHandle::GetWnd(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info) {
    if (m_window == nullptr) {
        v3d_UtilMsgError(handler, kDrvWinCtxNoHandle, info);
        return v3d_DrvWnd::None;
    }
    return static_cast<v3d_DrvWnd>(m_window->GetHandle());
}

void v3d_CDrvWinCtxWndHandle::StoreScreenshotIfDue() {
    if (m_autoScreenshot) StoreScreenshot();
}

// The counter stays on the name used. Once that file exists, the next call finds it taken and
// moves on; if nothing was written, the same name is tried again.
void v3d_CDrvWinCtxWndHandle::StoreScreenshot() {
    if (m_screenshotPattern.IsEmpty()) return;
    v3d_CUtilMsgHandler* handler = m_handler.Get();
    const v3d_CUtilStr path = v3d_DrvWinCtxScreenshotName(
        m_screenshotPattern.View(), m_screenshotCounter,
        [handler](const v3d_CUtilStr& name) { return v3d_UtilFileExists(handler, "", name.View()); });
    v3d_UtilMsgInfo(handler, kDrvWinCtxScreenshot, path);
    WriteScreenshot(path);
}

void v3d_CDrvWinCtxWndHandle::WriteScreenshot(const v3d_CUtilStr& path) {
    if (m_window == nullptr) return;
    const platform::Frame& frame = m_window->GetPresentedFrame();
    // Encoded before any directory or file is created, so a missing frame, which gives no bytes,
    // leaves nothing on disk.
    const std::vector<std::uint8_t> file = v3d_DrvWinCtxBitmapFile(frame.width, frame.height, frame.rgba);
    if (file.empty()) return;
    v3d_CUtilMsgHandler* handler = m_handler.Get();
    // Comes before the opening, as the pattern may name a directory that does not exist yet.
    v3d_UtilCreateDirsForFile(handler, "", path.View());
    v3d_CUtilPtr<v3d_CUtilCachedFile> stream =
        new v3d_CUtilCachedFile(handler, "", path, path, v3d_UtilFileFlag::Output);
    if (!stream->IsOpen()) return;
    stream->Write(static_cast<int>(file.size()), file.data());
    stream->Close();
}
