// The author's reference (docs/reference/) against the program's modules: every component name of every
// module table, and every type of every shader factory, has its section; each section lists every key
// that the component asks for when it is set up from an empty chunk or from the section's examples,
// and names no key that it never asks for; an example names no key that nobody reads. The keys
// are heard from the extractor while the real classes set themselves up, so the pages cannot drift.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/runtime_folder.h"
#include "app/shell/app_setup.h"
#include "app/shell/program.h"
#include "comp/core/comp_table.h"
#include "comp/core/res_mgr.h"
#include "drv/interf/ctx.h"
#include "drv/interf/gfx_mgr.h"
#include "drv/interf/input_mgr.h"
#include "eng/interf/channel.h"
#include "eng/interf/shader.h"
#include "frm/actor/admin.h"
#include "frm/actor/create.h"
#include "frm/actor/env.h"
#include "frm/eng/render/tex_pool.h"
#include "game/base/reset.h"
#include "mod/engbase/shader_env.h"
#include "util/mem/mem_stack.h"
#include "util/quilm/extract.h"
#include "util/quilm/text_reader.h"
#include "util/stream/mem_stream.h"
#include "util/stream/msg_recorder.h"
#include "util/stream/storage.h"

namespace {

/// What the extractor was asked for, in the order of the first asking.
struct Heard final : v3d_CUtilQlmExtractListener {
    struct Key {
        std::string kind;
        bool required = false;
        std::string fallback;
    };

    Heard() {
        v3d_UtilQlmSetExtractListener(this);
        Current() = this;
    }
    ~Heard() {
        v3d_UtilQlmSetExtractListener(nullptr);
        Current() = nullptr;
    }
    /// The listener of the check under way, for the keys heard in a child process.
    static Heard*& Current() {
        static Heard* current = nullptr;
        return current;
    }
    Heard(const Heard&) = delete;
    Heard& operator=(const Heard&) = delete;

    void OnKey(std::string_view name, std::string_view kind, bool required, std::string_view fallback) override {
        const std::string key(name);
        if (keys.count(key) != 0) return;
        keys[key] = {std::string(kind), required, std::string(fallback)};
        order.push_back(key);
    }

    std::map<std::string, Key> keys;
    std::vector<std::string> order;
};

/// One section of a page: the keys its table rows name and its examples.
struct Section {
    std::set<std::string> keys;
    std::vector<std::string> examples;
};

/// The sections of a page by heading: "## `name`" for a component, "## type `name`" for a shader type
/// (kept as "type name"). Key rows begin with "| `key` |"; an example is a fenced "qlm" block holding
/// the fields of a parameter chunk.
std::map<std::string, Section> ReadPage(const std::string& path) {
    std::map<std::string, Section> sections;
    std::ifstream in(path);
    Section* current = nullptr;
    std::string line;
    std::string example;
    bool inExample = false;
    while (std::getline(in, line)) {
        if (inExample) {
            if (line.rfind("```", 0) == 0) {
                if (current != nullptr) current->examples.push_back(example);
                inExample = false;
            } else {
                example += line + "\n";
            }
            continue;
        }
        if (line.rfind("```qlm", 0) == 0) {
            inExample = true;
            example.clear();
            continue;
        }
        if (line.rfind("## ", 0) == 0) {
            const std::size_t open = line.find('`');
            const std::size_t close = line.find('`', open + 1);
            current = nullptr;
            if (open == std::string::npos || close == std::string::npos) continue;
            const std::string name = line.substr(open + 1, close - open - 1);
            const bool type = line.rfind("## type `", 0) == 0;
            current = &sections[type ? "type " + name : name];
            continue;
        }
        if (current != nullptr && line.rfind("| `", 0) == 0) {
            const std::size_t close = line.find('`', 3);
            if (close != std::string::npos) current->keys.insert(line.substr(3, close - 3));
        }
    }
    return sections;
}

/// The row a key would have on its page, for the report of a missing one.
std::string Row(const std::string& name, const Heard::Key& key) {
    const std::string need = key.required ? "required" : key.fallback.empty() ? "optional" : "`" + key.fallback + "`";
    return "| `" + name + "` | " + key.kind + " | " + need + " |";
}

/// The folder the test stands in while it lives: some set-ups write where the program stands (the
/// preferences actor writes "prefs.dat" on its first start), and those files belong to no checkout.
class WorkFolder {
public:
    WorkFolder() : m_saved(std::filesystem::current_path()) {
        std::string name = (std::filesystem::temp_directory_path() / "reference-XXXXXX").string();
        if (mkdtemp(name.data()) != nullptr) {
            m_dir = name;
            std::filesystem::current_path(m_dir);
        }
    }
    ~WorkFolder() {
        std::filesystem::current_path(m_saved);
        std::error_code ignored;
        if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ignored);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

private:
    std::filesystem::path m_saved;
    std::filesystem::path m_dir;
};

class ReferenceTest : public ::testing::Test {
protected:
    // The game's process-wide objects are set up here like every other component: they start and end
    // fresh, so that no other test sees what the set-ups left in them.
    ReferenceTest() {
        base::ResetGameBase();
        modEnv = new v3d_CCompModuleEnv;
        disp = RegisterStaticModules("", rec.Handler(), modEnv.Get(), App_StaticModules());
        env = new v3d_CFrmEnv;
        env->SetMsgHandler(rec.Handler());
        env->SetFactoryDisp(disp.Get());
        env->SetMemStack(memStack.Get());
        env->SetStorageMgr(storage.Get());
        shaderEnv = new v3d_CModEngBaseShaderEnv;
        shaderEnv->msgHandler = rec.Handler();
        shaderEnv->factoryDisp = disp;
        shaderEnv->memStack = memStack;
        shaderEnv->storageMgr = storage;
        shaderEnv->texPool = new v3d_CEngUtilStdTexPool(rec.Handler(), "reference");
    }

    ~ReferenceTest() override { base::ResetGameBase(); }

    /// The chunk of the fields in the text, at "example.qlm"; null when the text is not well formed.
    v3d_CUtilQlmChunkPtr Chunk(const std::string& text) {
        v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "example", "example.qlm");
        stream->Write(static_cast<int>(text.size()), text.data());
        stream->SetPos(0);
        int encoding = 0;
        v3d_CUtilQlmChunkPtr chunk;
        v3d_UtilQlmTextLoadChunk(rec.Handler(), "example", stream.Get(), true, encoding, chunk);
        return chunk;
    }

    /// Sets the component up from the chunk in the way its kind is set up by its owner: an actor through
    /// the actor factory, a driver or resource manager through its `Init`, a channel through its own.
    /// False when the kind takes no configuration.
    bool SetUpComponent(const std::string& module, const std::string& name, v3d_CUtilQlmChunk* chunk) {
        const v3d_CUtilPtr<v3d_CCompObj> obj =
            disp->GetFactory(module.c_str())->Create(rec.Handler(), "reference", name.c_str(), v3d_CompBuildKey);
        const v3d_CUtilPtr<v3d_CFrmAdmin> scope = new v3d_CFrmAdmin;
        scope->SetEnv(env.Get());
        scope->SetName("reference");
        if (dynamic_cast<v3d_CFrmActor*>(obj.Get()) != nullptr || dynamic_cast<v3d_CFrmActorFactory*>(obj.Get())) {
            const v3d_FrmActorPtr actor =
                v3d_FrmCreateActor(env.Get(), "reference", (module + "." + name).c_str(), scope.Get(), chunk);
            if (actor) actor->DoneActor();
            return true;
        }
        if (auto* m = dynamic_cast<v3d_CDrvResMgr*>(obj.Get())) {
            m->Init(rec.Handler(), "reference", disp.Get(), memStack.Get(), storage.Get(), nullptr, chunk);
            m->Done();
            return true;
        }
        if (auto* c = dynamic_cast<v3d_CDrvCtx*>(obj.Get())) {
            SetUpApart([&] {
                return [&] {
                    c->Init(rec.Handler(), "reference", disp.Get(), memStack.Get(), storage.Get(), nullptr, scope.Get(),
                            chunk);
                };
            });
            return true;
        }
        if (auto* g = dynamic_cast<v3d_CDrvGfxMgr*>(obj.Get())) {
            SetUpApart([&] {
                v3d_CDrvCtx* ctx = Ctx(scope.Get());
                // A graphics driver reads its device settings when it first lists the display modes.
                return [&, ctx] {
                    g->Init(rec.Handler(), "reference", disp.Get(), memStack.Get(), storage.Get(), nullptr, ctx,
                            scope.Get(), chunk);
                    v3d_CUtilArray<v3d_CDrvGfxEnumEntry> modes;
                    g->EnumModes(modes);
                };
            });
            return true;
        }
        if (auto* i = dynamic_cast<v3d_CDrvInputMgr*>(obj.Get())) {
            SetUpApart([&] {
                v3d_CDrvCtx* ctx = Ctx(scope.Get());
                return [&, ctx] {
                    i->Init(rec.Handler(), "reference", disp.Get(), memStack.Get(), storage.Get(), nullptr, ctx,
                            scope.Get(), chunk);
                };
            });
            return true;
        }
        if (auto* t = dynamic_cast<v3d_CEngTexChanDef*>(obj.Get())) {
            t->Init(shaderEnv.Get(), "reference", "reference", chunk);
            return true;
        }
        if (auto* a = dynamic_cast<v3d_CEngAttrChanDef*>(obj.Get())) {
            a->Init(shaderEnv.Get(), "reference", "reference", chunk);
            return true;
        }
        return false;
    }

    /// A driver's set-up in a child process, whose keys the current listener hears: the drivers reach the
    /// window system and the graphics device (probing OpenGL leaves its entry points behind), which
    /// later tests of this process must find untouched. prepare runs before listening and answers the
    /// set-up itself.
    template <class Prepare>
    void SetUpApart(Prepare prepare) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            const auto setUp = prepare();
            struct Forward final : v3d_CUtilQlmExtractListener {
                void OnKey(std::string_view name, std::string_view kind, bool required,
                           std::string_view fallback) override {
                    const std::string record = std::string(name) + '\x1f' + std::string(kind) + '\x1f' +
                                               (required ? "1" : "0") + '\x1f' + std::string(fallback) + '\x1e';
                    for (std::size_t done = 0; done < record.size();) {
                        const ssize_t n = write(fd, record.data() + done, record.size() - done);
                        if (n <= 0) break;
                        done += static_cast<std::size_t>(n);
                    }
                }
                int fd = -1;
            } forward;
            forward.fd = fds[1];
            v3d_UtilQlmSetExtractListener(&forward);
            setUp();
            _exit(0);
        }
        close(fds[1]);
        std::string heard;
        char buffer[4096];
        for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
            heard.append(buffer, static_cast<std::size_t>(n));
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a driver's set-up ended its process";
        std::istringstream records(heard);
        for (std::string record; std::getline(records, record, '\x1e');) {
            std::istringstream parts(record);
            std::string name, kind, required, fallback;
            std::getline(parts, name, '\x1f');
            std::getline(parts, kind, '\x1f');
            std::getline(parts, required, '\x1f');
            std::getline(parts, fallback);
            if (Heard::Current() != nullptr) Heard::Current()->OnKey(name, kind, required == "1", fallback);
        }
    }

    /// A window context set up with its defaults, which creates no window: the drivers' owner.
    v3d_CDrvCtx* Ctx(v3d_CFrmAdmin* scope) {
        const v3d_CUtilPtr<v3d_CCompObj> obj =
            disp->GetFactory("drv_winctx")->Create(rec.Handler(), "reference", "ctx", v3d_CompBuildKey);
        ctx = dynamic_cast<v3d_CDrvCtx*>(obj.Get());
        if (ctx)
            ctx->Init(rec.Handler(), "reference", disp.Get(), memStack.Get(), storage.Get(), nullptr, scope, nullptr);
        return ctx.Get();
    }

    /// The shader type set up from the chunk through its module's factory.
    void SetUpShader(v3d_CEngShaderFactory& factory, std::string_view type, v3d_CUtilQlmChunk* chunk) {
        shaderEnv->nameScope = new v3d_CFrmAdmin;
        factory.SetEnv(shaderEnv.Get(), "reference");
        v3d_CUtilPtr<v3d_CEngShaderDef> def;
        factory.CreateDef(def, "reference", "", v3d_CUtilStr(type), nullptr, chunk);
    }

    /// Checks one section against what set-ups from an empty chunk and from its examples ask for.
    template <class SetUpFn>
    void CheckSection(const std::string& where, const Section& section, SetUpFn setUp) {
        Heard empty;
        const v3d_CUtilQlmChunkPtr none = new v3d_CUtilQlmChunk;
        none->m_Info = "empty";
        setUp(none.Get());
        std::string missing;
        for (const std::string& key : empty.order)
            if (section.keys.count(key) == 0) missing += "\n" + Row(key, empty.keys[key]);
        EXPECT_TRUE(missing.empty()) << where << " lacks the rows" << missing;

        std::set<std::string> asked;
        for (const auto& [key, k] : empty.keys) asked.insert(key);
        for (const std::string& text : section.examples) {
            Heard fromExample;
            const v3d_CUtilQlmChunkPtr chunk = Chunk(text);
            ASSERT_TRUE(chunk) << where << ": an example that does not read:\n" << text;
            rec.errors.clear();
            setUp(chunk.Get());
            std::string unlisted;
            for (const std::string& key : fromExample.order) {
                asked.insert(key);
                if (section.keys.count(key) == 0) unlisted += "\n" + Row(key, fromExample.keys[key]);
            }
            EXPECT_TRUE(unlisted.empty()) << where << ": an example uses keys without rows" << unlisted;
            for (const auto& e : rec.errors)
                EXPECT_NE(e.msg.m_Code, "util/quilm/util_qlm_extract.field_unknown")
                    << where << ": an example names a key nobody reads: " << e.msg.GetArg(0).GetChars() << " "
                    << e.msg.GetArg(1).GetChars();
        }
        for (const std::string& key : section.keys)
            EXPECT_EQ(asked.count(key), 1U) << where << " names the key \"" << key << "\", which is never read";
    }

    WorkFolder folder;
    // The window context and the sound layer set themselves up here too.
    RuntimeFolder runtime;
    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CCompModuleEnv> modEnv;
    v3d_CUtilPtr<v3d_CCompFactoryDisp> disp;
    v3d_CUtilPtr<v3d_CFrmEnv> env;
    v3d_CUtilPtr<v3d_CUtilMemStack> memStack = new v3d_CUtilMemStackStd;
    v3d_CUtilPtr<v3d_CUtilStorageMgr> storage = new v3d_CUtilStdStorageMgr;
    v3d_CUtilPtr<v3d_CModEngBaseShaderEnv> shaderEnv;
    v3d_CUtilPtr<v3d_CDrvCtx> ctx;
};

TEST_F(ReferenceTest, EveryComponentAndShaderTypeHasASectionListingExactlyTheKeysItReads) {
    std::size_t components = 0;
    for (const v3d_AppModule& m : App_StaticModules()) {
        const std::string module = m.name;
        auto* entry = dynamic_cast<v3d_CCompTableModule*>(m.entry(v3d_CompBuildTag));
        ASSERT_NE(entry, nullptr) << module << " has no component table";
        if (entry->GetTable().empty()) continue;
        const std::string page = std::string(VORAK_REFERENCE_DIR) + "/" + module + ".md";
        const std::map<std::string, Section> sections = ReadPage(page);
        for (const v3d_CompTableEntry& row : entry->GetTable()) {
            const std::string where = page + ": " + row.name;
            ++components;
            // A missing section is checked as an empty one, so that the failure lists the rows to write.
            const auto found = sections.find(row.name);
            if (found == sections.end()) ADD_FAILURE() << where << ": no section \"## `" << row.name << "`\"";
            CheckSection(where, found != sections.end() ? found->second : Section{},
                         [&](v3d_CUtilQlmChunk* chunk) { SetUpComponent(module, row.name, chunk); });

            const v3d_CUtilPtr<v3d_CCompObj> obj =
                disp->GetFactory(module.c_str())->Create(rec.Handler(), "reference", row.name, v3d_CompBuildKey);
            auto* shaders = dynamic_cast<v3d_CEngShaderFactory*>(obj.Get());
            if (shaders == nullptr) continue;
            for (std::string_view type : shaders->GetTypeNames()) {
                const auto typeSection = sections.find("type " + std::string(type));
                if (typeSection == sections.end()) ADD_FAILURE() << page << ": no section \"## type `" << type << "`\"";
                CheckSection(page + ": type " + std::string(type),
                             typeSection != sections.end() ? typeSection->second : Section{},
                             [&](v3d_CUtilQlmChunk* chunk) { SetUpShader(*shaders, type, chunk); });
            }
        }
    }
    EXPECT_GT(components, 150U);
}

}  // namespace
