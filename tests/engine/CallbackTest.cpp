#include <gtest/gtest.h>

#include "Callback.h"
#include "Entity.h"
#include "Engine.h"
#include "Scene.h"

using namespace zorv;

TEST(Slot, ResultOnlyWhileOneRoutine) {
    Slot<int()> s = Fn<int()>([] { return 7; });
    ASSERT_TRUE(s().has_value());
    EXPECT_EQ(*s(), 7);
    auto d = std::make_shared<CallbackDispatcher<int()>>();
    d->add(Fn<int()>([] { return 1; }));
    s = d;
    EXPECT_FALSE(s().has_value());
}
