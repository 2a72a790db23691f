// The network's three contact points, fixed when the program is built.
#pragma once
#include <string_view>

#include "build_settings.h"

namespace quorvale {

inline constexpr std::string_view CoordinatorAddress = build::kCoordinatorAddress;
inline constexpr std::string_view CoordinatorBbsPhone = build::kCoordinatorBbsPhone;
inline constexpr std::string_view HubAddress = build::kHubAddress;

}  // namespace quorvale
