/*
 * Runs program descriptions, written as text, through v3d_DrvD3dReadProgDesc and checks the
 * structure that comes back along with the errors recorded on the way. The fixture's Read brings
 * together the message recorder, an in-memory resource manager and the chunk made from the text.
 * Part files are looked up during the read, so a test has to fill the file map before it calls
 * Read. A change store handed to Read ends up attached to one notifier per file name, which a test
 * can then fire by hand.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "comp/core/res_mgr.h"
#include "drv/d3d/d3d_fixture.h"
#include "drv/d3d/prog_desc.h"
#include "util/cont/notify.h"

namespace {

using Track = v3d_DrvD3dProgTrack;

/// Part files by name; the watchers that reads attached, to tell them of a change.
class PartFiles final : public v3d_CDrvResMgr {
public:
    void Init(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CCompFactoryDisp*, v3d_CUtilMemStack*,
              v3d_CUtilStorageMgr*, v3d_CCompObj*, v3d_CUtilQlmChunk*) override {}
    void Done() override {}
    void Step() override {}
    void RefreshAll() override {}
    void Refresh(const v3d_CUtilStr&, const v3d_CUtilStr&) override {}
    // Attaches the watcher before the lookup, so a name without a file still gets a notifier. A
    // missing file is answered with a null stream and no message; only the name is used for the
    // lookup.
    void GetResource(v3d_CUtilPtr<v3d_CUtilStream>& stream, bool& final, v3d_CUtilNotify* watcher, const v3d_CUtilStr&,
                     const v3d_CUtilStr& name, bool, v3d_DrvResGenerosity) override {
        final = true;
        stream = nullptr;
        if (watcher != nullptr) changes[std::string(name.View())].Attach(watcher);
        const auto found = files.find(std::string(name.View()));
        if (found == files.end()) return;
        v3d_CUtilPtr<v3d_CUtilMemStream> s = new v3d_CUtilMemStream(nullptr, "res", name);
        s->Write(int(found->second.size()), found->second.data());
        // Writing leaves the position behind the text, so without this rewind a reader would start
        // at the end and find nothing.
        s->SetPos(0);
        stream = s.Get();
    }

    std::map<std::string, std::string> files;
    // Entries appear on first use through operator[]. A std::map keeps its elements in place as
    // others are added, so a notifier that already has watchers does not move.
    std::map<std::string, v3d_CUtilNotifyMgr> changes;
};

class ProgDescTest : public ::testing::Test {
protected:
    // The temporary chunk lives until the call returns. Errors pile up in rec from one Read to the
    // next, so a test that counts them per read clears rec.errors in between.
    v3d_CDrvD3dProgDesc Read(std::string_view text, v3d_CUtilNotifyStore* changes = nullptr) {
        return v3d_DrvD3dReadProgDesc(rec.Handler(), files.Get(), D3dChunk(text).Get(), changes);
    }

    MsgRecorder rec;
    v3d_CUtilPtr<PartFiles> files = new PartFiles;
};

TEST_F(ProgDescTest, ReadsVariantsWithTheirPartsDefinesAndRegisters) {
    files->files["shaders/skin.vert"] = "void main() { gl_Position = v3d_Position; }\n";
    const v3d_CDrvD3dProgDesc desc = Read(R"(
        defines "COMMON" "LEVEL=2"
        vertex_flag 3
        vertex_consts { worldviewproj 0 params 4 lights 20 light_count 2 bones 40 bone_count 10
                        const { reg 30 value 0.5 1.0 2.0 4.0 } }
        pixel_consts { params 0 fog 5 material_color 6 }
        variants
          { vertprog "2x0" pixprog "2x0" effects 2 defines "FANCY"
            vertex "void main() {" "}" pixel "void main() { v3d_Output = vec4(1.0); }"
            pixel_consts { material 10 } }
          { vertex_res "shaders/skin.vert" }
    )");
    EXPECT_EQ(rec.ErrorCount(), 0) << rec.LastCode().View();
    EXPECT_EQ(desc.vertexFlag, 3);
    ASSERT_EQ(desc.variants.size(), 2u);
    const v3d_CDrvD3dProgVariant& fancy = desc.variants[0];
    EXPECT_EQ(fancy.vertVersion.View(), "2x0");
    EXPECT_EQ(fancy.pixVersion.View(), "2x0");
    EXPECT_EQ(fancy.effects, 2);
    // Each quoted string becomes a line with its own newline: the two strings "void main() {" and
    // "}" give "void main() {\n}\n".
    EXPECT_EQ(fancy.vertexText.View(), "void main() {\n}\n");
    EXPECT_EQ(fancy.pixelText.View(), "void main() { v3d_Output = vec4(1.0); }\n");
    // The program's defines come first and the variant's follow: COMMON, LEVEL=2, FANCY.
    ASSERT_EQ(fancy.defines.size(), 3u);
    EXPECT_EQ(fancy.defines[1].View(), "LEVEL=2");
    EXPECT_EQ(fancy.defines[2].View(), "FANCY");
    // The program's vertex registers, the variant's own pixel registers in place of the program's.
    EXPECT_EQ(fancy.vertexConsts.Reg(Track::WorldViewProj), 0);
    EXPECT_EQ(fancy.vertexConsts.Reg(Track::Params), 4);
    EXPECT_EQ(fancy.vertexConsts.Reg(Track::Lights), 20);
    EXPECT_EQ(fancy.vertexConsts.lightCount, 2);
    EXPECT_EQ(fancy.vertexConsts.Reg(Track::Bones), 40);
    EXPECT_EQ(fancy.vertexConsts.boneCount, 10);
    ASSERT_EQ(fancy.vertexConsts.fixed.size(), 1u);
    EXPECT_EQ(fancy.vertexConsts.fixed[0].reg, 30);
    EXPECT_EQ(fancy.vertexConsts.fixed[0].value.w, 4.0f);
    EXPECT_EQ(fancy.pixelConsts.Reg(Track::Material), 10);
    // The blocks are not merged: the program puts params at 0, but the variant's block names just
    // the material, so params reads -1, the mark for no register.
    EXPECT_EQ(fancy.pixelConsts.Reg(Track::Params), -1);

    const v3d_CDrvD3dProgVariant& plain = desc.variants[1];
    EXPECT_TRUE(plain.vertVersion.IsEmpty());
    EXPECT_EQ(plain.effects, -1);
    // Text from a file is taken as it stands; the newline at its end is the file's own.
    EXPECT_EQ(plain.vertexText.View(), files->files["shaders/skin.vert"]);
    EXPECT_TRUE(plain.pixelText.IsEmpty());
    EXPECT_EQ(plain.pixelConsts.Reg(Track::Fog), 5);
    EXPECT_EQ(plain.pixelConsts.Reg(Track::MaterialColor), 6);
}

TEST_F(ProgDescTest, BlocksBeyondTheRegisterFileAndUnknownFieldsAreReported) {
    // An empty key means that only the number of errors is checked. A matrix takes four registers,
    // so 253 would reach 256, past the last vertex register 255. Lights take one register plus two
    // for each light, so two lights from 220 would reach 224, past the last pixel register 223.
    const struct {
        const char* what;
        const char* text;
        const char* key;
    } cases[] = {
        {"a matrix past the last register", "vertex_consts { worldview 253 }", "drv_imp/directx/drv_d3d_prog.register"},
        {"bones past the last register", "vertex_consts { bones 200 bone_count 20 }",
         "drv_imp/directx/drv_d3d_prog.register"},
        {"lights past the pixel registers", "pixel_consts { lights 220 light_count 2 }",
         "drv_imp/directx/drv_d3d_prog.register"},
        {"a negative matrix register", "vertex_consts { worldview -7 }", "drv_imp/directx/drv_d3d_prog.register"},
        {"negative bone registers", "vertex_consts { bones -5 bone_count 20 }",
         "drv_imp/directx/drv_d3d_prog.register"},
        {"a negative constant register", "pixel_consts { const { reg -3 value 1.0 1.0 1.0 1.0 } }",
         "drv_imp/directx/drv_d3d_prog.register"},
        {"bones in a pixel part", "pixel_consts { bones 0 }", ""},
        {"an unknown field", "variants { vertex \"x\" colour 3 }", ""},
    };
    for (const auto& c : cases) {
        rec.errors.clear();
        const v3d_CDrvD3dProgDesc desc = Read(c.text);
        // Ends the test on a wrong count, so the code below is read only when exactly one error is
        // there.
        ASSERT_EQ(rec.ErrorCount(), 1) << c.what;
        if (*c.key) {
            EXPECT_EQ(rec.LastCode().View(), c.key) << c.what;
        }
    }
    // A block that would not fit is dropped; what fits stays.
    rec.errors.clear();
    // Worldview would need 253 to 256 and is dropped, while proj fills 252 to 255 exactly. Eye
    // shares register 255 with proj, and that overlap is not reported: the one error is
    // worldview's.
    const v3d_CDrvD3dProgDesc desc = Read("vertex_consts { worldview 253 proj 252 eye 255 } variants { vertex \"x\" }");
    EXPECT_EQ(rec.ErrorCount(), 1);
    EXPECT_EQ(desc.variants[0].vertexConsts.Reg(Track::WorldView), -1);
    EXPECT_EQ(desc.variants[0].vertexConsts.Reg(Track::Proj), 252);
    EXPECT_EQ(desc.variants[0].vertexConsts.Reg(Track::Eye), 255);
}

TEST_F(ProgDescTest, PartFilesJoinTheChangeStore) {
    files->files["a.vert"] = "A";
    files->files["b.frag"] = "B";
    int changed = 0;
    // Counts signals in the caller's variable through a reference, so that variable must outlive
    // the store.
    struct Store final : v3d_CUtilNotifyStore {
        explicit Store(int& n) : count(n) {}
        void Signal() override { ++count; }
        int& count;
    } store(changed);
    const v3d_CDrvD3dProgDesc desc =
        Read("variants { vertex \"line\" vertex_res \"a.vert\" pixel_res \"b.frag\" }", &store);
    EXPECT_EQ(desc.variants[0].vertexText.View(), "line\nA");
    // One attachment for each of the two part files; the inline line adds none.
    EXPECT_EQ(store.GetCount(), 2);
    files->changes["b.frag"].NotifyAll();
    EXPECT_EQ(changed, 1);
    // A missing file leaves the part without its text; the manager reports that as it chooses.
    EXPECT_TRUE(Read("variants { pixel_res \"gone.frag\" }").variants[0].pixelText.IsEmpty());
}

}  // namespace
