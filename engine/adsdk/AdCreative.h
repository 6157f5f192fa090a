#pragma once
// The simulated network's ads: made-up advertisers of our own, each a generated picture with a
// headline. Making one is the load's work, done on the loading thread; it touches nothing shared.

#include "engine/core/Image.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <memory>
#include <string>

namespace wf {

struct AdCreative {
    std::shared_ptr<const Image> picture;  ///< the card's picture, 16:9
    std::string headline;                  ///< the advertiser's line, drawn over the picture
    std::string tagline;
    Color accent;  ///< colour of the card's button
};

/// The ad the network serves for its `serial`-th load: the same serial gives the same ad.
AdCreative makeAdCreative(std::uint64_t serial);

}  // namespace wf
