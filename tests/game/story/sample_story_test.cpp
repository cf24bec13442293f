// The sample's story as the build stages it: every story file reads through the game's own readers
// (the story's actors, their scripts, speeches, conversation and items, the interaction tables) without
// a report; whatever one file names (texts, voices, scripts, speeches, items) exists; the interface's
// and the story's texts have their wording in both languages; and the conversation with Ilsa runs
// through a real conversation and menu manager taking each of its choices.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>

#include "conversation_fixture.h"
#include "game/base/globals.h"
#include "game/focus/interaction_table.h"
#include "game/gui/text_file.h"
#include "game/story/speech.h"
#include "game/story/story_globals.h"
#include "sample_texts.h"
#include "story_texts.h"
#include "util/stream/file_stream.h"

namespace {

namespace fs = std::filesystem;

/// The story's actor files, each a group whose children the game makes.
constexpr const char* kStoryFiles[] = {"common/data/config/client/story/story.cdr",
                                       "init/data/config/client/story/courtyard.cdr",
                                       "init/data/config/client/story/gatehouse.cdr"};
/// The kinds of the story's own data that the game reads from those files.
const std::set<std::string> kStoryKinds = {
    "mod_engobj_zantor.conversation", "mod_engobj_zantor.conversationlog", "mod_engobj_zantor.hacking",
    "mod_engobj_zantor.inventory",    "mod_engobj_zantor.inventoryitem",   "mod_engobj_zantor.journal",
    "mod_engobj_zantor.menumanager",  "mod_engobj_zantor.messagelog",      "mod_engobj_zantor.scriptobject",
    "mod_engobj_zantor.speech",       "mod_engobj_zantor.variableinit"};

std::string StagedText(const std::string& path) {
    std::ifstream in(fs::path(VELMORA_SAMPLE) / path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

bool Staged(const std::string& pack, const std::string& path) {
    return fs::is_regular_file(fs::path(VELMORA_SAMPLE) / pack / path);
}

/// The text as a tree, read with the handler.
v3d_CUtilQlmChunkPtr ReadTree(const std::string& text, v3d_CUtilMsgHandler* handler, const char* info) {
    v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, info, info);
    stream->Write(static_cast<int>(text.size()), text.data());
    stream->SetPos(0);
    int encoding = 0;
    v3d_CUtilQlmChunkPtr chunk;
    v3d_UtilQlmTextLoadChunk(handler, info, stream.Get(), true, encoding, chunk);
    return chunk;
}

const v3d_CUtilQlmField* FieldOf(const v3d_CUtilQlmChunk* chunk, std::string_view name) {
    if (chunk == nullptr) return nullptr;
    for (const v3d_CUtilQlmFieldPtr& field : chunk->m_Fields)
        if (field != nullptr && field->m_Name.View() == name) return field.Get();
    return nullptr;
}

struct Child {
    std::string type;
    v3d_CUtilQlmChunkPtr param;
    /// Inside a capsule: in a scope below the root's.
    bool enclosed = false;
};

v3d_CUtilQlmChunkPtr FirstChunk(const v3d_CUtilQlmField* field) {
    return field != nullptr && !field->m_Chunks.IsEmpty() ? field->m_Chunks.GetData()[0] : v3d_CUtilQlmChunkPtr();
}

/// The children of a group's parameters, and of the groups that capsules among them enclose.
void AddChildren(const v3d_CUtilQlmChunk* groupParam, bool enclosed, std::vector<Child>& children) {
    const v3d_CUtilQlmField* list = FieldOf(groupParam, "children");
    if (list == nullptr) return;
    for (const v3d_CUtilQlmChunkPtr& child : list->m_Chunks) {
        const v3d_CUtilQlmField* type = FieldOf(child.Get(), "type");
        const v3d_CUtilQlmChunkPtr config = FirstChunk(FieldOf(child.Get(), "param"));
        if (type == nullptr || type->m_Strs.IsEmpty() || config == nullptr) continue;
        const std::string name(type->m_Strs.GetData()[0].View());
        if (name == "mod_core.capsule") {
            AddChildren(FirstChunk(FieldOf(config.Get(), "child_param")).Get(), true, children);
        } else {
            children.push_back({name, config, enclosed});
        }
    }
}

/// The actors of a group file.
std::vector<Child> Children(const v3d_CUtilQlmChunk* root) {
    std::vector<Child> children;
    AddChildren(FirstChunk(FieldOf(root, "actor_param")).Get(), false, children);
    return children;
}

/// Every field of the tree, depth first, with the name of the chunk's "cmdtype" when it has one.
void EachField(const v3d_CUtilQlmChunk* chunk,
               const std::function<void(const v3d_CUtilQlmField&, std::string_view cmdtype)>& visit) {
    if (chunk == nullptr) return;
    const v3d_CUtilQlmField* type = FieldOf(chunk, "cmdtype");
    const std::string_view cmdtype = type != nullptr && !type->m_Strs.IsEmpty() ? type->m_Strs.GetData()[0].View() : "";
    for (const v3d_CUtilQlmFieldPtr& field : chunk->m_Fields) {
        if (field == nullptr) continue;
        visit(*field, cmdtype);
        for (const v3d_CUtilQlmChunkPtr& sub : field->m_Chunks) EachField(sub.Get(), visit);
    }
}

/// The ints of a field, also when it holds them as decimal texts (a script's identities).
std::vector<int> IdsOf(const v3d_CUtilQlmField& field) {
    std::vector<int> ids(field.m_Ints.begin(), field.m_Ints.end());
    for (const v3d_CUtilStr& text : field.m_Strs) {
        if (!text.IsEmpty()) ids.push_back(std::atoi(std::string(text.View()).c_str()));
    }
    return ids;
}

/// Both languages of the staged text file.
std::map<std::string, gui::TextTable> ReadTexts() {
    std::map<std::string, gui::TextTable> tables;
    const std::string bytes = StagedText("common/data/text/texts.dat");
    v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "texts", "texts.dat");
    stream->Write(static_cast<int>(bytes.size()), bytes.data());
    stream->SetPos(0);
    for (const gui::TextLanguage& language : gui::TextFile_ReadLanguages(*stream, nullptr, v3d_CUtilStr("texts"))) {
        tables[language.code].Read(*stream, language, nullptr, v3d_CUtilStr("texts"));
    }
    return tables;
}

class SampleStoryTest : public ConversationTest {
protected:
    SampleStoryTest() {
        // The story's menu manager sends to the game's dispatcher, at "/client/dispatch".
        client->children["dispatch"] = dispatch.Get();
        // The staged packs' files, the level's over the common ones, as the pack look-up finds them.
        for (const char* pack : {"common", "init"}) {
            const fs::path root = fs::path(VELMORA_SAMPLE) / pack;
            for (const auto& entry : fs::recursive_directory_iterator(root)) {
                const std::string name = fs::relative(entry.path(), root).generic_string();
                if (!entry.is_regular_file() || name.find("data/") != 0 || entry.file_size() > (1u << 20)) continue;
                resources->files[name] = ResText(StagedText(std::string(pack) + "/" + name));
            }
        }
    }

    /// The story's actors of the file, made in the level's scope as the location makes them.
    void MakeStoryActors(const std::string& path) {
        const v3d_CUtilQlmChunkPtr root = ReadTree(StagedText(path), rec.Handler(), path.c_str());
        ASSERT_NE(root, nullptr) << path;
        int made = 0;
        for (const auto& [type, param, enclosed] : Children(root.Get())) {
            if (kStoryKinds.count(type) == 0) continue;
            // The location's actors are in the root's scope, a capsule's in a scope below it.
            v3d_CFrmAdmin* in = enclosed ? level.Get() : scope.Get();
            const v3d_FrmActorPtr actor = v3d_FrmCreateActor(env.Get(), path.c_str(), type.c_str(), in, param.Get());
            EXPECT_NE(actor, nullptr) << path << ": " << type;
            if (actor) actors.push_back(actor);
            if (type == "mod_engobj_zantor.menumanager") client->children["menumanager"] = actor;
            ++made;
        }
        EXPECT_GT(made, 0) << path;
    }

    /// The reports, less the commands that this program builds no code for yet (they only go on), which
    /// are listed in the test's output.
    std::vector<std::string> ReportsBeyondUnbuiltCommands() {
        std::vector<std::string> reports;
        std::set<std::string> unbuilt;
        for (const auto& e : rec.errors) {
            const std::string text(e.msg.FormatText().View());
            if (e.msg.m_Code.View() == "Program::LoadInstructionset.unbuilt") {
                const auto quote = text.find('"');
                unbuilt.insert(text.substr(quote, text.find('"', quote + 1) - quote + 1));
            } else {
                reports.push_back(text);
            }
        }
        std::string list;
        for (const std::string& type : unbuilt) list += " " + type;
        if (!unbuilt.empty()) std::printf("[ story    ] commands that only go on in this program:%s\n", list.c_str());
        return reports;
    }
};

TEST_F(SampleStoryTest, EveryStoryFileReadsThroughTheGamesReadersWithoutAReport) {
    for (const char* file : kStoryFiles) MakeStoryActors(file);
    // The interaction tables of the story's objects and items, as the focus reads them.
    int tables = 0;
    for (const auto& [name, bytes] : resources->files) {
        if (name.find("data/story/") != 0 || !name.ends_with(".it")) continue;
        focus::InteractionTable table;
        focus::InteractionTable::LoadTable(*manager, table, v3d_CUtilStr(name.c_str()));
        EXPECT_FALSE(focus::InteractionTable::GetShownIds(table).empty()) << name << " offers nothing";
        ++tables;
    }
    EXPECT_EQ(tables, 9);
    const std::vector<std::string> reports = ReportsBeyondUnbuiltCommands();
    EXPECT_TRUE(reports.empty()) << reports.size() << " reports, the first: " << reports.front();

    // Each script object holds its whole script, and the speeches and the conversation are there.
    int scripts = 0;
    for (const v3d_FrmActorPtr& actor : actors) {
        if (auto* script = dynamic_cast<story::ScriptObject*>(actor.Get())) {
            EXPECT_GT(script->GetProgram().GetCommandCount(), 1) << script->GetName().View();
            EXPECT_FALSE(script->GetProgram().GetStart().IsNull()) << script->GetName().View();
            ++scripts;
        }
    }
    EXPECT_EQ(scripts, 20);
    for (const int id : {732001, 732002, 732003, 732004, 732005, 732006, 732007, 732008})
        EXPECT_NE(dynamic_cast<story::Speech*>(Manager()->GetObject(id)), nullptr) << id;
    EXPECT_NE(dynamic_cast<story::Conversation*>(Manager()->GetObject(732100)), nullptr);
}

TEST_F(SampleStoryTest, WhatTheStoryNamesExists) {
    const std::map<std::string, gui::TextTable> texts = ReadTexts();
    ASSERT_EQ(texts.size(), 2u);
    std::set<int> objects;
    std::map<int, std::string> scriptFiles;
    std::vector<std::pair<std::string, v3d_CUtilQlmChunkPtr>> trees;
    for (const char* file : kStoryFiles) {
        const v3d_CUtilQlmChunkPtr root = ReadTree(StagedText(file), rec.Handler(), file);
        for (const auto& [type, param, enclosed] : Children(root.Get())) {
            const v3d_CUtilQlmField* id = FieldOf(param.Get(), "id");
            if (id != nullptr)
                for (const int each : id->m_Ints) objects.insert(each);
            if (type == "mod_engobj_zantor.scriptobject") {
                const v3d_CUtilQlmField* res = FieldOf(param.Get(), "res");
                ASSERT_NE(res, nullptr);
                scriptFiles[id->m_Ints.GetData()[0]] = std::string(res->m_Strs.GetData()[0].View());
            }
            trees.emplace_back(file, param);
        }
    }
    for (const auto& [id, res] : scriptFiles) {
        trees.emplace_back(res, ReadTree(StagedText(std::string("init/") + res) + StagedText("common/" + res),
                                         rec.Handler(), res.c_str()));
        EXPECT_NE(Staged("init", res), Staged("common", res)) << res << " lies in one pack";
    }
    for (const auto& [name, bytes] : resources->files) {
        if (name.find("data/story/") == 0 && name.ends_with(".it"))
            trees.emplace_back(name, ReadTree(std::string(bytes.begin(), bytes.end()), rec.Handler(), name.c_str()));
    }
    ASSERT_EQ(rec.ErrorCount(), 0) << Errors()[0];

    // Fields that name a text, a script object, a speech or another object of the story.
    const std::set<std::string> textFields = {"text",      "subject", "body",    "description", "actor_name",
                                              "firstline", "keyword", "preview", "name_id",     "actiondesc"};
    const std::set<std::string> scriptFields = {"script", "criterionscript", "actionscript"};
    const std::set<std::string> objectFields = {"speechid", "speech", "conversation", "inv_item",
                                                "items",    "mode",   "object"};
    // Outside the story's files: the video of the west wall, the guard, the path camera and the music
    // (the guard's, the cameras' and the sound's data), the gatehouse's level (the level manager's).
    const std::set<int> elsewhere = {100300, 731001, 731004, 732801, 732802, 100332};
    int named = 0;
    for (const auto& [treeFile, tree] : trees) {
        // A plain name for the lambda: clang does not let a lambda capture a structured binding.
        const auto& file = treeFile;
        EachField(tree.Get(), [&](const v3d_CUtilQlmField& field, std::string_view cmdtype) {
            const std::string name(field.m_Name.View());
            if (name == "mode" && cmdtype != "modifymode") return;
            for (const int id : IdsOf(field)) {
                if (id < 0 || elsewhere.count(id) != 0) continue;
                ++named;
                if (textFields.count(name) != 0) {
                    for (const auto& [code, table] : texts) {
                        const std::string_view wording = table.Find(id);
                        EXPECT_FALSE(wording.empty() || wording.front() == '#')
                            << file << ": " << name << " " << id << " in " << code;
                    }
                } else if (scriptFields.count(name) != 0) {
                    EXPECT_EQ(scriptFiles.count(id), 1u) << file << ": " << name << " " << id << " is no script object";
                } else if (objectFields.count(name) != 0) {
                    EXPECT_EQ(objects.count(id), 1u) << file << ": " << name << " " << id << " names nothing";
                }
            }
            if (name == "wavefile") {
                for (const v3d_CUtilStr& wave : field.m_Strs) {
                    const std::string path(wave.View());
                    EXPECT_TRUE(Staged("vox_en_00", path)) << path;
                    EXPECT_TRUE(Staged("vox_en_00", path.substr(0, path.size() - 4) + ".lip")) << path;
                }
            }
            if (name == "res" || name == "it_res" || name == "tree") {
                for (const v3d_CUtilStr& res : field.m_Strs) {
                    const std::string path(res.View());
                    if (!path.empty()) {
                        EXPECT_TRUE(Staged("init", path) || Staged("common", path)) << path;
                    }
                }
            }
        });
    }
    EXPECT_GT(named, 150);

    // Each item's mesh is a tree the story loads, whose model file the build has made.
    std::set<std::string> loadedTrees;
    std::vector<std::string> meshes;
    for (const char* file : kStoryFiles) {
        const v3d_CUtilQlmChunkPtr root = ReadTree(StagedText(file), rec.Handler(), file);
        for (const auto& [type, param, enclosed] : Children(root.Get())) {
            const bool isTree = type == "mod_engobj_zantor.loadtree";
            const v3d_CUtilQlmField* name = FieldOf(param.Get(), isTree ? "name" : "mesh");
            if (name == nullptr || name->m_Strs.IsEmpty()) continue;
            const std::string text(name->m_Strs.GetData()[0].View());
            if (isTree) loadedTrees.insert(text);
            if (type == "mod_engobj_zantor.inventoryitem") meshes.push_back(text);
        }
    }
    ASSERT_EQ(meshes.size(), 4u);
    for (const std::string& mesh : meshes) {
        EXPECT_EQ(loadedTrees.count(mesh), 1u) << mesh;
        EXPECT_TRUE(Staged("common", mesh.substr(0, mesh.size() - 2) + "mr")) << mesh;
    }

    // Each spoken line plays the voice that speaks its own text, and every voiced text is spoken.
    std::map<int, std::string> voiceOfText;
    for (const StoryText& text : StoryTexts())
        if (text.voice != nullptr) voiceOfText[text.id] = text.voice;
    std::set<int> spoken;
    for (const auto& [treeFile, tree] : trees) {
        const auto& file = treeFile;
        EachField(tree.Get(), [&](const v3d_CUtilQlmField& field, std::string_view) {
            if (field.m_Name.View() != "subtitles") return;
            for (const v3d_CUtilQlmChunkPtr& line : field.m_Chunks) {
                const v3d_CUtilQlmField* text = FieldOf(line.Get(), "text");
                const v3d_CUtilQlmField* wave = FieldOf(line.Get(), "wavefile");
                ASSERT_TRUE(text != nullptr && !text->m_Ints.IsEmpty()) << file;
                const int id = text->m_Ints.GetData()[0];
                const std::string played(wave != nullptr && !wave->m_Strs.IsEmpty() ? wave->m_Strs.GetData()[0].View()
                                                                                    : std::string_view());
                EXPECT_EQ(played, voiceOfText[id]) << file << ": the line " << id;
                spoken.insert(id);
            }
        });
    }
    for (const auto& [id, voice] : voiceOfText) EXPECT_EQ(spoken.count(id), 1u) << voice << " is never spoken";
}

TEST_F(SampleStoryTest, TheShownTextsHaveTheirWordingInBothLanguages) {
    const std::map<std::string, gui::TextTable> texts = ReadTexts();
    ASSERT_EQ(texts.size(), 2u);
    // The interface's numbers as the staged text database gives them their ids.
    const v3d_CUtilQlmChunkPtr config =
        ReadTree(StagedText("common/data/config/client/gui/textdatabase.cdr"), rec.Handler(), "textdatabase.cdr");
    std::map<int, int> guiIds;
    const v3d_CUtilQlmField* entries = FieldOf(config.Get(), "guiids");
    ASSERT_NE(entries, nullptr);
    for (const v3d_CUtilQlmChunkPtr& entry : entries->m_Chunks)
        guiIds[FieldOf(entry.Get(), "enum")->m_Ints.GetData()[0]] = FieldOf(entry.Get(), "id")->m_Ints.GetData()[0];
    std::vector<int> ids;
    for (const int number : SampleTexts_ShownNumbers()) {
        ASSERT_EQ(guiIds.count(number), 1u) << number;
        ids.push_back(guiIds[number]);
    }
    for (const StoryText& text : StoryTexts()) ids.push_back(text.id);
    for (const auto& [code, table] : texts) {
        for (const int id : ids) {
            const std::string_view wording = table.Find(id);
            EXPECT_FALSE(wording.empty()) << id << " in " << code;
            EXPECT_NE(wording.substr(0, 1), "#") << id << " in " << code << ": " << wording;
        }
        // The formats keep their one argument.
        EXPECT_NE(table.Find(guiIds[87]).find("%d"), std::string_view::npos) << code;
        for (const int number : {136, 158, 159, 160})
            EXPECT_NE(table.Find(guiIds[number]).find("%s"), std::string_view::npos) << number << " in " << code;
        EXPECT_NE(table.Find(guiIds[18]).find("<br>"), std::string_view::npos) << "the credits have lines";
    }
    EXPECT_NE(texts.at("en").Find(731210), texts.at("de").Find(731210)) << "German is German";
}

TEST_F(SampleStoryTest, TheCourtyardsScriptsGreetKeepTheLatchAndLeaveForTheGatehouse) {
    MakeStoryActors("common/data/config/client/story/story.cdr");
    MakeStoryActors("init/data/config/client/story/courtyard.cdr");
    Manager()->Start();
    const auto run = [&](int frames) {
        for (int frame = 0; frame < frames; ++frame) Manager()->Action(0.1f);
    };
    // The arrival: the first chapter and the note on the mobile, once.
    run(30);
    float chapter = 0.0f;
    EXPECT_TRUE(world::GameState::Get()->vars.floats.Get(v3d_CUtilStr("chapter"), chapter));
    EXPECT_EQ(chapter, 1.0f);
    ASSERT_EQ(story::StoryGlobals::Get().messages.size(), 1u);
    EXPECT_EQ(story::StoryGlobals::Get().messages[0].subject, world::Identity(731450));
    EXPECT_EQ(story::StoryGlobals::Get().messages[0].body, world::Identity(731451));
    EXPECT_FALSE(story::StoryGlobals::Get().messages[0].read);

    // The side room's latch stays shut until the lock is picked, then it is kept open (after the
    // hint's six seconds).
    run(60);
    EXPECT_EQ(dispatch->Count("side_door_unlock"), 0);
    world::GameState::Get()->vars.SetBool(732212, true);
    run(12);
    EXPECT_GE(dispatch->Count("side_door_unlock"), 1);
    EXPECT_EQ(dispatch->Count("client_play_set_state cinematic"), 0) << "nothing leaves before the seal and the lamp";

    // With the seal and the lit lamp, and no guard in the way: the checkpoint, the cut-scene, black,
    // the gatehouse. The way out asks the inventory, whose command this program may not build yet.
    story::ScriptCommandRegistry::TypeKind kind = story::ScriptCommandRegistry::TypeKind::Unknown;
    story::ScriptCommandRegistry::Get().Create("hasinvitem", kind);
    if (kind != story::ScriptCommandRegistry::TypeKind::Built) GTEST_SKIP() << "\"hasinvitem\" only goes on here";
    world::GameState::Get()->vars.SetBool(732404, true);
    world::GameState::Get()->vars.SetBool(732403, true);
    run(80);
    EXPECT_FALSE(StoryBool(732220)) << "no fight without the guard";
    EXPECT_EQ(dispatch->Count("client_play_set_state cinematic"), 1);
    EXPECT_TRUE(StoryBool(732217)) << "the cut-scene has played";
    EXPECT_GT(base::Globals().SceneFader.speed, 0.0f) << "the picture fades to black";
    EXPECT_EQ(dispatch->Count("change_location 100332"), 0) << "not before it is black";
    // The interface brings the fade to its end.
    base::Globals().SceneFader.level = 1.0f;
    base::Globals().SceneFader.speed = 0.0f;
    run(2);
    EXPECT_EQ(dispatch->Count("client_play_set_state normal"), 1);
    EXPECT_EQ(dispatch->Count("change_location 100332"), 1);
    run(20);
    EXPECT_EQ(dispatch->Count("change_location 100332"), 1) << "once";
    // The guard and the video are other files': their look-ups are reported, and nothing else is.
    for (const std::string& report : ReportsBeyondUnbuiltCommands()) {
        EXPECT_TRUE(report.find("Object not found. ID =\"731004\"") != std::string::npos ||
                    report.find("Object not found. ID =\"100300\"") != std::string::npos)
            << report;
    }
}

class IlsaConversationTest : public SampleStoryTest {
protected:
    /// Runs frames of 0.1 s until the conversation waits for the menu or is idle; the frames run, or -1.
    int RunUntilSettled(story::Conversation& talk, int limit = 2000) {
        for (int frame = 1; frame <= limit; ++frame) {
            Manager()->Action(0.1f);
            // The speeches step in their own actor step, as the location's group gives it.
            for (const v3d_FrmActorPtr& actor : actors)
                if (auto* speech = dynamic_cast<story::Speech*>(actor.Get())) speech->Action(0.1f);
            if (!talk.IsBusy() || talk.IsWaitingForMenu()) return frame;
        }
        return -1;
    }
    /// The choices of the latest offer, in order.
    std::vector<int> Offered() {
        std::vector<int> choices;
        for (const std::string& line : dispatch->Take())
            if (line.starts_with("radial_addparam ")) choices.push_back(std::stoi(line.substr(16)));
        return choices;
    }
};

TEST_F(IlsaConversationTest, EachChoiceOnTheRadialMenuPlaysItsRecordsAndFarewellEndsIt) {
    MakeStoryActors("common/data/config/client/story/story.cdr");
    MakeStoryActors("init/data/config/client/story/courtyard.cdr");
    Manager()->Start();
    Manager()->Action(0.1f);
    auto* talk = dynamic_cast<story::Conversation*>(Manager()->GetObject(732100));
    ASSERT_NE(talk, nullptr);
    EXPECT_TRUE(StoryBool(732201)) << "the gate's record plays once";
    EXPECT_TRUE(StoryBool(732203)) << "the request plays once";
    const std::vector<std::string> reports = ReportsBeyondUnbuiltCommands();
    ASSERT_TRUE(reports.empty()) << reports.front();

    talk->Start(world::kNoIdentity);
    EXPECT_EQ(PlayState(), "cinematic");
    // The radial menu's entries: each choice's keyword and preview (texts spelt "t<id>" here).
    const std::vector<std::string> first = dispatch->heard;
    for (const char* line : {"radial_addkeyword t731300", "radial_addtext t731301", "radial_addkeyword t731302",
                             "radial_addtext t731303", "radial_addkeyword t731306", "radial_addtext t731307"})
        EXPECT_EQ(std::count(first.begin(), first.end(), line), 1) << line;
    EXPECT_EQ(Offered(), (std::vector<int>{732111, 732112, 732114})) << "the side room waits for its keyword";

    // "Who are you?" answers with its two records in turn and comes back each time.
    for (const int firstLine : {731210, 731211, 731210}) {
        Pick(732111);
        const int frames = RunUntilSettled(*talk);
        EXPECT_GT(frames, 10) << "the spoken line takes its time: " << firstLine;
        EXPECT_TRUE(talk->IsWaitingForMenu());
        EXPECT_EQ(Offered(), (std::vector<int>{732111, 732112, 732114}));
    }

    // "The dark gate" is told once and unlocks "The side room".
    Pick(732112);
    RunUntilSettled(*talk);
    EXPECT_FALSE(StoryBool(732201));
    EXPECT_TRUE(StoryBool(732202));
    EXPECT_EQ(Offered(), (std::vector<int>{732111, 732113, 732114}));

    // "The side room": Ilsa's request, once; its script notes the errand.
    Pick(732113);
    RunUntilSettled(*talk);
    EXPECT_FALSE(StoryBool(732203));
    EXPECT_TRUE(StoryBool(732211)) << "the request's script ran";
    EXPECT_EQ(Offered(), (std::vector<int>{732111, 732114}));
    EXPECT_EQ(PlayState(), "cinematic");

    Pick(732114);
    RunUntilSettled(*talk);
    EXPECT_FALSE(talk->IsBusy());
    EXPECT_EQ(PlayState(), "normal");
    EXPECT_EQ(dispatch->Count("client_play_pop_state cinematic"), 1);
    EXPECT_TRUE(ReportsBeyondUnbuiltCommands().empty());
}

}  // namespace
