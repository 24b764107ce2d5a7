// The start-up scene "quickstart", opened by the engine at every launch and
// by nothing in the game: it only chooses where the launch goes. On the first
// timer pass after its load it switches to the saved scene to resume (the
// engine restoring the player's language and volumes on that load), or to the
// title screen when there is none. A saved scene the data does not know (an
// older or hand-edited save) counts as none: the title opens, the log says
// `unknown saved scene '<name>': opening the title`, and the rest of the save
// is kept. Its data marks it not resumable and a start-up scene, so the scene
// after it is the launch's first (lastSceneName "").
#pragma once

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kQuickStartScene = "quickstart";

void registerQuickStart(GameRegistry& registry);

}  // namespace lyrecast
