/*
 * Checks the lifetime of the game's shared instances and plain records: made on first use, found
 * without being made, and destroyed in reverse order of making when their stage is released.
 * Destructors write into one shared log, which the tests compare with the expected order. Since
 * instances and log outlive a single test, each test resets the game and clears the log first.
 */
#include "game/base/singletons.h"

#include <string>
#include <vector>

#include "game/base/reset.h"

namespace {

// The log is a static inside a function, so it is built on first use and any destructor can reach
// it.
std::vector<std::string>& Deaths() {
    static std::vector<std::string> deaths;
    return deaths;
}

class Watched : public v3d_CUtilPtrBase, public v3d_CUtilEyeBase {};

class First : public Watched {
public:
    ~First() override { Deaths().push_back("first"); }
};

class Second : public Watched {
public:
    ~Second() override { Deaths().push_back("second"); }
};

TEST(GameSingletonTest, MadeOnceHeldUntilReleasedAndReleasedLastMadeFirst) {
    base::ResetGameBase();
    // Cleared after the reset, since the reset may itself destroy leftovers whose destructors
    // write here.
    Deaths().clear();
    EXPECT_EQ(base::GameSingleton<First>::Find(), nullptr) << "finding makes nothing";
    First* first = base::GameSingleton<First>::Get();
    EXPECT_EQ(base::GameSingleton<First>::Get(), first);
    EXPECT_EQ(base::GameSingleton<First>::Find(), first);
    // The one reference is the singleton's own; Get and Find hand out plain pointers that add
    // none.
    EXPECT_EQ(first->GetRefCount(), 1);
    base::GameSingleton<Second>::Get();

    base::ReleaseGameSingletons();
    EXPECT_EQ(Deaths(), (std::vector<std::string>{"second", "first"}));
    EXPECT_EQ(base::GameSingleton<First>::Find(), nullptr);
    EXPECT_NE(base::GameSingleton<First>::Get(), nullptr) << "a new run makes a new one";
    // Releases the instance made just above, so it doesn't reach the next test.
    base::ReleaseGameSingletons();
}

TEST(GameSingletonTest, AnInstanceHeldElsewhereOutlivesTheReleaseAndStaysTheOnlyOne) {
    base::ResetGameBase();
    Deaths().clear();
    // This pointer adds a second reference, so the release only drops the count to one and nothing
    // dies.
    v3d_CUtilPtr<First> held = base::GameSingleton<First>::Get();
    base::ReleaseGameSingletons();
    EXPECT_TRUE(Deaths().empty());
    // Get finds the living instance again but takes no new reference, as the count of 1 below
    // shows.
    EXPECT_EQ(base::GameSingleton<First>::Get(), held.Get()) << "never a second live instance";
    EXPECT_EQ(held->GetRefCount(), 1) << "after the release only its other holders keep it";
    held.Reset();
    EXPECT_EQ(Deaths(), std::vector<std::string>{"first"});
    EXPECT_EQ(base::GameSingleton<First>::Find(), nullptr);
}

// A plain struct without a reference count, so its place alone decides how long it lives.
struct Record {
    std::vector<int> values;
    ~Record() { Deaths().push_back("record"); }
};

TEST(GameValueTest, ARecordLivesUntilTheReleaseInItsPlaceAndStartsAfreshAfterIt) {
    base::ResetGameBase();
    Deaths().clear();
    EXPECT_EQ(base::FindGameValue<Record>(), nullptr) << "finding makes nothing";
    // The record is made between the two singletons, so its death between theirs shows that values
    // and singletons share one release order.
    base::GameSingleton<First>::Get();
    base::GameValue<Record>().values.push_back(7);
    base::GameSingleton<Second>::Get();
    EXPECT_EQ(base::FindGameValue<Record>(), &base::GameValue<Record>());
    EXPECT_EQ(base::GameValue<Record>().values, std::vector<int>{7});

    base::ReleaseGameSingletons();
    EXPECT_EQ(Deaths(), (std::vector<std::string>{"second", "record", "first"}));
    EXPECT_EQ(base::FindGameValue<Record>(), nullptr);
    EXPECT_TRUE(base::GameValue<Record>().values.empty()) << "made afresh by the next use";
    base::ReleaseGameSingletons();
}

struct DriverRecord {
    int value = 0;
    ~DriverRecord() { Deaths().push_back("driver record"); }
};

struct RunRecord {
    int value = 0;
};

// The game's release leaves the drivers' stage alone, so what the drivers' users share survives the
// objects that let go of it after that release; its own release takes its records in reverse order,
// a reset for tests gives both stages afresh, and the process stage keeps its record through both.
TEST(GameValueTest, EachStageGoesOnlyWithItsOwnReleaseAndAResetGivesTheFirstTwoAfresh) {
    base::ResetGameBase();
    Deaths().clear();
    base::GameValue<DriverRecord, base::GameRelease::Drivers>().value = 4;
    // Made after the driver record in the same stage, so it must die before it.
    base::GameSingleton<First, base::GameRelease::Drivers>::Get();
    base::GameValue<Record>().values.push_back(1);
    base::GameValue<RunRecord, base::GameRelease::Process>().value = 9;

    base::ReleaseGameSingletons();
    EXPECT_EQ(Deaths(), std::vector<std::string>{"record"});
    ASSERT_NE((base::FindGameValue<DriverRecord, base::GameRelease::Drivers>()), nullptr);
    EXPECT_EQ((base::GameValue<DriverRecord, base::GameRelease::Drivers>().value), 4) << "outlives the game's release";
    // The same type without a stage names the default stage, where no such record was made.
    EXPECT_EQ(base::FindGameValue<DriverRecord>(), nullptr) << "a stage is part of the record's place";

    base::ReleaseGameDriverSingletons();
    // The log was not cleared, so "record" from the earlier release still stands first.
    EXPECT_EQ(Deaths(), (std::vector<std::string>{"record", "first", "driver record"}));
    EXPECT_EQ((base::FindGameValue<DriverRecord, base::GameRelease::Drivers>()), nullptr);

    base::GameValue<DriverRecord, base::GameRelease::Drivers>().value = 5;
    base::GameValue<Record>().values.push_back(2);
    base::ResetGameBase();
    EXPECT_EQ((base::FindGameValue<DriverRecord, base::GameRelease::Drivers>()), nullptr);
    EXPECT_EQ(base::FindGameValue<Record>(), nullptr);
    // Reading 0 and not 5 shows that this is a new record.
    EXPECT_EQ((base::GameValue<DriverRecord, base::GameRelease::Drivers>().value), 0);
    EXPECT_EQ((base::GameValue<RunRecord, base::GameRelease::Process>().value), 9) << "kept for the run";
    // Takes away the driver record that the check above made; the process record stays, still
    // holding 9.
    base::ResetGameBase();
}

}  // namespace
