/*
 * Places each row's mover, turns named scene positions into its limits and hands it the scenery to
 * carry; only the x of those positions is used.
 */
#include "scenes/shared/WorldMovers.h"

#include "engine/MoverGadgets.h"
#include "engine/Scene.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

void setupWorldMovers(Runtime& rt, const std::vector<WorldMoverRow>& rows, bool constrained) {
    zorv::Scene& scene = rt.scene();
    for (const WorldMoverRow& row : rows) {
        zorv::WorldMover& m = scene.getAs<zorv::WorldMover>(row.mover);
        m.placeAt(row.placeAt);
        m.setConstraints(scene.position(row.minX).x, scene.position(row.maxX).x);
        m.setScaleConstraints(scene.position(row.scaleFrom).x, scene.position(row.scaleTo).x);
        for (const auto& [name, factor] : row.carried) m.carry(name, factor);
        // One flag serves every row; the limits are given even when it is false.
        m.useConstraints(constrained);
    }
}

}  // namespace lyrecast
