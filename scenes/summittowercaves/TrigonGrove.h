// The trigon grove's pedestals, visions and warp (startLyrecastBlocks).
//
// Three pedestals, one a trigon colour, each a LyrecastStone with its spume,
// its interest (a DialogStarter on the triangle, built stopped) and for pink
// and blue a vision. The grove's branch keeps goldActive, pinkActive and
// blueActive: true once that pedestal is lit, never cleared; a key that is
// not true or false reads as unlit (said once on the log at the load).
//
// Restore (every load, gold first): lit by its key; else in its stone state
// when its trigon is won (gold's interest started; pink's and blue's stay
// stopped); else inactive with its interest started. With gold unlit the
// pink and blue stay inactive with their interests started.
//
// Strike (every swing; the hero's node among 5, 27, 21, else nothing): a
// pedestal asleep with its trigon won is lit (key, lit state; gold makes the
// grave talkable, stops the interests and restores pink and blue, the grave
// highlight due; pink or blue while the other is unlit: the dog highlight
// due; the third: the warp highlight due; the sword's return zoom 2; the
// count). An inactive one with a vision, while none shows, shows it 0.4 s
// later ("visionIn", "QOV/trigon/groveVision"). Always on a pedestal node:
// "SmashSparks" and "SmashSpikes". A shown vision goes ("visionOut") at the
// hero's first arrival farther than 60 from it.
//
// Counting: "trigonState" the lit count; at 3 WarpEvents.onActivated and
// onCompleted, "rainbow1" at 0.588 and the warp stage 1.
//
// Sheathing plays the first due highlight, one a sheathing, in the order
// grave ("graveHighlight", the logbook's yellow-trigon thoughts), dog
// ("dogHighlight", Stones.showDogGlow at "onDogGlow"), warp (the rabbit,
// "warpHighlight", at "doWarpActivate" the open warp's spume and
// "warpActive"); each takes her control until it ends.
//
// The warp, by stage: 1 -> 2 a charge on node 31 (the charged glow, shake 6,
// WarpEvents.onSwordCharge, the sword stopped and 3.5 s later opened at once,
// swung and told to give her back); 2 -> 3 the strike ("evilIn", the boom,
// music and ambiance stopped, a shake); 3 -> 4 the sheathing ("warpOut",
// WarpEvents.onWarpOut; at its end the ghoul's saved place forgotten and the
// fade through white into "summittemple5"). A charge elsewhere or before all
// are lit does nothing.
//
// Registers "WarpEvents" (the event object) and "Stones"; asks for "Grave"
// and "AdvSword" before it builds anything. Everything lives for one load.
#pragma once

#include <array>
#include <memory>

#include "engine/Callback.h"

namespace lyrecast {

class GameRegistry;
class LyrecastStone;

// The three pedestal stones by index (pink, gold, blue), and the grove's
// dog highlight.
struct Stones {
    std::array<std::shared_ptr<LyrecastStone>, 3> byIndex;
    zorv::Slot<void()> showDogGlow;
    LyrecastStone& pink() const { return *byIndex[0]; }
    LyrecastStone& gold() const { return *byIndex[1]; }
    LyrecastStone& blue() const { return *byIndex[2]; }
};

// Registers startLyrecastBlocks for "summittowercaves".
void registerTrigonGrove(GameRegistry& registry);

}  // namespace lyrecast
