/*
 * Checks both paths by which keyboard input becomes KeyPress codes. TextCharCodes turns typed
 * UTF-8 into one code per character, and KeyCharCode gives codes only to keys whose characters
 * never come as text. Between them a printable character is coded from text and a control
 * character from its key.
 */
#include <gtest/gtest.h>

#include "key_mapping.h"

namespace flatfour {
namespace {

using Codes = std::vector<std::int16_t>;

struct TextCase {
    const char* what;
    std::string text;
    Codes codes;
};

TEST(TextCharCodes, PrintableCharactersKeepTheirCodesAndTheRestIsSafe)
{
    // q names kUnrepresentable so the expected lists stay short.
    const std::int16_t q = kUnrepresentable;
    // Characters up to 255 keep their code and anything higher becomes one q. Each byte of a
    // malformed sequence becomes its own q (a three-byte surrogate gives three), a valid byte
    // after a bad one is still read, and control characters give nothing.
    const TextCase cases[] = {
        {"command characters", "+-/*., ", {43, 45, 47, 42, 46, 44, 32}},
        {"empty", "", {}},
        {"Latin-1", "\xC3\xA9\xC3\xBF", {233, 255}},
        {"beyond Latin-1", "\xE2\x82\xAC", {q}},
        {"beyond the basic plane", "\xF0\x9F\x98\x80", {q}},
        {"mixed", "a+\xF0\x9F\x98\x80-", {97, 43, q, 45}},
        // Malformed forms never pose as a command or Escape.
        {"overlong plus", "\xC0\xAB", {q, q}},
        {"overlong Escape", "\xC0\x9B", {q, q}},
        {"three-byte overlong slash", "\xE0\x80\xAF", {q, q, q}},
        {"surrogate", "\xED\xA0\x80", {q, q, q}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {q, q, q, q}},
        {"cut short", "\xE2\x82", {q, q}},
        {"stray continuation then plus", "\x80+", {q, 43}},
        {"lead byte then plus", "\xC3+", {q, 43}},
        {"0xFF byte", "\xFF", {q}},
        // Control characters come from key presses, not from text.
        {"controls", "\t\x1B\x7F\xC2\x85", {}},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TextCharCodes(c.text), c.codes);
    }
}

struct KeyCase {
    const char* what;
    SDL_Keycode key;
    std::uint16_t mod;
    std::optional<std::int16_t> code;
};

TEST(KeyCharCode, ControlCharactersFromKeysAndNothingFromOthers)
{
    // Keys give codes only for control characters: Escape is 27 with or without Shift, both Enters
    // 13, Backspace 8 or 127 with Ctrl, Ctrl+letter 1 to 26, Ctrl+[ 27 and Ctrl+] 29. Any Alt mix,
    // Ctrl+digit, and printable or non-character keys give nullopt.
    const KeyCase cases[] = {
        {"Escape", SDLK_ESCAPE, KMOD_NONE, 27},
        {"Shift+Escape", SDLK_ESCAPE, KMOD_LSHIFT, 27},
        {"Return", SDLK_RETURN, KMOD_NONE, 13},
        {"keypad Enter", SDLK_KP_ENTER, KMOD_NONE, 13},
        {"Backspace", SDLK_BACKSPACE, KMOD_NONE, 8},
        {"Ctrl+Backspace", SDLK_BACKSPACE, KMOD_LCTRL, 127},
        {"Tab", SDLK_TAB, KMOD_NONE, 9},
        {"Ctrl+A", SDLK_a, KMOD_LCTRL, 1},
        {"Ctrl+Z", SDLK_z, KMOD_RCTRL, 26},
        {"Ctrl+[", SDLK_LEFTBRACKET, KMOD_LCTRL, 27},
        {"Ctrl+]", SDLK_RIGHTBRACKET, KMOD_LCTRL, 29},
        // Printable characters arrive as text; these keys type nothing here.
        {"a", SDLK_a, KMOD_NONE, std::nullopt},
        {"plus", SDLK_PLUS, KMOD_NONE, std::nullopt},
        {"keypad plus", SDLK_KP_PLUS, KMOD_NONE, std::nullopt},
        {"space", SDLK_SPACE, KMOD_NONE, std::nullopt},
        {"F1", SDLK_F1, KMOD_NONE, std::nullopt},
        {"Left", SDLK_LEFT, KMOD_NONE, std::nullopt},
        {"Shift", SDLK_LSHIFT, KMOD_LSHIFT, std::nullopt},
        {"Delete", SDLK_DELETE, KMOD_NONE, std::nullopt},
        {"Alt+A", SDLK_a, KMOD_LALT, std::nullopt},
        {"Ctrl+Alt+A", SDLK_a, KMOD_LCTRL | KMOD_LALT, std::nullopt},
        {"Ctrl+1", SDLK_1, KMOD_LCTRL, std::nullopt},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(KeyCharCode(c.key, c.mod), c.code);
    }
}

}  // namespace
}  // namespace flatfour
