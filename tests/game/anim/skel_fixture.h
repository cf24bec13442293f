// What the game skeleton's tests share: files served from memory, the factory over them with its
// reports recorded, and a generation as the engine's position evaluation calls it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "comp/core/res_mgr.h"
#include "game/anim/alt_bone_skel.h"
#include "util/cont/notify.h"
#include "util/mem/mem_stack.h"
#include "util/stream/mem_stream.h"
#include "util/stream/msg_recorder.h"

namespace {

using Transform = v3d_CUtilTranslQuat<float>;

inline std::vector<std::uint8_t> BytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

/// Serves files by name; a changed file tells whoever watched it.
class SkelFiles final : public v3d_CDrvResMgr {
public:
    void Init(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CCompFactoryDisp*, v3d_CUtilMemStack*,
              v3d_CUtilStorageMgr*, v3d_CCompObj*, v3d_CUtilQlmChunk*) override {}
    void Done() override {}
    void Step() override {}
    void GetResource(v3d_CUtilPtr<v3d_CUtilStream>& stream, bool& final, v3d_CUtilNotify* watcher, const v3d_CUtilStr&,
                     const v3d_CUtilStr& name, bool, v3d_DrvResGenerosity) override {
        stream = nullptr;
        final = true;
        File& file = m_files[std::string(name.View())];
        if (watcher != nullptr) file.watchers.Attach(watcher);
        if (!file.present) return;
        v3d_CUtilPtr<v3d_CUtilMemStream> mem = new v3d_CUtilMemStream(nullptr, name, name);
        if (!file.bytes.empty()) mem->Write(static_cast<int>(file.bytes.size()), file.bytes.data());
        mem->SetPos(0);
        stream = mem;
    }
    void RefreshAll() override {}
    void Refresh(const v3d_CUtilStr&, const v3d_CUtilStr&) override {}

    void Put(const std::string& name, std::vector<std::uint8_t> bytes) {
        File& file = m_files[name];
        file.bytes = std::move(bytes);
        file.present = true;
    }
    void Change(const std::string& name, std::vector<std::uint8_t> bytes) {
        Put(name, std::move(bytes));
        m_files[name].watchers.NotifyAll();
    }

private:
    struct File {
        std::vector<std::uint8_t> bytes;
        bool present = false;
        v3d_CUtilNotifyMgr watchers;
    };
    std::map<std::string, File> m_files;
};

/// A skeleton file of one skeleton with the body given (Quilm text inside the skeleton chunk).
inline std::string SkelText(std::string_view body) {
    return "format \"vorak3d_std_bone_skel_runtime_3x0\"\ndata { skel_array { " + std::string(body) + " } }\n";
}
inline std::string RigText(std::string_view body) {
    return "format \"zantor_bone_rig_runtime_1x0\"\ndata { " + std::string(body) + " }\n";
}

/// A leg skeleton: root, hip (the chain's base), thigh, shin and foot along -z, then a hair chain of
/// two bones along +z under the root, turned to stand out along +x at rest.
inline constexpr const char* kLegSkeleton =
    "name \"body\" bone_name_array \"root\" \"pelvis\" \"thigh\" \"shin\" \"foot\" \"hair1\" \"hair2\" "
    "bone_parent_idx_array -1 0 1 2 3 0 5 "
    "bone_rel_transf_array 0. 0. 1. 0. 0. 0. 1.  0. 0. 0. 0. 0. 0. 1.  0.1 0. 0. 0. 0. 0. 1.  "
    "0. 0. -0.45 0. 0. 0. 1.  0. 0. -0.42 0. 0. 0. 1.  0. 0. 0.6 0. 0.70710678 0. 0.70710678  0. 0. 0.1 0. 0. 0. 1.";

inline constexpr const char* kLegRig =
    "ikchain { ikchaintype \"rightleg\" ikrigbone { bonename \"thigh\" } { bonename \"shin\" } "
    "{ bonename \"foot\" } } "
    "physicsmesh { radius 0.01 drag 1. physicschain { physicschaintype \"hair\" physicsrigbone "
    "{ bonename \"hair1\" maxrot 0. } { bonename \"hair2\" maxrot 0. } } }";

class SkelTest : public ::testing::Test {
protected:
    SkelTest() : files(new SkelFiles), factory(new zt_CAlteredBoneSkelFactory) {
        v3d_CEngObjFactoryEnv env;
        env.msgHandler = rec.Handler();
        env.resMgr = files.Get();
        factory->SetEnv(env, "test");
        mem.BeginFrame();
    }
    ~SkelTest() override {
        mem.EndFrame();
        zt_AltBoneSkelSetFrameSource(nullptr);
    }

    v3d_CUtilPtr<zt_CAlteredBoneSkelDef> Create(const char* name) {
        v3d_CUtilPtr<v3d_CEngObj> made;
        factory->CreateObj(made, "here", "", name, nullptr, nullptr);
        return dynamic_cast<zt_CAlteredBoneSkelDef*>(made.Get());
    }
    /// The generator's output for the controls.
    std::vector<Transform> Run(v3d_CEngPosGenDef& def, const std::vector<float>& modes,
                               const std::vector<Transform>& inputs) {
        v3d_CUtilMemStackArray<Transform> out;
        v3d_CUtilPtr<v3d_CCompObj> state;
        def.Generate(mem, out, true, {Transform::Identity(), modes, {}, inputs}, state);
        return {out.begin(), out.end()};
    }
    /// The formatted texts of the errors reported so far.
    std::vector<std::string> ErrorTexts() const {
        std::vector<std::string> texts;
        for (const auto& e : rec.errors) texts.emplace_back(e.msg.FormatText().View());
        return texts;
    }

    MsgRecorder rec;
    v3d_CUtilPtr<SkelFiles> files;
    v3d_CUtilPtr<zt_CAlteredBoneSkelFactory> factory;
    v3d_CUtilMemStackStd mem;
};

/// Eleven modes and n + 10 inputs: the animation's (all zero: none), identity goals and offsets, no hip
/// offset, the world at the origin.
struct Controls {
    std::vector<float> modes = std::vector<float>(11, 0.0f);
    std::vector<Transform> inputs;

    explicit Controls(int bones) : inputs(static_cast<std::size_t>(bones), Transform{}) {
        for (int i = 0; i < 10; ++i) inputs.push_back(Transform::Identity());
        n = bones;
    }
    Transform& Control(int c) { return inputs[static_cast<std::size_t>(n + c)]; }
    int n;
};

}  // namespace
