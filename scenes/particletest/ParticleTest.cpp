/*
 * Binds a fixed list of emitter descriptions to numbered button entities. Pressing a button turns
 * its description into an argument list, with the origin in front, and adds the new emitter to a
 * shared list. A release on "screen" stops the emitters in that list and empties it, so several
 * presses may pile up before one release.
 */
#include "scenes/particletest/ParticleTest.h"

#include <memory>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

using zorv::Colour;
using zorv::Vector3;

const std::vector<ParticleTestButton>& particleTestButtons() {
    static const std::vector<ParticleTestButton> buttons = {
        {"UnderwaterTouch", {}, false},
        {"TrianglesDown", {}, false},
        {"WaterTouch", {0.8}, true},
        {"Sprite", {std::string("Rezuze"), std::string("gotochargeT")}, false},
        {"Pebbles", {Vector3(60, 0, 0)}, false},
        {"CabinSmoke", {2.0}, false},
        {"Omni", {25.0, Colour(0, 0, 0, 255)}, false},
        {"triangleDotCircle", {10.0, Colour(255, 255, 255, 255)}, false},
        {"TriangleFlare", {}, true},
        {"LyrecastGather", {}, false},
    };
    return buttons;
}

namespace {

// The emitters started by the buttons until the next release on the screen.
struct Started {
    std::vector<EmitterPtr> emitters;
};

void start(Runtime& rt) {
    zorv::Scene& scene = rt.scene();
    zorv::Engine* engine = &rt.engine();
    zorv::EventLog* log = &rt.log();
    scene.getAs<zorv::Camera>("MainCamera").setCurrentCamera();
    ParticleEmitters* host = &sceneEmitters(rt);
    // The handlers below hold a raw pointer to this list, so rt.keep has to own it after start
    // returns.
    auto started = rt.keep(std::make_shared<Started>());
    Started* list = started.get();

    int number = 1;
    for (const ParticleTestButton& b : particleTestButtons()) {
        // The next number whose entity exists; the number is used up only then.
        const std::string entity = "Particle" + std::to_string(number);
        zorv::Entity* button = scene.find(entity);
        // A missing button leaves the number as it is, so names must run on from 1 without a gap:
        // with no "Particle4", "Sprite" and the entries after it look for that same name and get
        // no button.
        if (!button) continue;
        ++number;
        // Points into the static vector of particleTestButtons(), which is not changed after it is
        // built, so the address outlives the loop.
        const ParticleTestButton* spec = &b;
        const bool known = ParticleEmitters::known(b.emitter);
        log->write("log", "particletest: " + entity + " starts " + b.emitter + (known ? "" : " (no such emitter)"));
        button->onClick = [spec, known, host, list, log, engine] {
            log->write("log", "particle: " + spec->emitter);
            if (!known) {
                log->write("error", "particletest: the emitter library has no emitter named '" + spec->emitter + "'");
                return;
            }
            std::vector<EmitterArg> args;
            if (spec->followsFinger)
                args.emplace_back(std::monostate{});
            else
                args.emplace_back(engine->input().getCursorInWorldSpace(0));
            // The listed arguments follow the origin: "WaterTouch" gives an empty value and 0.8,
            // "Pebbles" the cursor position and (60, 0, 0).
            args.insert(args.end(), spec->args.begin(), spec->args.end());
            list->emitters.push_back(host->setup(spec->emitter, std::move(args)));
            log->write("log", "particle emitter " + spec->emitter + " started");
        };
    }

    scene.get("screen").onClickUp = [list, log] {
        for (const EmitterPtr& e : list->emitters) e->stop();
        if (!list->emitters.empty())
            log->write("log", "particletest: stopped " + std::to_string(list->emitters.size()) + " emitters");
        list->emitters.clear();
    };
}

}  // namespace

void registerParticleTest(GameRegistry& registry) { registry.addScene("particletest", start); }

}  // namespace lyrecast
