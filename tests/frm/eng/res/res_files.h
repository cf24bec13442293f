// A resource manager over files held in memory, that tells the watchers of a file when a test
// replaces it, as a live resource manager does in its step.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "comp/core/res_mgr.h"
#include "support/byte_stream.h"
#include "util/cont/notify.h"

namespace {

using ResBytes = std::vector<std::uint8_t>;

// Copies the characters alone; no terminating zero is added.
inline ResBytes ResText(std::string_view text) {
    return ResBytes(text.begin(), text.end());
}

class ResFiles final : public v3d_CDrvResMgr {
public:
    void Init(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CCompFactoryDisp*, v3d_CUtilMemStack*,
              v3d_CUtilStorageMgr*, v3d_CCompObj*, v3d_CUtilQlmChunk*) override {}
    void Done() override {}
    void Step() override {}
    void RefreshAll() override {}
    void Refresh(const v3d_CUtilStr&, const v3d_CUtilStr&) override {}
    // Only the name selects the file; the other strings are ignored. The counters and the watcher
    // are set before the lookup, so a request for a missing file is counted and watched as well,
    // and ends with a null stream.
    void GetResource(v3d_CUtilPtr<v3d_CUtilStream>& stream, bool& final, v3d_CUtilNotify* watcher, const v3d_CUtilStr&,
                     const v3d_CUtilStr& name, bool, v3d_DrvResGenerosity generosity) override {
        ++loads;
        requested.emplace_back(name.View());
        lastGenerosity = generosity;
        final = isFinal;
        stream = nullptr;
        if (watcher != nullptr) changes[std::string(name.View())].Attach(watcher);
        const auto found = files.find(std::string(name.View()));
        if (found != files.end()) stream = new ByteStream(found->second);
    }
    // The new bytes are stored before the watchers hear of them, because a watcher may load the
    // file again from within its notice.
    void Change(const std::string& name, std::string_view text) {
        files[name] = ResText(text);
        changes[name].NotifyAll();
    }
    // Asking about an unknown name adds an empty entry to changes, so this method cannot be const.
    bool IsWatched(const std::string& name) { return !changes[name].IsEmpty(); }

    std::map<std::string, ResBytes> files;
    // Kept apart from files, so that a name can have watchers before it has a file.
    std::map<std::string, v3d_CUtilNotifyMgr> changes;
    int loads = 0;
    std::vector<std::string> requested;
    // The answer GetResource gives for each request, whether or not the file exists.
    bool isFinal = true;
    v3d_DrvResGenerosity lastGenerosity = v3d_DrvResGenerosity::WantFinal;
};

}  // namespace
