// What the input tests share: the core module's fixture (recorded reports, probes that log every
// call, configuration as Quilm text) with the game's modules and the Quilm data actor registered, a
// clean game floor before and after each case, and the converter made by its module from a
// configuration data actor "inputconfig" and the probe "target".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/game/modules.h"
#include "game/base/globals.h"
#include "game/base/reset.h"
#include "game/base/singletons.h"
#include "game/input/cmd_converter.h"
#include "mod/core/mod_fixture.h"
#include "mod/quilm/module.h"

namespace {

class InputTest : public ModTest {
protected:
    InputTest() {
        base::ResetGameBase();
        disp->Admit(rec.Handler(), "shell", "mod_qlm", v3d_ModQlmEntry, nullptr);
        disp->Admit(rec.Handler(), "shell", "mod_engobj_zantor", zt_ModEngObjZantorEntry, nullptr);
        disp->Admit(rec.Handler(), "shell", "mod_action_zantor", zt_ModActionZantorEntry, nullptr);
        AddProbe("target");
    }
    ~InputTest() override {
        converter = nullptr;
        base::ResetGameBase();
    }

    /// The converter set up from the root chunk text of its configuration actor; a new one each time,
    /// the settings and ports kept.
    input::CmdConverter& MakeConverter(std::string_view root) { return MakeConverterFrom(Chunk(root)); }
    input::CmdConverter& MakeConverterFrom(const v3d_CUtilQlmChunkPtr& root) {
        converter = nullptr;
        configActor = nullptr;
        base::ReleaseGameSingletons();
        configActor = Make("mod_qlm.data", "name \"inputconfig\"", "inputconfig");
        configActor->callChunk("test", nullptr, "set_root", root.Get());
        converter = MakeAs<input::CmdConverter>("mod_engobj_zantor.cmdconverter",
                                                "name \"cmdconverter\" config \"inputconfig\" target \"target\"",
                                                "cmdconverter");
        CallLog().clear();
        return *converter;
    }

    /// The calls the target received since the last look, without the slot's info text, and forgets them.
    std::vector<std::string> Sent() {
        std::vector<std::string> sent;
        for (const std::string& line : CallLog()) {
            const std::string prefix = "target ";
            if (!line.starts_with(prefix)) continue;
            // "target callInt cmdconverter walk 1" -> "callInt walk 1"
            const std::size_t slotEnd = line.find(' ', prefix.size());
            const std::size_t infoEnd = line.find(' ', slotEnd + 1);
            sent.push_back(line.substr(prefix.size(), slotEnd - prefix.size()) + line.substr(infoEnd));
        }
        CallLog().clear();
        return sent;
    }

    std::vector<std::string> TakeCodes() {
        std::vector<std::string> codes = Codes();
        rec.errors.clear();
        return codes;
    }

    v3d_FrmActorPtr configActor;
    v3d_CUtilPtr<input::CmdConverter> converter;
};

}  // namespace
