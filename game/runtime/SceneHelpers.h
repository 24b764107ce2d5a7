// Small helpers used around scenes: the fixed scene lists, compass directions
// of vectors, digits for the current language, hash-tag stripping, the first
// finger's position, and the screen globals with the UI-frame converters.
#pragma once

#include <string>

#include "engine/Math.h"

namespace zorv {
class InputDriver;
class Platform;
}  // namespace zorv

namespace lyrecast {

// True for the fifteen moon-phase scenes.
bool isSideB(const std::string& scene);
// True for the five rooms where the hero is safe.
bool isSafeRoom(const std::string& scene);

// "N", "NE", "E", "SE", "S", "SW", "W" or "NW": the heading of the vector
// (zorv::Vector3::degrees: 0 south, 90 west, 180 north, 270 east) in sectors of
// 45 degrees centred on the directions, each sector's lower bound included.
// A zero vector has heading 0 and gives "S".
std::string vectorToStrDirection(const zorv::Vector3& v);

// True for the language Japanese: "Japanese", or the data's language name
// "ja" / "japanese".
bool isJapanese(const std::string& language);

// The number written for the language: in Japanese (isJapanese) 0 to 19 in full-width digits and any other
// number an empty text; in every other language its decimal digits.
std::string getLocalizedDigitString(long long number, const std::string& language);

// The text before its first '#'; the whole text when it holds none.
std::string removeHashTag(const std::string& text);

// The first finger's position as a new vector: in screen coordinates, or in
// world space when worldSpace is true.
zorv::Vector3 getCursorPosition(const zorv::InputDriver& input, bool worldSpace);

// The screen globals of a scene, read once when the scene loads: the graphics
// driver's screen size, the width adjustment and the platform's name, and the
// UI frame. Our graphics driver offers no UI-frame queries, so the frame is the
// screen: its left edge reads as the screen width (so convertX gives the
// screen width minus x) and its top edge as 0 (convertY leaves y as it is).
struct ScreenInfo {
    int screenWidth = 0;
    int screenHeight = 0;
    int widthAdjust = 0;
    std::string platformName;
    double uiLeft = 0;
    double uiTop = 0;
    double uiWidth = 0;
    double uiHeight = 0;

    static ScreenInfo of(const zorv::Platform& platform);
};

// x measured from the top left into the interface frame: the UI frame's left edge minus x.
double convertX_fromTLtoTR(const ScreenInfo& screen, double x);
// y measured from the top left into the interface frame: the UI frame's top edge plus y.
double convertY_fromTLtoTR(const ScreenInfo& screen, double y);

}  // namespace lyrecast
