/*
 * Answers small questions about scenes, languages, directions and screen coordinates. The
 * functions keep no state: results come from the arguments and the two constant scene lists. The
 * exception in shape is ScreenInfo, a snapshot taken from the platform by of() and then passed to
 * the two converters, so it does not follow later changes of the screen.
 */
#include "game/runtime/SceneHelpers.h"

#include <array>
#include <string_view>

#include "engine/Input.h"
#include "engine/Platform.h"

namespace lyrecast {

namespace {

// The array size is part of the type, so change it with the list: too many names do not compile,
// and too few leave empty entries that would match an empty scene name.
constexpr std::array<std::string_view, 15> kSideB = {
    "mountaintop",       "mountainside",        "mountainlakeshore",          "secret1_footofmountain",
    "secret2_stoneshelter", "secret3_hollowtree", "lakeshorebunnystraightaway", "lakeshorelake",
    "brisklywalking",    "waterfalls",          "hugetree",                   "summittemple7",
    "homecoming",        "summittemple3",       "summittemple6"};

constexpr std::array<std::string_view, 5> kSafeRooms = {"cabin", "estate", "mountainmeadow", "summittemple2",
                                                        "summittowercaves"};

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& list, const std::string& name) {
    // The comparison is exact, including upper and lower case.
    for (std::string_view s : list)
        if (s == name) return true;
    return false;
}

}  // namespace

bool isJapanese(const std::string& language) {
    return language == "Japanese" || language == "japanese" || language == "ja";
}

bool isSideB(const std::string& scene) { return listed(kSideB, scene); }
bool isSafeRoom(const std::string& scene) { return listed(kSafeRooms, scene); }

std::string vectorToStrDirection(const zorv::Vector3& v) {
    const zorv::Vector3 n = v.normalised();
    if (n.x == 0 && n.y == 0) return "S";  // no heading: angle 0
    double angle = n.degrees();
    // Brings a negative heading into the range the sectors use: -90 becomes 270, which gives "E".
    if (angle < 0) angle += 360;
    if (angle < 22.5) return "S";
    if (angle < 67.5) return "SW";
    if (angle < 112.5) return "W";
    if (angle < 157.5) return "NW";
    if (angle < 202.5) return "N";
    if (angle < 247.5) return "NE";
    if (angle < 292.5) return "E";
    if (angle < 337.5) return "SE";
    // The south sector wraps around 0, so headings from 337.5 up, such as 350, end here, while
    // those below 22.5 returned at the first test.
    return "S";
}

std::string getLocalizedDigitString(long long number, const std::string& language) {
    if (!isJapanese(language)) return std::to_string(number);
    // The composition below can only write a tens digit of 1, hence the limit of 19.
    if (number < 0 || number > 19) return "";
    // Full-width digits are U+FF10 to U+FF19: EF BC 90 to EF BC 99 in UTF-8.
    auto fullWidth = [](int digit) {
        return std::string{static_cast<char>(0xEF), static_cast<char>(0xBC), static_cast<char>(0x90 + digit)};
    };
    const int n = static_cast<int>(number);
    // For 13 this joins the full-width 1 and 3; the last byte of the 3 is 0x90 + 3 = 0x93.
    return n < 10 ? fullWidth(n) : fullWidth(1) + fullWidth(n - 10);
}

std::string removeHashTag(const std::string& text) {
    const auto hash = text.find('#');
    return hash == std::string::npos ? text : text.substr(0, hash);
}

zorv::Vector3 getCursorPosition(const zorv::InputDriver& input, bool worldSpace) {
    const zorv::Vector3 screen = input.getControllerPosition(0);
    return worldSpace ? input.screenToWorld(screen) : screen;
}

ScreenInfo ScreenInfo::of(const zorv::Platform& platform) {
    ScreenInfo s;
    s.screenWidth = platform.screenWidth();
    s.screenHeight = platform.screenHeight();
    s.widthAdjust = platform.widthAdjust();
    s.platformName = platform.platformName();
    s.uiLeft = s.screenWidth;
    s.uiTop = 0;
    s.uiWidth = s.screenWidth;
    s.uiHeight = s.screenHeight;
    return s;
}

// On a screen 1024 wide, x = 100 gives 924.
double convertX_fromTLtoTR(const ScreenInfo& screen, double x) { return screen.uiLeft - x; }
double convertY_fromTLtoTR(const ScreenInfo& screen, double y) { return screen.uiTop + y; }

}  // namespace lyrecast
