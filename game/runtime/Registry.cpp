/*
 * Implements the lookups and registrations of the name-keyed maps that need no template. Lookups
 * returning a pointer give nullptr for an unknown name, while those returning a reference throw. A
 * scene's entry can exist through its starters alone, so added_ separately records which scenes
 * were given a start.
 */
#include "game/runtime/Registry.h"

namespace lyrecast {

const PackageDef* GameRegistry::package(const std::string& name) const {
    auto it = packages_.find(name);
    return it == packages_.end() ? nullptr : &it->second;
}

const AnyRoutine& GameRegistry::constructor(const std::string& package, const std::string& constructor) const {
    // An unknown package and an unknown constructor end in the same error, which names the
    // constructor only.
    const PackageDef* p = this->package(package);
    if (p) {
        auto it = p->constructors.find(constructor);
        if (it != p->constructors.end()) return it->second;
    }
    throw zorv::MissingRoutineError(constructor);
}

SceneDef& GameRegistry::addScene(const std::string& name, SceneStart start) {
    // Starters may come first (they make the entry); a second addScene would
    // replace the scene's start, so it is refused.
    if (added_.count(name)) throw zorv::GameError("scene \"" + name + "\" is registered twice");
    return replaceScene(name, std::move(start));
}

SceneDef& GameRegistry::replaceScene(const std::string& name, SceneStart start) {
    added_.insert(name);
    // Finds or creates the entry and sets only its start, so starters already registered survive.
    SceneDef& s = scenes_[name];
    s.start = std::move(start);
    return s;
}

const SceneDef* GameRegistry::scene(const std::string& name) const {
    auto it = scenes_.find(name);
    return it == scenes_.end() ? nullptr : &it->second;
}

bool GameRegistry::hasStarter(const std::string& scene, const std::string& starter) const {
    const SceneDef* s = this->scene(scene);
    return s && s->starters.count(starter) != 0;
}

const AnyRoutine& GameRegistry::starter(const std::string& scene, const std::string& starter) const {
    const SceneDef* s = this->scene(scene);
    if (s) {
        auto it = s->starters.find(starter);
        if (it != s->starters.end()) return it->second;
    }
    throw zorv::MissingRoutineError(starter);
}

// Unlike addScene, a repeated name silently replaces the earlier quest.
void GameRegistry::addQuest(const std::string& name, Quest quest) { quests_[name] = std::move(quest); }

const Quest& GameRegistry::quest(const std::string& name) const {
    auto it = quests_.find(name);
    // A quest registered with an empty routine also throws, although hasQuest() says true for it.
    if (it == quests_.end() || !it->second) throw zorv::MissingRoutineError(name);
    return it->second;
}

std::vector<std::string> GameRegistry::questNames() const {
    std::vector<std::string> out;
    // The map iterates in key order, which gives the sorted result.
    for (const auto& [name, q] : quests_) out.push_back(name);
    return out;
}

std::vector<std::string> GameRegistry::emitterNames() const {
    std::vector<std::string> out;
    for (const auto& [name, e] : emitters_) out.push_back(name);
    return out;
}

}  // namespace lyrecast
