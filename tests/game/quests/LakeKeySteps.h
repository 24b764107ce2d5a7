// A step the storm chapter's scenarios share: the lake key fetched in a dream.
#pragma once

#include "QuestScenario.h"

namespace questtest {

// From the estate's right dream chair to the lake, the key picked up, and the
// hero back in the estate.
inline void fetchLakeKey(QuestScenario& s) {
    s.enter("estate");
    s.raise("startRightSittableDreamChair", "onDream");
    s.enter("lakeshorelake");
    s.raise("startKey", "onPickedUpKey");
    s.raise("startKey", "onTransitionToA");
    s.enter("estate");
}

}  // namespace questtest
