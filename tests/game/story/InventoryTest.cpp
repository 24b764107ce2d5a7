// The hero's bag in fixturebag: contents, opening and closing, item use, the
// show button's reminders and the quit.
#include <gtest/gtest.h>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "tests/game/story/BagRig.h"

namespace bagtest {
namespace {

using Bag = BagRig;

TEST_F(Bag, TheAutoCloseLeavesTheShowButtonReadyToOpenAgain) {
    load();
    openBag();
    run(11);
    EXPECT_FALSE(bag().inventoryActive());
    EXPECT_TRUE(hero().userControl);
    EXPECT_TRUE(bag().showButtonActive());
    tap("_Inventory_ShowBnt");
    EXPECT_TRUE(bag().inventoryActive());
}

}  // namespace
}  // namespace bagtest
namespace bagtest {
TEST_F(BagRig, AfterTheBookMenuTheShowButtonOpensTheBagAgain) {
    load();
    openBag();
    run(3);
    tap("_Inventory_Item1");
    run(1.5);
    tilt(270);
    run(2);
    tilt(0);
    run(3);
    EXPECT_FALSE(bag().inventoryActive());
    EXPECT_EQ(bag().currPage(), 1);
    tap("_Inventory_ShowBnt");
    EXPECT_TRUE(bag().inventoryActive());
}
}  // namespace bagtest
