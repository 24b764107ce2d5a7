// The epilogue scene "endscene5": Dedaruva fishes the hero out of the water.
// The shared epilogue build (scenes/shared/Epilogue.h) with his cast:
//   - Dedaruva (TravellerDedaruva, no hero or camera) tinted (175, 155, 155, 0),
//     without his backpack, snapped to node 4; his travelling entity
//     "DedAruva_fella" hidden while the posed figure "dedaruva" stands in;
//   - "cinemaThread" point "startWalkers": "body" walks to node 0,
//     "bodyshield" to node 7, and 4 s later "logThread" plays Surprise;
//   - "logThread" point "startDedaruva": he walks to node 0 (his TravelState
//     with that node alone); 0.1 s later his travelling entity shows and the
//     figure hides, and the thread "barkDog" plays Bark;
//   - his arrival at node 0: the figure shows again, the travelling entity
//     hides, and "logThread" plays FishOutRezuze at song time 141 (at once when
//     that time has passed): never before his arrival, never before 141.
#pragma once

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kEndScene5 = "endscene5";
inline constexpr double kFishOutSongTime = 141;
inline constexpr double kSurpriseDelay = 4;
inline constexpr double kDedaruvaShowDelay = 0.1;

void registerEndScene5(GameRegistry& registry);

}  // namespace lyrecast
