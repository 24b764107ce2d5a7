// Every text id the game's code can ask for exists in the English texts
// (data/text/en.json): the locale strings it reads with getString, the
// dialogs it starts as stories or logbook entries, the ids it composes from a
// speaker and a suffix, and the speakers the dialog pages name. A missing one
// would show its key to the player, or log "MISSING TEXT". A new id in the
// code belongs in these lists; the last test reads the sources and names
// every quoted id that is in none of them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "engine/DataIndex.h"
#include "engine/Text.h"
#include "game/hero/PickupableMushroom.h"
#include "game/hero/TravellerRezuze_Lyrecast.h"
#include "game/runtime/ProgressAchievements.h"
#include "game/runtime/QuitHandler.h"

namespace {

// The strings the code reads by name.
std::vector<std::string> stringIds() {
    std::vector<std::string> ids = {
        "PROMPT_YES", "PROMPT_NO",                 // the message box's buttons
        lyrecast::kQuitPrompt,                     // the pause menu's question
        "SIDE_A", "SIDE_B",                        // the side transition's labels
        lyrecast::TravellerRezuze_Lyrecast::kHintString,  // the song mode's stop hint
        "TIP_TAP_ARROW_RIGHT", "TIP_TAP_QUESTION", "TIP_TAP_ARROW_LEFT_Q", "TOUCH_HOLD_ARROW_RIGHT",  // the meadow's tutorial, the wall door's tip
        "TAP_QUESTION",                                                                             // the sheep hint
        "TIP_TAP_ARROW_LEFT", "ZOOM_CONTROLS", "LOOK_CONTROLS_2",  // the cabin's controls captions
        "TAP_ARROW_LEFT",                                          // the tadpole lesson's caption
        "RUB",                                                     // the rainbow gourd's help
        "TIME_PARADOX",                                            // the progress page's moon, overridden
        "HASHTAG_LYRECAST",                                        // the shared quote's tag
        "WITH_SONGS", "PELL_VANTOR", "START_OVER", "SETTINGS",     // the title screen's labels
        "INVENTORY_ROTATE", "TWITTER_SETTINGS",
        // The sharing buttons and the sign-in panel.
        "TWITTER_TWEET", "TWITTER_TWEETING", "TWITTER_SUCCESS", "TWITTER_FAILED", "TWITTER_BROADCAST",
        "TWITTER_CONNECT_FAIL", "TWITTER_FILL_OUT", "TWITTER_NO_ACCOUNTS", "TWITTER_REQUESTING",
        "TWITTER_SELECT_BUTTON", "TWITTER_SELECT_MSG", "TWITTER_SIGNED_IN", "TWITTER_SIGNED_OUT",
        "TWITTER_SIGNING_IN", "TWITTER_SIGN_IN_ONLY", "TWITTER_SIGN_OUT_ONLY", "TWITTER_WRONG_LOGIN",
        // The settings screen's labels and the language's own name; the epilogue's title and credit lines.
        "SETTINGS_LANGUAGE", "SETTINGS_LANGNAME", "SETTINGS_MUSIC", "SETTINGS_AMBIANCE", "SETTINGS_SFX", "BACK",
        "COSMIC_FRIENDS", "EPILOGUE_CREDIT_COMPOSER", "EPILOGUE_CREDIT_DIRECTOR", "EPILOGUE_CREDIT_ARTIST",
        "EPILOGUE_CREDIT_WRITER", "EPILOGUE_CREDIT_PROGRAMMER",
    };
    // The progress page's moon: the dark or bright moon tonight, or the days
    // until it ("Dark moon in" 3 "days").
    for (const char* stem : {"DARKMOON", "BRIGHTMOON"})
        for (const char* suffix : {"", "_BEFORE_NUM", "_AFTER_1", "_AFTER_MORE"}) ids.push_back(std::string(stem) + suffix);
    // The logbook's "how long ago" of an entry.
    for (int step = 1; step <= 6; ++step) ids.push_back("MOON_TIME_" + std::to_string(step));
    return ids;
}

// The moon segment's part of a moon talk, 0 (dark) to 7.
const std::vector<std::string> kMoonNames = {"DARKMOON",   "CRESCENTWAX", "HALFWAX",  "ALMOSTWAX",
                                             "BRIGHTMOON", "ALMOSTWANE",  "HALFWANE", "CRESCENTWANE"};

// The dialogs the code starts or logs, each id as the code names it.
std::vector<std::string> literalDialogIds() {
    std::vector<std::string> dialogs = {lyrecast::PickupableMushroom::kIntroEntry};  // the first mushroom's logbook entry
    auto add = [&dialogs](std::initializer_list<const char*> ids) { dialogs.insert(dialogs.end(), ids.begin(), ids.end()); };
    // The logbook's default books: the avatars' pictures and the foundations.
    add({"DEDARUVA_AVATAR", "DEDARUVA_FOUNDATION", "REZUZE_AVATAR", "SCYTHIAN_FOUNDATION", "ARCHETYPE_AVATAR",
         "ARCHETYPE_FOUNDATION", "DOG_AVATAR", "DUVOZIDI_FOUNDATION", "GIRL_AVATAR", "GIRL_FOUNDATION"});
    // The gourds' colour-complete stories and clues.
    add({"GOURD_PINKCOLLECTED", "GOURD_BLUECOLLECTED", "GCLUE_YELLOWCOLLECTED", "GCLUE_PINKCOLLECTED",
         "GCLUE_BLUECOLLECTED"});
    // The logbook entries of the lost key.
    add({"DEDARUVA_LOSTKEYTHOUGHTS", "DEDARUVA_FOUNDKEYTHOUGHTS", "ARCHETYPE_LOSTKEYTHOUGHTS", "ARCHETYPE_LOSTKEYCLUE"});
    // The storm chapter's talks in the cabin and its inside, by the gourds found and the key.
    add({"DEDARUVA_STORM", "GIRL_STORM", "DEDARUVA_LOSTKEY", "GIRL_LOSTKEY", "DEDARUVA_FOUNDKEY", "DEDARUVA_CABINSHEEP",
         "GIRL_CABINSHEEP"});
    // The gourd quests' logbook entries: the dogs' and the gold gourds' thoughts, the trigons' hints.
    add({"DEDARUVA_THOUGHTS", "GIRL_LOSTKEYTHOUGHTS", "DEDARUVA_CABINSHEEPTHOUGHTS", "DOG_CABINSHEEPTHOUGHTS",
         "DOG_YELLOWTRIGONTHOUGHTS", "ARCHETYPE_GOLDTRIGONHINTONE", "ARCHETYPE_GOLDTRIGONHINTTWO",
         "ARCHETYPE_GOLDTRIGONHINTTHREE", "ARCHETYPE_BRIGHTTRIGONHINTONE", "ARCHETYPE_BRIGHTTRIGONHINTTWO",
         "ARCHETYPE_DARKTRIGONHINTONE", "ARCHETYPE_DARKTRIGONHINTTWO"});
    // After the yellow trigon: the cabin's talks before the yellow beam, the
    // meadow thoughts, the graves' end, the ghoul chapter's thoughts.
    add({"DEDARUVA_BEFOREYELLOWBEAM", "GIRL_YELLOWTRIGONCOLLECTED", "DEDARUVA_REZUZEMEADOWTHOUGHTS",
         "GIRL_REZUZEMEADOWTHOUGHTS", "GIRL_SUPERMOTHERTREE", "DEDARUVA_GHOULTHOUGHTS", "GIRL_GHOULTHOUGHTS"});
    // The mountain pass's signs, the moon grotto's logbook entries.
    add({"INFO_SKULLPOLE", "INFO_TRIFECTASYMBOL", "ARCHETYPE_MOONGROTTO", "GIRL_MOONGROTTOCOMMENT",
         "DEDARUVA_MOONGROTTOCOMMENT"});
    // The meadow's girl, props, gate and gourd; the yellow trigon's miracle.
    add({"GIRL_TONGUES", "INFO_MEADOWSUNSTICK", "INFO_BIRDEYESCULPTURE", "INFO_MEADOWSUN", "INFO_MEADOWSHEEP",
         "INFO_MEADOWGATE", "INFO_MEADOWGATEACTIVE", "INFO_MEADOWGATETRIGON", "INFO_MEADOWGATETRIGONACTIVE",
         "GOURD_MOUNTAINMEADOW", "GCLUE_MOUNTAINMEADOW", "ARCHETYPE_MEADOWHINT", "ARCHETYPE_MEADOWHINTTWO",
         "ARCHETYPE_YELLOWTRIGONCOLLECTED", "YELLOWTRIGON_COLLECTED", "DEDARUVA_YELLOWTRIGONCOLLECTED"});
    // The cabin's inside: the record's and the hearth's stories, the first chapter's end; the homecoming's sign.
    add({"INFO_CABINRECORD", "INFO_CABINHEARTH", "QUESTCOMPLETE_MEGATOME", "SIGN_TADPOL"});
    // The first two upslope woods: signs, talks, the gourds' stories and logbook entries.
    add({"INFO_NESTBOX", "SIGN_WALL", "SIGN_WOLF", "INFO_LOCKEDDOORSTONEWALL", "INFO_FLAGPOLELOGBRIDGE",
         "DEDARUVA_BEFOREWALL", "DEDARUVA_WOLF_HINT", "GIRL_FOUNDKEY", "GOURD_UPSLOPEWOODSONE", "GOURD_UPSLOPEWOODSTWO",
         "GCLUE_UPSLOPEWOODSONE", "GCLUE_UPSLOPEWOODSTWO", "ARCHETYPE_TREEHINT", "GIRL_FOUNDKEYTHOUGHTS"});
    // The third wood's sign, nest box and door; the megatome return's stories; the graves.
    add({"SIGN_BIRDTREE", "SIGN_BIRDTREEDECIPHERED", "INFO_NESTBOXWEATHERED", "DOOR_UPSLOPEWOODS3",
         "DEDARUVA_CABINMEGATOME", "DEDARUVA_DOWNSLOPE", "GRAVE_LOGBRIDGE", "GRAVE_LOGBRIDGEGHOST", "GRAVE_CHASM",
         "GRAVE_CHASMGHOST"});
    // The stone head: its signs and props, the woodcutter's talks on the tour, the rainbow gourd.
    add({"INFO_STONEHEAD", "INFO_STONEHEADFLAGPOLE", "INFO_CHASMSTONESHELTER", "SIGN_CHASM", "DEDARUVA_INTRO_CHASM",
         "DEDARUVA_HINT_SITTINGDOWN", "DEDARUVA_POSTTONGUE", "GOURD_UPSLOPEWOODSFOUR", "GCLUE_UPSLOPEWOODSFOUR"});
    // The cabin's stories, signs and interesting objects.
    add({"INFO_CABINWELL", "INFO_CABINCHIMNEY", "INFO_CABINWOODPILE", "INFO_CABINSHEEP", "DEDARUVA_INTRO_ADV",
         "DEDARUVA_TADPOL_WAITING", "ARCHETYPE_TRIGONGROVE"});
    // The cabin's ghosts, its gourd and its sick well.
    add({"ARCHETYPE_LYRECAST", "ARCHETYPE_TADPOLES", "ARCHETYPE_MEGATOMETUTORIAL", "GOURD_CABIN", "INFO_UNWELLWELL"});
    // The flooded halls under the sick well.
    add({"INFO_WELLWHITESTAG"});
    // The fixture scenes' talks, stories, signs and gourds.
    add({"FIXTURE_DEDARUVA", "FIXTURE_GIRL", "FIXTURE_THOUGHT", "FIXTURE_GHOST", "FIXTURE_GRAVE", "FIXTURE_TALK",
         "FIXTURE_STORY", "INFO_FIXTUREGRAVE", "INFO_FIXTURESIGN", "GCLUE_FIXTUREGOURD", "GOURD_FIXTURECOLLECT",
         "BAG_JOURNAL_CAIRN", "BAG_JOURNAL_PATH"});
    // The narrator's stage: the chapter intros and outros; the credits.
    add({"ARCHETYPE_TUTORIAL", "ARCHETYPE_GOLDMASTERINTRO", "ARCHETYPE_TRIFECTAINTRO", "ARCHETYPE_GHOULINTRO",
         "ARCHETYPE_MEGATOMEOUTRO", "ARCHETYPE_GOLDMASTEROUTRO", "ARCHETYPE_TRIFECTAOUTRO", "ARCHETYPE_GHOULOUTRO",
         "ARCHETYPE_CREDITS"});
    // The eight ending stories of the epilogue.
    add({"END_CHEAT_NOBOOR", "END_CHEAT_PSYCHO", "END_CHEAT_LOVE", "END_MOONGROTTO_PSYCHO", "END_MOONGROTTO_LOVE",
         "END_HONEST_NOBOOR", "END_HONEST_PSYCHO", "END_HONEST_LOVE"});
    // The moon-phase world's gourds and the mountainside's key thought.
    add({"GOURD_MOUNTAINTOP", "GCLUE_MOUNTAINTOP", "GOURD_MOUNTAINSIDE", "GCLUE_MOUNTAINSIDE", "GOURD_WATERFALLS",
         "GCLUE_WATERFALLS", "GOURD_MOUNTAINLAKESHORE", "GCLUE_MOUNTAINLAKESHORE", "DEDARUVA_MORELOSTKEYTHOUGHTS"});
    // The ascent's crosses and the summit head's skull pole.
    add({"INFO_CROSSMOUNTAINLEFT", "INFO_CROSSMOUNTAINRIGHT", "INFO_RIDGESKULLPOLE", "INFO_CROSSRIDGE"});
    // The secret glades: the foot of the mountain's gourd.
    add({"GOURD_SECRET1_FOOTOFMOUNTAIN", "GCLUE_SECRET1_FOOTOFMOUNTAIN"});
    // The huge tree's thoughts.
    add({"DEDARUVA_HUGETREETHOUGHTS"});
    // The ridge, the megatomb and the temples.
    add({"SIGN_ANTECHAMBERLEFT", "INFO_MEGATOMBTRIFECTA", "INFO_GOGOLITHICMASS", "INFO_MEGATOMESTUCK",
         "INFO_MOUNTAINGATETRIGON", "INFO_MOUNTAINGATE", "INFO_MOUNTAINGATETRIGONACTIVE",
         "SIGN_ANTECHAMBERRIGHT"});
    return dialogs;
}

// The dialogs the code composes from a speaker and a suffix.
struct Composed {
    const char* what;
    std::vector<std::string> speakers;
    std::vector<std::string> suffixes;
};

std::vector<Composed> composedDialogs() {
    return {
        // The cabin's talks after the yellow trigon: a special one by the
        // trigons won, a regular one by the boor's key and the yellow beam.
        {"the cabin talks",
         {"DEDARUVA_", "GIRL_"},
         {"SEEKTRIGONTRIFECTA", "DARKMOONTRIGONCOLLECTED", "BRIGHTMOONTRIGONCOLLECTED", "FOUNDBOORKEY", "AFTERYELLOWBEAM"}},
        // The moon talks of the real moon's segment, once all graves have
        // spoken; the narrator's goes to the logbook at a resume.
        {"the moon talks", {"DEDARUVA_", "GIRL_", "ARCHETYPE_"}, kMoonNames},
        // The stories of the rabbits killed in song mode.
        {"the rabbits' murders",
         {"RABBITS_"},
         {"3MURDERS", "7MURDERS", "13MURDERS", "17MURDERS", "23MURDERS", "37MURDERS", "53MURDERS", "91MURDERS",
          "107MURDERS"}},
    };
}

std::vector<std::string> allDialogIds() {
    std::vector<std::string> ids = literalDialogIds();
    for (const Composed& c : composedDialogs())
        for (const std::string& speaker : c.speakers)
            for (const std::string& suffix : c.suffixes) ids.push_back(speaker + suffix);
    return ids;
}

struct EnglishTexts : ::testing::Test {
    zorv::DataIndex index{LYRECAST_DATA_DIR};
    zorv::LocaleStrings texts{index, nullptr, "en"};
};

TEST_F(EnglishTexts, HoldEveryStringTheCodeAsksFor) {
    for (const std::string& key : stringIds()) EXPECT_TRUE(texts.hasString(key)) << key;
}

TEST_F(EnglishTexts, HoldEveryDialogTheCodeStarts) {
    for (const std::string& id : literalDialogIds()) EXPECT_TRUE(texts.hasDialog(id)) << id;
}

TEST_F(EnglishTexts, HoldEveryDialogTheCodeComposesFromASpeakerAndASuffix) {
    for (const Composed& c : composedDialogs()) {
        SCOPED_TRACE(c.what);
        for (const std::string& speaker : c.speakers)
            for (const std::string& suffix : c.suffixes)
                EXPECT_TRUE(texts.hasDialog(speaker + suffix)) << speaker + suffix;
    }
}

// A page's speaker is a string key the story and the logbook show by name.
TEST_F(EnglishTexts, HoldTheSpeakerOfEveryPage) {
    for (const std::string& id : allDialogIds())
        for (const zorv::DialogPage& page : texts.dialogPages(id))
            if (!page.speaker.empty()) {
                EXPECT_TRUE(texts.hasString(page.speaker)) << page.id << ": " << page.speaker;
            }
}

// Every quoted id of the game's sources (upper case, in parts joined by "_")
// is in the lists above, or names no text: a platform achievement
// ("ACHIEVEMENT_..."), a progress achievement of the table. So a talk added
// to a quest or a scene without its text fails here, naming the file.
TEST_F(EnglishTexts, ListEveryQuotedIdOfTheSources) {
    std::set<std::string> listed;
    for (const std::string& id : stringIds()) listed.insert(id);
    for (const std::string& id : allDialogIds()) listed.insert(id);
    const std::regex quotedId("\"([A-Z][A-Z0-9]*(?:_[A-Z0-9]+)+)\"");
    std::vector<std::string> unlisted;
    std::size_t files = 0;
    for (const char* folder : {"game", "scenes", "apps"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(LYRECAST_SOURCE_DIR) + "/" + folder)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            ++files;
            std::ifstream in(entry.path());
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            for (std::sregex_iterator it(text.begin(), text.end(), quotedId), end; it != end; ++it) {
                const std::string id = (*it)[1];
                if (listed.count(id) || id.rfind("ACHIEVEMENT_", 0) == 0 || lyrecast::progressPercent(id) >= 0) continue;
                unlisted.push_back(id + " in " + std::filesystem::relative(entry.path(), LYRECAST_SOURCE_DIR).string());
            }
        }
    }
    EXPECT_GT(files, 100u) << "the sources were read";
    EXPECT_TRUE(unlisted.empty()) << ::testing::PrintToString(unlisted);
}

// A key given twice in one table parses without a word, the later text
// silently replacing the earlier: two scenes' texts merged under one id would
// lose one of them.
TEST_F(EnglishTexts, NameEachStringAndDialogOnce) {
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
