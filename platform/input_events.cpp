#include "input_events.h"

#include <cstdlib>

#include "geometry.h"
#include "key_mapping.h"
#include "pointer_scale.h"

namespace flatfour {

namespace {

// MouseMove's Button argument: left 1, right 2, middle 4.
std::int16_t ButtonState(std::uint32_t sdl_buttons)
{
    int state = 0;
    if (sdl_buttons & SDL_BUTTON_LMASK) state |= 1;
    if (sdl_buttons & SDL_BUTTON_RMASK) state |= 2;
    if (sdl_buttons & SDL_BUTTON_MMASK) state |= 4;
    return static_cast<std::int16_t>(state);
}

// MouseMove's Shift argument: Shift 1, Ctrl 2, Alt 4.
std::int16_t ShiftState(std::uint16_t modifiers)
{
    int state = 0;
    if (modifiers & KMOD_SHIFT) state |= 1;
    if (modifiers & KMOD_CTRL) state |= 2;
    if (modifiers & KMOD_ALT) state |= 4;
    return static_cast<std::int16_t>(state);
}

bool InClientArea(int x, int y)
{
    return x >= 0 && y >= 0 && x < kClientWidth && y < kClientHeight;
}

bool InInnerArea(int x, int y)
{
    return x >= kBorder && y >= kBorder && x < kBorder + kInnerWidth && y < kBorder + kInnerHeight;
}

}  // namespace

bool IsInput(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_TEXTINPUT:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return true;
    default: return false;
    }
}

void InputEvents::Deliver(const SDL_Event& event, std::uint16_t modifiers, FormEvents& form)
{
    switch (event.type) {
    case SDL_KEYDOWN:
        if (auto code = KeyCharCode(event.key.keysym.sym, event.key.keysym.mod)) {
            std::int16_t key_ascii = *code;
            form.Picture1_KeyPress(key_ascii);
        }
        break;
    case SDL_TEXTINPUT:
        for (std::int16_t code : TextCharCodes(event.text.text)) {
            std::int16_t key_ascii = code;
            form.Picture1_KeyPress(key_ascii);
        }
        break;
    case SDL_MOUSEMOTION: {
        // A touch screen also moves the pointer; only the mouse steers.
        if (event.motion.which == SDL_TOUCH_MOUSEID) break;
        // Leaving the window without a button gives a last motion on the
        // edge, which is not over the picture.
        if (event.motion.state == 0 && !InInnerArea(event.motion.x, event.motion.y)) break;
        const ScalePoint p = PictureScale(event.motion.x, event.motion.y);
        float x = p.x;
        float y = p.y;
        form.Picture1_MouseMove(ButtonState(event.motion.state), ShiftState(modifiers), x, y);
        break;
    }
    case SDL_MOUSEBUTTONDOWN: {
        if (event.button.button != SDL_BUTTON_LEFT) break;
        const Press press{event.button.timestamp, event.button.x, event.button.y};
        const bool quick = last_press_ && press.time - last_press_->time < kDoubleClickMs &&
                           std::abs(press.x - last_press_->x) <= kDoubleClickDistance &&
                           std::abs(press.y - last_press_->y) <= kDoubleClickDistance;
        quick_presses_ = quick ? quick_presses_ + 1 : 1;
        last_press_ = press;
        // The second press of a double click raises DblClick at once; the
        // first press, like any single one, clicks when released.
        if (quick_presses_ % 2 == 0) {
            single_press_ = false;
            form.Picture1_DblClick();
        } else {
            single_press_ = true;
        }
        break;
    }
    case SDL_MOUSEBUTTONUP:
        if (event.button.button != SDL_BUTTON_LEFT || !single_press_) break;
        single_press_ = false;
        // Released outside the window, the press was dragged away: no click.
        if (InClientArea(event.button.x, event.button.y)) form.Picture1_Click();
        break;
    default: break;
    }
}

}  // namespace flatfour
