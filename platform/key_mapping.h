// Typed characters as the character codes KeyPress takes. Printable
// characters come from text input, whatever key or keypad produced them;
// the control characters (Escape and the like) come from key presses, which
// type no text.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <SDL_keycode.h>

namespace flatfour {

// The code a character outside the 8-bit range is typed as.
inline constexpr std::int16_t kUnrepresentable = '?';

// The codes of the printable characters in a piece of UTF-8 text, in order.
// Characters up to U+00FF keep their value; any other character, and every
// malformed byte, gives kUnrepresentable, so no sequence can pose as a
// command character. Control characters are dropped: key presses give them.
std::vector<std::int16_t> TextCharCodes(std::string_view utf8);

// The control character a key press types, if any: Escape 27, Return 13,
// Backspace 8, Tab 9, and Ctrl with a letter or [ \ ] its control code.
// Keys that type a printable character, or none, give nothing here.
std::optional<std::int16_t> KeyCharCode(SDL_Keycode key, std::uint16_t modifiers);

}  // namespace flatfour
