// What the I/O module's tests share: the core fixture's environment and probes with the I/O, Quilm
// and core modules and the fake drivers (mod/io/fake_drivers.h) registered, and a configuration data
// actor filled from Quilm text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mod/core/mod_fixture.h"
#include "mod/io/fake_drivers.h"
#include "mod/io/module.h"
#include "mod/quilm/module.h"

namespace {

class IoTest : public ModTest {
protected:
    IoTest() {
        DriverLog().clear();
        FakeCtx::kind = "fake";
        FakeGfxMgr::lastEngine = nullptr;
        FakeGfxMgr::answerNoEngine = false;
        FakeGfxMgr::enumFails = false;
        FakeInputMgr::Pending().clear();
        disp->Admit(rec.Handler(), "shell", "mod_io", v3d_ModIoEntry, nullptr);
        disp->Admit(rec.Handler(), "shell", "mod_qlm", v3d_ModQlmEntry, nullptr);
        disp->Admit(rec.Handler(), "shell", "iotest", FakeDriverModule, nullptr);
    }
    ~IoTest() override {
        FakeGfxMgr::lastEngine = nullptr;
        FakeInputMgr::Pending().clear();
    }

    /// A configuration data actor "config" in the scope holding the text's tree.
    v3d_FrmActorPtr Config(std::string_view text) {
        config = nullptr;
        config = Make("mod_qlm.data", "name \"config\"", "config");
        config->callChunk("test", nullptr, "set_root", Chunk(text).Get());
        return config;
    }

    std::vector<std::string> Infos() const {
        std::vector<std::string> texts;
        for (const auto& e : rec.infos) texts.emplace_back(e.msg.FormatText().View());
        return texts;
    }
    std::vector<std::string> InfoCodes() const {
        std::vector<std::string> codes;
        for (const auto& e : rec.infos) codes.emplace_back(e.msg.m_Code.View());
        return codes;
    }
    /// The texts of the information reports whose key is code.
    std::vector<std::string> InfosOf(std::string_view code) const {
        std::vector<std::string> texts;
        for (const auto& e : rec.infos) {
            if (e.msg.m_Code.View() == code) texts.emplace_back(e.msg.FormatText().View());
        }
        return texts;
    }

    v3d_FrmActorPtr config;
};

}  // namespace
