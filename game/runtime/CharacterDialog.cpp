/*
 * Turns engine dialog pages into records. Both reading methods build a page id from the stored id
 * and count, and a page that is absent comes back as nothing. startDialog has to run first, since
 * nextDialog on a fresh reader asks for page "__1".
 */
#include "game/runtime/CharacterDialog.h"

#include <utility>

namespace lyrecast {

namespace {

std::pair<std::string, std::string> splitSprite(const zorv::SpriteRef& ref) {
    const std::string text = ref.text();
    const auto slash = text.find('/');
    if (slash == std::string::npos) return {text, ""};
    return {text.substr(0, slash), text.substr(slash + 1)};
}

}  // namespace

std::optional<DialogPageRecord> dialogEntryProcess(const std::optional<zorv::DialogPage>& page) {
    if (!page) return std::nullopt;
    DialogPageRecord r;
    r.user = page->speaker;
    std::tie(r.iconSprite, r.iconAnimation) = splitSprite(page->icon);
    std::tie(r.portraitSprite, r.portraitAnimation) = splitSprite(page->portrait);
    r.text = page->text;
    r.imageCode = page->imageCode;
    r.id = page->id;
    return r;
}

std::optional<DialogPageRecord> CharacterDialog::startDialog(const std::string& id) {
    id_ = id;
    idNum_ = 0;
    return dialogEntryProcess(strings_.dialogPage(id));
}

// The count rises even when the page is absent, so repeated calls move past a gap.
std::optional<DialogPageRecord> CharacterDialog::nextDialog() {
    ++idNum_;
    return dialogEntryProcess(strings_.dialogPage(id_ + "__" + std::to_string(idNum_)));
}

}  // namespace lyrecast
