/*
 * Tests scopes, in which actors are registered and found by name, and whose parent is reached with
 * a leading caret. Fixture helpers make scopes and actors that carry their own registration
 * record. The tests compare the silent lookup with the reporting one, go through the rules for
 * taking, moving and giving up a name, and let actors and scopes die in either order to see that
 * no stale entry is left.
 */
#include "frm/actor/admin.h"

#include <string>
#include <vector>

#include "frm/actor/frm_fixture.h"

namespace {

// A scope with its environment, and a registered actor that owns its record as actors do.
class Named : public TestActor {
public:
    // Being a member, the record is destroyed with its actor and takes the name out of the scope.
    v3d_CFrmAdminEntry entry;
};

class FrmAdminTest : public FrmTest {
protected:
    v3d_CUtilPtr<v3d_CFrmAdmin> MakeScope(const char* name, v3d_CFrmAdmin* parent = nullptr) {
        v3d_CUtilPtr<v3d_CFrmAdmin> scope = new v3d_CFrmAdmin;
        scope->SetEnv(env.Get());
        scope->SetName(name);
        // The scope does not keep its parent alive, so a test must hold the parent in a variable
        // of its own.
        scope->SetParent(parent);
        return scope;
    }
    v3d_CUtilPtr<Named> MakeNamed(v3d_CFrmAdmin* scope, const char* name) {
        v3d_CUtilPtr<Named> actor = new Named;
        actor->SetName(name);
        // Registration can fail, for example on a taken name. The actor is returned all the same,
        // and the caller must keep it, as dropping the pointer ends both actor and name.
        scope->Register("cfg", actor->entry, name, actor.Get());
        return actor;
    }

    static std::vector<std::string> Lines(const v3d_FrmLines& lines) {
        std::vector<std::string> out;
        for (const v3d_CUtilStr& line : lines) out.emplace_back(line.View());
        return out;
    }
};

TEST_F(FrmAdminTest, CaretsClimbOneScopePerLevel) {
    auto world = MakeScope("world");
    auto level = MakeScope("level", world.Get());
    auto room = MakeScope("room", level.Get());
    auto sun = MakeNamed(world.Get(), "sun");
    auto hero = MakeNamed(level.Get(), "hero");
    auto door = MakeNamed(room.Get(), "door");

    // All lookups start in room. "^^sun" climbs to level and then to world, where sun is
    // registered. "hero" fails because parents are not searched without a caret, and "^door"
    // because the climb leaves room behind. Part of a name or another case does not match.
    const struct {
        const char* name;
        v3d_CFrmActor* expected;
    } cases[] = {
        {"door", door.Get()}, {"^hero", hero.Get()}, {"^^sun", sun.Get()}, {"hero", nullptr}, {"^door", nullptr},
        {"^^^sun", nullptr},  {"", nullptr},         {"Door", nullptr},    {"^^", nullptr},   {"do", nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(room->FindActor(c.name), c.expected) << c.name;
        EXPECT_EQ(room->FindActor(v3d_CUtilStr(c.name)), c.expected) << c.name;
    }
    // The cast picks the C string overload; a null string finds nothing, just like an empty one.
    EXPECT_EQ(room->FindActor(static_cast<const char*>(nullptr)), nullptr);
    EXPECT_EQ(rec.ErrorCount(), 0) << "the plain lookup is silent";
}

TEST_F(FrmAdminTest, ReportingLookupNamesTheScopeSearchedLast) {
    auto level = MakeScope("level");
    auto room = MakeScope("room", level.Get());
    auto hero = MakeNamed(level.Get(), "hero");

    EXPECT_EQ(room->FindActorReq("cfg|3,4", "^hero"), hero.Get());
    EXPECT_EQ(room->FindActorReq("cfg|3,4", "^^"), nullptr);  // the parent has no parent
    EXPECT_EQ(room->FindActorReq("cfg|3,4", "^"), nullptr);   // an empty rest: silent
    EXPECT_EQ(room->FindActorReq("cfg|3,4", ""), nullptr);
    // Three of these lookups find nothing, but only the climb past level is reported. The first
    // caret has already reached level, so the message names that scope and not room, where the
    // search began.
    ASSERT_EQ(Codes(), std::vector<std::string>{"frm/actor/frm_admin.no_parent_admin"});
    EXPECT_EQ(rec.errors[0].msg.FormatText(), "cfg|3,4: Namespace \"level\" has no parent namespace.");

    rec.errors.clear();
    EXPECT_EQ(room->FindActorReq("cfg|5,6", "^ghost"), nullptr);
    ASSERT_EQ(Codes(), std::vector<std::string>{"frm/actor/frm_admin.name_not_found"});
    // The name is given without its caret, since that was used up by the climb to level.
    EXPECT_EQ(rec.errors[0].msg.FormatText(), "cfg|5,6: Actor \"ghost\" not found in scope \"level\".");
}

TEST_F(FrmAdminTest, RegistrationRules) {
    auto scope = MakeScope("room");
    auto other = MakeScope("hall");
    auto first = MakeNamed(scope.Get(), "door");
    // The first holder keeps the name. The second actor exists but its record stays unregistered,
    // which a later step makes use of.
    auto second = MakeNamed(scope.Get(), "door");
    EXPECT_EQ(Codes(), std::vector<std::string>{"frm/actor/frm_admin.name_twice"});
    EXPECT_EQ(rec.errors[0].msg.FormatText(), "cfg: Actor name \"door\" registered twice in scope \"room\".");
    EXPECT_FALSE(second->entry.IsRegistered());
    EXPECT_EQ(scope->FindActor("door"), first.Get());

    // Moving a record to another scope ends the first registration.
    other->Register("cfg", first->entry, "gate", first.Get());
    EXPECT_EQ(first->entry.GetAdmin(), other.Get());
    EXPECT_EQ(scope->FindActor("door"), nullptr);
    EXPECT_EQ(other->FindActor("gate"), first.Get());

    // An empty name or a null actor withdraws the name silently.
    rec.errors.clear();
    // The scope and actor are valid here, so it is the empty name alone that ends the
    // registration.
    other->Register("cfg", first->entry, "", first.Get());
    EXPECT_FALSE(first->entry.IsRegistered());
    // "door" is free in this scope since the first record moved to the other one, so the second
    // actor can now take it. The next call gives it up again by passing null.
    scope->Register("cfg", second->entry, "door", second.Get());
    scope->Register("cfg", second->entry, "door", nullptr);
    EXPECT_EQ(scope->GetCount(), 0);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(FrmAdminTest, CaretInsideANameIsReportedAndStillRegistered) {
    auto level = MakeScope("level");
    auto room = MakeScope("room", level.Get());
    auto odd = MakeNamed(room.Get(), "a^b");
    auto lead = MakeNamed(room.Get(), "^lead");
    EXPECT_EQ(Codes(),
              (std::vector<std::string>{"frm/actor/frm_admin.illegal_name", "frm/actor/frm_admin.illegal_name"}));
    EXPECT_EQ(rec.errors[0].msg.FormatText(), "cfg: Illegal actor name \"a^b\" registered in scope \"room\".");
    // Only carets at the front are read as climbs, so one inside a name is compared like any other
    // character.
    EXPECT_EQ(room->FindActor("a^b"), odd.Get());
    EXPECT_TRUE(lead->entry.IsRegistered());
    // The entry is stored, but this lookup climbs to level and asks there for "lead".
    EXPECT_EQ(room->FindActor("^lead"), nullptr) << "a leading caret always climbs";
}

TEST_F(FrmAdminTest, NamesVanishWithTheirActorAndWithTheirScope) {
    auto level = MakeScope("level");
    auto room = MakeScope("room", level.Get());
    auto door = MakeNamed(room.Get(), "door");
    auto hero = MakeNamed(level.Get(), "hero");
    v3d_CUtilEye<v3d_CFrmActor> watched(door.Get());

    // Drops the last reference. The actor's record goes with it, so the count falls to 0 without
    // any call to the scope.
    door.Reset();
    EXPECT_EQ(watched.Get(), nullptr);
    EXPECT_EQ(room->GetCount(), 0);
    EXPECT_EQ(room->FindActorReq("cfg", "door"), nullptr);
    EXPECT_EQ(Codes(), std::vector<std::string>{"frm/actor/frm_admin.name_not_found"});

    // A record whose scope dies reads as unregistered; an orphaned scope acts as topmost.
    auto window = MakeNamed(room.Get(), "window");
    // Here the scope dies before its actor. Hero lives on with a record that belongs nowhere, and
    // room loses its parent.
    level.Reset();
    EXPECT_FALSE(hero->entry.IsRegistered());
    EXPECT_EQ(hero->entry.GetAdmin(), nullptr);
    EXPECT_EQ(room->GetParent(), nullptr);
    EXPECT_EQ(room->FindActor("^hero"), nullptr);
    room.Reset();
    EXPECT_FALSE(window->entry.IsRegistered());
    window.Reset();  // the record unlinks from nothing
    hero.Reset();
    // Every pointer to an actor has been reset by now, so equal counts mean that no registration
    // kept one alive.
    EXPECT_EQ(ActorLives::destroyed, ActorLives::made);
}

TEST_F(FrmAdminTest, ManyNamesStaySortedAndFindable) {
    auto scope = MakeScope("many");
    std::vector<v3d_CUtilPtr<Named>> actors;
    // 37 and 200 share no factor, so each number from 0 to 199 turns up once and no name is
    // registered twice. The order begins n0, n37, n74, n111, n148, n185, n22.
    std::vector<std::string> names;
    // A fixed shuffle of 200 names, registered out of order.
    for (int i = 0; i < 200; ++i) names.push_back("n" + std::to_string((i * 37) % 200));
    // Keeps actors in step with names: the same index gives a name and its actor in the checks
    // below.
    for (const std::string& n : names) actors.push_back(MakeNamed(scope.Get(), n.c_str()));
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(scope->FindActor(names[i]), actors[i].Get());
    // Every third actor leaves; the others stay found.
    for (std::size_t i = 0; i < actors.size(); i += 3) actors[i].Reset();
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The indexes 0, 3 and so on up to 198 were dropped, 67 in all, which leaves 133 names to
        // find.
        EXPECT_EQ(scope->FindActor(names[i]), i % 3 == 0 ? nullptr : actors[i].Get()) << names[i];
    }
    v3d_FrmLines listed;
    scope->GetNames(listed);
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i % 3 != 0) expected.push_back(names[i]);
    }
    // Sorted as text and not by number, so "n10" comes before "n2"; the scope must list its names
    // in the same order.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Lines(listed), expected);
}

TEST_F(FrmAdminTest, DumpShowsAncestorsFirstWithTheNamesAsReachedFromHere) {
    auto level = MakeScope("level");
    auto room = MakeScope("room", level.Get());
    auto hero = MakeNamed(level.Get(), "hero");
    auto door = MakeNamed(room.Get(), "door");
    v3d_FrmLines lines;
    room->DumpInfo(lines);
    // Hero is shown with a caret because that is how a lookup from room reaches it. Each count
    // covers its own scope.
    EXPECT_EQ(Lines(lines), (std::vector<std::string>{"Scope=\"level\"", "EntryCount=1", "- ^hero", "Scope=\"room\"",
                                                      "EntryCount=1", "- door"}));
    v3d_FrmLines own;
    // Unlike the dump, this list stays within the scope itself and leaves out the names of its
    // ancestors.
    room->GetNames(own);
    EXPECT_EQ(Lines(own), std::vector<std::string>{"door"});
}

TEST_F(FrmAdminTest, ScopeWithoutEnvironmentThrowsItsReports) {
    v3d_CFrmAdmin bare;
    bare.SetName("bare");
    // Fails because the name is missing; the next line fails because there is no parent to climb
    // to. With no environment to take the report, both arrive as exceptions.
    EXPECT_THROW(bare.FindActorReq("cfg", "ghost"), v3d_CUtilMsg);
    EXPECT_THROW(bare.FindActorReq("cfg", "^ghost"), v3d_CUtilMsg);
}

}  // namespace
