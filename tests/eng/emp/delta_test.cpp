/*
 * Runs the delta v3d_CEngEmpUpdate end to end and compares what it sends with what it should.
 * Commands enter at Link::head and change the engine state; Flush makes the delta send the
 * difference to the server image, which logs it and writes it to a byte stream that is then read
 * into the client. One test drives this with random commands and compares whole stores and
 * dependency trackers, while the fixtures below check exact command lists for single cases. In
 * selective mode an object must be queued again before a flush that is to carry its changes.
 */
#include "eng/emp/delta.h"

#include <algorithm>
#include <cfloat>
#include <string>
#include <utility>
#include <vector>

#include "eng/emp/cmd_stream.h"
#include "eng/emp/delegate.h"
#include "eng/emp/fan_out.h"
#include "eng/emp/random_commands.h"
#include "eng/emp/ref_state.h"
#include "eng/emp/store_dump.h"
#include "eng/interf/emp_recorder.h"
#include "support/byte_stream.h"

namespace {

using Lines = std::vector<std::string>;

// The engine state, a server image with its delta, and a client image fed through a command stream:
// the delta writes into the server image, whose stream the client reads at each flush.
class Link {
public:
    explicit Link(bool selective) {
        head.AddTarget(&stateDep);
        head.AddTarget(&store);
        head.AddTarget(&watch);

        image.AddTarget(&sentLog);
        image.AddTarget(&writer);
        image.AddTarget(&imageCheck);
        imageCheck.SetTarget(&imageFan);
        // What passes the image is also kept in sent and imageDep, the delta's record of what the
        // client already has. SetOutput hands both to the delta, so that a flush can be worked out
        // by comparing the state with that record.
        imageFan.AddTarget(&sent);
        imageFan.AddTarget(&imageDep);

        clientCheck.SetTarget(&clientFan);
        clientFan.AddTarget(&client);
        clientFan.AddTarget(&clientDep);

        // The writer needs its stream before Connect, which sends commands at once. Those bytes
        // stay in the stream until the first Flush hands them to the client.
        writer.SetStream(new ByteStream);
        delta = new v3d_CEngEmpUpdate(&store, &stateDep, &watch);
        delta->SetOutput(&image, &sent, &imageDep);
        delta->SetSelective(selective);
        delta->Connect(v3d_CUtilStr(kRandomContext), v3d_CUtilStr(), 0);
    }

    // One frame of the server image: the delta's commands, what the client reads of them.
    Lines Flush() {
        // Only the log is cleared. Commands the delta sent before this call, such as those for a
        // destroy, vanish from the returned lines, but their bytes are still in the stream and
        // reach the client.
        sentLog.lines.clear();
        delta->Flush();
        // The client's own local clock, which no link carries, runs with the server's here.
        clientFan.AdvanceLocalTime(static_cast<float>(store.GetLocalTime() - client.GetLocalTime()));
        v3d_CUtilStream& bytes = *writer.GetStream();
        bytes.SetPos(0);
        EngEmp_ReadAllCommands(v3d_CUtilStr(kRandomContext), clientCheck, bytes);
        // A fresh stream keeps the next flush from reading these commands a second time.
        writer.SetStream(new ByteStream);
        return sentLog.lines;
    }

    v3d_CEngEmpDistrib head;
    v3d_CEngEmpDep stateDep;
    v3d_CEngEmpStore store;
    v3d_CEngEmpWatch watch;

    v3d_CEngEmpDistrib image;
    EmpRecorder sentLog;
    v3d_CEngEmpSend writer;
    v3d_CEngEmpExecBlock imageCheck{nullptr};  // checks nothing without a resource manager
    v3d_CEngEmpDistrib imageFan;
    v3d_CEngEmpStore sent;
    v3d_CEngEmpDep imageDep;

    v3d_CEngEmpExecBlock clientCheck{nullptr};
    v3d_CEngEmpDistrib clientFan;
    v3d_CEngEmpStore client;
    v3d_CEngEmpDep clientDep;

    // Declared last, so it is released first, while the stores, trackers and outputs it was given
    // pointers to still exist.
    v3d_CUtilPtr<v3d_CEngEmpUpdate> delta;
};

// A sound's times as a client is sent them: one that has ended counts as stopped.
std::string SoundTimes(const v3d_CEngEmpStore& store, int id) {
    const v3d_CEngEmpStoreSound& sound = *store.GetSound(id);
    // A sound that ends exactly now has ended. One played for 2 at time 10 ends at 12 and gives
    // stopped from 12 on.
    if (sound.start == v3d_EngEmpNoTime || sound.end <= store.GetSimTime()) return " stopped";
    return " start=" + std::to_string(sound.start) + " end=" + std::to_string(sound.end);
}

// A store as the client is meant to see it: what a replay carries (no jump, change or notice counts),
// modes brought to the store's clocks, sounds that have ended stopped, and no resource base, which is
// the client's own.
Lines Seen(const v3d_CEngEmpStore& store) {
    Lines lines;
    for (const std::string& line : DumpStore(store, DumpAs::Replayed)) {
        if (line.rfind("Clocks", 0) == 0) {
            lines.push_back("sim=" + std::to_string(store.GetSimTime()) +
                            " local=" + std::to_string(store.GetLocalTime()));
        } else if (line.rfind("Sound ", 0) == 0) {
            // Keeps the text before the times and puts SoundTimes in their place. The id starts
            // after the six characters of the word and its space, and stoi stops at the first
            // character that is no digit.
            lines.push_back(line.substr(0, line.find(" start=")) + SoundTimes(store, std::stoi(line.substr(6))));
        } else if (line.rfind("Mode ", 0) != 0) {
            // Mode lines are left out here because two equal modes can be stored as of different
            // times; they are added below, brought up to the clocks.
            lines.push_back(line);
        }
    }
    const auto modes = store.GetModes();
    for (std::size_t id = 0; id < modes.size(); ++id) {
        if (!modes[id]) continue;
        EngEmp_ModeState m = modes[id]->mode;
        EngEmp_ModeState_Update(m, store.GetSimTime(), store.GetLocalTime());
        char text[160];
        // Nine significant digits tell any two different floats apart, so a small drift in phase
        // or velocity shows up.
        std::snprintf(text, sizeof text, "Mode %zu %s bits=%d phase=%.9g on=%d vel=%.9g target=%.9g", id,
                      std::string(modes[id]->name.View()).c_str(), m.bits, m.phase, m.enable, m.velocity, m.target);
        lines.push_back(text);
    }
    return lines;
}

// The lines that only one side has, marked "-" (expected) and "+" (actual): short failure reports.
Lines Differences(const Lines& actual, const Lines& expected) {
    // Looks only at whether a line occurs on the other side: order and repeats make no difference,
    // and an empty result means that both sides have the same set of lines.
    Lines out;
    for (const std::string& line : expected)
        if (std::find(actual.begin(), actual.end(), line) == actual.end()) out.push_back("- " + line);
    for (const std::string& line : actual)
        if (std::find(expected.begin(), expected.end(), line) == expected.end()) out.push_back("+ " + line);
    return out;
}

// Every dependent list of a tracker, each sorted.
Lines Links(const v3d_CEngEmpDep& dep) {
    Lines lines;
    // Builds one line per list, with an entry as dependent id and index. When position 3 names 5
    // as its parent at index 0, the line is pos children 5 3/0. Sorting is needed because both
    // trackers may have met the same links in a different order.
    auto add = [&](const std::string& where, const v3d_CEngEmpDepList& list) {
        std::vector<std::pair<int, int>> links;
        for (const v3d_CEngEmpDepEntry& link : list) links.emplace_back(link.GetDependentId(), link.GetIndex());
        std::sort(links.begin(), links.end());
        std::string text = where;
        for (auto [id, index] : links) text += " " + std::to_string(id) + "/" + std::to_string(index);
        lines.push_back(text);
    };
    // Ids 0 to 15 are covered. An entry without dependents still gives a line, so an object known
    // to one tracker alone is noticed as well.
    for (int id = 0; id < 16; ++id) {
        const std::string n = " " + std::to_string(id);
        if (auto* e = dep.GetShader(id)) add("shader" + n, e->insts);
        if (auto* e = dep.GetModel(id)) add("model" + n, e->insts), add("model poss" + n, e->poss);
        if (auto* e = dep.GetWave(id)) add("wave" + n, e->sounds);
        if (auto* e = dep.GetPosGen(id)) add("posgen" + n, e->poss);
        if (auto* e = dep.GetTex(id)) add("tex" + n, e->insts);
        if (auto* e = dep.GetMode(id)) {
            add("mode poss" + n, e->poss), add("mode tex" + n, e->texModeInsts);
            add("mode anim" + n, e->animModeInsts), add("mode sounds" + n, e->sounds);
        }
        if (auto* e = dep.GetPos(id)) {
            add("pos children" + n, e->childPoss), add("pos insts" + n, e->insts), add("pos anim" + n, e->animInsts);
            add("pos boxes" + n, e->boxes), add("pos sounds" + n, e->sounds);
        }
        if (auto* e = dep.GetInst(id)) add("inst" + n, e->children);
        if (dep.GetBox(id) != nullptr) lines.push_back("box" + n);
        if (dep.GetSound(id) != nullptr) lines.push_back("sound" + n);
    }
    return lines;
}

// Sends as the user-side handles do: references name live objects only, and an object is destroyed
// only when nothing refers to it (a handle lives while it is referred to). Other commands pass.
class TidySender final : public v3d_CEngEmpDelegate {
public:
    // Store and tracker are kept by reference and must outlive the sender. They have to be those
    // of the state being commanded, since each decision rests on what is alive at that moment.
    TidySender(v3d_CEngEmpBase* target, const v3d_CEngEmpStore& store, const v3d_CEngEmpDep& dep)
        : v3d_CEngEmpDelegate(target), m_store(store), m_dep(dep) {}

    int destroys = 0;

    // A reference to an id without an object becomes 0, which means none: with no generator 5,
    // SetPosPosGen(1, 5) is passed on as SetPosPosGen(1, 0). The setters below do the same for
    // their kinds.
    void SetPosPosGen(int id, int v) override { Base::SetPosPosGen(id, m_store.GetPosGen(v) ? v : 0); }
    void SetPosParentAt(int id, int i, int v) override { Base::SetPosParentAt(id, i, m_store.GetPos(v) ? v : 0); }
    void SetPosModeAt(int id, int i, int v) override { Base::SetPosModeAt(id, i, m_store.GetMode(v) ? v : 0); }
    void SetPosModel(int id, int v) override { Base::SetPosModel(id, m_store.GetModel(v) ? v : 0); }
    void SetInstPos(int id, int v) override { Base::SetInstPos(id, m_store.GetPos(v) ? v : 0); }
    void SetInstParent(int id, int v) override { Base::SetInstParent(id, m_store.GetInst(v) ? v : 0); }
    void SetInstModel(int id, int v) override { Base::SetInstModel(id, m_store.GetModel(v) ? v : 0); }
    void SetInstShader(int id, int v) override { Base::SetInstShader(id, m_store.GetShader(v) ? v : 0); }
    void SetInstTexAt(int id, int i, int v) override { Base::SetInstTexAt(id, i, m_store.GetTex(v) ? v : 0); }
    void SetInstTexModeAt(int id, int i, int v) override { Base::SetInstTexModeAt(id, i, m_store.GetMode(v) ? v : 0); }
    void SetInstAnimModeAt(int id, int i, int v) override {
        Base::SetInstAnimModeAt(id, i, m_store.GetMode(v) ? v : 0);
    }
    void SetInstAnimPosAt(int id, int i, int v) override { Base::SetInstAnimPosAt(id, i, m_store.GetPos(v) ? v : 0); }
    void SetBoxPos(int id, int v) override { Base::SetBoxPos(id, m_store.GetPos(v) ? v : 0); }
    void SetSoundPos(int id, int v) override { Base::SetSoundPos(id, m_store.GetPos(v) ? v : 0); }
    void SetSoundWave(int id, int v) override { Base::SetSoundWave(id, m_store.GetWave(v) ? v : 0); }
    void SetSoundModeAt(int id, int i, int v) override { Base::SetSoundModeAt(id, i, m_store.GetMode(v) ? v : 0); }

// Makes the create and destroy overrides of one kind. A create is dropped while the id is in use;
// a destroy is dropped when the tracker has no such object or when Referred holds. Referred is
// pasted into the destroy, where it reads the entry through e, and the create's parameter must be
// called id.
#define TIDY_LIFE(Kind, Args, Ids, Referred)                \
    void Create##Kind Args override {                       \
        if (!m_store.Get##Kind(id)) Base::Create##Kind Ids; \
    }                                                       \
    void Destroy##Kind(int id) override {                   \
        const auto* e = m_dep.Get##Kind(id);                \
        if (e == nullptr || (Referred)) return;             \
        ++destroys;                                         \
        Base::Destroy##Kind(id);                            \
    }
    TIDY_LIFE(Shader, (int id, const v3d_CUtilStr& c, const v3d_CUtilStr& n, v3d_CEngShaderDef* o), (id, c, n, o),
              !e->insts.IsEmpty())
    TIDY_LIFE(Model, (int id, const v3d_CUtilStr& c, const v3d_CUtilStr& n, v3d_CEngModelDef* o), (id, c, n, o),
              !e->insts.IsEmpty() || !e->poss.IsEmpty())
    TIDY_LIFE(Wave, (int id, const v3d_CUtilStr& c, const v3d_CUtilStr& n, v3d_CEngWaveData* o), (id, c, n, o),
              !e->sounds.IsEmpty())
    TIDY_LIFE(PosGen, (int id, const v3d_CUtilStr& c, const v3d_CUtilStr& n), (id, c, n), !e->poss.IsEmpty())
    TIDY_LIFE(Tex, (int id, const v3d_CUtilStr& c, const v3d_CUtilStr& n, v3d_CEngTexDef* o), (id, c, n, o),
              !e->insts.IsEmpty())
    TIDY_LIFE(Mode, (int id, const v3d_CUtilStr& c, const v3d_CUtilStr& n), (id, c, n),
              !e->poss.IsEmpty() || !e->texModeInsts.IsEmpty() || !e->animModeInsts.IsEmpty() || !e->sounds.IsEmpty())
    TIDY_LIFE(Pos, (int id, int incarn, const v3d_CUtilStr& c, const v3d_CUtilStr& n), (id, incarn, c, n),
              !e->childPoss.IsEmpty() || !e->insts.IsEmpty() || !e->animInsts.IsEmpty() || !e->boxes.IsEmpty() ||
                  !e->sounds.IsEmpty())
    TIDY_LIFE(Inst, (int id, const v3d_CUtilStr& c, const v3d_CUtilStr& n), (id, c, n), !e->children.IsEmpty())
    TIDY_LIFE(Box, (int id, const v3d_CUtilStr& c, const v3d_CUtilStr& n), (id, c, n), false)
    TIDY_LIFE(Sound, (int id, const v3d_CUtilStr& c, const v3d_CUtilStr& n), (id, c, n), false)
#undef TIDY_LIFE

private:
    using Base = v3d_CEngEmpDelegate;
    const v3d_CEngEmpStore& m_store;
    const v3d_CEngEmpDep& m_dep;
};

}  // namespace

// The delta's first duty: after every flush the client holds what the state holds, whatever happened
// in between, in both modes; and a flush with nothing changed sends the clock alone.
TEST(DeltaConvergeTest, ClientMatchesTheStateAfterEveryFlush) {
    for (const bool selective : {false, true}) {
        SCOPED_TRACE(selective ? "selective" : "not selective");
        Link link(selective);
        TidySender sender(&link.head, link.store, link.stateDep);
        RandomCommands random(selective ? 11u : 5u);
        random.CreateAll(sender);
        for (int frame = 0; frame < 150; ++frame) {
            random.Send(sender, 1 + frame % 25);
            // A request lasts for one flush, so in selective mode the whole state is queued anew
            // before the flushes here, or changes would be held back.
            if (selective) link.delta->QueueAll();
            link.Flush();
            ASSERT_EQ(Differences(Seen(link.client), Seen(link.store)), Lines{}) << "frame " << frame;
            ASSERT_EQ(Differences(Links(link.clientDep), Links(link.stateDep)), Lines{}) << "frame " << frame;
            // The delta's record of the client has to be true as well, because later differences
            // are taken against it.
            ASSERT_EQ(Differences(Seen(link.client), Seen(link.sent)), Lines{}) << "frame " << frame;
            if (frame % 10 != 0) continue;
            if (selective) link.delta->QueueAll();
            // The second flush follows with no command in between, so a line here would be
            // something sent twice or never settled.
            EXPECT_EQ(link.Flush(), Lines{}) << "frame " << frame;
            link.head.AdvanceSimTime(0.25f);
            if (selective) link.delta->QueueAll();
            EXPECT_EQ(link.Flush(), Lines{"AdvanceSimTime 0.25"}) << "frame " << frame;
        }
        EXPECT_GT(sender.destroys, 50) << "ids must be reused often";
    }
}

namespace {

const v3d_CUtilStr kCtx(kRandomContext);
const v3d_CUtilStr kName("n");

v3d_EngTranslQuatf At(float x) {
    return {{x, 0, 0}, {0, 0, 0, 1}};
}

// Lines that start with one of the prefixes, in order.
Lines Only(const Lines& lines, std::initializer_list<const char*> prefixes) {
    Lines out;
    for (const std::string& line : lines)
        for (const char* prefix : prefixes)
            if (line.rfind(prefix, 0) == 0) {
                out.push_back(line);
                break;
            }
    return out;
}

std::vector<std::byte> Bytes(std::initializer_list<int> values) {
    std::vector<std::byte> out;
    for (int v : values) out.push_back(static_cast<std::byte>(v));
    return out;
}

// Commands go straight to the state without TidySender, so a test may destroy an object that
// others still name. The delta is not selective here and sends changes without being asked.
class DeltaTest : public ::testing::Test {
protected:
    v3d_CEngEmpBase& state = link.head;
    Link link{false};

    // Meaningful only right after a Flush, since the client reads nothing before that.
    void ExpectConverged() {
        EXPECT_EQ(Differences(Seen(link.client), Seen(link.store)), Lines{});
        EXPECT_EQ(Differences(Links(link.clientDep), Links(link.stateDep)), Lines{});
    }
};

class SelectiveDeltaTest : public DeltaTest {
protected:
    // Link has already connected with selective off; the mode is switched before a test sends its
    // first command. Objects not requested for more than 2 seconds are then dropped from the
    // client.
    SelectiveDeltaTest() {
        link.delta->SetSelective(true);
        link.delta->SetDropIdle(true);
        link.delta->SetDropTimeout(2);
    }
};

}  // namespace

TEST_F(DeltaTest, OnlyWhatChangedIsSent) {
    state.CreatePos(1, 7, kCtx, kName);
    state.SetPosEnable(1, true);
    // The enable comes with a jump count, here and when a hidden position is shown again; the move
    // below, made while the position is on, has none.
    EXPECT_EQ(link.Flush(), (Lines{"CreatePos 1 7 \"ctx\" \"n\"", "SetPosEnable 1 1", "IncPosJumpCount 1"}));
    state.SetPosTransf(1, At(2));
    EXPECT_EQ(link.Flush(), Lines{"SetPosTransf 1 (2,0,0|0,0,0,1)"});
    state.SetPosTransf(1, At(2));
    state.SetPosEnable(1, true);
    EXPECT_EQ(link.Flush(), Lines{}) << "told of, but unchanged";
}

TEST_F(DeltaTest, ListsSendChangedEntriesBeforeTheirCount) {
    for (int id : {5, 8, 9}) state.CreatePos(id, 0, kCtx, kName);
    state.SetPosParentAt(5, 0, 9);
    link.Flush();
    state.SetPosParentAt(5, 1, 8);
    // The new entry goes out before the count that covers it. Shrinking needs the count alone, as
    // the next flush shows.
    EXPECT_EQ(link.Flush(), (Lines{"SetPosParentAt 5 1 8", "SetPosParentCount 5 2"}));
    state.SetPosParentCount(5, 1);
    EXPECT_EQ(link.Flush(), Lines{"SetPosParentCount 5 1"});
    ExpectConverged();
}

TEST_F(DeltaTest, ADestroyedObjectIsUnhookedOnTheClientFirst) {
    state.CreateModel(2, kCtx, kName, nullptr);
    state.CreatePos(1, 0, kCtx, kName);
    state.SetPosModel(1, 2);
    for (int id : {3, 4}) {
        state.CreateInst(id, kCtx, kName);
        state.SetInstModel(id, 2);
    }
    link.Flush();
    state.DestroyModel(2);
    // The commands went out during DestroyModel, and Flush clears the log before it works. The
    // client has read nothing until now, so the checks that follow need this flush.
    EXPECT_EQ(link.Flush(), Lines{}) << "sent as the destroy was heard";
    EXPECT_EQ(link.client.GetModel(2), nullptr);
    EXPECT_EQ(link.client.GetInst(3)->modelId, 0);
    EXPECT_EQ(link.client.GetInst(4)->modelId, 0);
    EXPECT_EQ(link.client.GetPos(1)->modelId, 0);
}

TEST_F(DeltaTest, TheUnhookingCommandsComeBeforeTheDestroy) {
    state.CreateModel(2, kCtx, kName, nullptr);
    state.CreatePos(1, 0, kCtx, kName);
    state.SetPosModel(1, 2);
    for (int id : {3, 4}) {
        state.CreateInst(id, kCtx, kName);
        state.SetInstModel(id, 2);
    }
    link.Flush();
    link.sentLog.lines.clear();
    state.DestroyModel(2);
    // The references are set to 0 while model 2 still exists on the client, which therefore never
    // holds the id of a missing model.
    EXPECT_EQ(link.sentLog.lines, (Lines{"SetInstModel 3 0", "SetInstModel 4 0", "SetPosModel 1 0", "DestroyModel 2"}));
}

TEST_F(DeltaTest, TexturesAndSoundsGoOutWithTheirTimes) {
    state.CreateTex(1, kCtx, kName, nullptr);
    state.CreateSound(2, kCtx, kName);
    state.CreateSound(3, kCtx, kName);
    link.Flush();
    state.AdvanceSimTime(10);
    state.TexPlayFrom(1, 0);
    state.PlaySound(2, 0, v3d_EngEmpEndless);  // looped
    state.PlaySound(3, 0, 2);                  // ends at 12
    state.AdvanceSimTime(2.5f);
    // Times are sent as positions at the current clock: started at 10 and now at 12.5, texture 1
    // and sound 2 are 2.5 in. Sound 3 ended at 12 and is sent as a stop.
    EXPECT_EQ(link.Flush(),
              (Lines{"AdvanceSimTime 12.5", "TexPlayFrom 1 2.5", "PlaySound 2 2.5 3.40282e+38", "StopSound 3"}));
    state.TexGoto(1, 0.75f);
    EXPECT_EQ(link.Flush(), Lines{"TexGoto 1 0.75"});
    state.SetSoundRangeSizeVolume(2, 5, 1, 1);
    EXPECT_EQ(link.Flush(), Lines{"SetSoundRangeSizeVolume 2 5 1 1"}) << "a playing sound is not restarted";
    state.SetSoundWave(2, 0);
    state.PlaySound(2, 0, v3d_EngEmpEndless);
    // The start moves from 10 to 12.5, which is a change even though the end stays endless.
    EXPECT_EQ(link.Flush(), Lines{"PlaySound 2 0 3.40282e+38"}) << "nothing to set, the times still changed";
    ExpectConverged();
}

TEST_F(DeltaTest, ParameterBytesGoOutInRunsAndShrink) {
    state.CreateInst(1, kCtx, kName);
    state.SetInstParamSize(1, 40);
    link.Flush();
    const struct {
        // Number of equal bytes between the two that change, at offsets 0 and gap + 1. With 8 the
        // bytes 0 to 9 go out as one run; with 9 the run is split into one at 0 and one at 10.
        int gap;
        Lines expected;
    } cases[] = {
        {8, {"SetInstParamData 1 0 [08 00 00 00 00 00 00 00 00 01]"}},
        {9, {"SetInstParamData 1 0 [09]", "SetInstParamData 1 10 [02]"}},
    };
    for (const auto& c : cases) {
        state.SetInstParamData(1, 0, Bytes({c.gap}));
        state.SetInstParamData(1, c.gap + 1, Bytes({c.gap - 7}));
        // Only the two bytes differ from what was sent; the bytes between are 0 on both sides.
        EXPECT_EQ(link.Flush(), c.expected) << c.gap;
        state.SetInstParamSize(1, 40);  // unchanged
    }
    state.SetInstParamSize(1, 4);
    EXPECT_EQ(link.Flush(), Lines{"SetInstParamSize 1 4"});
    EXPECT_EQ(link.client.GetInst(1)->params.GetSize(), 4);
    ExpectConverged();
}

TEST_F(DeltaTest, ConnectSendsTheWholeStateDependenciesFirst) {
    state.CreateShader(2, kCtx, kName, nullptr);
    state.CreateMode(4, kCtx, kName);
    state.CreatePos(3, 0, kCtx, kName);
    state.CreatePos(5, 0, kCtx, kName);
    // Names a parent with a higher id, so creating positions in id order would be wrong: 5 has to
    // come before 3.
    state.SetPosParentAt(3, 0, 5);
    state.SetPosModeAt(3, 0, 4);
    state.CreateInst(1, kCtx, kName);
    state.SetInstShader(1, 2);
    state.SetInstPos(1, 3);
    state.CreateBox(6, kCtx, kName);
    state.AdvanceSimTime(1);
    link.Flush();

    link.sentLog.lines.clear();
    link.delta->Connect(kCtx, v3d_CUtilStr("ref"), 77);
    EXPECT_EQ(link.sentLog.lines, (Lines{"Reset", "ExecBlock \"ctx\" \"ref\" 77"}));
    const Lines sent = link.Flush();
    // The reset set the client's clock back, so the time comes first, and what follows is read at
    // the right moment.
    EXPECT_EQ(sent.front(), "AdvanceSimTime 1");
    EXPECT_EQ(Only(sent, {"Create"}),
              (Lines{"CreateShader 2 \"ctx\" \"n\" null", "CreateMode 4 \"ctx\" \"n\"", "CreatePos 5 0 \"ctx\" \"n\"",
                     "CreatePos 3 0 \"ctx\" \"n\"", "CreateInst 1 \"ctx\" \"n\"", "CreateBox 6 \"ctx\" \"n\""}));
    ExpectConverged();
}

TEST_F(DeltaTest, AParentInstanceIsCreatedBeforeItIsNamed) {
    state.CreateInst(1, kCtx, kName);
    state.CreateInst(2, kCtx, kName);
    state.SetInstParent(1, 2);
    state.SetInstIlkInt(2, 5);  // the parent now comes after its child in the queue
    // Creating in queue order would make instance 1 first and then name a parent the client does
    // not have.
    const Lines sent = link.Flush();
    EXPECT_EQ(Only(sent, {"CreateInst", "SetInstParent"}),
              (Lines{"CreateInst 2 \"ctx\" \"n\"", "CreateInst 1 \"ctx\" \"n\"", "SetInstParent 1 2"}));
    ExpectConverged();
}

TEST_F(DeltaTest, AResetOfTheStateResetsTheClientOnce) {
    state.CreateMode(1, kCtx, kName);
    link.Flush();
    link.sentLog.lines.clear();
    state.Reset();
    EXPECT_EQ(link.sentLog.lines, Lines{"Reset"});
    // The reset was passed on as it was heard, and the flush must not repeat it.
    EXPECT_EQ(link.Flush(), Lines{});
    state.CreateMode(1, kCtx, kName);
    EXPECT_EQ(Only(link.Flush(), {"Create"}), Lines{"CreateMode 1 \"ctx\" \"n\""}) << "still heard after the reset";
}

TEST_F(SelectiveDeltaTest, OnlyRequestedObjectsAndWhatTheyNameAreSent) {
    state.CreatePos(1, 0, kCtx, kName);
    state.CreateModel(2, kCtx, kName, nullptr);
    state.CreateShader(3, kCtx, kName, nullptr);
    state.CreateInst(4, kCtx, kName);
    state.SetInstPos(4, 1);
    state.SetInstModel(4, 2);
    state.SetInstShader(4, 3);
    state.CreateInst(5, kCtx, kName);
    EXPECT_EQ(link.Flush(), Lines{});
    link.delta->QueueInst(4);
    EXPECT_EQ(Only(link.Flush(), {"Create"}),
              (Lines{"CreatePos 1 0 \"ctx\" \"n\"", "CreateModel 2 \"ctx\" \"n\" null",
                     "CreateShader 3 \"ctx\" \"n\" null", "CreateInst 4 \"ctx\" \"n\""}));
    EXPECT_EQ(link.client.GetInst(5), nullptr);
}

TEST_F(SelectiveDeltaTest, ChangesWaitForTheRequestAndAreHiddenMeanwhile) {
    state.CreatePos(1, 0, kCtx, kName);
    state.SetPosEnable(1, true);
    state.CreateInst(2, kCtx, kName);
    state.SetInstPos(2, 1);
    link.delta->QueueInst(2);
    link.Flush();
    state.SetPosTransf(1, At(3));
    // Position 1 changed but was not requested. The client would show it at its old place, so it
    // is turned off and the new transform is held back.
    EXPECT_EQ(link.Flush(), Lines{"SetPosEnable 1 0"});
    link.delta->QueueInst(2);
    EXPECT_EQ(link.Flush(), (Lines{"SetPosEnable 1 1", "SetPosTransf 1 (3,0,0|0,0,0,1)", "IncPosJumpCount 1"}));
}

TEST_F(SelectiveDeltaTest, ObjectsNotRequestedWithinTheTimeoutAreDropped) {
    state.CreatePos(1, 0, kCtx, kName);
    state.CreateInst(2, kCtx, kName);
    state.CreateInst(3, kCtx, kName);
    state.SetInstPos(3, 1);
    state.CreateSound(4, kCtx, kName);
    state.SetSoundPos(4, 1);
    link.delta->QueueAll();
    link.Flush();
    for (int frame = 0; frame < 21; ++frame) {  // 2.1 seconds
        state.AdvanceSimTime(0.1f);
        // Position 1 is not queued itself; it stays because instance 3 and sound 4 name it.
        link.delta->QueueInst(3);
        link.delta->QueueSound(4);
        link.Flush();
    }
    EXPECT_EQ(link.client.GetInst(2), nullptr) << "not requested for 2.1 seconds";
    EXPECT_NE(link.client.GetInst(3), nullptr);
    EXPECT_NE(link.client.GetSound(4), nullptr);
    EXPECT_NE(link.client.GetPos(1), nullptr) << "needed by what was requested";

    // With the clock standing still, ages still grow, by the smallest amount.
    link.delta->SetDropTimeout(0);
    link.delta->QueueInst(3);
    // Requested for this flush, instance 3 has no age yet and stays, even with a timeout of 0. The
    // next flush comes without a request, and the smallest growth is enough to drop it.
    link.Flush();
    EXPECT_NE(link.client.GetInst(3), nullptr);
    link.Flush();
    EXPECT_EQ(link.client.GetInst(3), nullptr);
    EXPECT_EQ(link.client.GetPos(1), nullptr);
    EXPECT_EQ(link.client.GetSound(4), nullptr);
}

TEST_F(SelectiveDeltaTest, AnObjectThatVanishedUnheardIsNotRead) {
    state.CreateInst(3, kCtx, kName);
    link.delta->QueueInst(3);
    state.DestroyInst(3);  // requested, gone before anything was sent or watched
    // The queued id has no object any more, so the delta has to check for it before reading;
    // neither a create nor a destroy is sent.
    EXPECT_EQ(link.Flush(), Lines{});

    state.CreateInst(3, kCtx, kName);
    link.delta->QueueInst(3);
    link.Flush();
    state.SetInstIlkInt(3, 1);  // heard once: the record waits for the next request
    // Not queued again since the notice, yet the destroy has to get through, or the client would
    // keep an instance the state no longer has.
    state.DestroyInst(3);
    link.Flush();
    EXPECT_EQ(link.client.GetInst(3), nullptr) << "a destroy after the first notice is still heard";
}
