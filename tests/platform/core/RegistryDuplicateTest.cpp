// Two registrations under one name, or of one class twice: the first stays, and the refusal names
// both places (the app will not start with one). A program of its own: the refusals stay for the
// life of the process.

#include "platform/core/Registry.h"

#include <gtest/gtest.h>

#include <string>

namespace pw {
namespace {
class FirstLamp : public Component {
public:
    int watts = 40;
};
class SecondLamp : public Component {};
class OnceLamp : public Component {};
} // namespace

constexpr unsigned kFirstLine = __LINE__ + 1;
PW_REGISTER_COMPONENT_NAMED(FirstLamp, "Lamp") { type.field("watts", &FirstLamp::watts); }
constexpr unsigned kSecondLine = __LINE__ + 1;
PW_REGISTER_COMPONENT_NAMED(SecondLamp, "Lamp") {}
PW_REGISTER_COMPONENT(OnceLamp) {}

namespace {

std::string place(unsigned line) { return std::string("RegistryDuplicateTest.cpp:") + std::to_string(line); }

TEST(RegistryDuplicates, ASecondTypeUnderATakenNameIsRefusedNamingBothPlaces) {
    const TypeInfo* lamp = TypeRegistry::find("Lamp");
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp, &typeOf<FirstLamp>());
    EXPECT_NE(lamp->findField("watts"), nullptr);
    EXPECT_TRUE(typeOf<SecondLamp>().name.empty());

    ASSERT_FALSE(TypeRegistry::problems().empty());
    const std::string& problem = TypeRegistry::problems().front(); // the static registrations come first
    EXPECT_NE(problem.find("component type 'Lamp' is registered twice"), std::string::npos) << problem;
    const auto first = problem.find(place(kFirstLine));
    const auto second = problem.find(place(kSecondLine));
    EXPECT_NE(first, std::string::npos) << problem;
    EXPECT_NE(second, std::string::npos) << problem;
    EXPECT_LT(first, second) << problem;
}

TEST(RegistryDuplicates, OneClassRegisteredAgainUnderAnotherNameIsRefused) {
    const std::size_t before = TypeRegistry::problems().size();
    EXPECT_FALSE(TypeRegistry::add(typeOf<OnceLamp>(), "OnceLampAgain", "elsewhere.cpp:7"));
    ASSERT_EQ(TypeRegistry::problems().size(), before + 1);
    EXPECT_EQ(TypeRegistry::find("OnceLampAgain"), nullptr);
    EXPECT_EQ(typeOf<OnceLamp>().name, "OnceLamp");
    const std::string& problem = TypeRegistry::problems().back();
    EXPECT_NE(problem.find("'OnceLamp' at "), std::string::npos) << problem;
    EXPECT_NE(problem.find("RegistryDuplicateTest.cpp:"), std::string::npos) << problem;
    EXPECT_NE(problem.find("'OnceLampAgain' at elsewhere.cpp:7"), std::string::npos) << problem;
}

} // namespace
} // namespace pw
