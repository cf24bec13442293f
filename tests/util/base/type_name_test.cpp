#include "util/base/type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "util/base/msg.h"

namespace {

struct Local {};
template <int N>
struct Count {};
template <bool B>
struct Flag {};
template <char C>
struct Letter {};
template <unsigned long N>
struct Big {};

}  // namespace

namespace outer {
struct Plain {
    struct Inner {};
    virtual ~Plain() = default;
};
struct Derived final : Plain {};
template <class A, class B>
struct Pair {
    struct Inner {};
};
enum class Colour { Red };
}  // namespace outer

namespace {

/// What the toolchain's own reader makes of the encoded name.
std::string Reference(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 ? std::string(name.get()) : std::string(type.name());
}

}  // namespace

TEST(TypeNameTest, ReadsClassTemplateAndPointerNamesAsTheToolchainDoes) {
    const std::type_info* types[] = {
        &typeid(int),
        &typeid(v3d_CUtilStr),
        &typeid(v3d_CUtilMsg),
        &typeid(outer::Plain),
        &typeid(outer::Plain::Inner),
        &typeid(outer::Colour),
        &typeid(Local),
        &typeid(Count<3>),
        &typeid(Count<-2>),
        &typeid(Flag<true>),
        &typeid(Letter<'A'>),
        &typeid(Big<7>),
        &typeid(outer::Pair<int, outer::Pair<char, v3d_CUtilStr>>),
        &typeid(outer::Pair<outer::Plain, outer::Plain>),
        &typeid(outer::Pair<const char*, outer::Plain*>::Inner),
        &typeid(outer::Pair<unsigned long long, const volatile int*>),
        &typeid(std::vector<int>),
        &typeid(std::vector<std::vector<outer::Plain>>),
        &typeid(std::map<std::string, std::vector<char16_t>>),
        &typeid(std::string),
        &typeid(const char*),
        &typeid(Local**),
        &typeid(std::exception),
        &typeid(std::type_index),
    };
    for (const std::type_info* t : types) EXPECT_EQ(v3d_UtilTypeName(*t), Reference(*t).c_str()) << t->name();
}

TEST(TypeNameTest, GivesTheDynamicClassAndFallsBackToTheEncodedText) {
    const outer::Derived derived;
    const outer::Plain& base = derived;
    EXPECT_EQ(v3d_UtilTypeNameOf(base), "outer::Derived");

    // Forms outside classes and pointers come back as they were encoded.
    EXPECT_EQ(v3d_UtilTypeName(typeid(void (*)(int))), typeid(void (*)(int)).name());
    EXPECT_EQ(v3d_UtilTypeName(typeid(int[3])), typeid(int[3]).name());
    for (const char* broken : {"N3abcE5", "99abc", "S5_", "N3abc", "3abcIi", "PPPPP", "", "NE"}) {
        EXPECT_EQ(v3d_UtilDemangleTypeName(broken), broken) << broken;
    }
    EXPECT_TRUE(v3d_UtilDemangleTypeName(nullptr).IsEmpty());
    EXPECT_EQ(v3d_UtilDemangleTypeName("*3abc"), "abc");
}
