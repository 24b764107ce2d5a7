// A scene of the moon-phase world as the game plays it, its starters called
// by a quest of the test's own ("MoonVisit", after the base quest): the moon
// segment set before the load, song mode unlocked, the log read by channel.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Persistence.h"
#include "game/SceneRig.h"
#include "game/hero/LyrecastBubble.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/hero/TravellerRezuze_Lyrecast.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/LyrecastMode.h"
#include "game/runtime/QuestManager.h"
#include "game/story/LogbookDatabase.h"

namespace moonrig {

struct MoonSceneRig : scenerig::SceneRig {
    std::function<void(lyrecast::QuestManager&)> visit;
    lyrecast::QuestManager* manager = nullptr;

    void SetUp() override {
        SceneRig::SetUp();
        registry.addQuest("MoonVisit", lyrecast::Quest([this](const std::string&, lyrecast::SetupSlots& s,
                                                             lyrecast::QuestManager& m) {
                              manager = &m;
                              if (visit) s["visit"] = zorv::Fn<void()>([this, &m] { visit(m); });
                          }));
        zorv::Value list = zorv::Value::table();
        for (const char* q : {"Base", "MoonVisit"}) list.asTable().push(zorv::Value(q));
        engine->persistence().common().set(lyrecast::kQuestListKey, list);
        engine->persistence().common().set(lyrecast::LyrecastMode::kUnlockedKey, true);
    }
    // The scene under the moon, its visit calling the starters named.
    void load(const std::string& scene, int moon, std::vector<std::string> starters) {
        visit = [starters](lyrecast::QuestManager& m) {
            for (const auto& s : starters) m.runtime().callStarter<void>(s, m);
        };
        engine->setMoonSegment(moon);
        engine->loadScene(scene);
        run(0.5);
    }
    lyrecast::TravellerRezuze& hero() { return *manager->getRezuze(); }
    void arrive(int n) { lyrecast::safeCall(hero().onNode, n, hero().currentNode); }
    // Song mode entered and left as the player does it, through the hero (her
    // camera goes into song mode and back), without waiting for the bubble.
    void sing(bool on = true) {
        lyrecast::TravellerRezuze_Lyrecast& song =
            *lyrecast::TravellerRezuze_Lyrecast::of(rt(), hero(), manager->getCamera(true));
        if (!on) {
            song.stopLyrecastMode();
            return;
        }
        lyrecast::safeCall(hero().onClick);
        lyrecast::safeCall(song.bubble().onStartLyrecast);
    }
    // How often the book holds the entry.
    int entries(const char* book, const char* id) {
        const zorv::Value list = lyrecast::getLogbook(*engine).get(book).get("entries");
        int n = 0;
        for (std::size_t i = 1; list.isTable() && i <= list.asTable().size(); ++i)
            n += list.get(i) == zorv::Value(id) ? 1 : 0;
        return n;
    }
    std::size_t mark_ = 0;
    void mark() { mark_ = engine->log().lines().size(); }
    // The music lines since the mark.
    std::vector<std::string> musicSince() {
        std::vector<std::string> out;
        const auto& lines = engine->log().lines();
        for (std::size_t i = mark_; i < lines.size(); ++i)
            if (lines[i].channel == "music") out.push_back(lines[i].text);
        return out;
    }
    // The sound events played since the mark, their paths only.
    std::vector<std::string> played(const std::string& prefix) {
        std::vector<std::string> out;
        const auto& lines = engine->log().lines();
        for (std::size_t i = mark_; i < lines.size(); ++i) {
            const std::string& t = lines[i].text;
            if (lines[i].channel != "sound" || t.rfind("play " + prefix, 0) != 0) continue;
            out.push_back(t.substr(5, t.find(' ', 5) - 5));
        }
        return out;
    }
};

}  // namespace moonrig
