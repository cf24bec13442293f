// Stand-ins for what paint definitions and passes are made in: a shader environment with a factory
// dispatcher whose module "test" makes texture and attribute channels that record how they were read
// and answer fixed textures, matrices and streams, and a program factory whose programs answer a set
// id and validity.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "comp/core/factory.h"
#include "comp/util/factory_disp.h"
#include "eng/interf/channel.h"
#include "eng/interf/shader.h"
#include "eng/interf/shader_env.h"
#include "eng/interf/shader_prog.h"
#include "frm/eng/render/batch_mgr.h"
#include "util/mem/mem_stack.h"
#include "util/quilm/extract.h"
#include "util/quilm/text_reader.h"
#include "util/quilm/tree.h"
#include "util/stream/mem_stream.h"
#include "util/stream/msg_recorder.h"

namespace {

/// The tree of a Quilm text with positions "pass.sdr|line,column"; a malformed text throws.
inline v3d_CUtilQlmChunkPtr ParseQlm(std::string_view text) {
    // The name "pass.sdr" is the stream's own, and it is what positions in the parsed tree start
    // with.
    v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "pass", "pass.sdr");
    stream->Write(static_cast<int>(text.size()), text.data());
    // Writing leaves the position at the end of the text, so without this rewind the loader would
    // start reading behind the last byte.
    stream->SetPos(0);
    int encoding = 0;
    v3d_CUtilQlmChunkPtr chunk;
    v3d_UtilQlmTextLoadChunk(nullptr, "pass", stream.Get(), true, encoding, chunk);
    return chunk;
}

/// What a channel definition was initialised with.
struct ChanInit {
    std::string typeInfo;
    std::string defInfo;
    int id = 0;  // the "id" of its parameter chunk, -1 without one
};

class FakeTexChanGfx final : public v3d_CEngTexChanGfx {
public:
    int GetNeeds() override { return needs; }
    // A channel without textures answers 0 here; with several, the first one counts.
    int GetFixedTexId() override { return texIds.empty() ? 0 : texIds[0]; }
    // Overwrites the texture ids and leaves the rest of the binding as the caller set it. The
    // counter lets a test tell how often a binding was asked for.
    void GetBinding(v3d_CDrvGfxTexBinding& out, v3d_CEngRenderJob*) override {
        ++bindings;
        out.texIds = texIds;
    }

    int needs = 0;
    std::vector<int> texIds;
    int bindings = 0;
};

class FakeTexChanDef final : public v3d_CEngTexChanDef {
public:
    void Init(v3d_CEngShaderEnv*, const v3d_CUtilStr& typeInfo, const v3d_CUtilStr& defInfo,
              v3d_CUtilQlmChunk* params) override {
        init.typeInfo = typeInfo.View();
        init.defInfo = defInfo.View();
        // The last argument is the value for a missing field, so a chunk without "id" and a
        // missing chunk both give -1.
        init.id = params != nullptr ? v3d_CUtilQlmExtract(nullptr, params).ExtractInt("id", false, -1) : -1;
        needs = params != nullptr ? v3d_CUtilQlmExtract(nullptr, params).ExtractInt("needs", false, 0) : 0;
    }
    void CreateGfx(v3d_CUtilPtr<v3d_CEngTexChanGfx>& out, v3d_CEngGfxEnv*) override {
        v3d_CUtilPtr<FakeTexChanGfx> gfx = new FakeTexChanGfx;
        gfx->needs = needs;
        // An id of 0 or -1 leaves the list empty, so the channel then reports texture 0. With "id
        // 9" both GetFixedTexId and GetBinding answer 9, which a pass shows as "SetTex(0, 9)".
        if (init.id > 0) gfx->texIds = {init.id};
        out = gfx;
    }

    ChanInit init;
    int needs = 0;
};

class FakeAttrChanGfx final : public v3d_CEngAttrChanGfx {
public:
    int GetNeeds() override { return needs; }
    void GetTexMatrix(v3d_CUtilMat4x4<float>& out, v3d_CEngRenderJob*) override {
        // Writes one element, or nothing at scale 1, and so relies on the caller handing in an
        // identity matrix. A scale of 2 changes the first element to 2; a scale of 1 leaves the
        // identity as it came.
        if (scale != 1) out.m[0] = scale;
    }
    // Describes two floats of 4 bytes per vertex, hence the stride of 8. The set index is left
    // alone because numbering the channels is up to the pass.
    void GetStream(int vertexCount, v3d_CDrvGfxStream& out, v3d_CEngRenderJob*, const v3d_CEngModelMesh*) override {
        lastVertexCount = vertexCount;
        out.type = v3d_DrvGfxElem::Float2;
        out.stride = 8;
        out.data = data;
        out.source = source;
    }

    int needs = 0;
    float scale = 1;
    const void* data = nullptr;
    // While this is null the stream counts as transient; a test sets it to mark the data as
    // static.
    const v3d_CUtilPtrBase* source = nullptr;
    // Stays -1 until a stream has been asked for, so a test can tell "never read" from a count of
    // 0.
    int lastVertexCount = -1;
};

class FakeAttrChanDef final : public v3d_CEngAttrChanDef {
public:
    void Init(v3d_CEngShaderEnv*, const v3d_CUtilStr& typeInfo, const v3d_CUtilStr& defInfo,
              v3d_CUtilQlmChunk* params) override {
        init.typeInfo = typeInfo.View();
        init.defInfo = defInfo.View();
        // Built even when there is no chunk; the null checks below keep it from being read in that
        // case.
        v3d_CUtilQlmExtract fields(nullptr, params);
        init.id = params != nullptr ? fields.ExtractInt("id", false, -1) : -1;
        scale = params != nullptr ? fields.ExtractFloat("scale", false, 1) : 1;
        // Without parameters the channel does make a graphics side; it takes an explicit "gfx 0"
        // to prevent that.
        makesGfx = params == nullptr || fields.ExtractInt("gfx", false, 1) != 0;
    }
    void CreateGfx(v3d_CUtilPtr<v3d_CEngAttrChanGfx>& out, v3d_CEngGfxEnv*) override {
        // Leaves the caller's pointer untouched, which stands for a channel that has no graphics
        // side.
        if (!makesGfx) return;
        v3d_CUtilPtr<FakeAttrChanGfx> gfx = new FakeAttrChanGfx;
        gfx->scale = scale;
        // Borrowed pointer: this list does not keep the graphics object alive, so use an entry
        // only while the variant that asked for it exists.
        made.push_back(gfx.Get());
        out = gfx;
    }

    ChanInit init;
    float scale = 1;
    bool makesGfx = true;
    std::vector<FakeAttrChanGfx*> made;
};

class NotAChannel final : public v3d_CCompObj {};

/// Module "test": "texchan", "attrchan" and "other" (a component that is no channel).
class ChanFactory final : public v3d_CCompFactory {
public:
    v3d_CUtilPtr<v3d_CCompObj> Create(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                      const v3d_CUtilStr& typeName, const v3d_CUtilStr& buildKey) override {
        // The build key is checked before the type name, so a mismatch yields null without adding
        // anything to the lists below.
        if (!v3d_CompCheckVersion(handler, info, typeName, buildKey, v3d_CompBuildKey)) return nullptr;
        if (typeName == "texchan") {
            v3d_CUtilPtr<FakeTexChanDef> def = new FakeTexChanDef;
            // The list keeps a plain pointer; ownership goes to the caller through the returned
            // smart pointer.
            texDefs.push_back(def.Get());
            return def;
        }
        if (typeName == "attrchan") {
            v3d_CUtilPtr<FakeAttrChanDef> def = new FakeAttrChanDef;
            attrDefs.push_back(def.Get());
            return def;
        }
        if (typeName == "other") return new NotAChannel;
        v3d_CompReportUnknownType(handler, info, typeName);
        return nullptr;
    }

    // Borrowed: the definitions live while the paint definitions that hold them do.
    std::vector<FakeTexChanDef*> texDefs;
    std::vector<FakeAttrChanDef*> attrDefs;
};

class FakeProgGfx final : public v3d_CEngShaderProgGfx {
public:
    bool IsValid() override { return valid; }
    int GetProgId() override { return id; }

    bool valid = true;
    int id = 0;
};

/// Programs named "prog<n>" get id n; "bad" is invalid.
class FakeProgFactory final : public v3d_CEngShaderProgFactory {
public:
    void CreateProgGfx(v3d_CUtilPtr<v3d_CEngShaderProgGfx>& result, const v3d_CUtilStr&, v3d_CUtilNotifyStore* changes,
                       v3d_CEngGfxEnv*, const v3d_CUtilStr& name) override {
        lastChanges = changes;
        // Names are kept in the order asked for, including empty ones from passes that name no
        // program.
        names.emplace_back(name.View());
        v3d_CUtilPtr<FakeProgGfx> prog = new FakeProgGfx;
        // "prog7" is cut after four characters and gives id 7. The rest must begin with a number,
        // since std::stoi throws otherwise. Names without the prefix keep id 0.
        if (name.View().starts_with("prog")) prog->id = std::stoi(std::string(name.View().substr(4)));
        // An empty or unknown name is valid too; "bad" is the one name that fails.
        prog->valid = name != "bad";
        result = prog;
    }

    std::vector<std::string> names;
    v3d_CUtilNotifyStore* lastChanges = nullptr;
};

class FakeShaderEnv final : public v3d_CEngShaderEnv {
public:
    explicit FakeShaderEnv(v3d_CUtilMsgHandler* handler) : m_handler(handler) {
        // Member initialisers run before this body, so the dispatcher and the channel factory both
        // exist by now. The registration is what lets a text write "test.texchan" or
        // "test.attrchan".
        m_disp->Register(handler, "test", "test", chans.Get());
    }

    v3d_CUtilMsgHandler* GetMsgHandler() override { return m_handler.Get(); }
    v3d_CCompFactoryDisp* GetFactoryDisp() override { return m_disp.Get(); }
    v3d_CUtilMemStack* GetMemStack() override { return memStack.Get(); }
    v3d_CUtilStorageMgr* GetStorageMgr() override { return nullptr; }
    v3d_CDrvResMgr* GetResMgr() override { return nullptr; }
    v3d_CEngUtilStdTexPool* GetTexPool() override { return nullptr; }
    v3d_CDrvBitmapParser* GetBitmapParser() override { return nullptr; }
    v3d_CEngTexFactory* GetTexFactory() override { return nullptr; }
    v3d_CEngShaderProgFactory* GetShaderProgFactory() override { return progs.Get(); }
    v3d_CEngGfxBatchMgr* GetGfxBatchMgr() override { return batches.Get(); }
    v3d_CCompObj* GetNameScope() override { return nullptr; }
    void CreateShaderDef(v3d_CUtilPtr<v3d_CEngShaderDef>& result, const v3d_CUtilStr&, const v3d_CUtilStr&,
                         v3d_CUtilQlmChunk*) override {
        result = nullptr;
    }

    v3d_CUtilPtr<ChanFactory> chans = new ChanFactory;
    // A test may reset this to null before it builds a variant; GetShaderProgFactory then answers
    // null as well.
    v3d_CUtilPtr<FakeProgFactory> progs = new FakeProgFactory;
    /// None unless a test sets them.
    v3d_CUtilPtr<v3d_CUtilMemStack> memStack;
    v3d_CUtilPtr<v3d_CEngGfxBatchMgr> batches;

private:
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilPtr<v3d_CCompFactoryDisp> m_disp = new v3d_CCompFactoryDisp;
};

/// The key and arguments of every error so far, as "key: arg0 | arg1 | ...".
inline std::vector<std::string> ErrorLines(const MsgRecorder& rec) {
    std::vector<std::string> out;
    for (const MsgRecorder::Entry& e : rec.errors) {
        std::string line = std::string(e.msg.m_Code.View()) + ":";
        // An error without arguments gives just "key:", since the separators are added together
        // with the arguments.
        for (int i = 0; i < e.msg.GetArgCount(); ++i) line += (i == 0 ? " " : " | ") + std::string(e.msg.GetArg(i));
        out.push_back(line);
    }
    return out;
}

}  // namespace
