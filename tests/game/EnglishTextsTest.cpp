// Every text id the game's code asks for by name exists in the English texts
// (data/text/en.json): the locale strings it reads with getString, and the
// dialogs it starts as stories or logbook entries. A missing one would show
// its key to the player. A new id in the code belongs in this list.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/DataIndex.h"
#include "engine/Text.h"
#include "game/hero/PickupableMushroom.h"
#include "game/hero/TravellerRezuze_Lyrecast.h"
#include "game/runtime/QuitHandler.h"

namespace {

TEST(EnglishTexts, HoldEveryStringTheCodeAsksFor) {
    const std::vector<std::string> strings = {
        "PROMPT_YES", "PROMPT_NO",                 // the message box's buttons
        lyrecast::kQuitPrompt,                     // the pause menu's question
        "SIDE_A", "SIDE_B",                        // the side transition's labels
        lyrecast::TravellerRezuze_Lyrecast::kHintString,  // the song mode's stop hint
        "TIP_TAP_ARROW_RIGHT", "TIP_TAP_QUESTION", "TIP_TAP_ARROW_LEFT_Q", "TOUCH_HOLD_ARROW_RIGHT",  // the meadow's tutorial, the wall door's tip
        "TAP_QUESTION",                                                                             // the sheep hint
        "TIP_TAP_ARROW_LEFT", "ZOOM_CONTROLS", "LOOK_CONTROLS_2",  // the cabin's controls captions
    };
    zorv::DataIndex index(LYRECAST_DATA_DIR);
    zorv::LocaleStrings texts(index, nullptr, "en");
    for (const std::string& key : strings) EXPECT_TRUE(texts.hasString(key)) << key;
}

TEST(EnglishTexts, HoldEveryDialogTheCodeStarts) {
    std::vector<std::string> dialogs = {lyrecast::PickupableMushroom::kIntroEntry};  // the first mushroom's logbook entry
    // The stories of the rabbits killed in song mode.
    for (int count : {3, 7, 13, 17, 23, 37, 53, 91, 107}) dialogs.push_back("RABBITS_" + std::to_string(count) + "MURDERS");
    // The gourds' colour-complete stories and clues.
    for (const char* id : {"GOURD_PINKCOLLECTED", "GOURD_BLUECOLLECTED", "GCLUE_YELLOWCOLLECTED", "GCLUE_PINKCOLLECTED",
                           "GCLUE_BLUECOLLECTED"})
        dialogs.push_back(id);
    // The logbook entries of the lost key.
    for (const char* id : {"DEDARUVA_LOSTKEYTHOUGHTS", "DEDARUVA_FOUNDKEYTHOUGHTS", "ARCHETYPE_LOSTKEYTHOUGHTS",
                           "ARCHETYPE_LOSTKEYCLUE"})
        dialogs.push_back(id);
    // The gourd quests' logbook entries: the dogs' and the gold gourds' thoughts, the trigons' hints.
    for (const char* id : {"DEDARUVA_THOUGHTS", "GIRL_LOSTKEYTHOUGHTS", "DEDARUVA_CABINSHEEPTHOUGHTS",
                           "DOG_CABINSHEEPTHOUGHTS", "DOG_YELLOWTRIGONTHOUGHTS", "ARCHETYPE_GOLDTRIGONHINTONE",
                           "ARCHETYPE_GOLDTRIGONHINTTWO", "ARCHETYPE_GOLDTRIGONHINTTHREE",
                           "ARCHETYPE_BRIGHTTRIGONHINTONE", "ARCHETYPE_BRIGHTTRIGONHINTTWO",
                           "ARCHETYPE_DARKTRIGONHINTONE", "ARCHETYPE_DARKTRIGONHINTTWO"})
        dialogs.push_back(id);
    // The mountain pass's signs, the moon grotto's logbook entries.
    for (const char* id : {"INFO_SKULLPOLE", "INFO_TRIFECTASYMBOL", "ARCHETYPE_MOONGROTTO", "GIRL_MOONGROTTOCOMMENT",
                           "DEDARUVA_MOONGROTTOCOMMENT"})
        dialogs.push_back(id);
    // The meadow's girl, props, gate and gourd.
    for (const char* id : {"GIRL_TONGUES", "INFO_MEADOWSUNSTICK", "INFO_BIRDEYESCULPTURE", "INFO_MEADOWSUN",
                           "INFO_MEADOWSHEEP", "INFO_MEADOWGATE", "INFO_MEADOWGATEACTIVE", "INFO_MEADOWGATETRIGON",
                           "INFO_MEADOWGATETRIGONACTIVE", "GOURD_MOUNTAINMEADOW", "GCLUE_MOUNTAINMEADOW"})
        dialogs.push_back(id);
    // The cabin's inside: the record's and the hearth's stories, the first chapter's end; the homecoming's sign.
    for (const char* id : {"INFO_CABINRECORD", "INFO_CABINHEARTH", "QUESTCOMPLETE_MEGATOME", "SIGN_TADPOL"})
        dialogs.push_back(id);
    // The first two upslope woods: signs, talks, the gourds' stories and logbook entries.
    for (const char* id : {"INFO_NESTBOX", "SIGN_WALL", "SIGN_WOLF", "INFO_LOCKEDDOORSTONEWALL", "INFO_FLAGPOLELOGBRIDGE",
                           "DEDARUVA_BEFOREWALL", "DEDARUVA_WOLF_HINT", "GIRL_FOUNDKEY", "GOURD_UPSLOPEWOODSONE",
                           "GOURD_UPSLOPEWOODSTWO", "GCLUE_UPSLOPEWOODSONE", "GCLUE_UPSLOPEWOODSTWO", "ARCHETYPE_TREEHINT",
                           "GIRL_FOUNDKEYTHOUGHTS"})
        dialogs.push_back(id);
    // The third wood's sign, nest box and door; the megatome return's stories; the graves.
    for (const char* id : {"SIGN_BIRDTREE", "SIGN_BIRDTREEDECIPHERED", "INFO_NESTBOXWEATHERED", "DOOR_UPSLOPEWOODS3",
                           "DEDARUVA_CABINMEGATOME", "DEDARUVA_DOWNSLOPE", "GRAVE_LOGBRIDGE", "GRAVE_LOGBRIDGEGHOST",
                           "GRAVE_CHASM", "GRAVE_CHASMGHOST"})
        dialogs.push_back(id);
    // The cabin's stories, signs and interesting objects.
    for (const char* id : {"SIGN_TADPOL", "INFO_CABINWELL", "INFO_CABINCHIMNEY", "INFO_CABINWOODPILE",
                           "INFO_CABINSHEEP", "DEDARUVA_INTRO_ADV", "DEDARUVA_TADPOL_WAITING", "ARCHETYPE_TRIGONGROVE"})
        dialogs.push_back(id);
    // The cabin's ghosts, its gourd and its sick well; the rainbow gourd's clue.
    for (const char* id : {"ARCHETYPE_LYRECAST", "ARCHETYPE_TADPOLES", "ARCHETYPE_MEGATOMETUTORIAL", "GOURD_CABIN",
                           "INFO_UNWELLWELL", "GCLUE_UPSLOPEWOODSFOUR"})
        dialogs.push_back(id);
    zorv::DataIndex index(LYRECAST_DATA_DIR);
    zorv::LocaleStrings texts(index, nullptr, "en");
    for (const std::string& id : dialogs) EXPECT_TRUE(texts.hasDialog(id)) << id;
}

// A key given twice in one table parses without a word, the later text
// silently replacing the earlier: two scenes' texts merged under one id would
// lose one of them.
TEST(EnglishTexts, NameEachStringAndDialogOnce) {
    std::ifstream file(std::string(LYRECAST_DATA_DIR) + "/text/en.json");
    ASSERT_TRUE(file) << "data/text/en.json";
    std::vector<std::set<std::string>> open;  // the keys of each object being read
    std::vector<std::string> doubled;
    using E = nlohmann::json::parse_event_t;
    const nlohmann::json whole = nlohmann::json::parse(file, [&](int, E event, nlohmann::json& parsed) {
        if (event == E::object_start) open.emplace_back();
        if (event == E::object_end) open.pop_back();
        if (event == E::key && !open.back().insert(parsed.get<std::string>()).second)
            doubled.push_back(parsed.get<std::string>());
        return true;
    });
    EXPECT_TRUE(whole.contains("dialogs"));
    EXPECT_TRUE(doubled.empty()) << "given twice: " << ::testing::PrintToString(doubled);
}

}  // namespace
