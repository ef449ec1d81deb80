/*
 * Turns typed text and key presses into KeyPress codes. TextCharCodes walks UTF-8 one character at
 * a time through NextCodePoint, keeping printable characters up to U+00FF and turning the rest
 * into kUnrepresentable. KeyCharCode gives only the control codes that key presses type.
 */
#include "key_mapping.h"

#include <SDL_keyboard.h>

namespace flatfour {

namespace {

// It lies above U+10FFFF, and NextCodePoint never returns a decoded value that high, so it cannot
// clash with a real character.
constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes one UTF-8 character at `text[pos]`, advancing `pos`. Overlong
// forms, surrogates, values past U+10FFFF and cut sequences are invalid and
// consume a single byte, so decoding goes on at the next one.
char32_t NextCodePoint(std::string_view text, std::size_t& pos)
{
    const auto lead = static_cast<unsigned char>(text[pos]);
    ++pos;
    if (lead < 0x80) return lead;

    int length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1Fu, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0Fu, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07u, minimum = 0x10000;
    } else {
        return kInvalid;
    }
    // start is one past the lead byte, so every failure below consumes only the lead. For C0 80,
    // value 0 is below minimum 0x80, and pos returns to the 80, which then fails as a lead itself:
    // two '?' codes in all.
    const std::size_t start = pos;
    for (int i = 1; i < length; ++i) {
        if (pos >= text.size()) {
            pos = start;
            return kInvalid;
        }
        const auto next = static_cast<unsigned char>(text[pos]);
        if ((next & 0xC0) != 0x80) {
            pos = start;
            return kInvalid;
        }
        // For "é" (C3 A9), value is 0x03 after the lead, then (0x03 << 6) | 0x29 = 0xE9.
        value = (value << 6) | (next & 0x3Fu);
        ++pos;
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        pos = start;
        return kInvalid;
    }
    return value;
}

bool IsControl(char32_t c)
{
    // These are the C0 controls, DEL and the C1 controls.
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

}  // namespace

std::vector<std::int16_t> TextCharCodes(std::string_view utf8)
{
    std::vector<std::int16_t> codes;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const char32_t c = NextCodePoint(utf8, pos);
        // For "€" (E2 82 AC), the value 0x20AC is past 0xFF, so it is typed as '?'.
        if (c == kInvalid || c > 0xFF) {
            codes.push_back(kUnrepresentable);
        } else if (!IsControl(c)) {
            codes.push_back(static_cast<std::int16_t>(c));
        }
    }
    return codes;
}

std::optional<std::int16_t> KeyCharCode(SDL_Keycode key, std::uint16_t modifiers)
{
    const bool ctrl = (modifiers & KMOD_CTRL) != 0;
    const bool alt = (modifiers & KMOD_ALT) != 0;
    switch (key) {
    case SDLK_ESCAPE: return 27;
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER: return 13;
    case SDLK_TAB: return 9;
    case SDLK_BACKSPACE: return ctrl ? 127 : 8;
    default: break;
    }
    // Alt with a key is a command for the window manager, not a character.
    if (!ctrl || alt) return std::nullopt;
    // Ctrl+C gives 'c' - 'a' + 1 = 3.
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<std::int16_t>(key - SDLK_a + 1);
    switch (key) {
    case SDLK_LEFTBRACKET: return 27;
    case SDLK_BACKSLASH: return 28;
    case SDLK_RIGHTBRACKET: return 29;
    default: return std::nullopt;
    }
}

}  // namespace flatfour
