// What the interface's tests share: a painter that records its quads and knows which page textures
// exist, an input display over plain tables, resources in memory, the fonts and text database as
// configuration makes them, and font and text files written by the tools' writers.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "comp/core/comp_table.h"
#include "comp/core/res_mgr.h"
#include "comp/util/factory_disp.h"
#include "eng/interf/eng_res.h"
#include "font_file_writer.h"
#include "frm/actor/admin.h"
#include "frm/actor/create.h"
#include "frm/actor/env.h"
#include "game/base/reset.h"
#include "game/gui/font_mgr.h"
#include "game/gui/gui_ports.h"
#include "game/gui/gui_render.h"
#include "game/gui/text_database.h"
#include "support/byte_stream.h"
#include "text_file_writer.h"
#include "util/quilm/text_reader.h"
#include "util/stream/mem_stream.h"
#include "util/stream/msg_recorder.h"

namespace {

/// A page texture known by its name only.
class NamedTex final : public v3d_CEngTex {
public:
    explicit NamedTex(std::string name) : m_name(std::move(name)) {}
    v3d_CEngState* GetState() override { return nullptr; }
    int GetId() const override { return 1; }
    v3d_CUtilStr GetSource() const override { return "test"; }
    v3d_CUtilStr GetName() const override { return v3d_CUtilStr(m_name); }
    float GetLen() override { return 0.0f; }
    void Goto(float) override {}
    void PlayFrom(float) override {}
    float GetPos() override { return 0.0f; }
    bool IsPlaying() override { return false; }

private:
    std::string m_name;
};

// The texture is kept by name, so a recorded quad stays readable after the font or its pages are
// gone.
struct DrawnQuad {
    std::string texture;
    gui::PixelRect rect;
    gui::TexRect uv;
    std::uint32_t argb = 0;
};

class RecordingPainter final : public gui::Painter {
public:
    int GetDisplayWidth() override { return width; }
    int GetDisplayHeight() override { return height; }
    v3d_CUtilPtr<v3d_CEngTex> LoadTexture(const v3d_CUtilStr& name) override {
        // The request is logged before the lookup, so failed attempts count too. The tests on
        // repeated loading rely on that.
        loads.emplace_back(name.View());
        if (!textures.contains(std::string(name.View()))) return {};
        return new NamedTex(std::string(name.View()));
    }
    // The rectangle is recorded as it arrives and nothing is clipped here; a null texture is
    // stored as an empty name.
    void DrawClippedRect(v3d_CEngTex* texture, const gui::PixelRect& rect, const gui::TexRect& uv,
                         std::uint32_t argb) override {
        quads.push_back({texture != nullptr ? std::string(texture->GetName().View()) : "", rect, uv, argb});
    }

    // At 640 by 480 one virtual unit is one display pixel, so tests that leave the size alone can
    // compare positions without scaling.
    int width = 640;
    int height = 480;
    std::set<std::string> textures;
    std::vector<std::string> loads;
    std::vector<DrawnQuad> quads;
};

class TableInputDisplay final : public gui::InputDisplay {
public:
    // Returning false ends the enumeration, both for an unknown command and for an index past the
    // last input, and leaves the output untouched. The index is tested for negative values before
    // it is cast to an unsigned type.
    bool GetBoundInput(std::string_view command, int index, v3d_CUtilStr& input) override {
        const auto found = bindings.find(std::string(command));
        if (found == bindings.end() || index < 0 || index >= static_cast<int>(found->second.size())) return false;
        input = v3d_CUtilStr(found->second[static_cast<std::size_t>(index)]);
        return true;
    }
    // An input without an entry gives a default item, which the markup test expects to show
    // nothing.
    gui::InputDisplayItem GetItem(const v3d_CUtilStr& input) override {
        const auto found = items.find(std::string(input.View()));
        return found != items.end() ? found->second : gui::InputDisplayItem{};
    }

    std::map<std::string, std::vector<std::string>> bindings;
    std::map<std::string, gui::InputDisplayItem> items;
};

class BytesResMgr final : public v3d_CDrvResMgr {
public:
    void Init(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CCompFactoryDisp*, v3d_CUtilMemStack*,
              v3d_CUtilStorageMgr*, v3d_CCompObj*, v3d_CUtilQlmChunk*) override {}
    void Done() override {}
    void Step() override {}
    // The answer is final at once, so callers never have to wait for a later notification. A name
    // that is not in the table yields a null stream. The request is logged either way, which lets
    // a test check the file name that was built.
    void GetResource(v3d_CUtilPtr<v3d_CUtilStream>& stream, bool& final, v3d_CUtilNotify*, const v3d_CUtilStr&,
                     const v3d_CUtilStr& name, bool, v3d_DrvResGenerosity) override {
        final = true;
        requests.emplace_back(name.View());
        const auto found = files.find(std::string(name.View()));
        stream = found != files.end() ? new ByteStream(found->second) : nullptr;
    }
    void RefreshAll() override {}
    void Refresh(const v3d_CUtilStr&, const v3d_CUtilStr&) override {}

    // The bytes are stored without a terminating zero, and an existing resource of the same name
    // is replaced.
    void Put(const std::string& name, std::string_view text) { files[name].assign(text.begin(), text.end()); }

    std::map<std::string, std::vector<std::uint8_t>> files;
    std::vector<std::string> requests;
};

// These names follow the module name "gui" and a dot in the actor types that Make() is given, as
// in "gui.fontmgr".
constexpr v3d_CompTableEntry kGuiComponents[] = {
    v3d_CompEntry<gui::FontMgr>("fontmgr"),
    v3d_CompEntry<gui::TextDatabase>("textdatabase"),
    v3d_CompEntry<gui::GUIRender>("guirender"),
};

v3d_CCompModuleEntry* GuiModule(const char* buildTag) {
    // The module is built on the first call and then reused by later fixtures. Since the header
    // uses an unnamed namespace, each test file that includes it has its own copy.
    static v3d_CCompTableModule module("gui", kGuiComponents);
    return module.Admit(buildTag);
}

/// A glyph of the code point on page 0, its texture rectangle telling which font drew it.
inline gui::FontGlyph Glyph(int codePoint, int advance, int width = 8, int height = 10, float u0 = 0.0f) {
    gui::FontGlyph g;
    g.codePoint = codePoint;
    // The top edge lies height - 2 above the pen's line, so a glyph 10 high starts 8 pixels above
    // it and reaches 2 below. Expected positions in the font tests follow from this and from left
    // being 1.
    g.top = height - 2;
    g.advance = advance;
    g.left = 1;
    g.width = width;
    g.height = height;
    g.u0 = u0;
    g.v0 = 0.0f;
    // Texture rectangles are 1/16 wide and high. Choosing a different u0 is how a test tells two
    // records of one code point apart.
    g.u1 = u0 + 0.0625f;
    g.v1 = 0.0625f;
    g.page = 0;
    return g;
}

inline std::vector<std::uint8_t> FontBytes(std::string face, int pixelSize, int pageCount,
                                           std::vector<gui::FontGlyph> glyphs) {
    gui::FontFileData data;
    data.faceName = std::move(face);
    data.pixelSize = pixelSize;
    data.pageCount = pageCount;
    data.glyphs = std::move(glyphs);
    return FontFile_Write(data);
}

class GuiTest : public ::testing::Test {
protected:
    GuiTest() {
        // State left by an earlier test is cleared first. The order matters, because Reset() also
        // empties the two ports that the next lines fill.
        Reset();
        base::GamePort<gui::Painter>::Set(&painter);
        base::GamePort<gui::InputDisplay>::Set(&inputs);
        env = new v3d_CFrmEnv;
        // The recorder is connected before any actor exists, so errors raised during creation are
        // captured as well.
        env->SetMsgHandler(rec.Handler());
        disp = new v3d_CCompFactoryDisp;
        disp->Admit(rec.Handler(), "shell", "gui", GuiModule, nullptr);
        env->SetFactoryDisp(disp.Get());
        resMgr = new BytesResMgr;
        env->SetResMgr(resMgr.Get());
        scope = new v3d_CFrmAdmin;
        scope->SetEnv(env.Get());
        scope->SetName("client");
    }
    ~GuiTest() override {
        // The actors go while the environment, the resources and the ports are still in place. The
        // tables and ports are cleared only after that.
        actors.clear();
        Reset();
    }

    static void Reset() {
        base::ResetGameBase();
        gui::TextDatabase::Reset();
        gui::ResetFontTables();
        // The ports point at members of the fixture, so they must not stay set once it is
        // destroyed.
        base::GamePort<gui::Painter>::Set(nullptr);
        base::GamePort<gui::InputDisplay>::Set(nullptr);
    }

    v3d_CUtilQlmChunkPtr Chunk(std::string_view text) {
        v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "cfg", "cfg.qlm");
        stream->Write(static_cast<int>(text.size()), text.data());
        // Writing leaves the position at the end of the stream; the loader needs it back at the
        // start.
        stream->SetPos(0);
        int encoding = 0;
        v3d_CUtilQlmChunkPtr chunk;
        v3d_UtilQlmTextLoadChunk(nullptr, "cfg", stream.Get(), true, encoding, chunk);
        return chunk;
    }

    /// An actor of the type, configured from Quilm text and held by the fixture.
    template <class T>
    T* Make(const char* type, std::string_view config) {
        const v3d_CUtilQlmChunkPtr param = Chunk(config);
        // The vector holds the reference and the caller gets a plain pointer, valid until the
        // actors are cleared. If creation fails or the actor has another type, the cast gives
        // null, which tests can check.
        actors.push_back(v3d_FrmCreateActor(env.Get(), "cfg", type, scope.Get(), param.Get()));
        return dynamic_cast<T*>(actors.back().Get());
    }

    /// The text database over the file "texts.dat", with the interface numbers of the chunks given.
    gui::TextDatabase* MakeDatabase(const std::vector<TextFileLanguage>& languages, std::string_view more = {}) {
        // The file must be in the table before the actor that names it is made. The configuration
        // text lists "en" and "de" whatever languages are passed in. Further chunks such as
        // "guiids" are appended at the end.
        resMgr->files["texts.dat"] = TextFile_Write(languages);
        return Make<gui::TextDatabase>(
            "gui.textdatabase", "name \"textdatabase\" language \"en\" \"de\" file \"texts.dat\" " + std::string(more));
    }

    std::vector<std::string> Codes() const {
        std::vector<std::string> codes;
        for (const auto& e : rec.errors) codes.emplace_back(e.msg.m_Code.View());
        return codes;
    }

    // Members are destroyed in reverse order of declaration, so the painter, the inputs and the
    // recorder outlive the environment and the actors that refer to them.
    RecordingPainter painter;
    TableInputDisplay inputs;
    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CFrmEnv> env;
    v3d_CUtilPtr<v3d_CCompFactoryDisp> disp;
    v3d_CUtilPtr<BytesResMgr> resMgr;
    v3d_CUtilPtr<v3d_CFrmAdmin> scope;
    std::vector<v3d_FrmActorPtr> actors;
};

}  // namespace
