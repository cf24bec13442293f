/*
 * Exercises the one object manager through its whole life: registration by id and kind, stepping,
 * lookup, saving, loading and dumping. Data objects enter its map when they are made and leave it
 * when they are destroyed, and steps, saves and dumps follow ascending id order whatever the order
 * of creation. The test objects write each step and load to a shared log, which is compared as a
 * whole and cleared between phases. The manager is stopped at first, so a case that expects steps
 * has to start it.
 */
#include "game/world/object_manager.h"

#include "game/base/globals.h"
#include "world_fixture.h"

namespace {

using ObjectManagerTest = WorldTest;

std::vector<std::string> Log(std::initializer_list<const char*> lines) {
    return {lines.begin(), lines.end()};
}

TEST_F(ObjectManagerTest, TheFactoryAnswersTheOneManagerThatDataObjectsRegisterWith) {
    // The object is made first on purpose. Registration must work before any manager actor is
    // placed, and placing one must hand out the same manager rather than an empty new one.
    TestObject* early = AddObject(100005);
    world::ObjectManager* placed = PlaceManager();
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed, world::ObjectManager::Get());
    EXPECT_EQ(placed->GetObject(100005), early) << "the object registered before the manager was placed";
    EXPECT_EQ(scope->FindActor("objectmanager"), placed);
    EXPECT_EQ(scope->FindActor("100005"), early) << "data objects are named by their id";
    // Making the actor a second time under another name answers the existing manager and reports
    // no error.
    EXPECT_EQ(Make("world.objectmanager", "name \"again\"").Get(), placed);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(ObjectManagerTest, ObjectsStepInIdOrderOnlyWhileRunningAndUnpaused) {
    world::ObjectManager* om = PlaceManager();
    for (int id : {100030, 100010, 100020}) AddObject(id);
    om->Action(0.02f);
    EXPECT_TRUE(WorldLog().empty()) << "stopped at creation";
    // Starting steps the objects at once, without a call of Action, and the steps of that walk
    // carry the "start" mark in the log.
    om->call("cfg", nullptr, "start");
    EXPECT_EQ(WorldLog(), Log({"update 100010 start", "update 100020 start", "update 100030 start"}));

    // Pointers to members let one loop try each pause flag alone, so a flag the manager failed to
    // check would show up as logged steps.
    bool base::PauseFlags::*const flags[] = {&base::PauseFlags::FrontEndPause, &base::PauseFlags::PlayerPause,
                                             &base::PauseFlags::ControllerLostPause, &base::PauseFlags::DeviceLostPause,
                                             &base::PauseFlags::SaveLoadPause};
    for (bool base::PauseFlags::*flag : flags) {
        WorldLog().clear();
        base::Globals().pause.*flag = true;
        om->Action(0.02f);
        EXPECT_TRUE(WorldLog().empty());
        base::Globals().pause.*flag = false;
        om->Action(0.02f);
        // Three entries mean one step for each of the three objects. The frame spent in the pause
        // is not made up for, or there would be six.
        EXPECT_EQ(WorldLog().size(), 3u) << "resumes without catching up";
    }
    WorldLog().clear();
    om->call("cfg", nullptr, "stop");
    om->Action(0.02f);
    EXPECT_TRUE(WorldLog().empty());
    // Only "start" and "stop" have been accepted so far. "pause" is not a command of the manager
    // and ends up as the one report of this case.
    om->call("cfg", nullptr, "pause");
    EXPECT_EQ(Codes(), std::vector<std::string>{"frm/actor/frm_actor_.unknown_cmd"});
}

TEST_F(ObjectManagerTest, ObjectsMadeOrDestroyedDuringTheWalkKeepTheIdOrder) {
    world::ObjectManager* om = PlaceManager();
    TestObject* a = AddObject(100020);
    TestObject* doomed = AddObject(100030);
    AddObject(100040);
    bool once = true;
    // The callback changes the map while the manager walks over it. The guard limits this to the
    // first step, since the object is stepped again in the next frame, when the new ids are taken
    // and the doomed object is gone.
    a->onUpdate = [&](TestObject&) {
        if (!once) return;
        once = false;
        AddObject(100025);  // above the current one: stepped in this frame
        AddObject(100010);  // below: from the next frame on
        Destroy(doomed);
    };
    TestObject* self = AddObject(100050);
    // The object destroys itself inside its own step. Its line is still logged for that walk, and
    // the manager must go on without touching it again.
    self->onUpdate = [&](TestObject& me) { Destroy(&me); };
    om->Start();
    EXPECT_EQ(WorldLog(),
              Log({"update 100020 start", "update 100025 start", "update 100040 start", "update 100050 start"}));
    WorldLog().clear();
    om->Action(0.02f);
    // Object 100010 has its first step here and yet carries no "start" mark: the mark belongs to
    // the walk that starts the manager, not to an object's first step. Object 100025 had it
    // because it joined during that walk.
    EXPECT_EQ(WorldLog(), Log({"update 100010", "update 100020", "update 100025", "update 100040"}));
    EXPECT_EQ(om->GetObject(100030), nullptr);
    EXPECT_EQ(om->GetObject(100050), nullptr);
    EXPECT_EQ(om->GetEntryCount(), 4);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(ObjectManagerTest, ARefusedDuplicateLeavesTheFirstObjectRegisteredWhenItDies) {
    world::ObjectManager* om = PlaceManager();
    TestObject* first = AddObject(100007);
    TestObject* second = AddObject(100007);
    ASSERT_EQ(rec.ErrorCount(), 2) << "the manager's and the scope's reports";
    EXPECT_EQ(rec.errors[0].msg.m_Code, "ObjectManager::Register");
    EXPECT_EQ(rec.errors[0].msg.FormatText(), "objectmanager:  ID already existed in the map. ID = \"100007\".");
    // The second object was refused in the id map but can still join a kind, so its destruction
    // has to take it out of the kind set even though the id entry is not its own.
    om->RegisterKind("Character", second);
    Destroy(second);
    // Removal by id alone would have thrown out the first object here, since both carry 100007.
    // The entry must go only with the object it points to.
    EXPECT_EQ(om->GetObject(100007), first);
    EXPECT_TRUE(om->GetObjectsOfKind("Character").IsEmpty());
    EXPECT_EQ(rec.ErrorCount(), 2) << "the first object's entry exists: nothing to report";
}

TEST_F(ObjectManagerTest, NegativeIdsLeaveTheMapAndTheKindSetsWithTheirObject) {
    world::ObjectManager* om = PlaceManager();
    // A negative id is registered and found like any other, so it must be cleaned up like any
    // other too.
    TestObject* lost = AddObject(-5);
    EXPECT_EQ(om->GetObject(-5), lost);
    om->RegisterKind("script", lost);
    Destroy(lost);
    EXPECT_EQ(om->GetEntryCount(), 0);
    EXPECT_TRUE(om->GetObjectsOfKind("script").IsEmpty());

    TestObject* missing = AddObject(100001);
    om->Unregister(missing);
    // The first call removes the entry silently. The second finds none and is the one that
    // reports.
    om->Unregister(missing);
    EXPECT_EQ(Codes(), std::vector<std::string>{"ObjectManager::Unregister"});
    EXPECT_EQ(rec.errors[0].msg.FormatText(), "objectmanager:  ID did not exist in the map. ID = \"100001\".");
}

TEST_F(ObjectManagerTest, KindsKeepTheOrderOfRegistrationAndAnUnknownKindIsEmpty) {
    world::ObjectManager* om = PlaceManager();
    TestObject* late = AddObject(100003);
    TestObject* early = AddObject(100001);
    EXPECT_TRUE(om->GetObjectsOfKind("Character").IsEmpty());
    om->RegisterKind("Character", late);
    om->RegisterKind("Character", early);
    // Registering the same object again neither adds a second membership nor moves it, so the
    // count stays at two.
    om->RegisterKind("Character", late);
    EXPECT_EQ(om->GetObjectsOfKind("Character").GetCount(), 2);
    std::vector<int> seen;
    om->ForEachOfKind("Character", [&](world::DataObjectBase& o) {
        seen.push_back(o.GetIdentity().Get());
        // The walk starts with the object registered first, 100003, although its id is higher. It
        // destroys the other one before its turn, so the walk must notice the removal instead of
        // using a list copied beforehand without a check.
        if (&o == late) Destroy(early);  // removed before its turn: not visited
    });
    EXPECT_EQ(seen, std::vector<int>{100003});
    om->ForEachOfKind("camerainterface", [&](world::DataObjectBase&) { ADD_FAILURE(); });
}

TEST_F(ObjectManagerTest, LookupsReportTheMissingIdAndTheRequester) {
    world::ObjectManager* om = PlaceManager();
    // The plain lookup stays silent. The two reports counted below come from the two calls that
    // ask for one.
    EXPECT_EQ(om->GetObject(100009), nullptr);
    EXPECT_EQ(om->GetObjectReportError(100009), nullptr);
    EXPECT_EQ(om->GetObjectReportError(100009, world::Identity::FromName("opener-omtest")), nullptr);
    ASSERT_EQ(rec.ErrorCount(), 2);
    EXPECT_EQ(rec.errors[0].msg.FormatText(), "objectmanager:  Object not found. ID =\"100009\".");
    EXPECT_EQ(rec.errors[1].msg.FormatText(),
              "objectmanager:  Object not found. ID =\"100009\". Requested by ID \"opener-omtest\".");
}

TEST_F(ObjectManagerTest, SaveWritesSavingObjectsInIdOrderWithTheirIdLast) {
    world::ObjectManager* om = PlaceManager();
    AddObject(100030, "value 3");
    AddObject(100020);  // writes nothing
    AddObject(100010, "value 1");
    const v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(12);
    om->callObj("mgr", nullptr, "save", save.Get());

    const v3d_CUtilQlmField* objects = save->FindField("objects");
    ASSERT_NE(objects, nullptr);
    ASSERT_EQ(objects->m_Chunks.GetCount(), 2);
    // Each pair is a value and the id it belongs to. Object 100020 writes no field and gets no
    // entry at all, so the list has two entries for three objects.
    const int expected[][2] = {{1, 100010}, {3, 100030}};
    for (int i = 0; i < 2; ++i) {
        const v3d_CUtilQlmChunk* entry = objects->m_Chunks.GetAt(i);
        ASSERT_EQ(entry->m_Fields.GetCount(), 2);
        EXPECT_EQ(entry->m_Fields.GetAt(0)->m_Name, "value");
        EXPECT_EQ(entry->m_Fields.GetAt(0)->m_Ints.GetData()[0], expected[i][0]);
        EXPECT_EQ(entry->m_Fields.GetAt(1)->m_Name, "id");
        EXPECT_EQ(entry->m_Fields.GetAt(1)->m_Ints.GetData()[0], expected[i][1]);
    }
}

TEST_F(ObjectManagerTest, LoadReadsSavedEntriesAndResetsEveryObjectThatHasNone) {
    world::ObjectManager* om = PlaceManager();
    AddObject(100010, "value 1");
    AddObject(100020, "value 2");
    AddObject(100030, "value 3");
    const v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(12);
    om->SaveAll(*save);
    // A saved object that no longer exists, an entry without an id and one whose id is a float.
    v3d_CUtilQlmField* entries = save->FindField("objects");
    for (const char* text : {"value 9 id 100099", "value 8", "value 7 id 1.5"}) {
        entries->m_Chunks.PushBack(Chunk(text));
    }
    // The slot is emptied but stays in the list, so the load has to step over an empty entry as
    // well as over the odd ones just added.
    entries->m_Chunks.GetData()[1].Reset();  // 100020's entry lost
    // These two values are overwritten so that the load has something to restore. Object 100020
    // keeps its 2, which makes its reset to 0 visible.
    for (TestObject* o : {dynamic_cast<TestObject*>(objects[0].Get()), dynamic_cast<TestObject*>(objects[2].Get())})
        o->value = 5;

    om->callObj("mgr", nullptr, "load", save.Get());
    // The saved entries are loaded first, in the order of the list, and the objects left without
    // one are reset afterwards. That is why 100020 comes last despite its lower id.
    EXPECT_EQ(WorldLog(), Log({"load 100010 value=1", "load 100030 value=3", "load 100020 value=0"}));

    WorldLog().clear();
    const v3d_CUtilPtr<world::SaveGame> bare = new world::SaveGame(12);
    // A save without the "objects" field is treated like one with no entries: every object is
    // reset, now in plain id order.
    om->LoadAll(*bare);
    EXPECT_EQ(WorldLog(), Log({"load 100010 value=0", "load 100020 value=0", "load 100030 value=0"}));

    WorldLog().clear();
    const v3d_CUtilPtr<v3d_CCompObj> notASave = new v3d_CCompObj;
    om->callObj("mgr", nullptr, "load", notASave.Get());
    om->callObj("mgr", nullptr, "save", nullptr);
    EXPECT_TRUE(WorldLog().empty()) << "anything but a saved game is ignored";
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(ObjectManagerTest, DumpListsLiveObjectsInIdOrderAndTheStatus) {
    world::ObjectManager* om = PlaceManager();
    AddObject(100002, "value 2");
    AddObject(100001, "value 1");
    // This object is gone before the dump, so the expected lines must not show its id.
    Destroy(AddObject(-3));
    const v3d_CUtilStr rule(std::string(80, '-'));
    v3d_FrmLines lines;
    om->DumpInfo(lines);
    const v3d_FrmLines expected = {"Object registered to the manager:",
                                   rule,
                                   "ID: 100001",
                                   "value 1",
                                   rule,
                                   "ID: 100002",
                                   "value 2",
                                   rule,
                                   "Manager status: Stopped"};
    EXPECT_EQ(lines, expected);
}

}  // namespace
