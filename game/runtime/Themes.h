// Themes: which scene entities exist, and how they look, under a theme
// ("day", "pinkdawn", "gloom", "darkmoon", "brightmoon").
//
// An entity's data table may hold "Theme" in one of three forms:
//   a text                 the one theme under which the entity exists;
//   a record               {"Name": theme, "Colour": colour (optional),
//                           "SpriteState": animation (optional)};
//   a list of alternatives each a text or a record as above.
// applyTheme keeps, deletes or tints every entity that has theme data:
//   a text: deleted unless it is the theme's name;
//   a record: deleted unless its Name is the theme's name; otherwise tinted
//     with Colour ([r, g, b(, a)] or {r=, g=, b=, a=}) and set to the
//     animation SpriteState, each when present;
//   a list: the first alternative naming the theme is chosen (a text keeps the
//     entity as it is, a record is applied as above); none: deleted.
// Entities without theme data are never touched. Theme data of any other shape
// is a zorv::GameError naming the scene, the entity and the fault; it is found
// before any entity is changed.
#pragma once

#include <string>

namespace zorv {
class Scene;
}

namespace lyrecast {

void applyTheme(zorv::Scene& scene, const std::string& theme);

}  // namespace lyrecast
