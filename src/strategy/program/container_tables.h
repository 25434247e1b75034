#pragma once
// The two constant tables of the program container. Files are readable only with the tables
// they were written with: these values must never change.

#include <array>
#include <cstdint>

namespace kavo {

// Filler run before stream character k: noise_skip_table[k % 13][row digit].
inline constexpr std::array<std::array<uint8_t, 10>, 13> noise_skip_table = {{
    {4, 3, 1, 5, 4, 4, 3, 3, 3, 1},
    {4, 4, 3, 2, 5, 1, 2, 2, 3, 5},
    {4, 5, 3, 1, 1, 1, 1, 4, 4, 3},
    {4, 2, 5, 5, 5, 1, 5, 3, 5, 5},
    {2, 1, 3, 3, 4, 3, 2, 5, 3, 1},
    {3, 3, 2, 1, 5, 4, 2, 1, 5, 5},
    {5, 3, 3, 5, 1, 2, 2, 2, 1, 5},
    {4, 2, 3, 3, 5, 3, 3, 1, 5, 3},
    {2, 1, 5, 2, 2, 1, 5, 4, 2, 5},
    {5, 4, 5, 3, 3, 2, 3, 4, 3, 5},
    {3, 3, 2, 3, 4, 4, 5, 1, 5, 3},
    {5, 5, 4, 5, 2, 5, 1, 1, 3, 3},
    {5, 2, 3, 3, 2, 4, 4, 1, 3, 3},
}};

// Substitution of the author identity: author_code_table[column - 1][symbol] for the columns
// 1 to 26 and the symbols "0".."9", "A".."F", "-" (0 to 16). The 17 entries of a column differ.
inline constexpr std::array<const char16_t*, 26> author_code_table = {
    u"nRdUZsfQLMeVPzckW", u"zJchmfUrStjaWyveT", u"WZLwnbhVtHdMpxyiY", u"gxeNmhTzfvdbUpuKi",
    u"JLRXwumypfKrUaWPz", u"cVSQtMbNwjhqRGKPu", u"gkGnUZihNqRTpzrJc", u"mKycTaPRjUGfMpsgh",
    u"NkiYULZMaxTjWGSeK", u"jhkWiZusrnctvqPeQ", u"sTevqhaLjWnUXiNcV", u"vcHjeqPUtaMhgrskw",
    u"ajYsepyNVPrHKifcw", u"gzYGxuiShtvTUKrwH", u"pwMuHRqyXkaUxSQbT", u"wmhUkXnzqpfTJePyK",
    u"tNxSsfuawMrKLhveH", u"GVmQNJYUxbsHkgTuX", u"ckpzHXayQPsJGnYTS", u"McQnrswkfSmNajPbx",
    u"kSsvLjUtMPqYfwxNz", u"JrzYSdKpgWUtscxyH", u"qWVTafNUbZstJnkgx", u"nyVKegNWMXxZQUbfJ",
    u"ZHfTpMGcuRSbxjira", u"XuJYTxrbQvSaVyhqG",
};

inline constexpr int kAuthorSymbolCount = 17;
inline constexpr char16_t kAuthorSymbols[] = u"0123456789ABCDEF-";

}  // namespace kavo
