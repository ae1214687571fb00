/*
 * Keeps one Text worded in the current language by looking up its key's name in the language
 * controller. attach() puts the component on the Text's object; start() then subscribes to
 * language changes and, if a controller exists, fills in text and font. Later the wording is
 * renewed by onEnable() through refresh(), and by onLanguageChanged(), which renews the font too.
 * Keys are held as enum values and turned into strings by nameOf(), so the enum and the name table
 * must stay in step.
 */
#include "ui/TextLocalization.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/ui/Text.hpp"
#include "ui/LanguageController.hpp"

namespace ludo::ui {

const std::array<std::string_view, TextLocalization::keyCount>& TextLocalization::keyNames() {
    // Entry i must name the Key of value i, because nameOf() and keyNamed() convert by position:
    // Key::app_name has value 2 and reads the third entry. A new key goes at the same place in
    // both lists, with keyCount raised. One name too few still compiles and leaves an empty last
    // entry.
    static constexpr std::array<std::string_view, keyCount> names{
        "all_the_best",
        "already_hav_an_account",
        "app_name",
        "audio",
        "best_game_on_google_play",
        "cancel",
        "change_password",
        "chat",
        "claim_reward",
        "come_back_every_day",
        "continue",
        "create",
        "create_an_account",
        "create_room",
        "daily_bonus",
        "day_1",
        "day_2",
        "day_3",
        "day_4",
        "day_5",
        "day_6",
        "day_7",
        "deposit",
        "do_not_have_an_account",
        "do_not_kill_my_token",
        "do_not_run_away",
        "email",
        "emoji",
        "enter_private_code",
        "enter_room_code",
        "entry",
        "entry_amount",
        "exit_game",
        "faceBook",
        "forget_your_password",
        "four_players",
        "game",
        "game_vs",
        "get",
        "get_it_now",
        "google",
        "hahahaha",
        "hello",
        "hi",
        "hi_buddy_Please_share",
        "i_am_always_ludo_tarne_winner",
        "i_am_going_to_win",
        "i_need_to_go_sorry",
        "i_will_byte_your_token",
        "join",
        "join_room",
        "Language",
        "leave_room",
        "local_multiplayer",
        "login",
        "logout",
        "max_player",
        "min_player",
        "music",
        "name",
        "new_password",
        "next",
        "no",
        "no_i_will_win",
        "not_always_time",
        "nothing",
        "ok",
        "Okay",
        "old_password",
        "online_multiplayer",
        "Online_Multiplayer",
        "or_login_with",
        "password",
        "play",
        "play_past",
        "play_with_friend",
        "player_1",
        "player_2",
        "player_3",
        "player_4",
        "please_wait",
        "privacy_policy",
        "recover_your_password",
        "referral",
        "retype_password",
        "room_code",
        "searching",
        "select_game",
        "select_language",
        "select_players",
        "select_profile_picture",
        "select_your_color",
        "send",
        "setting",
        "signUp",
        "single",
        "start",
        "store",
        "support_email",
        "team_up",
        "thank_you",
        "three_players",
        "today_is_my_day",
        "total_chips",
        "two_players",
        "upto_win",
        "vibrate",
        "View",
        "vs_computer",
        "wallet",
        "watch_video",
        "what_happen",
        "why_you_hit_me",
        "win",
        "win_amount",
        "yes",
        "you_can_not_beat_me",
    };
    return names;
}

std::string_view TextLocalization::nameOf(Key key) {
    const auto i = static_cast<std::size_t>(key);
    // A value outside the table gives an empty name instead of a read past its end.
    return i < keyCount ? keyNames()[i] : std::string_view{};
}

std::optional<TextLocalization::Key> TextLocalization::keyNamed(std::string_view name) {
    const auto& names = keyNames();
    // Compares exactly because case alone separates some keys, such as "online_multiplayer" and
    // "Online_Multiplayer".
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<Key>(i);
    return std::nullopt;
}

TextLocalization::TextLocalization(Key k) : key(k) {}

engine::Text& TextLocalization::attach(engine::Text& text, Key key) {
    engine::GameObject& o = text.gameObject();
    // An object gets one component at most from here: an existing one only has its key replaced,
    // and its wording follows at the next refresh or language change. A new one is handed the Text
    // directly, so findText() has nothing to look for.
    if (auto* existing = o.getComponent<TextLocalization>())
        existing->key = key;
    else
        o.addComponent<TextLocalization>(key).text = &text;
    return text;
}

engine::Text* TextLocalization::attach(engine::GameObject& holder, Key key) {
    auto* text = holder.getComponentInChildren<engine::Text>(true);
    // The component lands on the object of the Text found, which may lie below holder.
    if (text) attach(*text, key);
    return text;
}

void TextLocalization::findText() {
    // Looks only while text is null, so a Text set by attach() or by hand is kept.
    if (!text) text = gameObject().getComponent<engine::Text>();
}

void TextLocalization::start() {
    findText();
    // Subscribes even when there is no controller yet; a later language change then supplies the
    // first text and font.
    change_ = LanguageController::OnLanguageChanger.add(
        [this](LanguageController& controller) { onLanguageChanged(controller); });
    started_ = true;
    if (auto* controller = LanguageController::instance) {
        refresh();
        applyFont(*controller);
    }
}

void TextLocalization::onEnable() {
    // The first showing is handled by start(), which runs after it.
    if (started_) refresh();
}

void TextLocalization::refresh() {
    findText();
    if (text && LanguageController::instance)
        text->text = LanguageController::instance->getString(nameOf(key));
}

// Picks this text's own font first, then the controller's for the language. With its own HindiFont
// empty and the language "Hindi", the controller's HindiFont is used. For another language, or
// when both are empty, the Text keeps the font it has.
void TextLocalization::applyFont(const LanguageController& controller) {
    if (!text) return;
    const std::string& language = controller.getLanguageName();
    std::string font;
    if (language == "English")
        font = EnglishFont.empty() ? controller.EnglishFont : EnglishFont;
    else if (language == "Hindi")
        font = HindiFont.empty() ? controller.HindiFont : HindiFont;
    if (!font.empty()) text->font = std::move(font);
}

void TextLocalization::onLanguageChanged(LanguageController& controller) {
    findText();
    applyFont(controller);
    // Asks the controller that raised the event, where refresh() goes through
    // LanguageController::instance.
    if (text) text->text = controller.getString(nameOf(key));
}

} // namespace ludo::ui
