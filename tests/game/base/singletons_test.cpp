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
    base::ResetGameBase();
    Deaths().clear();
    EXPECT_EQ(base::GameSingleton<First>::Find(), nullptr) << "finding makes nothing";
    First* first = base::GameSingleton<First>::Get();
    EXPECT_EQ(base::GameSingleton<First>::Get(), first);
    EXPECT_EQ(base::GameSingleton<First>::Find(), first);
    EXPECT_EQ(first->GetRefCount(), 1);
    base::GameSingleton<Second>::Get();

    base::ReleaseGameSingletons();
    EXPECT_EQ(Deaths(), (std::vector<std::string>{"second", "first"}));
    EXPECT_EQ(base::GameSingleton<First>::Find(), nullptr);
    EXPECT_NE(base::GameSingleton<First>::Get(), nullptr) << "a new run makes a new one";
    base::ReleaseGameSingletons();
}

TEST(GameSingletonTest, AnInstanceHeldElsewhereOutlivesTheReleaseAndStaysTheOnlyOne) {
    base::ResetGameBase();
    Deaths().clear();
    v3d_CUtilPtr<First> held = base::GameSingleton<First>::Get();
    base::ReleaseGameSingletons();
    EXPECT_TRUE(Deaths().empty());
    EXPECT_EQ(base::GameSingleton<First>::Get(), held.Get()) << "never a second live instance";
    EXPECT_EQ(held->GetRefCount(), 1) << "after the release only its other holders keep it";
    held.Reset();
    EXPECT_EQ(Deaths(), std::vector<std::string>{"first"});
    EXPECT_EQ(base::GameSingleton<First>::Find(), nullptr);
}

struct Record {
    std::vector<int> values;
    ~Record() { Deaths().push_back("record"); }
};

TEST(GameValueTest, ARecordLivesUntilTheReleaseInItsPlaceAndStartsAfreshAfterIt) {
    base::ResetGameBase();
    Deaths().clear();
    EXPECT_EQ(base::FindGameValue<Record>(), nullptr) << "finding makes nothing";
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

}  // namespace
