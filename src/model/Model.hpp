// The HTTP list replies: leaderboard and advert settings, nested in one holder.
#pragma once

#include <string>
#include <vector>

#include <boost/describe/class.hpp>

#include "model/Responce.hpp"

namespace Ludo::model {

struct Model : Responce {
    struct LeaderBoardItem {
        std::string image; ///< a file under the operator's image folder, or a picture resource name
        float amount = 0;
        int id = 0;
        std::string full_name;
    };

    struct Data {
        std::vector<LeaderBoardItem> cLdr; ///< the running board
        std::vector<LeaderBoardItem> lLdr; ///< the last board
    };

    struct LeaderBoardData {
        Data data;
    };

    struct DataAd {
        int id = 0;
        std::string bannerAd; ///< advert unit identifiers
        std::string interstitialAd;
        std::string rewardedAd;
        int adtype = 0; ///< the advert network
    };

    struct AdManageData {
        DataAd data;
    };
};
BOOST_DESCRIBE_STRUCT(Model, (Responce), ())
BOOST_DESCRIBE_STRUCT(Model::LeaderBoardItem, (), (image, amount, id, full_name))
BOOST_DESCRIBE_STRUCT(Model::Data, (), (cLdr, lLdr))
BOOST_DESCRIBE_STRUCT(Model::LeaderBoardData, (), (data))
BOOST_DESCRIBE_STRUCT(Model::DataAd, (), (id, bannerAd, interstitialAd, rewardedAd, adtype))
BOOST_DESCRIBE_STRUCT(Model::AdManageData, (), (data))

} // namespace Ludo::model
