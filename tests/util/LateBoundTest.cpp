// Late-bound calls: a caller reaches only the types and fields its registration declares, a type
// still to come reads as absent, and inactive objects read as unset.

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "util/LateBound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace pw {
namespace {

// The component being reached. All three fields are registered by name, but the caller below
// declares just length and holder, which leaves colour as the field that exists and must still be
// refused.
class Wick : public Component {
public:
    float length = 1;
    std::string colour = "white";
    Ref<GameObject> holder;
};
class Lighter : public Component {};

} // namespace

PW_REGISTER_COMPONENT(Wick) {
    type.field("length", &Wick::length).field("colour", &Wick::colour).field("holder", &Wick::holder);
}
// Gives the name Candle to the registry without a class behind it.
PW_COMPONENT_TO_COME(Candle, "Candle");
// Declares which types and which of their fields a Lighter may reach by name; Candle is declared
// without fields.
PW_REGISTER_COMPONENT(Lighter) { type.lateBound("Wick", {"length", "holder"}).lateBound("Candle"); }

namespace {

class LateBoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setEchoToStderr(false);
        wick = lamp.addComponent<Wick>();
        lighter = world.createObject("Hand").addComponent<Lighter>();
    }
    [[nodiscard]] bool logged(const std::string& words) const {
        return std::any_of(logs.begin(), logs.end(), [&](const std::string& l) { return l.find(words) != std::string::npos; });
    }
    World world;
    // Needs world to be declared above it, since members are initialised in that order.
    GameObject& lamp = world.createObject("Lamp");
    Wick* wick = nullptr;
    Lighter* lighter = nullptr;
    std::vector<std::string> logs;
    ScopedLogSink sink{[this](LogLevel, std::string_view text) { logs.emplace_back(text); }};
};

TEST_F(LateBoundTest, DeclaredTypesAndFieldsAreReachedByName) {
    EXPECT_EQ(late::find(*lighter, &lamp, "Wick"), wick);
    EXPECT_EQ(late::findInScene(*lighter, "Wick"), wick);
    EXPECT_TRUE(late::setField(*lighter, wick, "length", 3.5f));
    EXPECT_EQ(wick->length, 3.5f);
    EXPECT_EQ(late::field(*lighter, wick, "length"), 3.5f);

    GameObject& shelf = world.createObject("Shelf");
    wick->holder = &shelf;
    EXPECT_EQ(late::objectField(*lighter, wick, "holder"), &shelf);
    // The holder reference is still set; the inactive target alone makes it read as null.
    shelf.setActive(false);
    EXPECT_EQ(late::objectField(*lighter, wick, "holder"), nullptr);
    // The message is evaluated on failure alone, so front() is not called on an empty list.
    EXPECT_TRUE(logs.empty()) << logs.front();
}

TEST_F(LateBoundTest, ATypeStillToComeReadsAsAbsentWithoutComplaint) {
    EXPECT_EQ(late::find(*lighter, &lamp, "Candle"), nullptr);
    EXPECT_EQ(late::findInScene(*lighter, "Candle"), nullptr);
    EXPECT_TRUE(logs.empty());
    // A declared type that is still to come does not count as a problem in the declaration either.
    EXPECT_TRUE(TypeRegistry::lateBoundProblems(lighter->type()).empty());
}

TEST_F(LateBoundTest, UndeclaredNamesAreRefusedWithALine) {
    struct Case {
        const char* what;
        bool reached;
        const char* line;
    };
    // The three calls run while the table is built, before the loop checks any line. A refused
    // find gives null, a refused write gives false and a refused read gives a null value.
    const Case cases[] = {
        {"misspelt type", late::find(*lighter, &lamp, "Wik") != nullptr, "Lighter reaches 'Wik' by name without declaring it"},
        {"undeclared field set", late::setField(*lighter, wick, "colour", "red"), "Lighter uses Wick.colour without declaring the field"},
        {"undeclared field read", !late::field(*lighter, wick, "colour").is_null(), "Lighter uses Wick.colour without declaring the field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.reached);
        EXPECT_TRUE(logged(c.line));
    }
    // The refused write must not have changed the field.
    EXPECT_EQ(wick->colour, "white");
    // A component that declares nothing reaches nothing.
    EXPECT_EQ(late::find(*wick, &lamp, "Wick"), nullptr);
    // The rule holds even for a component looking up its own type.
    EXPECT_TRUE(logged("Wick reaches 'Wick' by name without declaring it"));
}

} // namespace
} // namespace pw
