// The narrator's stages as the game plays them: a quest list saved before the
// stage loads, taps on the narrator, the story's pages turned by its More
// button, and readers of what the stage shows. The credits' tests use it too.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "TestPaths.h"
#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Input.h"
#include "engine/Persistence.h"
#include "engine/Platform.h"
#include "engine/TempDir.h"
#include "engine/Value.h"
#include "game/SceneRig.h"

namespace stagerig {

struct StageRig : scenerig::SceneRig {
    std::unique_ptr<testutil::TempDir> dir;

    // A fresh launch (every case of a table its own).
    void relaunch() {
        zorv::EngineOptions o;
        o.dataDir = LYRECAST_DATA_DIR;
        o.fps = kFps;
        engine = std::make_unique<zorv::Engine>(o);
        engine->setScriptFactory(lyrecast::makeScriptFactory(registry));
    }
    // The saved quest list (and the quests' records) the stage will read.
    void quests(const std::vector<const char*>& names, zorv::Value data = zorv::Value::table()) {
        zorv::Value list = zorv::Value::table();
        for (const char* n : names) list.asTable().push(zorv::Value(std::string(n)));
        engine->persistence().common().set("Quest_quests", list);
        engine->persistence().common().set("Quest_Data", data);
    }
    void load(const std::string& scene) {
        engine->loadScene(scene);
        frames(1);
    }

    // A data folder of the test's own: the game's, with one of its JSON files
    // (a path under the data folder) changed by edit.
    void ownData(const std::string& file, const std::function<void(nlohmann::json&)>& edit) {
        dir = std::make_unique<testutil::TempDir>();
        const std::filesystem::path to = dir->path();
        for (const char* part : {"scenes", "packages", "music", "text", "platforms.json"})
            std::filesystem::copy(std::string(LYRECAST_DATA_DIR) + "/" + part, to / part,
                                  std::filesystem::copy_options::recursive);
        nlohmann::json data = nlohmann::json::parse(std::ifstream(to / file));
        edit(data);
        std::ofstream(to / file) << data.dump();
        zorv::EngineOptions options;
        options.dataDir = to.string();
        options.fps = kFps;
        engine = std::make_unique<zorv::Engine>(options);
        engine->setScriptFactory(lyrecast::makeScriptFactory(registry));
    }
    // The dialog cut to its first pages (a shorter story than the scene's steps).
    void shortenDialog(const std::string& dialog, std::size_t pages) {
        ownData("text/en.json", [&](nlohmann::json& texts) {
            texts["dialogs"][dialog].get_ref<nlohmann::json::array_t&>().resize(pages);
        });
    }

    zorv::Entity& entity(const std::string& name) { return scene().get(name); }
    zorv::CutsceneThread& thread(const std::string& name) { return *scene().cutscenes().thread(name); }
    bool plays(const std::string& threadName, const std::string& action) {
        zorv::CutsceneThread* t = scene().cutscenes().thread(threadName);
        if (!t) return false;
        for (const auto& a : t->playing())
            if (a == action) return true;
        return false;
    }

    // A tap on an entity wherever it is (screen-space or in the world).
    zorv::Vector3 screenOf(const std::string& name) {
        zorv::Entity& e = entity(name);
        if (!e.isScreenSpace()) return engine->input().worldToScreen(e.worldPosition());
        const zorv::Vector3 p = e.worldPosition();
        const zorv::Platform& pf = engine->platform();
        return {p.x + pf.screenWidth() / 2.0, pf.screenHeight() / 2.0 - p.y, 0};
    }
    void tapOn(const std::string& name) {
        const zorv::Vector3 at = screenOf(name);
        engine->input().press(0, at);
        frames(1);
        engine->input().release(0, at);
        frames(1);
    }
    // One tap, then another 0.1 s later: a double tap's two click-ups.
    void doubleTapOn(const std::string& name) {
        tapOn(name);
        frames(1);
        tapOn(name);
    }
    // Two single taps on the narrator, far enough apart not to make a double tap.
    void tapNarratorTwice() {
        tapOn("Archetype");
        run(0.6);
        tapOn("Archetype");
    }

    // Turns the page with the More button once it shows (false: it never did within 5 s).
    bool more() {
        for (int i = 0; i < 5 * kFps; ++i) {
            zorv::Entity* button = scene().find("ST_more");
            if (!button || engine->log().contains("log", "storystop")) return false;
            if (button->getAlpha() == 1) {
                tapOn("ST_more");
                return true;
            }
            frames(1);
        }
        return false;
    }
    // A switch from the stage to the scene was asked for and applied.
    bool switched(const std::string& from, const std::string& to) {
        return !logTexts("scene", "switch " + from + " -> " + to).empty();
    }
    // Pages shown so far (each page's text goes to the log).
    int storyStarts() { return static_cast<int>(logTexts("log", "Starting story: ").size()); }
    int played(const std::string& event) { return static_cast<int>(logTexts("sound", "play " + event).size()); }
    bool playingNow(const std::string& event) {
        const auto plays = logTexts("sound", "play " + event + " #");
        if (plays.empty()) return false;
        const int handle = std::stoi(plays.back().substr(plays.back().rfind('#') + 1));
        return engine->audio().isPlaying(handle);
    }
    double param() { return engine->audio().getParameter("theCloudState"); }
};

}  // namespace stagerig
