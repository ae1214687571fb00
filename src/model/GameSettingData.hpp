// Reply of the domain-settings and game-settings endpoints.
#pragma once

#include <boost/describe/class.hpp>

#include "model/Data.hpp"
#include "model/Responce.hpp"

namespace Ludo::model {

struct GameSettingData : Responce {
    Data data;
};
BOOST_DESCRIBE_STRUCT(GameSettingData, (Responce), (data))

} // namespace Ludo::model
