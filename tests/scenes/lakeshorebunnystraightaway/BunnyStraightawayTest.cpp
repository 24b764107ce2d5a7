// The bunny straightaway as the game plays it: its echo text shows the first
// time in a launch the hero reaches node 7 while the gourd puzzle is set up,
// however often she passes there or comes back; and the scene hands the node
// map its lock mode 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Cutscene.h"
#include "engine/NodeGraph.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "game/quests/GourdKit.h"
#include "scenes/shared/MoonSceneRig.h"

namespace {

struct Straightaway : moonrig::MoonSceneRig {
    // Whether the echo text plays its show-and-hide now.
    bool echoing() {
        const zorv::CutsceneThread* t = scene().cutscenes().thread("TextEcho_Reflect");
        return t && !t->playing().empty();
    }
    void newLaunch() {
        relaunch();
        zorv::Value list = zorv::Value::table();
        for (const char* q : {"Base", "MoonVisit"}) list.asTable().push(zorv::Value(q));
        engine->persistence().common().set(lyrecast::kQuestListKey, list);
        engine->persistence().common().set(lyrecast::LyrecastMode::kUnlockedKey, true);
    }
};

TEST_F(Straightaway, TheEchoShowsOnceALaunchAtNodeSeven) {
    enum Do { Load, NewLaunch, Arrive7, Arrive24 };
    struct Step {
        Do what;
        bool echo;  // after an arrival: the echo plays
    };
    struct Case {
        const char* name;
        std::vector<std::string> starters;  // the gourd's puzzle, or none
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"passing node 7 again and again",
         {"startHidingGourd"},
         {{Load, false}, {Arrive24, false}, {Arrive7, true}, {Arrive7, false}, {Arrive24, false}, {Arrive7, false}}},
        {"coming back in the same launch",
         {"startHidingGourd"},
         {{Load, false}, {Arrive7, true}, {Load, false}, {Arrive7, false}, {Load, false}, {Arrive7, false}}},
        {"a new launch shows it again",
         {"startHidingGourd"},
         {{Load, false}, {Arrive7, true}, {NewLaunch, false}, {Load, false}, {Arrive7, true}}},
        {"without the puzzle, no echo", {}, {{Load, false}, {Arrive7, false}, {Arrive7, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newLaunch();
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& s = c.steps[i];
            if (s.what == Load) {
                engine->persistence().common().set("enterNode", 5);  // in from the lake, away from node 7
                load("lakeshorebunnystraightaway", lyrecast::kBrightMoon, c.starters);
                EXPECT_EQ(scene().splineMap().lockMode(), 1) << "the map's lock handed over";
                continue;
            }
            if (s.what == NewLaunch) {
                newLaunch();
                continue;
            }
            arrive(s.what == Arrive7 ? 7 : 24);
            EXPECT_EQ(echoing(), s.echo);
            run(6);  // the show and hide played out
            EXPECT_FALSE(echoing());
        }
    }
}

}  // namespace
