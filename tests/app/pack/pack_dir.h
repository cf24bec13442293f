// A pack directory for one test: packs written by the pack writer into a fresh folder, scanned into the
// process-wide pack state, and everything forgotten again when the test ends. Message boxes are kept.
#pragma once

#include <filesystem>

#include "app/pack/pack_file.h"
#include "app/pack/pack_images.h"
#include "platform/message_box.h"
#include "platform/temp_dir.h"

namespace {

struct ShownBox {
    std::string caption;
    std::string text;
};

inline std::vector<ShownBox>& ShownBoxes() {
    static std::vector<ShownBox> boxes;
    return boxes;
}

inline platform::MessageBoxAnswer KeepBox(const platform::MessageBoxRequest& request) {
    ShownBoxes().push_back({std::string(request.caption), std::string(request.text)});
    return platform::MessageBoxAnswer::Ok;
}

class PackDir {
public:
    PackDir() {
        ShownBoxes().clear();
        platform::SetMessageBoxHook(&KeepBox);
    }
    ~PackDir() {
        PackFile_Reset();
        platform::SetMessageBoxHook(nullptr);
    }
    PackDir(const PackDir&) = delete;
    PackDir& operator=(const PackDir&) = delete;

    void Pack(const std::string& fileName, const PackContents& files) const { Bytes(fileName, PackOf(files)); }
    void Bytes(const std::string& fileName, const std::vector<std::uint8_t>& bytes) const {
        m_dir.WriteFile("res/" + fileName, std::string(bytes.begin(), bytes.end()));
    }
    void Loose(const std::string& name, const std::string& text) const { m_dir.WriteFile("res/" + name, text); }
    std::string Path(const std::string& fileName = "") const { return m_dir.Path("res/" + fileName); }
    int Scan() const { return PackFile_ScanPacksIn(m_dir.Path("res")); }

private:
    TempDir m_dir;
};

}  // namespace
