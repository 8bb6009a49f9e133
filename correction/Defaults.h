#pragma once
// The suffix lists that the window starts with and the batch tool uses
// unless told otherwise.

#include <string_view>

namespace quorvel::defaults {
inline constexpr std::string_view TwoLetterSuffixes = ".cn#.tv#.gs#.hk#.tw#.cc#.sg#.jp";
inline constexpr std::string_view ThreeLetterSuffixes = ".com#.net#.org#.edu#.gov#.biz";
inline constexpr std::string_view FourLetterSuffixes = ".info#.name";
} // namespace quorvel::defaults
