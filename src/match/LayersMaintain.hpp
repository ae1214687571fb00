// LayersMaintain: a square's rank along each of the board's two axes (1-15), set by the scene; the
// board picks a piece's drawing layer from them so that pieces overlap right in every board turn.
#pragma once

#include <cstdint>

#include "engine/core/Component.hpp"

namespace ludo::match {

class LayersMaintain : public engine::Component {
public:
    LayersMaintain() = default;
    LayersMaintain(std::int32_t orderNo, std::int32_t leftOrderNo)
        : layerOrderNo(orderNo), layerleftOrderNo(leftOrderNo) {}

    std::int32_t layerOrderNo = 1;     ///< rank along the board's vertical axis, 1 at the top
    std::int32_t layerleftOrderNo = 1; ///< rank along the board's horizontal axis, 1 at the right
};

} // namespace ludo::match
