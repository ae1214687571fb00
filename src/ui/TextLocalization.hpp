// TextLocalization: makes one Text show the text of its key in the current language, and follow
// every change of language at once.
//
// It sits on the object of the Text it controls. When first started it takes the controller's text
// for its key (and the language's font); each later time it becomes visible it takes the text again;
// on a change of language it takes the font, then the text. Without a controller it leaves the text
// as built.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"

namespace ludo::engine {
class GameObject;
class Text;
} // namespace ludo::engine

namespace ludo::ui {

class LanguageController;

class TextLocalization : public engine::Component {
public:
    /// The keys of the language file, in its order. `continue` is a keyword, so its value carries a
    /// trailing underscore; its name is "continue".
    enum class Key {
        all_the_best,
        already_hav_an_account,
        app_name,
        audio,
        best_game_on_google_play,
        cancel,
        change_password,
        chat,
        claim_reward,
        come_back_every_day,
        continue_,
        create,
        create_an_account,
        create_room,
        daily_bonus,
        day_1,
        day_2,
        day_3,
        day_4,
        day_5,
        day_6,
        day_7,
        deposit,
        do_not_have_an_account,
        do_not_kill_my_token,
        do_not_run_away,
        email,
        emoji,
        enter_private_code,
        enter_room_code,
        entry,
        entry_amount,
        exit_game,
        faceBook,
        forget_your_password,
        four_players,
        game,
        game_vs,
        get,
        get_it_now,
        google,
        hahahaha,
        hello,
        hi,
        hi_buddy_Please_share,
        i_am_always_ludo_tarne_winner,
        i_am_going_to_win,
        i_need_to_go_sorry,
        i_will_byte_your_token,
        join,
        join_room,
        Language,
        leave_room,
        local_multiplayer,
        login,
        logout,
        max_player,
        min_player,
        music,
        name,
        new_password,
        next,
        no,
        no_i_will_win,
        not_always_time,
        nothing,
        ok,
        Okay,
        old_password,
        online_multiplayer,
        Online_Multiplayer,
        or_login_with,
        password,
        play,
        play_past,
        play_with_friend,
        player_1,
        player_2,
        player_3,
        player_4,
        please_wait,
        privacy_policy,
        recover_your_password,
        referral,
        retype_password,
        room_code,
        searching,
        select_game,
        select_language,
        select_players,
        select_profile_picture,
        select_your_color,
        send,
        setting,
        signUp,
        single,
        start,
        store,
        support_email,
        team_up,
        thank_you,
        three_players,
        today_is_my_day,
        total_chips,
        two_players,
        upto_win,
        vibrate,
        View,
        vs_computer,
        wallet,
        watch_video,
        what_happen,
        why_you_hit_me,
        win,
        win_amount,
        yes,
        you_can_not_beat_me,
    };
    static constexpr std::size_t keyCount = 117;
    /// The lookup name of every key, in the order of Key.
    static const std::array<std::string_view, keyCount>& keyNames();
    static std::string_view nameOf(Key key);
    /// The key named `name` (matched exactly, case included), or none.
    static std::optional<Key> keyNamed(std::string_view name);

    explicit TextLocalization(Key key = Key::ok);

    Key key;
    /// The text it controls: the Text on its own object, found when it first starts.
    engine::Text* text = nullptr;
    /// Fonts for this text alone; they take precedence over the controller's. Empty for none.
    std::string EnglishFont;
    std::string HindiFont;

    /// Puts a TextLocalization for `key` on the object of `text` (replacing the key of one already
    /// there) and returns the Text, so a builder can wrap the call that made it.
    static engine::Text& attach(engine::Text& text, Key key);
    /// The same for the first Text on `holder` or under it (a button's label); null when none.
    static engine::Text* attach(engine::GameObject& holder, Key key);

    /// Sets the text from the controller, when there is one.
    void refresh();

protected:
    void start() override;
    void onEnable() override;

private:
    void findText();
    void applyFont(const LanguageController& controller);
    void onLanguageChanged(LanguageController& controller);

    engine::Subscription change_;
    bool started_ = false;
};

} // namespace ludo::ui
