/*
 * Checks a growing array of values and one of counted pointers: their contents, capacity, error
 * messages and the moment at which they release elements. `Tracked` objects add their id to a
 * `deaths` list when destroyed, so the ownership tests compare that list after a change to see who
 * died and in what order. The list is held by reference and must outlive the objects. Other tests
 * check sorting and key search against known results, and weak pointers that move as their array
 * grows.
 */
#include "util/cont/array.h"

#include <algorithm>
#include <random>
#include <vector>

#include "util/base/eye.h"
#include "util/base/str.h"
#include "util/cont/ptr_array.h"

namespace {

std::vector<int> Values(const v3d_CUtilArray<int>& a) {
    return {a.begin(), a.end()};
}

// A counted object that records its death and, while dying, what the array it lives in shows.
struct Tracked : v3d_CUtilPtrBase {
    // `home` is given only where the array's state during a release matters. The array must then
    // outlive the object or be the one destroying it, since the destructor walks it.
    Tracked(int id, std::vector<int>& deaths, const v3d_CUtilArray<v3d_CUtilPtr<Tracked>>* home = nullptr)
        : id(id), deaths(deaths), home(home) {}
    ~Tracked() override {
        deaths.push_back(id);
        if (home != nullptr) {
            // Every slot the array still shows holds a living object.
            for (const auto& p : *home) EXPECT_NE(p.Get(), this);
        }
    }
    int id;
    std::vector<int>& deaths;
    const v3d_CUtilArray<v3d_CUtilPtr<Tracked>>* home;
};

}  // namespace

// Growth happens only when the array is full: pushes 1, 2, 3 and 5 enlarge it, while push 4 fills
// the last free slot of 4.
TEST(ArrayTest, PushBackDoublesTheCapacityFromOne) {
    v3d_CUtilArray<int> a;
    std::vector<int> capacities;
    for (int i = 0; i < 5; ++i) {
        a.PushBack(i);
        capacities.push_back(a.GetCapacity());
    }
    EXPECT_EQ(capacities, (std::vector<int>{1, 2, 4, 4, 8}));
    EXPECT_EQ(Values(a), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(ArrayTest, SetCountZeroFillsAndCapacityNeverDropsBelowTheCount) {
    v3d_CUtilArray<int> a{7, 8, 9};
    a.SetCount(3);
    // Shrinking to 1 and growing back must not bring 8 and 9 back from the old storage, so the
    // regained slots read 0.
    a.SetCount(1);
    a.SetCount(3);
    EXPECT_EQ(Values(a), (std::vector<int>{7, 0, 0}));
    a.SetCapacity(0);
    EXPECT_EQ(a.GetCapacity(), 3);
    // A negative count acts as 0. Only then, with no elements left to protect, can the capacity
    // drop to 0.
    a.SetCount(-2);
    EXPECT_TRUE(a.IsEmpty());
    a.SetCapacity(0);
    EXPECT_EQ(a.GetCapacity(), 0);

    struct Transform {
        float v[7];
    };
    v3d_CUtilArray<Transform> t;
    t.SetCount(4);
    for (const Transform& x : t)
        for (float f : x.v) EXPECT_EQ(f, 0.0f);
}

TEST(ArrayTest, AppendingElementsOfTheArrayItselfSurvivesGrowth) {
    v3d_CUtilArray<v3d_CUtilStr> s;
    s.PushBack(v3d_CUtilStr("first"));
    // The premise of the next line: a full array has to move its elements to a larger block on the
    // next push.
    ASSERT_EQ(s.GetCapacity(), s.GetCount());
    s.PushBack(s[0]);  // the argument lies in the block that growing frees
    s.PushBack(s[1]);
    EXPECT_EQ(s.GetCount(), 3);
    for (const auto& x : s) EXPECT_EQ(x, "first");

    v3d_CUtilArray<int> a{1, 2, 3};
    // The source is the target, so its count changes during the call. Only the 3 elements present
    // at the start may be copied, and they must be read from storage that is still valid after
    // growth.
    a.AppendArray(a);
    EXPECT_EQ(Values(a), (std::vector<int>{1, 2, 3, 1, 2, 3}));
    // Room for 12 lets the second append, from 6 to 12 elements, run without a new block, which
    // covers the other path.
    a.SetCapacity(12);
    a.AppendArray(a);
    EXPECT_EQ(a.GetCount(), 12);
    EXPECT_EQ(a.GetAt(11), 3);
    // The array is full at 12 and the argument lies inside it, so its value 1 has to survive the
    // growth. Slots 12 and 13 are skipped over and read 0.
    a.SetAtGrow(14, a[0]);
    EXPECT_EQ(a.GetCount(), 15);
    EXPECT_EQ(a.GetAt(13), 0);
    EXPECT_EQ(a.GetAt(14), 1);
}

// The bounds are checked before anything is written, so the 9 never arrives. `m_Text` keeps its
// numbered placeholders, with the element type, operation, count and index as separate arguments;
// `FormatText` puts them in.
TEST(ArrayTest, BadIndexesThrowNamingTheOperationAndChangeNothing) {
    v3d_CUtilArray<int> a{4, 5};
    const struct {
        int index;
        const char* function;
    } cases[] = {{-1, "operator[]"}, {2, "operator[]"}, {2, "SetAt"}, {-1, "SetAt"}};
    for (const auto& c : cases) {
        try {
            if (std::string_view(c.function) == "SetAt") {
                a.SetAt(c.index, 9);
            } else {
                a[c.index] = 9;
            }
            FAIL() << c.function << " " << c.index;
        } catch (const v3d_CUtilMsg& e) {
            EXPECT_EQ(e.m_Code, "util/cont/util_array.idx_out_of_range");
            EXPECT_EQ(e.m_Text,
                      "Array of element type \"[0]\". Function \"[1]\". Containing [2] elements. Index [3] is out of "
                      "range.");
            EXPECT_EQ(e.GetArg(0), "int");
            EXPECT_EQ(e.GetArg(1), c.function);
            EXPECT_EQ(e.GetArg(2), "2");
            EXPECT_EQ(e.GetArg(3), c.index < 0 ? "-1" : "2");
        }
    }
    EXPECT_EQ(Values(a), (std::vector<int>{4, 5}));
    try {
        a[7];
        FAIL();
    } catch (const v3d_CUtilMsg& e) {
        EXPECT_EQ(e.FormatText(),
                  "Array of element type \"int\". Function \"operator[]\". Containing 2 elements. Index 7 is out of "
                  "range.");
    }
    try {
        v3d_CUtilArray<v3d_CUtilStr>()[0];
        FAIL();
    } catch (const v3d_CUtilMsg& e) {
        EXPECT_EQ(e.GetArg(0), "v3d_CUtilStr");
    }
}

// An element must be out of the array's visible range before its destructor runs, because that
// destructor may look at the array, as `Tracked` does through `home`. Removal runs from the back:
// cutting 6 elements to 4 kills 5 and then 4, and removing indexes 1 and 2 kills 2 and then 1.
TEST(ArrayTest, ElementsLeaveBeforeTheyDieLastFirst) {
    std::vector<int> deaths;
    {
        v3d_CUtilArray<v3d_CUtilPtr<Tracked>> a;
        for (int i = 0; i < 6; ++i) a.PushBack(v3d_CUtilPtr<Tracked>(new Tracked(i, deaths, &a)));
        a.SetCount(4);
        EXPECT_EQ(deaths, (std::vector<int>{5, 4}));
        a.RemoveRange(1, 2);
        EXPECT_EQ(deaths, (std::vector<int>{5, 4, 2, 1}));
        ASSERT_EQ(a.GetCount(), 2);
        EXPECT_EQ(a[0]->id, 0);
        EXPECT_EQ(a[1]->id, 3);
        // Object 3 now fills both slots and object 0 loses its last reference.
        a.SetAt(0, a[1]);
        EXPECT_EQ(deaths, (std::vector<int>{5, 4, 2, 1, 0}));
        // Setting a slot to its own value must leave the count at 2; releasing the old value
        // before taking the new one is dangerous when only one reference exists.
        a.SetAt(1, a[1]);
        EXPECT_EQ(a[1]->GetRefCount(), 2);
    }
    EXPECT_EQ(deaths, (std::vector<int>{5, 4, 2, 1, 0, 3}));
}

TEST(ArrayTest, SortAgreesWithAReferenceSortAndUniqueDropsRuns) {
    std::mt19937 random(7);
    for (int n : {0, 1, 2, 3, 10, 101}) {
        v3d_CUtilArray<int> a;
        std::vector<int> expected;
        for (int i = 0; i < n; ++i) {
            // The cast comes before the subtraction, since an unsigned remainder below 10 would
            // wrap instead of going negative. The values run from -10 to 9, so 101 of them must
            // contain duplicates.
            const int v = static_cast<int>(random() % 20) - 10;
            a.PushBack(v);
            expected.push_back(v);
        }
        a.Sort();
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Values(a), expected) << n;
    }
    // `Unique` compares neighbours only, so the last 1 survives. To drop every duplicate, sort
    // first, as the strings below do.
    v3d_CUtilArray<int> u{1, 1, 2, 2, 2, 3, 1};
    u.Unique();
    EXPECT_EQ(Values(u), (std::vector<int>{1, 2, 3, 1}));

    v3d_CUtilArray<v3d_CUtilStr> s{v3d_CUtilStr("b"), v3d_CUtilStr("abc"), v3d_CUtilStr("b")};
    s.Sort();
    s.Unique();
    ASSERT_EQ(s.GetCount(), 2);
    EXPECT_EQ(s[0], "abc");
    EXPECT_EQ(s[1], "b");
}

// The search needs entries sorted by key and returns the address of the stored value, or the
// fallback pointer when the key is absent. For key 4 the slot is checked rather than 40 or 41, as
// sorting may place equal keys in either order. The missing keys lie before, between and after the
// stored ones.
TEST(ArrayTest, FindKeyIsALowerBoundSearch) {
    using Entry = v3d_CUtilKeyEntry<int, int>;
    v3d_CUtilArray<Entry> a{{6, 60}, {2, 20}, {4, 40}, {4, 41}};
    a.Sort();
    int fallback = -1;
    ASSERT_NE(a.FindKey(4, &fallback), &fallback);
    EXPECT_EQ(a.FindKey(2, &fallback), &a[0].value);
    EXPECT_EQ(*a.FindKey(6, &fallback), 60);
    EXPECT_EQ(a.FindKey(4, &fallback), &a[1].value) << "the first of equal keys";
    for (int missing : {1, 3, 5, 7}) EXPECT_EQ(a.FindKey(missing, &fallback), &fallback) << missing;
}

TEST(ArrayTest, CopiesAreEqualAndIndependent) {
    v3d_CUtilArray<int> a{1, 2, 3};
    v3d_CUtilArray<int> b(a);
    EXPECT_TRUE(a == b);
    EXPECT_EQ(b.GetCapacity(), 3);
    b.SetAt(2, 4);
    EXPECT_FALSE(a == b);
    EXPECT_EQ(a.GetAt(2), 3);
    b = a;
    EXPECT_TRUE(a == b);
    b.PushBack(4);
    EXPECT_FALSE(a == b);
}

TEST(PtrArrayTest, GrowsToFourAtLeastAndSetAtGrowFillsWithNull) {
    // Declared before the arrays, so it is destroyed after them and the objects they release can
    // still write to it.
    std::vector<int> deaths;
    v3d_CUtilPtrArray<Tracked> a;
    a.PushBack(new Tracked(1, deaths));
    EXPECT_EQ(a.GetCapacity(), 4);
    v3d_CUtilPtrArray<Tracked> g;
    g.SetAtGrow(5, new Tracked(2, deaths));
    EXPECT_EQ(g.GetCount(), 6);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(g[i], nullptr);
    EXPECT_EQ(g[5]->id, 2);
    EXPECT_THROW(g.SetAtGrow(-1, nullptr), v3d_CUtilMsg);
}

TEST(PtrArrayTest, BadIndexesAndPoppingAnEmptyArrayThrow) {
    v3d_CUtilPtrArray<Tracked> a;
    std::vector<int> deaths;
    a.PushBack(new Tracked(1, deaths));
    // A null pointer takes up a slot like any other, which makes the count 2 and index 2 the first
    // bad one.
    a.PushBack(nullptr);
    const struct {
        int index;
        const char* function;
    } cases[] = {{-1, "operator[]"}, {2, "operator[]"}, {2, "SetAt"}};
    for (const auto& c : cases) {
        try {
            if (std::string_view(c.function) == "SetAt") {
                a.SetAt(c.index, nullptr);
            } else {
                (void)a[c.index];
            }
            FAIL() << c.function << " " << c.index;
        } catch (const v3d_CUtilMsg& e) {
            EXPECT_EQ(e.m_Code, "util/cont/util_array.idx_out_of_range");
            // The text starts at [1], so operation, count and index keep the same argument numbers
            // as in the message of the value array.
            EXPECT_EQ(e.m_Text,
                      "Array of pointers. Function \"[1]\". Containing [2] elements. Index [3] is out of range.");
            EXPECT_EQ(e.GetArg(0), "");
            EXPECT_EQ(e.GetArg(1), c.function);
            EXPECT_EQ(e.GetArg(2), "2");
            EXPECT_EQ(e.GetArg(3), c.index < 0 ? "-1" : "2");
        }
    }
    // Object 1 has to die here, while `deaths` still exists: the list is declared after the array
    // and so goes away before it.
    a.RemoveAll();
    try {
        // The index reported is that of the last element, count - 1, which is -1 for an empty
        // array.
        a.PopBack();
        FAIL();
    } catch (const v3d_CUtilMsg& e) {
        EXPECT_EQ(e.GetArg(1), "PopBack");
        EXPECT_EQ(e.GetArg(2), "0");
        EXPECT_EQ(e.GetArg(3), "-1");
    }
    EXPECT_EQ(deaths, (std::vector<int>{1}));
}

TEST(PtrArrayTest, CountsStayRightThroughEveryChange) {
    std::vector<int> deaths;
    auto* kept = new Tracked(0, deaths);
    const v3d_CUtilPtr<Tracked> hold(kept);
    {
        v3d_CUtilPtrArray<Tracked> a;
        for (int i = 1; i <= 5; ++i) a.PushBack(new Tracked(i, deaths));
        a.SetAt(0, a[0]);  // the same object again stays alive
        EXPECT_TRUE(deaths.empty());
        v3d_CUtilPtrArrayBase<Tracked> copy(a);
        EXPECT_EQ(copy.GetCapacity(), 5);
        EXPECT_EQ(a[2]->GetRefCount(), 2);
        a.RemoveRange(1, 2);
        EXPECT_TRUE(deaths.empty()) << "the copy still holds them";
        // The negative start is taken as 0, so objects 1, 2 and 3 leave the copy. 3 and 2 die, but
        // 1 lives on in `a` until the `SetAt` below.
        copy.RemoveRange(-3, 3);
        EXPECT_EQ(deaths, (std::vector<int>{3, 2}));
        a.SetAt(0, kept);
        EXPECT_EQ(deaths, (std::vector<int>{3, 2, 1}));
        // Both arrays now hold 0, 4 and 5. The shared objects 4 and 5 must not die while the old
        // contents are replaced.
        copy = a;
        EXPECT_EQ(deaths, (std::vector<int>{3, 2, 1}));
        // The popped reference is handed to the caller, so 5 is held by `last` and `copy`, and
        // later outlives `copy.Reset()`.
        const v3d_CUtilPtr<Tracked> last = a.PopBack();
        EXPECT_EQ(last->id, 5);
        EXPECT_EQ(last->GetRefCount(), 2);
        a.SetCountTight(1);
        EXPECT_EQ(a.GetCapacity(), 1);
        EXPECT_EQ(deaths, (std::vector<int>{3, 2, 1}));
        copy.Reset();
        EXPECT_EQ(deaths, (std::vector<int>{3, 2, 1, 4}));
    }
    EXPECT_EQ(deaths, (std::vector<int>{3, 2, 1, 4, 5}));
    EXPECT_EQ(kept->GetRefCount(), 1);
}

// A move transfers references without raising the counts and leaves the source empty but usable,
// as the second push shows. Moving onto `b` releases what it held, so object 1 dies.
TEST(PtrArrayTest, MovingHandsTheReferencesOver) {
    std::vector<int> deaths;
    v3d_CUtilPtrArrayBase<Tracked> a;
    a.PushBack(new Tracked(1, deaths));
    v3d_CUtilPtrArrayBase<Tracked> b(std::move(a));
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(b[0]->GetRefCount(), 1);
    a.PushBack(new Tracked(2, deaths));
    b = std::move(a);
    EXPECT_EQ(deaths, (std::vector<int>{1}));
    EXPECT_EQ(b[0]->id, 2);
    EXPECT_EQ(b[0]->GetRefCount(), 1);
}

TEST(ArrayTest, EyesInAGrowingArrayAllClearWhenTheirTargetDies) {
    struct Target : v3d_CUtilEyeBase {};
    auto* target = new Target;
    v3d_CUtilArray<v3d_CUtilEye<Target>> eyes;
    // Nine pushes take the capacity through 1, 2, 4 and 8 to 16, relocating the eyes on the way.
    // An eye must keep following its target from its new place, and the four cut off afterwards
    // must not be touched when the target dies.
    for (int i = 0; i < 9; ++i) eyes.PushBack(v3d_CUtilEye<Target>(target));
    eyes.SetCount(5);
    for (const auto& eye : eyes) EXPECT_EQ(eye.Get(), target);
    delete target;
    for (const auto& eye : eyes) EXPECT_EQ(eye.Get(), nullptr);
}
