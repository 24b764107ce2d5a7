// The first two upslope woods as the game plays them, their starters called
// by a quest of the test's own ("WoodsVisit": `visit` runs at every scene
// start of the test, with the manager). Helpers for the hero's arrivals, the
// threads, the node graph and the log.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/NodeGraph.h"
#include "engine/Persistence.h"
#include "game/SceneRig.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/QuestManager.h"

namespace woodsrig {

using Callbacks = std::shared_ptr<lyrecast::StarterCallbacks>;

struct Woods : scenerig::SceneRig {
    std::function<void(lyrecast::QuestManager&)> visit;
    lyrecast::QuestManager* manager = nullptr;
    std::vector<std::string> raised;  // the callbacks raised, by slot name

    void SetUp() override {
        SceneRig::SetUp();
        registry.addQuest("WoodsVisit", lyrecast::Quest([this](const std::string&, lyrecast::SetupSlots& s,
                                                               lyrecast::QuestManager& m) {
                              manager = &m;
                              if (visit) s["woods"] = zorv::Fn<void()>([this, &m] { visit(m); });
                          }));
        zorv::Value list = zorv::Value::table();
        for (const char* q : {"Base", "WoodsVisit"}) list.asTable().push(zorv::Value(q));
        engine->persistence().common().set(lyrecast::kQuestListKey, list);
    }

    template <class R = void, class... A>
    R call(const std::string& starter, A&&... args) {
        return manager->runtime().callStarter<R>(starter, *manager, std::forward<A>(args)...);
    }
    // Calls a starter with callbacks and records every slot it raises.
    Callbacks callRecorded(const std::string& starter, std::initializer_list<const char*> slots, auto&&... args) {
        Callbacks cb = call<Callbacks>(starter, std::forward<decltype(args)>(args)...);
        for (const char* slot : slots)
            cb->set(slot, lyrecast::CallbackRoutine([this, slot](const lyrecast::CallbackArgs&) { raised.push_back(slot); }));
        return cb;
    }
    int raisedCount(const std::string& slot) const {
        return static_cast<int>(std::count(raised.begin(), raised.end(), slot));
    }

    lyrecast::TravellerRezuze& hero() { return *manager->getRezuze(); }
    lyrecast::TravelCamera& camera() { return *manager->getCamera(); }
    zorv::Vector3 node(int id) { return scene().splineMap().getPosition(id); }
    int lockGroup(int id) { return scene().splineMap().lockGroup(id); }
    void arrive(int n) { lyrecast::safeCall(hero().onNode, n, hero().currentNode); }
    std::vector<std::string> playing(const char* thread) {
        zorv::CutsceneThread* t = scene().cutscenes().thread(thread);
        return t ? t->playing() : std::vector<std::string>{};
    }
    int sounds(const std::string& path) { return static_cast<int>(logTexts("sound", "play " + path).size()); }
};

}  // namespace woodsrig
