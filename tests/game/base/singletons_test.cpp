#include "game/base/singletons.h"

#include <string>
#include <vector>

#include "game/base/reset.h"

namespace {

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
    ResetGameBase();
    Deaths().clear();
    EXPECT_EQ(GameSingleton<First>::Find(), nullptr) << "finding makes nothing";
    First* first = GameSingleton<First>::Get();
    EXPECT_EQ(GameSingleton<First>::Get(), first);
    EXPECT_EQ(GameSingleton<First>::Find(), first);
    EXPECT_EQ(first->GetRefCount(), 1);
    GameSingleton<Second>::Get();

    ReleaseGameSingletons();
    EXPECT_EQ(Deaths(), (std::vector<std::string>{"second", "first"}));
    EXPECT_EQ(GameSingleton<First>::Find(), nullptr);
    EXPECT_NE(GameSingleton<First>::Get(), nullptr) << "a new run makes a new one";
    ReleaseGameSingletons();
}

TEST(GameSingletonTest, AnInstanceHeldElsewhereOutlivesTheReleaseAndStaysTheOnlyOne) {
    ResetGameBase();
    Deaths().clear();
    v3d_CUtilPtr<First> held = GameSingleton<First>::Get();
    ReleaseGameSingletons();
    EXPECT_TRUE(Deaths().empty());
    EXPECT_EQ(GameSingleton<First>::Get(), held.Get()) << "never a second live instance";
    EXPECT_EQ(held->GetRefCount(), 1) << "after the release only its other holders keep it";
    held.Reset();
    EXPECT_EQ(Deaths(), std::vector<std::string>{"first"});
    EXPECT_EQ(GameSingleton<First>::Find(), nullptr);
}

struct Record {
    std::vector<int> values;
    ~Record() { Deaths().push_back("record"); }
};

TEST(GameValueTest, ARecordLivesUntilTheReleaseInItsPlaceAndStartsAfreshAfterIt) {
    ResetGameBase();
    Deaths().clear();
    EXPECT_EQ(FindGameValue<Record>(), nullptr) << "finding makes nothing";
    GameSingleton<First>::Get();
    GameValue<Record>().values.push_back(7);
    GameSingleton<Second>::Get();
    EXPECT_EQ(FindGameValue<Record>(), &GameValue<Record>());
    EXPECT_EQ(GameValue<Record>().values, std::vector<int>{7});

    ReleaseGameSingletons();
    EXPECT_EQ(Deaths(), (std::vector<std::string>{"second", "record", "first"}));
    EXPECT_EQ(FindGameValue<Record>(), nullptr);
    EXPECT_TRUE(GameValue<Record>().values.empty()) << "made afresh by the next use";
    ReleaseGameSingletons();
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
    ResetGameBase();
    Deaths().clear();
    GameValue<DriverRecord, GameRelease::Drivers>().value = 4;
    GameSingleton<First, GameRelease::Drivers>::Get();
    GameValue<Record>().values.push_back(1);
    GameValue<RunRecord, GameRelease::Process>().value = 9;

    ReleaseGameSingletons();
    EXPECT_EQ(Deaths(), std::vector<std::string>{"record"});
    ASSERT_NE((FindGameValue<DriverRecord, GameRelease::Drivers>()), nullptr);
    EXPECT_EQ((GameValue<DriverRecord, GameRelease::Drivers>().value), 4) << "outlives the game's release";
    EXPECT_EQ(FindGameValue<DriverRecord>(), nullptr) << "a stage is part of the record's place";

    ReleaseGameDriverSingletons();
    EXPECT_EQ(Deaths(), (std::vector<std::string>{"record", "first", "driver record"}));
    EXPECT_EQ((FindGameValue<DriverRecord, GameRelease::Drivers>()), nullptr);

    GameValue<DriverRecord, GameRelease::Drivers>().value = 5;
    GameValue<Record>().values.push_back(2);
    ResetGameBase();
    EXPECT_EQ((FindGameValue<DriverRecord, GameRelease::Drivers>()), nullptr);
    EXPECT_EQ(FindGameValue<Record>(), nullptr);
    EXPECT_EQ((GameValue<DriverRecord, GameRelease::Drivers>().value), 0);
    EXPECT_EQ((GameValue<RunRecord, GameRelease::Process>().value), 9) << "kept for the run";
    ResetGameBase();
}

}  // namespace
