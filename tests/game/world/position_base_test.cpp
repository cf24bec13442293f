/*
 * Checks how a positioned object follows its position actor, what it saves and what a load puts
 * back. The fixture ends every actor listed in made when a test finishes, so a test that ends one
 * itself also takes it off the list. Register and object manager are saved as a pair, because an
 * object's posid is a handle into the register. The last test swaps the engine module for a probe
 * that logs what CreatePos sends.
 */
#include "game/world/position_base.h"

#include "game/base/ports.h"
#include "game/world/positions_fixture.h"

namespace {

class PositionBaseTest : public PositionsTest {
protected:
    /// Saves the register and the object manager the way the save-game manager does: one game each.
    struct Snapshot {
        v3d_CUtilPtr<world::SaveGame> positions = new world::SaveGame(1);
        v3d_CUtilPtr<world::SaveGame> objects = new world::SaveGame(1);
    };
    Snapshot SaveAll() {
        Snapshot saved;
        Register().Save(*saved.positions);
        world::ObjectManager::Get()->SaveAll(*saved.objects);
        return saved;
    }
    // The register goes first: its load binds the saved handles to live positions, and the posid
    // values the objects read next are such handles.
    void LoadAll(const Snapshot& saved) {
        Register().Load(*saved.positions);
        world::ObjectManager::Get()->LoadAll(*saved.objects);
    }
    static v3d_CEngPos* OnPos(world::PositionBase& object) { return object.GetEngPos().Get(); }
};

TEST_F(PositionBaseTest, AnObjectWithoutPositionSavesOnlyItsOpacity) {
    // An empty name leaves selectpos_actor out of the configuration, so the calls below run on an
    // object with no position to act on.
    const auto object = Positioned(100001, "");
    v3d_EngTranslQuatf total;
    object->GetTotalTransf(total);
    EXPECT_TRUE(TransfNear(total, Moved(0, 0, 0))) << "the identity transformation";
    object->SetTransf(Moved(1, 2, 3));

    const v3d_CUtilPtr<world::SaveGame> opaque = new world::SaveGame(1);
    object->Save(*opaque);
    EXPECT_FALSE(opaque->HasFields()) << "alpha 1 is never saved";

    object->SetAlpha(0.25f);
    const v3d_CUtilPtr<world::SaveGame> faded = new world::SaveGame(1);
    object->Save(*faded);
    EXPECT_EQ(Floats(*faded, "alp"), std::vector<float>{0.25f});
    EXPECT_EQ(Ints(*faded, "posid"), std::vector<int>{});

    object->Load(*v3d_CUtilPtr<world::SaveGame>(new world::SaveGame(1)));
    EXPECT_EQ(object->GetAlpha(), 1.0f) << "a load without \"alp\" makes the object opaque";
    object->Load(*faded);
    EXPECT_EQ(object->GetAlpha(), 0.25f);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(PositionBaseTest, AnObjectMovedOntoAnotherRegisteredPositionComesBackThere) {
    const Pos px = NewPos("px", 1), py = NewPos("py", 2);
    Holder("hx", px.Get());
    Holder("hy", py.Get());
    const auto x = Positioned(100001, "hx");
    const auto y = Positioned(100002, "hy");
    // Creating the object was enough to record px as its initial position; the test never calls
    // RegisterInitial.
    ASSERT_EQ(Register().GetInitial(100001), px.Get());
    v3d_EngTranslQuatf total;
    x->GetTotalTransf(total);
    EXPECT_TRUE(TransfNear(total, Moved(1, 0, 0)));

    // Rebinds the holder hx, not the object: x follows its position actor, so both objects now
    // stand on py.
    x->GetPosActor()->callObj("test", nullptr, "set_posobj", py.Get());
    const Snapshot saved = SaveAll();
    const v3d_CUtilQlmChunk* xChunk = saved.objects->ReadChunk("objects", 0);
    ASSERT_NE(xChunk, nullptr);
    int posid = 0;
    EXPECT_TRUE(world::QlmReadInt(xChunk, "posid", posid));
    EXPECT_EQ(posid, world::PositionRegister::HandleOf(py.Get()));
    EXPECT_EQ(saved.objects->ReadChunk("objects", 1), nullptr) << "y stands on its own position: nothing saved";

    x->GetPosActor()->callObj("test", nullptr, "set_posobj", px.Get());
    LoadAll(saved);
    EXPECT_EQ(OnPos(*x), py.Get());
    EXPECT_EQ(OnPos(*y), py.Get());

    // A save in which x stood on its own position puts it back there, although it saved nothing.
    x->GetPosActor()->callObj("test", nullptr, "set_posobj", px.Get());
    // Both objects stand on their own positions here, so this save has no posid for either. The
    // way back from py is the initial position kept under id 100001.
    const Snapshot home = SaveAll();
    x->GetPosActor()->callObj("test", nullptr, "set_posobj", py.Get());
    LoadAll(home);
    EXPECT_EQ(OnPos(*x), px.Get());
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(PositionBaseTest, AHandleThatResolvesToNothingIsIgnored) {
    const Pos px = NewPos("px"), py = NewPos("py");
    Holder("hx", px.Get());
    const auto x = Positioned(100001, "hx");
    x->GetPosActor()->callObj("test", nullptr, "set_posobj", py.Get());
    // A number bound to no position, a field without a value and a value of the wrong kind each
    // leave x on py.
    for (const char* text : {"posid 12345", "posid", "posid \"x\""}) {
        x->Load(*Saved(text));
        EXPECT_EQ(OnPos(*x), py.Get()) << text;
    }
}

TEST_F(PositionBaseTest, AGonePositionActorLeavesTheObjectWithoutOne) {
    const Pos px = NewPos("px", 1);
    v3d_FrmActorPtr holder = Holder("hx", px.Get());
    const auto x = Positioned(100001, "hx");
    x->SetAlpha(0.5f);
    holder->DoneActor();
    // The holder was listed before x, so it is the first element. It has to go because the fixture
    // calls DoneActor on whatever is still in made; clearing holder then drops the test's last
    // reference.
    made.erase(made.begin());
    holder = nullptr;
    EXPECT_EQ(x->GetPosActor(), nullptr);
    EXPECT_FALSE(x->GetEngPos());
    x->SetTransf(Moved(5, 0, 0));
    v3d_FrmLines lines;
    x->DumpInfo(lines);
    EXPECT_EQ(lines.GetCount(), 0);
    const v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(1);
    x->Save(*save);
    EXPECT_EQ(Ints(*save, "posid"), std::vector<int>{});
    x->Load(*save);
    EXPECT_EQ(x->GetAlpha(), 0.5f);
}

TEST_F(PositionBaseTest, ObjectsAreFoundByIdentityAndByTheInstanceTheyShow) {
    const auto holder = Make("mod_engobj.inst", "name \"hi\"", "hi");
    made.push_back(holder);
    holder->callObj("test", nullptr, "set_instobj", inst.Get());
    auto shown = Positioned(100001, "hi");
    EXPECT_EQ(OnPos(*shown), pos.Get()) << "an instance actor's position is the instance's";
    EXPECT_EQ(world::PositionBase::FromInstanceId(inst->GetId()), shown.Get());
    EXPECT_EQ(world::PositionBase::FromInstanceId(inst->GetId() + 1), nullptr);

    EXPECT_EQ(world::PositionBase::FromIdentity(100001, 7), shown.Get());
    made.push_back(Make("gametest.plain", "id 100002"));
    EXPECT_EQ(world::PositionBase::FromIdentity(100002, 7), nullptr) << "a data object that is not positioned";
    EXPECT_EQ(world::PositionBase::FromIdentity(-1, 7), nullptr) << "no main character";
    struct Main final : base::MainCharacterPort {
        v3d_CFrmActor* GetMainCharacter() override { return actor; }
        v3d_CFrmActor* actor = nullptr;
    } main;
    main.actor = shown.Get();
    base::GamePort<base::MainCharacterPort>::Set(&main);
    EXPECT_EQ(world::PositionBase::FromIdentity(-1, 7), shown.Get());
    base::GamePort<base::MainCharacterPort>::Clear(&main);
    // The null results for 100002 and -1 came without a report. Asking for an ordinary id that no
    // object has, as with 100999 below, does report one.
    EXPECT_EQ(rec.ErrorCount(), 0);

    EXPECT_EQ(world::PositionBase::FromIdentity(100999, 7), nullptr);
    EXPECT_EQ(Codes(), std::vector<std::string>{"ObjectManager::GetObjectReportError"});

    // Once the object is gone its instance shows nobody.
    shown->DoneActor();
    // Needs shown.Get(), so it runs before shown is cleared. It also keeps the fixture from ending
    // the same actor twice.
    std::erase(made, v3d_FrmActorPtr(shown.Get()));
    shown = nullptr;
    EXPECT_EQ(world::PositionBase::FromInstanceId(inst->GetId()), nullptr);
}

TEST_F(PositionBaseTest, ARefusedDuplicateLeavesTheFirstObjectsInitialPosition) {
    const Pos px = NewPos("px"), py = NewPos("py");
    Holder("hx", px.Get());
    Holder("hy", py.Get());
    const auto first = Positioned(100001, "hx");
    {
        const auto second = Positioned(100001, "hy");
        EXPECT_EQ(Codes(), (std::vector<std::string>{"ObjectManager::Register", "frm/actor/frm_admin.name_twice"}));
        second->DoneActor();
        // second was listed last, so this removes exactly that one. Its end must not take away the
        // entry first holds under the same id.
        made.pop_back();
    }
    EXPECT_EQ(Register().GetInitial(100001), px.Get());
    first->DoneActor();
    made.pop_back();
    // px is still alive here, so the null shows that the entry was removed, not that its position
    // died.
    EXPECT_EQ(Register().GetInitial(100001), nullptr) << "the registered object forgets its initial state";
}

/// Records what the created position actor is told, in place of the engine object module.
class PosProbe final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        v3d_CFrmConfig cfg(*this, scope, param);
        v3d_CUtilStr state;
        cfg.Name().Get("state", state).Finish();
        cfg.Register(m_entry);
        Log().push_back("init " + std::string(cfg.GetConfigName().View()) + " " + std::string(state.View()));
    }
    void callFloat(V3D_FRM_SLOT_PARAMS(, float param)) override {
        v3d_FrmUnused(info, sender);
        Log().push_back(std::string(cmd.GetChars()) + " " + std::to_string(static_cast<int>(param)));
    }
    // One log is shared by all probes and outlives each of them, so a test clears it before
    // recording.
    static std::vector<std::string>& Log() {
        static std::vector<std::string> log;
        return log;
    }

private:
    v3d_CFrmAdminEntry m_entry;
};

constexpr v3d_CompTableEntry kPosProbes[] = {v3d_CompEntry<PosProbe>("createpos")};

v3d_CCompModuleEntry* PosProbeModule(const char* buildTag) {
    static v3d_CCompTableModule module("mod_engobj", kPosProbes);
    return module.Admit(buildTag);
}

// Builds on ModTest because the probe takes the module name mod_engobj, which PositionsTest needs
// for the real engine module.
class CreatePosTest : public ModTest {};

TEST_F(CreatePosTest, TurnsAboutZThenYThenXBeforeItMoves) {
    disp->Admit(rec.Handler(), "shell", "mod_engobj", PosProbeModule, nullptr);
    PosProbe::Log().clear();
    // The first three numbers are the move along x, y and z, the next three the turns about x, y
    // and z. The turns go out in reverse, 6 about z first, and the moves 1, 2, 3 follow.
    const v3d_FrmActorPtr made =
        world::PositionBase::CreatePos(scope.Get(), "lamp_pos", "world", 1, 2, 3, 4, 5, 6, nullptr);
    ASSERT_TRUE(made);
    EXPECT_EQ(scope->FindActor("lamp_pos"), made.Get());
    // The order matters: turns about different axes do not commute, so the same calls in another
    // order could place the lamp differently.
    EXPECT_EQ(PosProbe::Log(),
              (std::vector<std::string>{"init lamp_pos world", "add_motion_rot_z 6", "add_motion_rot_y 5",
                                        "add_motion_rot_x 4", "update_transf_transl_x 1", "update_transf_transl_y 2",
                                        "update_transf_transl_z 3"}));
    EXPECT_EQ(rec.ErrorCount(), 0);
    EXPECT_FALSE(world::PositionBase::CreatePos(nullptr, "p", "world", 0, 0, 0, 0, 0, 0, nullptr));
}

}  // namespace
