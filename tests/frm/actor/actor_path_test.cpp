/*
 * Looks actors up by slash-separated paths, starting from the innermost of three nested scopes.
 * The fixture registers one actor in each scope and gives some of them unregistered children,
 * which are reached through `FindChild`. The main table runs each path twice, once through the
 * one-call lookup and once through a path object, and expects the same answer from both.
 */
#include "frm/actor/actor_path.h"

#include <map>
#include <string>

#include "frm/actor/admin.h"
#include "frm/actor/frm_fixture.h"
#include "platform/asan.h"

namespace {

// An actor with named children, found through `FindChild`.
class Parent : public v3d_CFrmActor {
public:
    v3d_CFrmActor* FindChild(const v3d_CUtilStr& name) override {
        auto it = children.find(std::string(name.View()));
        return it != children.end() ? it->second : nullptr;
    }
    std::map<std::string, v3d_CFrmActor*> children;
    v3d_CFrmAdminEntry entry;
};

class FrmPathTest : public FrmTest {
protected:
    FrmPathTest() {
        for (auto* s : {top.Get(), client.Get(), room.Get()}) s->SetEnv(env.Get());
        client->SetParent(top.Get());
        room->SetParent(client.Get());
        top->Register("", server.entry, "server", &server);
        client->Register("", io.entry, "io", &io);
        room->Register("", door.entry, "door", &door);
        io.children["gfx"] = &gfx;
        gfx.children["viewport"] = &viewport;
        door.children["lock"] = &lock;
    }

    v3d_CUtilPtr<v3d_CFrmAdmin> top = new v3d_CFrmAdmin;
    v3d_CUtilPtr<v3d_CFrmAdmin> client = new v3d_CFrmAdmin;
    v3d_CUtilPtr<v3d_CFrmAdmin> room = new v3d_CFrmAdmin;
    // Declared after the scopes and so destroyed before them: the records normally leave scopes
    // that still exist.
    Parent server, io, gfx, viewport, door, lock;
};

TEST_F(FrmPathTest, PathsWalkScopesThenChildren) {
    // From room, "../io/gfx" climbs to client, finds io there and asks it for gfx. A caret in
    // front of a name climbs as ".." does, and in "..//server" the empty step goes to the top.
    const struct {
        const char* path;
        v3d_CFrmActor* expected;
    } cases[] = {
        {"door", &door},
        {"door/lock", &lock},
        {"door/lock/", nullptr},  // an empty last child name
        {"door/key", nullptr},
        {"^io/gfx/viewport", &viewport},
        {"../io/gfx", &gfx},
        {"../../server", &server},
        {"../../../server", nullptr},  // above the top
        {"/server", &server},
        {"/io", nullptr},  // io lives below the top
        {"..", nullptr},   // a last ".." is a name
        {"../", nullptr},  // climbs, then the empty name
        {"..//server", &server},
        {"/", nullptr},
        {"", nullptr},
        {"lock", nullptr},
        {"ghost/lock", nullptr},
        {"^^server", &server},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Actor_FindByPath(c.path, room.Get()), c.expected) << c.path;
        EXPECT_EQ(v3d_CFrmActorPath(c.path).Find(room.Get()), c.expected) << "split once: " << c.path;
    }
    EXPECT_EQ(Actor_FindByPath("door", nullptr), nullptr);
    EXPECT_EQ(v3d_CFrmActorPath("door").Find(nullptr), nullptr);
    EXPECT_EQ(rec.ErrorCount(), 0) << "path lookups report nothing";
}

TEST_F(FrmPathTest, SubActorPathsAskChildrenOnly) {
    EXPECT_EQ(Actor_FindSubActorByPath(&io, "gfx/viewport"), &viewport);
    EXPECT_EQ(Actor_FindSubActorByPath(&io, "gfx"), &gfx);
    // Each step asks one actor for its direct children, and viewport belongs to gfx, not to io.
    EXPECT_EQ(Actor_FindSubActorByPath(&io, "viewport"), nullptr);
    EXPECT_EQ(Actor_FindSubActorByPath(nullptr, "gfx"), nullptr);
}

TEST_F(FrmPathTest, APathSplitOnceTakesNoHeapMemoryToFindOrToMiss) {
    if (!platform::CanCountHeapAllocations()) GTEST_SKIP() << "no allocation count in this build";
    const v3d_CFrmActorPath found("../io/gfx/viewport");
    // This lookup ends at "client", which top does not hold, so `FindChild` is not asked. On the
    // other path its string copies are short enough for the inline buffer of the usual standard
    // libraries.
    const v3d_CFrmActorPath missing("/client/io/gfx/deltatimemodifier");
    const long long before = platform::HeapAllocationCount();
    EXPECT_EQ(found.Find(room.Get()), &viewport);
    EXPECT_EQ(missing.Find(room.Get()), nullptr);
    EXPECT_EQ(platform::HeapAllocationCount(), before);
}

TEST_F(FrmPathTest, PathsStopResolvingWhenAScopeOnTheWayDies) {
    ASSERT_EQ(Actor_FindByPath("/server", room.Get()), &server);
    top.Reset();
    // The server actor lives on as a fixture member; its registration went with the top scope.
    EXPECT_EQ(Actor_FindByPath("/server", room.Get()), nullptr);
    EXPECT_EQ(Actor_FindByPath("/io/gfx", room.Get()), &gfx) << "the client scope is the top now";
    EXPECT_EQ(Actor_FindByPath("../../server", room.Get()), nullptr);
}

}  // namespace
