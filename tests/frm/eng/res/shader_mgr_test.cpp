/*
 * Checks a factory that reads shader lists from resource files and gives its callers proxies in
 * place of the shaders themselves. A test requests a proxy through Def(); the factory loads the
 * text from ResFiles and has TypedFactory make the inner definitions, whose type name passes on to
 * graphics objects and instances. ResFiles::Change() then replaces a file, and the test looks
 * through GetInner() to see what each proxy now stands for. MsgRecorder collects the reports, and
 * a Counter, attached anew before each change it is to count, shows that notices arrive.
 */
#include "frm/eng/res/shader_mgr.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "frm/eng/res/res_files.h"
#include "support/mutation.h"
#include "util/quilm/tree.h"
#include "util/stream/msg_recorder.h"

namespace {

// Shaders that carry their type name down to their instances, so that a test sees which definition
// a proxy stands for.
class TypedInst final : public v3d_CEngShaderInst {
public:
    explicit TypedInst(std::string type) : type(std::move(type)) {}
    void AddNotify(v3d_CUtilNotify* notice) override { changes.Attach(notice); }
    void Restart() override { ++restarts; }
    void SetModelInst(v3d_CEngModelInst*) override {}
    void SetQueryResult(v3d_CEngRenderJob*) override {}
    void UpdateIdle(v3d_CEngRenderJob*) override {}
    // The opposite of what an empty proxy answers, so a test can tell an inner instance from none.
    bool NeedsModelData() override { return false; }
    v3d_CEngShaderJob* CreateJob(v3d_CEngRenderJob*) override { return nullptr; }
    std::string type;
    int restarts = 0;
    // Public, so that a test can send the notice of an inner shader by itself, without a file
    // change.
    v3d_CUtilNotifyMgr changes;
};

class TypedGfx final : public v3d_CEngShaderGfx {
public:
    explicit TypedGfx(std::string type) : type(std::move(type)) {}
    void AddNotify(v3d_CUtilNotify* notice) override { changes.Attach(notice); }
    bool IsValid() override { return true; }
    void CreateInst(v3d_CUtilPtr<v3d_CEngShaderInst>& result, int) override { result = new TypedInst(type); }
    std::string type;
    v3d_CUtilNotifyMgr changes;
};

class TypedDef final : public v3d_CEngShaderDef {
public:
    explicit TypedDef(std::string type) : type(std::move(type)) {}
    void AddNotify(v3d_CUtilNotify* notice) override { changes.Attach(notice); }
    // The values are all non-zero, so they cannot be mistaken for the zero bound that a proxy
    // without an inner definition gives.
    void GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents, v3d_EngParamBlock, v3d_CEngModelDef*,
                  bool) override {
        centre = {1, 2, 3};
        halfExtents = {4, 5, 6};
    }
    std::uint32_t GetMethodMask(v3d_EngParamBlock, v3d_CEngModelDef*, bool) override { return 0x100000; }
    void CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore*, v3d_CEngGfxEnv*) override {
        result = new TypedGfx(type);
    }
    std::string type;
    v3d_CUtilNotifyMgr changes;
};

class TypedFactory final : public v3d_CEngShaderFactory {
public:
    void SetEnv(v3d_CEngShaderEnv*, const v3d_CUtilStr&) override {}
    /// A type named "unknown" is reported as every module's factory reports one it does not know.
    void CreateDef(v3d_CUtilPtr<v3d_CEngShaderDef>& result, const v3d_CUtilStr& info, const v3d_CUtilStr&,
                   const v3d_CUtilStr& typeName, v3d_CEngShaderFactory* child,
                   const v3d_CUtilQlmChunk* params) override {
        // Def() passes no child factory, so this holds only if the manager puts its own inner
        // factory in that place. It is checked for each definition made in any of the tests.
        EXPECT_EQ(child, this) << "nested shaders are made by the same factory";
        EXPECT_NE(params, nullptr);
        if (typeName == "m|unknown") {
            v3d_EngReportUnknownShader(handler, info, typeName);
            result = nullptr;
            return;
        }
        result = new TypedDef(std::string(typeName.View()));
    }
    // Null unless a test sets it. That has to happen before the file is loaded, since CreateDef
    // uses it during the load.
    v3d_CUtilMsgHandler* handler = nullptr;
};

// Counts into an int that belongs to the test, so that int has to live as long as the counter can
// be notified.
class Counter final : public v3d_CUtilNotify {
public:
    explicit Counter(int* count) : m_count(count) {}
    void OnNotify() override { ++*m_count; }

private:
    int* m_count;
};

// An empty proxy or an inner instance of another class gives "", so a comparison fails with a
// readable message and no null is followed.
std::string InstType(v3d_CEngFrmShaderMgrInst& inst) {
    auto* inner = dynamic_cast<TypedInst*>(inst.GetInner());
    return inner != nullptr ? inner->type : "";
}

constexpr std::string_view kTwo = R"(
shaders
  { name "one" type "m.f|first" param { } }
  { name "two" type "m.f|second" param { a 1 } }
)";

class ShaderMgrTest : public ::testing::Test {
protected:
    // The fixed "caller" is the text that comes back as argument 0 when a shader is not found.
    v3d_CUtilPtr<v3d_CEngShaderDef> Def(const v3d_CUtilStr& name, const v3d_CUtilStr& base = "") {
        v3d_CUtilPtr<v3d_CEngShaderDef> def;
        mgr->CreateDef(def, "caller", base, name, nullptr, nullptr);
        return def;
    }
    // The codes come in the order of reporting and include all reports since the test began or
    // last cleared msgs.errors.
    std::vector<std::string> Codes() const {
        std::vector<std::string> codes;
        for (const auto& e : msgs.errors) codes.emplace_back(e.msg.m_Code.View());
        return codes;
    }

    MsgRecorder msgs;
    v3d_CUtilPtr<ResFiles> files{new ResFiles};
    v3d_CUtilPtr<TypedFactory> child{new TypedFactory};
    // Declared last because it is built from the three members above; it is also the first of them
    // to be destroyed.
    v3d_CUtilPtr<v3d_CEngFrmShaderMgrFactory> mgr{
        new v3d_CEngFrmShaderMgrFactory(msgs.Handler(), files.Get(), child.Get())};
};

TEST_F(ShaderMgrTest, NamesSplitAtTheLastDaggerAndEqualNamesShareOneProxy) {
    files->files["base/a#b.sdr"] = ResText(R"(shaders { name "c" type "m|x" param { } })");
    // The name has two delimiters. The split at the last one gives the file "a#b.sdr" and the
    // shader "c", and the base goes in front of the file: "base/a#b.sdr".
    v3d_CUtilPtr<v3d_CEngShaderDef> def = Def("a#b.sdr#c", "base/");
    auto* proxy = dynamic_cast<v3d_CEngFrmShaderMgrDef*>(def.Get());
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->GetRes()->GetPath(), "base/a#b.sdr");
    ASSERT_NE(dynamic_cast<TypedDef*>(proxy->GetInner()), nullptr);
    EXPECT_EQ(dynamic_cast<TypedDef*>(proxy->GetInner())->type, "m|x");
    EXPECT_EQ(Def("a#b.sdr#c", "base/").Get(), def.Get());
    EXPECT_EQ(files->loads, 1);
    // The pointer from the second request was a temporary and is already gone, so this releases
    // the last reference to the definition, and the resource goes with it.
    def = nullptr;
    EXPECT_EQ(mgr->GetResCount(), 0) << "the resource lives while a definition does";
    EXPECT_TRUE(Def("a#b.sdr#c", "base/"));
    EXPECT_EQ(files->loads, 2) << "requested again after release, the resource is read anew";

    // Empty parts give null silently; a missing dagger is reported and leaves the whole name as shader.
    EXPECT_FALSE(Def("x#"));
    EXPECT_FALSE(Def("#x"));
    EXPECT_FALSE(Def(""));
    EXPECT_TRUE(msgs.errors.empty());
    EXPECT_FALSE(Def("plain"));
    ASSERT_EQ(Codes(), std::vector<std::string>{"mod/eng/frm_shadermgr.no_dagger"});
    EXPECT_EQ(msgs.errors[0].msg.GetArg(1), "plain");
    EXPECT_TRUE(msgs.errors[0].msg.FormatText().View().ends_with("No delimiter '#' found in shader name \"plain\"."))
        << msgs.errors[0].msg.FormatText().View();
}

TEST_F(ShaderMgrTest, AChangedFileSwitchesEveryProxyDownToTheInstances) {
    files->files["s.sdr"] = ResText(kTwo);
    v3d_CUtilPtr<v3d_CEngShaderDef> def = Def("s.sdr#two");
    v3d_CUtilPtr<v3d_CEngShaderGfx> gfx;
    def->CreateGfx(gfx, nullptr, nullptr);
    v3d_CUtilPtr<v3d_CEngShaderGfx> sameGfx;
    def->CreateGfx(sameGfx, nullptr, nullptr);
    // Both requests name the same environment, here null, so they must meet in one proxy.
    EXPECT_EQ(gfx.Get(), sameGfx.Get()) << "one graphics proxy per environment";
    v3d_CUtilPtr<v3d_CEngShaderInst> inst;
    gfx->CreateInst(inst, 7);
    auto& instProxy = dynamic_cast<v3d_CEngFrmShaderMgrInst&>(*inst);
    EXPECT_EQ(InstType(instProxy), "m.f|second");
    int told = 0;
    Counter observer(&told);

    const char* versions[] = {
        R"(shaders { name "two" type "m.f|third" param { } })",
        R"(shaders { name "x" type "m.f|a" param { } } { name "two" type "m.f|fourth" param { } })"};
    const char* expected[] = {"m.f|third", "m.f|fourth"};
    // The shader "two" stands second in the first text, then first, then second again behind "x".
    // A proxy therefore has to look its shader up by name after each load; a remembered position
    // would give the wrong one.
    for (int i = 0; i < 2; ++i) {
        inst->AddNotify(&observer);
        files->Change("s.sdr", versions[i]);
        EXPECT_EQ(InstType(instProxy), expected[i]) << "change " << i;
        EXPECT_EQ(dynamic_cast<TypedGfx*>(dynamic_cast<v3d_CEngFrmShaderMgrGfx&>(*gfx).GetInner())->type, expected[i]);
        EXPECT_EQ(told, i + 1) << "the instance's users are told of each change";
    }
    EXPECT_TRUE(msgs.errors.empty());

    // A change of an inner shader alone also reaches the instance.
    inst->AddNotify(&observer);
    // Sent by the inner instance directly, so the instance proxy must itself listen to what it
    // stands for.
    dynamic_cast<TypedInst*>(instProxy.GetInner())->changes.NotifyAll();
    EXPECT_EQ(told, 3);
    inst->AddNotify(&observer);
    // This notice starts at the top and has to pass through the definition and graphics proxies
    // before it reaches the instance's observer.
    dynamic_cast<TypedDef*>(dynamic_cast<v3d_CEngFrmShaderMgrDef&>(*def).GetInner())->changes.NotifyAll();
    EXPECT_EQ(told, 4);

    // The shader disappears: the proxies stay, empty, and forward nothing.
    files->Change("s.sdr", R"(shaders { name "one" type "m.f|first" param { } })");
    EXPECT_EQ(instProxy.GetInner(), nullptr);
    EXPECT_FALSE(gfx->IsValid());
    EXPECT_TRUE(inst->NeedsModelData());
    EXPECT_EQ(inst->CreateJob(nullptr), nullptr);
    // Filled with nines, so that the zero sum below proves that the empty proxy wrote all its
    // results and did not leave the arguments as they were.
    v3d_CUtilVec3<float> c{9, 9, 9}, h{9, 9, 9};
    def->GetBound(c, h, {}, nullptr, true);
    EXPECT_EQ(c.x + c.y + c.z + h.x + h.y + h.z, 0.0f);
    // The graphics and instance proxies are empty as well, yet there is one report only, the
    // definition's.
    ASSERT_EQ(Codes(), std::vector<std::string>{"mod/eng/frm_shadermgr.shader_not_found"});
    EXPECT_EQ(msgs.errors[0].msg.GetArg(0), "caller");
    EXPECT_EQ(msgs.errors[0].msg.GetArg(1), "two");
    EXPECT_EQ(msgs.errors[0].msg.GetArg(2), "s.sdr");
}

TEST_F(ShaderMgrTest, ThreeEqualNamesGiveTwoPairsOfReportsAndOneShader) {
    files->files["d.sdr"] = ResText(R"(shaders
  { name "b" type "m|1" param { } } { name "a" type "m|2" param { } }
  { name "b" type "m|3" param { } } { name "b" type "m|4" param { } })");
    v3d_CUtilPtr<v3d_CEngShaderDef> def = Def("d.sdr#a");
    const auto& items = dynamic_cast<v3d_CEngFrmShaderMgrDef&>(*def).GetRes()->GetItems();
    // Four shaders go in and two remain: "a" and a single "b", sorted by name although the file
    // begins with "b".
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].name, "a");
    EXPECT_EQ(items[1].name, "b");
    const std::vector<std::string> pair{"eng/base/eng_base_shadersupplier.shader_twice",
                                        "eng/base/eng_base_shadersupplier.shader_twice_sic"};
    // Three shaders named "b" make two neighbouring pairs, and each pair gives two messages: 2 x 2
    // = 4.
    ASSERT_EQ(Codes(), (std::vector<std::string>{pair[0], pair[1], pair[0], pair[1]}));
    EXPECT_EQ(msgs.errors[0].msg.GetArg(2), "b");
    EXPECT_FALSE(msgs.errors[0].msg.GetArg(0).IsEmpty()) << "the reports say where the shaders stand";
    EXPECT_NE(msgs.errors[0].msg.GetArg(0), msgs.errors[0].msg.GetArg(1));
    // The second message of a pair stands at the place that the first one gave as its argument 1,
    // so together they point at both shaders.
    EXPECT_EQ(msgs.errors[1].msg.GetArg(0), msgs.errors[0].msg.GetArg(1));
}

TEST_F(ShaderMgrTest, AMalformedChunkKeepsTheShadersBeforeItSortedAndTellsTheProxies) {
    files->files["m.sdr"] = ResText(kTwo);
    v3d_CUtilPtr<v3d_CEngShaderDef> one = Def("m.sdr#one");
    v3d_CUtilPtr<v3d_CEngShaderDef> two = Def("m.sdr#two");
    int told = 0;
    Counter observer(&told);
    one->AddNotify(&observer);
    // Each bad chunk follows two good ones in reverse order, so the kept part must be sorted to be found.
    const char* bad[] = {R"({ name "z" type "m|z" })",       R"({ type "m|z" name "z" param { } })",
                         R"({ name type "m|z" param { } })", R"({ name "z" type param { } })",
                         R"({ name "z" type "m|z" param })", R"({ name "z" type "m|z" param { } extra 1 })"};
    // In turn the chunks lack param, have the fields in the wrong order, lack the value of name,
    // of type and of param, and carry a field after param.
    for (const char* chunk : bad) {
        // The reports of the previous round have to go, as the check below expects exactly one for
        // each load.
        msgs.errors.clear();
        files->Change(
            "m.sdr",
            std::string(R"(shaders { name "two" type "m|2" param { } } { name "one" type "m|1" param { } } )") + chunk +
                R"( { name "after" type "m|3" param { } })");
        ASSERT_EQ(msgs.errors.size(), 1u) << chunk;
        // m_Text is the text before its arguments are filled in, so "[1]" stands there literally;
        // argument 1, the file name, is checked by itself.
        EXPECT_EQ(msgs.errors[0].msg.m_Text,
                  "Shaders in \"[1]\" should have exactly 'name', 'type', 'param', in that order.");
        EXPECT_EQ(msgs.errors[0].msg.GetArg(1), "m.sdr");
        const auto& items = dynamic_cast<v3d_CEngFrmShaderMgrDef&>(*one).GetRes()->GetItems();
        // "two" and "one" stay, while the bad chunk and the well-formed "after" behind it are
        // dropped: reading stops at the first error.
        ASSERT_EQ(items.size(), 2u) << chunk;
        ASSERT_NE(dynamic_cast<v3d_CEngFrmShaderMgrDef&>(*one).GetInner(), nullptr) << chunk;
        EXPECT_EQ(dynamic_cast<TypedDef*>(dynamic_cast<v3d_CEngFrmShaderMgrDef&>(*one).GetInner())->type, "m|1");
        EXPECT_EQ(dynamic_cast<TypedDef*>(dynamic_cast<v3d_CEngFrmShaderMgrDef&>(*two).GetInner())->type, "m|2");
        // Attached again for the next round; six bad chunks then give six notices.
        one->AddNotify(&observer);
    }
    EXPECT_EQ(told, 6) << "every load tells the proxies, a malformed one too";

    msgs.errors.clear();
    // The file must start with the shaders field. Here "other" stands in front, so the well-formed
    // "one" behind it is not read and both proxies end up empty: 1 + 2 = 3 reports.
    files->Change("m.sdr", R"(other { } shaders { name "one" type "m|1" param { } })");
    ASSERT_EQ(msgs.errors.size(), 3u) << "the file's report, then each proxy's missing shader";
    EXPECT_EQ(msgs.errors[0].msg.m_Text, "No 'shaders' field in \"[1]\"");
    EXPECT_EQ(Codes()[1], "mod/eng/frm_shadermgr.shader_not_found");
    EXPECT_EQ(dynamic_cast<v3d_CEngFrmShaderMgrDef&>(*one).GetInner(), nullptr);
}

TEST_F(ShaderMgrTest, AnUnknownTypeIsReportedAtTheFileAndLineThatNameIt) {
    child->handler = msgs.Handler();
    files->files["u.sdr"] = ResText(
        "shaders\n  { name \"a\" type \"m|1\" param { } }\n"
        "  { name \"b\" type \"m|unknown\" param { } }\n");
    v3d_CUtilPtr<v3d_CEngShaderDef> def = Def("u.sdr#a");
    ASSERT_EQ(Codes(), (std::vector<std::string>{"eng/interf/eng_shader.unknown_shader"}));
    const std::string at(msgs.errors[0].msg.GetArg(0).View());
    // The stream names the file ("bytes" for the test's streams); the line is the type's.
    EXPECT_EQ(at.rfind("bytes|3,", 0), 0U) << at;
    EXPECT_EQ(msgs.errors[0].msg.GetArg(1), "m|unknown");
}

TEST_F(ShaderMgrTest, AMissingFileInAResourceNotYetFinalIsSilent) {
    files->isFinal = false;
    v3d_CUtilPtr<v3d_CEngShaderDef> def = Def("none.sdr#a");
    // The caller gets a proxy although there is no file yet. The manager goes on watching the
    // name, so a file that comes later can still reach that proxy.
    EXPECT_TRUE(def);
    EXPECT_TRUE(msgs.errors.empty());
    EXPECT_EQ(files->lastGenerosity, v3d_DrvResGenerosity::AllowMissing);
    EXPECT_TRUE(files->IsWatched("none.sdr"));
}

TEST_F(ShaderMgrTest, DamagedShaderFilesReportAndNeverCrash) {
    const ResBytes file = ResText(kTwo);
    // Each run has its own files and manager, so nothing loaded from one damaged text is left for
    // the next. Only the child factory is shared, and no message handler is given.
    const MutationReport report = RunMutations(file, 11, 400, [&](std::span<const std::uint8_t> damaged) {
        v3d_CUtilPtr<ResFiles> res(new ResFiles);
        res->files["s.sdr"] = ResBytes(damaged.begin(), damaged.end());
        v3d_CUtilPtr<v3d_CEngFrmShaderMgrFactory> m(new v3d_CEngFrmShaderMgrFactory(nullptr, res.Get(), child.Get()));
        v3d_CUtilPtr<v3d_CEngShaderDef> def;
        m->CreateDef(def, "t", "", "s.sdr#two", nullptr, nullptr);
        // No definition is an allowed result. When there is one, it may be an empty proxy, and the
        // calls below have to work on that as well.
        if (!def) return;
        v3d_CUtilPtr<v3d_CEngShaderGfx> gfx;
        def->CreateGfx(gfx, nullptr, nullptr);
        v3d_CUtilPtr<v3d_CEngShaderInst> inst;
        gfx->CreateInst(inst, 1);
        inst->Restart();
        (void)def->GetMethodMask({}, nullptr, true);
    });
    EXPECT_TRUE(report.failures.empty()) << report.Summary();
    // Some of the damaged texts have to end in an exception; the report counts these apart from
    // the failures.
    EXPECT_GT(report.thrown, 0);
}

}  // namespace
