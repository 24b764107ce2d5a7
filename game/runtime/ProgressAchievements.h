// The game's own progress achievements: 31 milestones whose percentages add
// up to 100; the title screen shows the sum of the unlocked ones as the
// completion percentage. Platform achievements ("ACHIEVEMENT_..." ids) are
// separate: the parts that earn them unlock them through the engine's
// Platform, and unlocking a progress id tells the platform nothing.
//
// Save entries (common branch):
//   achievements     the list of unlocked progress ids, each at most once,
//                    made empty on first use;
//   titlePercentage  the percentage the title screen last showed (0 when
//                    missing; stored as 0 the first time it is read).
// Entries of the wrong kind are a DataError naming them; the save is left as
// it was.
//
// The scene-bound ids are a prefix and the current scene's name
// ("GOT_GOURD_", "GOT_KEY_", "USED_KEY_"), so an id formed in a scene outside
// the table is refused: "NO SUCH ACHIEVEMENT:" and the id go to the log.
// Log lines print their parts separated by a tab.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace lyrecast {

class Runtime;

struct ProgressAchievement {
    const char* id;
    int percent;
};

// The table of the 31 progress ids in their order.
std::span<const ProgressAchievement> progressAchievementTable();
// The percentage of a progress id; nothing (-1) for an id outside the table.
int progressPercent(const std::string& id);

class ProgressAchievements {
public:
    // The scene's object (the game's `achievement`), made on the first request.
    static std::shared_ptr<ProgressAchievements> of(Runtime& runtime);

    explicit ProgressAchievements(Runtime& runtime);

    // A known id: logs "Achievement Unlocked:" and the id, and appends it to
    // the saved list unless it is there. An unknown id: logs
    // "NO SUCH ACHIEVEMENT:" and the id, and changes nothing. Returns whether
    // the id was newly unlocked.
    bool unlock(const std::string& id);
    bool isUnlocked(const std::string& id) const;
    // The unlocked ids in the order they were unlocked.
    std::vector<std::string> unlocked() const;
    // The sum of the percentages of the unlocked ids (unknown ids count 0,
    // an id listed twice by an older save counts once).
    int getPercentage() const;
    int getLastSeenPercentage();
    void setLastSeenPercentage(int percentage);
    // Empties the unlocked list.
    void reset();

private:
    std::vector<std::string> list() const;

    Runtime& runtime_;
};

}  // namespace lyrecast
