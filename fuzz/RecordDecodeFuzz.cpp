// Arbitrary bytes read as every protocol record: no crash, no sanitizer report, and whatever is read
// must write back to a text that the reader takes without a single complaint. (Not byte-equal: the
// JSON library's number parsing may move a long decimal by one unit in the last place.)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/parse.hpp>

#include "model/ApiBase.hpp"
#include "model/BonusResponce.hpp"
#include "model/ChatData.hpp"
#include "model/DiceTrunData.hpp"
#include "model/GameListResponse.hpp"
#include "model/GamePlayer.hpp"
#include "model/GameSettingData.hpp"
#include "model/GameWatingData.hpp"
#include "model/Model.hpp"
#include "model/PinClickResponceData.hpp"
#include "model/PinTrunData.hpp"
#include "model/PrivateJoinData.hpp"
#include "model/PrivatePlayerList.hpp"
#include "model/ReconnectGame.hpp"
#include "model/RecordCodec.hpp"
#include "model/Responce.hpp"
#include "model/UploadImageData.hpp"
#include "model/User.hpp"

using namespace Ludo::model;

namespace {

bool complained = false;

template <class T> void check(std::string_view text) {
    RecordCodec::setLogHook(nullptr);
    std::optional<T> first = RecordCodec::decode<T>(text);
    if (!first) return;
    std::string written = RecordCodec::encode(*first);
    complained = false;
    RecordCodec::setLogHook([](std::string_view) { complained = true; });
    std::optional<T> second = RecordCodec::decode<T>(written);
    if (!second || complained) std::abort();
}

template <class... T> void checkAll(std::string_view text) {
    (check<T>(text), ...);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    checkAll<Responce, ApiBase, App, Data, GameSettingData, Social, User, UploadImageData, Game, GAME,
             GameListResponse, Pin, Player, GamePlayer, DiceTrunData, PinTrunData, PinClickResponceData,
             GameWatingData, ReconnectGame, ChatData, PrivateJoinData, PrivatePlayer, PrivatePlayerList,
             Bonus, BonusResponce, Model, Model::LeaderBoardItem, Model::Data, Model::LeaderBoardData,
             Model::DataAd, Model::AdManageData, std::vector<Pin>, std::vector<User>>(text);
    return 0;
}
