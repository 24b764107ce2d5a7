// The lake shore as the game plays it: the owl puzzle lit in any order, a lit
// owl tapped again restarting it with no note, each lighting tap playing its
// owl's note, and the owls flying off once the gourd is out.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/Entity.h"
#include "engine/Scene.h"
#include "game/quests/GourdKit.h"
#include "game/runtime/Callbacks.h"
#include "scenes/shared/MoonSceneRig.h"

namespace {

struct LakeshoreLake : moonrig::MoonSceneRig {
    void tapOwl(int i) { lyrecast::safeCall(scene().get("owl" + std::to_string(i)).onClick); }
};

TEST_F(LakeshoreLake, TheOwlsLightInAnyOrderAndTheThirdBringsTheGourdOut) {
    struct Case {
        std::vector<int> taps;
        std::vector<int> notes;  // the lighting taps' owls
        bool solved;
    };
    const std::vector<Case> cases = {
        {{1, 2, 3}, {1, 2, 3}, true},
        {{3, 1, 2}, {3, 1, 2}, true},
        {{2, 3, 1}, {2, 3, 1}, true},
        {{2, 2, 1, 3}, {2, 1, 3}, false},        // the lit 2 again: the count restarts
        {{2, 2, 1, 3, 2}, {2, 1, 3, 2}, true},   // and three more light it
        {{1, 3, 1, 2}, {1, 3, 2}, false},
        {{1, 2}, {1, 2}, false},
        {{3, 3, 3}, {3, 3}, false},              // lit, restarted, lit again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.taps));
        load("lakeshorelake", lyrecast::kBrightMoon, {"startOwls", "startHidingGourd"});
        sing(true);
        mark();
        for (int owl : c.taps) {
            EXPECT_EQ(scene().get("gourd").getAlpha(), 0) << "not out before the last tap";
            tapOwl(owl);
        }
        std::vector<std::string> notes;
        for (int owl : c.notes) notes.push_back("QOV/Lyrecast/LyrecastOwlSequence" + std::to_string(owl));
        EXPECT_EQ(played("QOV/Lyrecast/LyrecastOwlSequence"), notes) << "a lighting tap plays its owl's note";
        run(2);
        EXPECT_EQ(scene().get("gourd").getAlpha() > 0, c.solved);
        for (int i = 1; i <= 3; ++i) {
            SCOPED_TRACE(i);
            const zorv::Vector3 home = scene().position("owl" + std::to_string(i) + "Fly2");
            const zorv::Vector3 now = at("owl" + std::to_string(i));
            EXPECT_EQ(now.x == home.x && now.y == home.y, c.solved) << "flown to its last point";
        }
    }
}

}  // namespace
