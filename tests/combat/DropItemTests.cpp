/*
 * Checks the one random roll a dropper makes when it starts and how that roll picks an item from a
 * table of ranges. Each try builds a new CombatWorld, loads an empty scene to reach its random
 * source, seeds that, and only then loads the dropper, so the roll depends on the seed. One test
 * compares how often each outcome occurs over many seeds; the other uses settings where the
 * outcome is the same for each seed.
 */
#include "combat/DropItem.h"
#include "tests/combat/CombatTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace wf {
namespace {

using namespace combat;

// A dropper at (1, 0, 2) with item A for rolls 0…29 and item B for 30…59 unless `table` is given.
std::string dropper(const std::string& fields) {
    // `fields` is raw JSON and includes the drop table; callers put options such as
    // dropPercentMax, followed by a comma, in front of kTable.
    return R"({"name": "Dropper", "position": [1, 0, 2], "components": [{"type": "DropItem", "fields": {)" +
           fields + "}}]}";
}

// Both ends of a range are included: 0 to 29 and 30 to 59 are 30 rolls each, which leaves 60 to 99
// without an item.
const char* kTable =
    R"("itemDrop": [{"itemPrefab": "templates/item-a.json", "dropRateMin": 0, "dropRateMax": 29},
                                     {"itemPrefab": "templates/item-b.json", "dropRateMin": 30, "dropRateMax": 59}])";

TEST(DropItem, RollsOnceAtStartAndDropsByRange) {
    std::map<std::string, int> drops;
    for (int seed = 0; seed < 300; ++seed) {
        CombatWorld s;
        s.load({});
        s.world().random().setSeed(static_cast<std::uint64_t>(seed));
        s.load({dropper(kTable)});
        // Many more frames than the start needs, so a roll repeated on later frames would show up
        // as extra items.
        s.step(20);
        const int a = s.count("ItemA"), b = s.count("ItemB");
        ASSERT_LE(a + b, 1) << "one roll, at most one item";
        drops[a ? "A" : b ? "B" : "none"]++;
        if (a) {
            const Transform& t = s.object("ItemA").transform();
            EXPECT_TRUE(approxEqual(t.position(), {1, 0, 2}));
            EXPECT_NEAR(t.eulerAngles().y, 90, 1e-3f) << "the item template's own rotation";
        }
    }
    // 30 %, 30 % and 40 % of the rolls.
    EXPECT_NEAR(drops["A"], 90, 30);
    // 300 rolls give 300 × 0.3 = 90 expected drops per item and 300 × 0.4 = 120 without one. The
    // standard deviation is about 8, so a tolerance of 30 is wider than three of them.
    EXPECT_NEAR(drops["B"], 90, 30);
    EXPECT_NEAR(drops["none"], 120, 30);
}

TEST(DropItem, EdgesOfTheRollAndOfTheRanges) {
    struct Case {
        const char* what;
        std::string fields;
        const char* drop;  // what every roll gives
    };
    // The upper end of the roll is excluded: with dropPercentMax 1 the roll can only be 0, and
    // with 30 it stops at 29, just short of an entry that begins at 30.
    const Case cases[] = {
        {"roll range 1: always 0, the first entry", R"("dropPercentMax": 1, )" + std::string(kTable),
         "ItemA"},
        {"roll range 60…: never reached", R"("dropPercentMax": 30, "itemDrop": [
             {"itemPrefab": "templates/item-b.json", "dropRateMin": 30, "dropRateMax": 99}])",
         ""},
        {"overlapping: the earlier entry wins", R"("itemDrop": [
             {"itemPrefab": "templates/item-a.json", "dropRateMin": 0, "dropRateMax": 99},
             {"itemPrefab": "templates/item-b.json", "dropRateMin": 0, "dropRateMax": 99}])",
         "ItemA"},
        {"min above max never drops", R"("itemDrop": [
             {"itemPrefab": "templates/item-a.json", "dropRateMin": 99, "dropRateMax": 0}])",
         ""},
        {"an empty roll range drops nothing", R"("dropPercentMax": 0, )" + std::string(kTable), ""},
        {"a negative one neither", R"("dropPercentMax": -5, )" + std::string(kTable), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int seed = 0; seed < 20; ++seed) {
            CombatWorld s;
            s.load({});
            s.world().random().setSeed(static_cast<std::uint64_t>(seed));
            s.load({dropper(c.fields)});
            s.step(2);
            // An empty `drop` equals neither name, so both counts must then be 0.
            EXPECT_EQ(s.count("ItemA"), std::string(c.drop) == "ItemA" ? 1 : 0);
            EXPECT_EQ(s.count("ItemB"), std::string(c.drop) == "ItemB" ? 1 : 0);
        }
    }
}

}  // namespace
}  // namespace wf
