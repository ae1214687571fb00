// LeaderBoardView: the leaderboard pop-up: the operator's standings of the running period and of
// the last one, fetched over HTTP each time it opens; the two tabs switch between the lists of the
// last answer without asking again. An answer that cannot be read leaves the rows as they were.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Event.hpp"
#include "engine/core/Tracked.hpp"
#include "model/Model.hpp"

namespace ludo::engine {
class Button;
class GameObject;
} // namespace ludo::engine

namespace ludo::lobby {

class LeaderBoardItem;

class LeaderBoardView : public engine::Component {
public:
    using Item = Ludo::model::Model::LeaderBoardItem;
    static LeaderBoardView* instance;

    LeaderBoardView();
    ~LeaderBoardView() override;

    engine::GameObject* popUp = nullptr;
    engine::GameObject* parent = nullptr; ///< the list container
    engine::Template itemPrefeb;          ///< a row carrying a LeaderBoardItem
    engine::Button* closeBtn = nullptr;
    engine::Button* runningTab = nullptr;
    engine::Button* lastTab = nullptr;
    std::vector<engine::Weak<LeaderBoardItem>> leaderBoardItemList;
    std::optional<Ludo::model::Model::LeaderBoardData> leaderBoardData;

    void show();
    void hide();
    void closeButton();
    void OnRunnigLeaderBoardButtonClick();
    void OnLastLeaderBoardButtonClick();

    /// Reads an answer of the leaderboard endpoint; false (rows kept, one log line) when it is none.
    bool onAnswer(const std::string& body);
    /// Where a row's picture comes from: the address to download, or the avatar resource to show, or
    /// neither (the template's picture stays).
    struct Picture {
        std::string url;
        std::string resource;
    };
    static Picture pictureOf(const std::string& image);

protected:
    void awake() override;
    void onEnable() override;

private:
    void wire();
    void request();
    void build(const std::vector<Item>& items);
    void markTab(bool running);

    bool wired_ = false;
    std::vector<engine::Subscription> wiring_;
    engine::Subscription showHook_;
};

} // namespace ludo::lobby
