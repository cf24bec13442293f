// For readers that load through the engine's object factories: a resource manager that serves the
// fuzz input under one file name, and the loading of named objects from it.
#pragma once

#include <initializer_list>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "comp/core/res_mgr.h"
#include "eng/interf/eng_obj.h"
#include "util/stream/mem_stream.h"
#include "util/stream/msg_recorder.h"

/// Serves the input as the file `name`, and fixed files beside it; every other name is missing.
class FuzzResMgr final : public v3d_CDrvResMgr {
public:
    FuzzResMgr(std::string name, std::span<const std::uint8_t> bytes)
        : m_name(std::move(name)), m_bytes(bytes.begin(), bytes.end()) {}

    /// A file that every run reads unchanged (an index naming the fuzzed file, say).
    void PutFixed(std::string name, std::string text) { m_fixed[std::move(name)] = std::move(text); }

    void Init(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CCompFactoryDisp*, v3d_CUtilMemStack*,
              v3d_CUtilStorageMgr*, v3d_CCompObj*, v3d_CUtilQlmChunk*) override {}
    void Done() override {}
    void Step() override {}
    void GetResource(v3d_CUtilPtr<v3d_CUtilStream>& stream, bool& final, v3d_CUtilNotify*, const v3d_CUtilStr&,
                     const v3d_CUtilStr& name, bool, v3d_DrvResGenerosity) override {
        stream = nullptr;
        final = true;
        const auto fixed = m_fixed.find(std::string(name.View()));
        if (name.View() != m_name && fixed == m_fixed.end()) return;
        v3d_CUtilPtr<v3d_CUtilMemStream> mem = new v3d_CUtilMemStream(nullptr, name, name);
        if (fixed != m_fixed.end()) {
            if (!fixed->second.empty()) mem->Write(static_cast<int>(fixed->second.size()), fixed->second.data());
        } else if (!m_bytes.empty()) {
            mem->Write(static_cast<int>(m_bytes.size()), m_bytes.data());
        }
        mem->SetPos(0);
        stream = mem;
    }
    void RefreshAll() override {}
    void Refresh(const v3d_CUtilStr&, const v3d_CUtilStr&) override {}

private:
    std::string m_name;
    std::vector<std::uint8_t> m_bytes;
    std::map<std::string, std::string> m_fixed;
};

/// Creates each named object through the factory from the input served as `file`, and hands each
/// object made to `use`. Reports go to a recorder; a thrown report ends that object.
template <class Use>
void FuzzLoadObjects(v3d_CEngObjFactory& factory, const char* file, std::span<const std::uint8_t> bytes,
                     std::initializer_list<const char*> names, Use&& use) {
    MsgRecorder rec;
    const v3d_CUtilPtr<FuzzResMgr> resMgr = new FuzzResMgr(file, bytes);
    v3d_CEngObjFactoryEnv env;
    env.msgHandler = rec.Handler();
    env.resMgr = resMgr.Get();
    factory.SetEnv(env, "fuzz");
    for (const char* name : names) {
        try {
            v3d_CUtilPtr<v3d_CEngObj> made;
            factory.CreateObj(made, "fuzz", "", name, nullptr, nullptr);
            if (made) use(*made);
        } catch (const v3d_CUtilMsg&) {
        }
    }
}
