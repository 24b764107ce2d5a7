// Every prepared save of data/saves/ holds a state the game can reach: each
// quest of its list is one the game registers, each field of a quest's
// record lies in the range that quest accepts (the table below, from the
// quests' data tables), the collected gourds and trigons lie in scenes that
// hide one of their colour, and the fields that move together agree (the
// rules below). A failure names the save and what is wrong.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "game/runtime/Registry.h"
#include "scenes/Scenes.h"
#include "tests/engine/TempDir.h"

namespace {

using json = nlohmann::json;
using Texts = std::set<std::string>;

// What a field accepts: true or false; a whole number from min to max; or
// one of the texts.
struct Range {
    enum Kind { Flag, Whole, Text } kind;
    // Both ends belong to the range. A Flag or Text range leaves them at 0, and accepts() does not
    // read them for those kinds.
    int min = 0, max = 0;
    Texts texts = {};
};
Range flag() { return {Range::Flag}; }
Range whole(int min, int max) { return {Range::Whole, min, max}; }
Range text(Texts texts) { return {Range::Text, 0, 0, std::move(texts)}; }
// 2^30 = 1073741824 still fits an int, so a counter with no limit in play can use the same Whole
// check as the others. A count above it is refused like any value out of range.
constexpr int kUnbounded = 1 << 30;

// A row is found by quest and field together, because field names repeat between quests: wolfState
// runs from 1 to 5 in UpslopeWoodsTour, 0 to 4 in GoldGourds and 0 to 2 in DefeatTheGhoul. Both
// names are matched exactly, capitals included.
struct FieldRange {
    const char* quest;
    const char* field;
    Range range;
};

const Texts kWayDown = {"upslopewoods4", "upslopewoods3", "upslopewoods2", "upslopewoods1", "cabin", "estate"};
const Texts kBoorScenes = {"mountainside",   "mountainlakeshore", "lakeshorebunnystraightaway", "brisklywalking",
                           "waterfalls",     "hugetree",          "secret3_hollowtree"};

const std::vector<FieldRange>& fieldRanges() {
    // Built on the first call and shared by later ones, so the iterators that faults() takes into
    // it stay valid. A saved field without a row here is reported as no field of its quest, so a
    // quest that starts saving a new field needs a row as well.
    static const std::vector<FieldRange> rows = {
        {"MeetDedaruva", "meadowIntro", flag()},
        {"MeetDedaruva", "tutorialScene", text({"mountainmeadow", "cabin", "upslopewoods1"})},
        {"MeetDedaruva", "logScene", text({"cabin", "upslopewoods1"})},
        {"MeetDedaruva", "dogScene", text({"mountainmeadow", "cabin", "upslopewoods1"})},
        {"MeetDedaruva", "dogState", whole(0, 1)},
        {"UpslopeWoodsTour", "done", flag()},
        {"UpslopeWoodsTour", "wolfState", whole(1, 5)},
        {"UpslopeWoodsTour", "tourState", whole(1, 4)},
        {"UpslopeWoodsTour", "tourState3", whole(1, 3)},
        {"UpslopeWoodsTour", "tourState4", whole(1, 4)},
        {"UpslopeWoodsTour", "doorState3", whole(1, 2)},
        {"ExtendTongue", "moveTutorial", whole(0, 1)},
        {"ExtendTongue", "extended", flag()},
        {"ChaseOldBones", "boneScene", text({"megatomb"})},
        {"ChaseOldBones", "gotMegatomeCount", whole(0, kUnbounded)},
        {"ChaseOldBones", "gotCaught", flag()},
        {"ReturnMegatome", "done", flag()},
        {"ReturnMegatome", "hasRain", flag()},
        {"ReturnMegatome", "hasStorm", flag()},
        {"ReturnMegatome", "didMegatomeExit", flag()},
        {"ReturnMegatome", "musicScene", text({"lowridgelineback", "mountainpass", "lowridgeline", "mountainpassback"})},
        {"ReturnMegatome", "dedaruvaScene", text(kWayDown)},
        {"ReturnMegatome", "upslope1State", whole(1, 3)},
        {"GourdIntro", "tutorialState", whole(0, 3)},
        {"GourdIntro", "archetypeState", whole(0, 3)},
        {"GourdIntro", "dreamState", whole(0, 3)},
        {"GourdIntro", "pickedUpKey", flag()},
        {"GourdIntro", "doorOpened", flag()},
        {"GourdIntro", "warpedIn", flag()},
        {"GourdIntro", "lostKeyDedaruva", flag()},
        {"GourdIntro", "doDreamClue", flag()},
        {"GourdIntro", "didDedaruvaCheer", flag()},
        {"GourdIntro", "dogToGirlState", whole(0, 3)},
        {"GourdIntro", "inEstate", flag()},
        {"GourdIntro", "dedaruvaInCabin", flag()},
        {"GourdIntro", "dreamLeft", flag()},
        {"GoldGourds", "triangleState", whole(0, 4)},
        {"GoldGourds", "triangleLostCount", whole(0, kUnbounded)},
        {"GoldGourds", "meadowGateState", whole(0, 3)},
        {"GoldGourds", "gourdExodusState", whole(0, 1)},
        {"GoldGourds", "wolfState", whole(0, 4)},
        {"GoldGourds", "puzzleDogState", whole(0, 2)},
        {"PinkGourds", "triangleState", whole(0, 4)},
        {"PinkGourds", "triangleLostCount", whole(0, kUnbounded)},
        {"PinkGourds", "gourdExodusState", whole(0, 1)},
        {"PinkGourds", "believeStage", whole(0, 2)},
        {"BlueGourds", "triangleState", whole(0, 5)},
        {"BlueGourds", "triangleLostCount", whole(0, kUnbounded)},
        {"BlueGourds", "gourdExodusState", whole(0, 1)},
        {"UnwellWell", "state", whole(0, 4)},
        {"UnwellWell", "notificationState", whole(0, 2)},
        {"ChaseTheBoor", "doTopWarp", flag()},
        {"ChaseTheBoor", "boorScene", text(kBoorScenes)},
        {"ChaseTheBoor", "shouldRestoreMusic", flag()},
        {"DefeatTheBoor", "boorState", whole(0, 3)},
        {"DefeatTheBoor", "pickedUpKey", flag()},
        {"Concert", "outroDone", flag()},
        {"Concert", "homecomingState", whole(0, 1)},
        {"VisitHomecoming", "shouldDream", flag()},
        {"DefeatTheGhoul", "templeGateLocked", flag()},
        {"DefeatTheGhoul", "defeatedGhoul", flag()},
        {"DefeatTheGhoul", "wolfState", whole(0, 2)},
        {"DefeatTheGhoul", "storyState", whole(0, 2)},
        {"DefeatTheGhoul", "RezuzeState", whole(0, 4)},
        {"DefeatTheGhoul", "saveState", whole(0, 1)},
        {"PostGoldGourds", "groveDogState", whole(0, 6)},
    };
    return rows;
}

// The scenes whose puzzles give a collectible of the colour (statistics).
struct Collectible {
    const char* table;  // "gourds" (and "newGourds"), "triangles" (and "newTriangles")
    const char* colour;
    Texts scenes;
};
const std::vector<Collectible>& collectibles() {
    // One row for each table and colour. A scene may stand in several rows: hugetree hides a pink
    // gourd and a blue trigon, so a look-up must match table, colour and scene in the same row.
    static const std::vector<Collectible> rows = {
        {"gourds", "gold", {"mountainmeadow", "cabin", "upslopewoods1", "upslopewoods2", "upslopewoods4"}},
        {"gourds", "pink",
         {"mountainlakeshore", "secret2_stoneshelter", "hugetree", "lakeshorebunnystraightaway", "lakeshorelake"}},
        {"gourds", "blue", {"mountainside", "secret1_footofmountain", "brisklywalking", "waterfalls", "mountaintop"}},
        {"triangles", "gold", {"mountainmeadow"}},
        {"triangles", "pink", {"islandcave"}},
        {"triangles", "blue", {"hugetree"}},
    };
    return rows;
}

// A statistics table and its table of the newly collected ("gourds" and
// "newGourds").
std::vector<std::string> statTables(const char* base) {
    // Raises the first letter and puts "new" before it: "triangles" gives "triangles" and
    // "newTriangles". The base must hold at least one letter.
    return {base, std::string("new") + char(std::toupper(base[0])) + (base + 1)};
}

// A save as the rules read it: a quest's field (the fallback, the quest's
// default, when absent) and the statistics.
struct SaveView {
    // A reference, not a copy: the save must outlive the view.
    const json& save;
    // The const operator[] does not add a key that is absent, so "common" must be there. The test
    // over the prepared saves passes over files without it before a view is made.
    const json& common() const { return save["common"]; }
    json field(const char* quest, const char* name, const json& fallback) const {
        const json data = common().value("Quest_Data", json::object());
        // The quest's record is looked for first, since the const data[quest] may be read only
        // when the key exists. An absent quest and an absent field both give the fallback, so a
        // save that has not yet written a field is judged by its default.
        if (!data.contains(quest) || !data[quest].contains(name)) return fallback;
        return data[quest][name];
    }
    // The scenes whose collectible of the table is counted (as any colour,
    // or the colour given).
    std::set<std::string> scenes(const char* table, const char* colour = nullptr) const {
        // A set, so a scene counted in both the base table and its "new" table is one collectible:
        // the cabin in "gourds" and in "newGourds" adds one, not two.
        std::set<std::string> out;
        const json stats = common().value("statdata", json::object());
        for (const std::string& t : statTables(table)) {
            // value() returns a copy and items() only refers to the object it walks, so the copy
            // needs a name to stay alive through the loop.
            const json counted = stats.value(t, json::object());
            for (const auto& [scene, c] : counted.items())
                if (!colour || c == colour) out.insert(scene);
        }
        return out;
    }
    // The number of different scenes with a gold gourd in either table. The gold row of
    // collectibles() has five scenes, so 5 means all of them in a save whose statistics are valid.
    int goldGourds() const { return static_cast<int>(scenes("gourds", "gold").size()); }
    // Asks for the scene in either table, whatever the colour; a wrong colour is reported by the
    // statistics check in faults() instead.
    bool has(const char* table, const std::string& scene) const { return scenes(table).count(scene) != 0; }
};

// Fields that move together in play; each rule holds in every reachable state.
struct Rule {
    const char* says;
    // Returns true when the rule's condition does not apply, so each rule speaks only about the
    // saves it concerns. The fallbacks passed to field() decide what an absent record means.
    std::function<bool(const SaveView&)> holds;
};
const std::vector<Rule>& rules() {
    static const std::vector<Rule> rows = {
        {"once the woodcutter has left the cabin (MeetDedaruva.logScene \"upslopewoods1\"), its dog and tutorial "
         "have moved on with him (dogScene and tutorialScene \"upslopewoods1\", dogState 1)",
         [](const SaveView& s) {
             // The fallback "cabin" means that without a saved logScene he has not left, and the
             // rule passes.
             if (s.field("MeetDedaruva", "logScene", "cabin") != "upslopewoods1") return true;
             // The fallbacks here are the starting values, which do not satisfy the rule: a record
             // with logScene "upslopewoods1" and no dogScene reads as "mountainmeadow" and fails.
             // All three fields must have been saved.
             return s.field("MeetDedaruva", "dogScene", "mountainmeadow") == "upslopewoods1" &&
                    s.field("MeetDedaruva", "tutorialScene", "mountainmeadow") == "upslopewoods1" &&
                    s.field("MeetDedaruva", "dogState", 0) == 1;
         }},
        {"the storm chapter (GourdIntro in the list) comes after the meeting: MeetDedaruva.logScene \"upslopewoods1\"",
         [](const SaveView& s) {
             const json list = s.common().value("Quest_quests", json::array());
             const auto holds = [&](const char* q) { return std::find(list.begin(), list.end(), q) != list.end(); };
             // Binds only when both quests are in the list. A list of "Base" and "GourdIntro"
             // passes without any MeetDedaruva record, as the reachable save of the second test
             // does.
             return !holds("GourdIntro") || !holds("MeetDedaruva") ||
                    s.field("MeetDedaruva", "logScene", "cabin") == "upslopewoods1";
         }},
        {"the five gold gourds are found only after the cabin's lessons moved on (GourdIntro.tutorialState 2 or 3)",
         [](const SaveView& s) {
             // Four gourds or fewer pass with any tutorialState. With five, an absent state counts
             // as 0 and breaks the rule.
             return s.goldGourds() < 5 || s.field("GourdIntro", "tutorialState", 0).get<int>() >= 2;
         }},
        {"the megatome lesson and after (GourdIntro.tutorialState 2 or 3) follow the cabin's gourd",
         [](const SaveView& s) {
             // The reverse direction of the rule above, for one gourd: state 2 or 3 needs the
             // cabin in the gourd tables, even when fewer than five are counted.
             return s.field("GourdIntro", "tutorialState", 0).get<int>() < 2 || s.has("gourds", "cabin");
         }},
        {"the meadow's trigon is won only with the five gold gourds",
         [](const SaveView& s) { return !s.has("triangles", "mountainmeadow") || s.goldGourds() >= 5; }},
        {"the yellow trigon shows (GoldGourds.triangleState 1 or more) only with the five gold gourds",
         [](const SaveView& s) {
             // An absent triangleState reads as 0, the trigon not yet shown, and passes with any
             // number of gourds.
             return s.field("GoldGourds", "triangleState", 0).get<int>() < 1 || s.goldGourds() >= 5;
         }},
    };
    return rows;
}

std::string describe(const Range& r) {
    switch (r.kind) {
        case Range::Flag: return "true or false";
        case Range::Whole: return "a whole number from " + std::to_string(r.min) + " to " + std::to_string(r.max);
        case Range::Text: {
            std::string out = "one of";
            // The set yields its texts in alphabetical order, so the message is the same on each
            // run: for logScene it reads one of "cabin" "upslopewoods1".
            for (const auto& t : r.texts) out += " \"" + t + "\"";
            return out;
        }
    }
    return "";
}

bool accepts(const Range& r, const json& v) {
    switch (r.kind) {
        // Only a JSON true or false will do; a 0 or 1 is refused, as a Flag is not a number.
        case Range::Flag: return v.is_boolean();
        case Range::Whole:
            // The type test comes first, so 2.5 is refused before it could be cut to 2. The value
            // is compared as long long because narrowing to int could bring a huge number back
            // into the range: 4294967297 would commonly become 1.
            return v.is_number_integer() && v.get<long long>() >= r.min && v.get<long long>() <= r.max;
        // The type is tested before get, which throws on a value that is not a string. The
        // comparison respects capitals.
        case Range::Text: return v.is_string() && r.texts.count(v.get<std::string>()) != 0;
    }
    return false;
}

// Everything wrong with one save, one line each.
std::vector<std::string> faults(const json& save, const std::vector<std::string>& registered) {
    // Faults are gathered without stopping at the first, in the order list, fields, statistics,
    // rules.
    std::vector<std::string> out;
    const json& common = save["common"];
    const json list = common.value("Quest_quests", json::array());
    for (const auto& q : list)
        if (std::find(registered.begin(), registered.end(), q.get<std::string>()) == registered.end())
            out.push_back("the list holds " + q.dump() + ", which is no quest of the game");
    // Records are checked whether or not their quest is in the list, since a record may stand
    // without it: the second test's reachable save has one for UpslopeWoodsTour, which its list
    // does not name.
    const json records = common.value("Quest_Data", json::object());
    for (const auto& [quest, data] : records.items()) {
        for (const auto& [name, value] : data.items()) {
            const auto& rows = fieldRanges();
            const auto row = std::find_if(rows.begin(), rows.end(), [&](const FieldRange& f) {
                return quest == f.quest && name == f.field;
            });
            // The end of the table must be ruled out before row is read. A quest with no rows at
            // all has each of its saved fields reported here.
            if (row == rows.end())
                out.push_back(quest + "." + name + " is no field of the quest");
            else if (!accepts(row->range, value))
                out.push_back(quest + "." + name + " holds " + value.dump() + ", not " + describe(row->range));
        }
    }
    const json stats = common.value("statdata", json::object());
    for (const char* base : {"gourds", "triangles"}) {
        for (const std::string& table : statTables(base)) {
            const json counted = stats.value(table, json::object());
            for (const auto& [scene, colour] : counted.items()) {
                const auto& rows = collectibles();
                // The "new" table is checked against the rows of its base, as both count the same
                // collectibles. base is made a std::string so that the letters are compared, not
                // two pointers. For gold in upslopewoods3 under "newGourds", the gold gourd row
                // lacks the scene and no other row fits, so it is a fault.
                const bool known = std::any_of(rows.begin(), rows.end(), [&](const Collectible& c) {
                    return base == std::string(c.table) && colour == c.colour && c.scenes.count(scene);
                });
                if (!known) out.push_back("statdata." + table + " counts " + colour.dump() + " in " + scene +
                                          ", which hides no such collectible");
            }
        }
    }
    // The rules run even after faults in the fields, so one wrong value can give two lines. A
    // value inside its range can still fail here: tutorialState 1 is accepted alone but not beside
    // five gold gourds.
    const SaveView view{save};
    for (const Rule& rule : rules())
        if (!rule.holds(view)) out.push_back(std::string("breaks the rule: ") + rule.says);
    return out;
}

std::vector<std::string> registeredQuests() {
    // The names come from the game's own registration, so a quest added or renamed there changes
    // what the list check accepts without an edit here.
    lyrecast::GameRegistry registry;
    lyrecast::registerGame(registry);
    return registry.questNames();
}

TEST(SaveRanges, EveryPreparedSaveHoldsAStateTheGameCanReach) {
    const auto registered = registeredQuests();
    int saves = 0;
    // The folder's own files and those of its folders (the main road's starting saves).
    for (const auto& f : std::filesystem::recursive_directory_iterator(std::string(LYRECAST_DATA_DIR) + "/saves")) {
        if (!f.is_regular_file() || f.path().extension() != ".json") continue;
        const json save = json::parse(testutil::TempDir::read(f.path().string()));
        if (!save.contains("common")) continue;  // a configuration file (a device time)
        // Counts the saves really checked, after both skips. Without the expectation on it at the
        // end, a folder with no saves would pass, as the loop would have nothing to report.
        ++saves;
        // ADD_FAILURE does not end the test, so one run names all the faults of all the saves.
        for (const auto& fault : faults(save, registered)) ADD_FAILURE() << f.path().filename().string() << ": " << fault;
    }
    EXPECT_GT(saves, 0);
}

// The check itself: each kind of fault is caught, a reachable state passes.
TEST(SaveRanges, TheCheckCatchesEachKindOfFault) {
    const auto registered = registeredQuests();
    // Passes each rule with its condition met where the save allows it: the five gold gourds go
    // with tutorialState 3, the cabin is among them, and they permit the meadow's trigon, counted
    // here in the "new" table. wolfState 5 sits on the upper end of its range.
    const json reachable = json::parse(R"({"common": {"Quest_quests": ["Base", "GourdIntro"],
        "Quest_Data": {"GourdIntro": {"tutorialState": 3}, "UpslopeWoodsTour": {"wolfState": 5}},
        "statdata": {"gourds": {"mountainmeadow": "gold", "cabin": "gold", "upslopewoods1": "gold",
                                "upslopewoods2": "gold", "upslopewoods4": "gold"},
                     "newTriangles": {"mountainmeadow": "gold"}}}})");
    EXPECT_EQ(faults(reachable, registered), std::vector<std::string>{});
    struct Case {
        const char* what;
        // The place in the reachable save, as a JSON pointer, where value is written; it may name
        // a key that the save does not hold yet.
        const char* pointer;
        json value;
        const char* fault;  // the start of the one fault expected
    };
    // Each change must cause one fault and no other. So the woodcutter's case writes all four
    // fields with values inside their ranges, and only dogScene "cabin" disagrees; the extra gourd
    // in upslopewoods3 makes six gold ones, which still satisfies the rules about five.
    const Case cases[] = {
        {"a state outside its range", "/common/Quest_Data/UpslopeWoodsTour/wolfState", 6,
         "UpslopeWoodsTour.wolfState holds 6"},
        {"a fraction", "/common/Quest_Data/UpslopeWoodsTour/wolfState", 2.5, "UpslopeWoodsTour.wolfState holds 2.5"},
        {"an unknown field", "/common/Quest_Data/GourdIntro/tutorialStat", 1, "GourdIntro.tutorialStat is no field"},
        {"an unknown quest", "/common/Quest_quests/2", "GourdIntr", "the list holds \"GourdIntr\""},
        {"a gourd where none hides", "/common/statdata/newGourds/upslopewoods3", "gold",
         "statdata.newGourds counts \"gold\" in upslopewoods3"},
        {"five gourds before the lessons moved on", "/common/Quest_Data/GourdIntro/tutorialState", 1,
         "breaks the rule: the five gold gourds"},
        {"the woodcutter gone, his dog still awaited", "/common/Quest_Data/MeetDedaruva",
         json{{"logScene", "upslopewoods1"}, {"dogScene", "cabin"}, {"tutorialScene", "upslopewoods1"}, {"dogState", 1}},
         "breaks the rule: once the woodcutter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so that the changes do not add up.
        json broken = reachable;
        // Writing through a pointer creates what is absent: "newGourds" becomes a new object, and
        // index 2 of the two-entry quest list appends a third entry.
        broken[json::json_pointer(c.pointer)] = c.value;
        const auto found = faults(broken, registered);
        // ASSERT rather than EXPECT, because found[0] is read next and would not exist in an empty
        // list. A failure ends the whole test, so the later cases do not run.
        ASSERT_EQ(found.size(), 1u) << ::testing::PrintToString(found);
        // rfind with position 0 can match only at the start, so a result of 0 means that the
        // message begins with the expected text.
        EXPECT_EQ(found[0].rfind(c.fault, 0), 0u) << found[0];
    }
}

}  // namespace
