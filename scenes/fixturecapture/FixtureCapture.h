// fixturecapture: a small explorable scene of our own data standing in for a
// scene with the ghoul's capture. Drawing the sword on the capture node (the
// battle marker on node 4) is her capture with the sword drawn in time: the
// defeat routing remembers the scene and her node and fades to black into the
// bone-soldier battle (RezuzeKiller::fadeToSkeleton). Back from the battle
// (this scene remembered as the capture scene, a node with it) its start
// places her on the remembered node, as the ghoul's haunter does.
#pragma once

namespace lyrecast {

class GameRegistry;

void registerFixtureCapture(GameRegistry& registry);

}  // namespace lyrecast
