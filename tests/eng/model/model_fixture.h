// What the standard model tests share: a resource manager over bytes in memory that can change a file
// under its watchers, model files from the builder's text form or from Quilm text, and a factory set up
// with both, its reports recorded.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "comp/core/res_mgr.h"
#include "eng/model/model_def.h"
#include "eng/model/model_factory.h"
#include "model_builder.h"
#include "util/cont/notify.h"
#include "util/mem/mem_stack.h"
#include "util/quilm/load_store.h"
#include "util/stream/mem_stream.h"
#include "util/stream/msg_recorder.h"

namespace {

using Vec3 = v3d_CUtilVec3<float>;

inline std::vector<std::uint8_t> BytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

/// The file the builder makes of its text form, binary unless asked for text; a build error fails the
/// test and gives no bytes.
inline std::vector<std::uint8_t> BuiltModel(std::string_view source, bool text = false) {
    const ModelSourceParse parse = ModelSource_Parse(source);
    EXPECT_EQ(parse.error, "");
    const ModelBuild build = ModelBuilder_Build(parse.models);
    EXPECT_EQ(build.error, "");
    if (!build.chunk) return {};
    return ModelBuilder_Store(build.chunk.Get(), text);
}

/// A model file whose one model chunk is the text given (Quilm text, without braces).
inline std::string ModelFileText(std::string_view modelBody) {
    return "format \"vorak3d_std_model_runtime_3x2x1\"\ndata {\n model_array {\n" + std::string(modelBody) +
           "\n }\n}\n";
}

/// A model file with one model "m" of the given variant body.
inline std::string VariantFileText(std::string_view variantBody, std::string_view modelFields = "") {
    return ModelFileText("name \"m\"\nbound 0. 0. 0. 1. 1. 1.\n" + std::string(modelFields) + "\nvariant_array {\n" +
                         std::string(variantBody) + "\n}");
}

/// Serves files by name; a changed file tells whoever watched it, once.
class MemResMgr final : public v3d_CDrvResMgr {
public:
    void Init(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CCompFactoryDisp*, v3d_CUtilMemStack*,
              v3d_CUtilStorageMgr*, v3d_CCompObj*, v3d_CUtilQlmChunk*) override {}
    void Done() override {}
    void Step() override {}
    void GetResource(v3d_CUtilPtr<v3d_CUtilStream>& stream, bool& final, v3d_CUtilNotify* watcher, const v3d_CUtilStr&,
                     const v3d_CUtilStr& name, bool, v3d_DrvResGenerosity generosity) override {
        stream = nullptr;
        requests.push_back({std::string(name.View()), generosity});
        File& file = m_files[std::string(name.View())];
        final = file.complete;
        if (watcher != nullptr) file.watchers->Attach(watcher);
        if (!file.present) return;
        v3d_CUtilPtr<v3d_CUtilMemStream> mem = new v3d_CUtilMemStream(nullptr, name, name);
        if (!file.bytes.empty()) mem->Write(static_cast<int>(file.bytes.size()), file.bytes.data());
        mem->SetPos(0);
        stream = mem;
    }
    void RefreshAll() override {}
    void Refresh(const v3d_CUtilStr&, const v3d_CUtilStr&) override {}

    void Put(const std::string& name, std::vector<std::uint8_t> bytes, bool complete = true) {
        File& file = m_files[name];
        file.bytes = std::move(bytes);
        file.present = true;
        file.complete = complete;
    }
    /// Replaces the file and tells its watchers.
    void Change(const std::string& name, std::vector<std::uint8_t> bytes, bool complete = true) {
        Put(name, std::move(bytes), complete);
        m_files[name].watchers->NotifyAll();
    }
    int Loads(const std::string& name) const {
        int n = 0;
        for (const Request& r : requests) n += r.name == name ? 1 : 0;
        return n;
    }

    struct Request {
        std::string name;
        v3d_DrvResGenerosity generosity;
    };
    std::vector<Request> requests;

private:
    struct File {
        std::vector<std::uint8_t> bytes;
        bool present = false;
        bool complete = true;
        std::unique_ptr<v3d_CUtilNotifyMgr> watchers = std::make_unique<v3d_CUtilNotifyMgr>();
    };
    std::map<std::string, File> m_files;
};

/// Counts how often it is told.
class CountingObserver final : public v3d_CUtilNotify {
public:
    void OnNotify() override { ++count; }
    int count = 0;
};

/// A factory over a resource manager in memory, its reports recorded, and a temporary allocator
/// frame for queries.
class ModelTest : public ::testing::Test {
protected:
    ModelTest() : resMgr(new MemResMgr), factory(new v3d_CEngModelStdModelFactory) {
        v3d_CEngObjFactoryEnv env;
        env.msgHandler = rec.Handler();
        env.resMgr = resMgr.Get();
        factory->SetEnv(env, "test");
        mem.BeginFrame();
    }
    ~ModelTest() override { mem.EndFrame(); }

    v3d_CUtilPtr<v3d_CEngModelStdModelDef> Create(const char* name, const char* resBase = "") {
        v3d_CUtilPtr<v3d_CEngObj> made;
        factory->CreateObj(made, "here", resBase, name, nullptr, nullptr);
        return dynamic_cast<v3d_CEngModelStdModelDef*>(made.Get());
    }
    /// The definition of "m" in a file of that text.
    v3d_CUtilPtr<v3d_CEngModelStdModelDef> Load(const std::string& fileText) {
        resMgr->Put("f.smr", BytesOf(fileText));
        return Create("f.smr#m");
    }
    /// The keys of the errors reported, in order.
    std::vector<std::string> ErrorCodes() const {
        std::vector<std::string> codes;
        for (const auto& e : rec.errors) codes.emplace_back(e.msg.m_Code.View());
        return codes;
    }

    MsgRecorder rec;
    v3d_CUtilPtr<MemResMgr> resMgr;
    v3d_CUtilPtr<v3d_CEngModelStdModelFactory> factory;
    v3d_CUtilMemStackStd mem;
};

}  // namespace
