// Window input as the picture area's events, without a display: each case
// feeds a short sequence of SDL events and lists the handlers it raised.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "geometry.h"
#include "input_events.h"
#include "pointer_scale.h"

namespace flatfour {
namespace {

// Records every handler call as a line of text, so a case compares the whole ordered list at once;
// MouseMove prints with %.6g, the same format Move uses, so expected and actual coordinates match
// as text.
class RecordingForm final : public FormEvents {
public:
    void Form_Activate() override { calls.push_back("Activate"); }
    void Picture1_Click() override { calls.push_back("Click"); }
    void Picture1_DblClick() override { calls.push_back("DblClick"); }
    // KeyAscii arrives by reference; the recorder only reads it and logs the code in decimal, so
    // Escape logs "KeyPress 27".
    void Picture1_KeyPress(std::int16_t& KeyAscii) override
    {
        calls.push_back("KeyPress " + std::to_string(KeyAscii));
    }
    void Picture1_MouseMove(std::int16_t Button, std::int16_t Shift, float& X, float& Y) override
    {
        char text[80];
        std::snprintf(text, sizeof text, "MouseMove %d %d %.6g %.6g", Button, Shift, X, Y);
        calls.push_back(text);
    }
    std::vector<std::string> calls;
};

// The modifier state travels inside this event, as Ctrl+C does below, apart from the case-wide
// modifiers that Deliver also receives.
SDL_Event KeyDown(SDL_Keycode sym, std::uint16_t mod = KMOD_NONE)
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

// snprintf cuts the text to the event's fixed buffer and always terminates it; the short strings
// used here fit whole.
SDL_Event Text(const char* utf8)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
    return e;
}

// Setting `which` to SDL_TOUCH_MOUSEID marks motion made from a touch screen; `buttons` is the
// mask of held buttons.
SDL_Event Motion(int x, int y, std::uint32_t buttons = 0, std::uint32_t which = 0)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = buttons;
    e.motion.which = which;
    return e;
}

// `ms`: when the button went down or up, as the X server timed it. SDL's own
// count of clicks is left at 1: it counts by when the events were read.
SDL_Event Button(bool down, int x, int y, std::uint32_t ms = 0,
                 std::uint8_t button = SDL_BUTTON_LEFT)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.timestamp = ms;
    e.button.button = button;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event Press(int x, int y, std::uint32_t ms = 0)
{
    return Button(true, x, y, ms);
}
SDL_Event Release(int x, int y, std::uint32_t ms = 0)
{
    return Button(false, x, y, ms);
}

// Builds the expected MouseMove line by passing the client pixel through PictureScale, so these
// cases check that Deliver scales the motion and leave the scale's own numbers to its tests.
std::string Move(std::int16_t button, std::int16_t shift, int client_x, int client_y)
{
    const ScalePoint p = PictureScale(client_x, client_y);
    char text[80];
    std::snprintf(text, sizeof text, "MouseMove %d %d %.6g %.6g", button, shift, p.x, p.y);
    return text;
}

// `modifiers` is the keyboard state passed to every Deliver call of the case; the table expects
// Shift+Ctrl to arrive as shift 3, and left plus middle held as button 5 (left 1, right 2, middle
// 4).
struct InputCase {
    const char* what;
    std::vector<SDL_Event> events;
    std::vector<std::string> calls;
    std::uint16_t modifiers = KMOD_NONE;
};

TEST(InputEvents, EachSequenceRaisesItsHandlers)
{
    // The double-click cases fix the rules: a second left press within 499 ms and within 32 px on
    // each axis of the first raises DblClick at once, its release clicks nothing, a right press
    // between does not break it, and times compare across the 32-bit wrap, so 0xFFFFFF00 to 0x40
    // counts as 320 ms.
    const InputCase cases[] = {
        {"Escape comes as a key press", {KeyDown(SDLK_ESCAPE)}, {"KeyPress 27"}},
        {"Ctrl+C types its control code", {KeyDown(SDLK_c, KMOD_LCTRL)}, {"KeyPress 3"}},
        {"a printable key types through text input only", {KeyDown(SDLK_PLUS)}, {}},
        {"text: one KeyPress per character", {Text("+-")}, {"KeyPress 43", "KeyPress 45"}},
        {"text beyond ASCII keeps its 8-bit code", {Text("\xc3\xa9")}, {"KeyPress 233"}},
        {"motion on the inner area's corner", {Motion(2, 2)}, {Move(0, 0, 2, 2)}},
        {"motion with buttons held and Shift+Ctrl",
         {Motion(500, 300, SDL_BUTTON_LMASK | SDL_BUTTON_MMASK)},
         {Move(5, 3, 500, 300)},
         KMOD_LSHIFT | KMOD_RCTRL},
        {"motion outside while a button is held",
         {Motion(-40, 900, SDL_BUTTON_LMASK)},
         {Move(1, 0, -40, 900)}},
        {"motion on the edge while a button is held",
         {Motion(1, 1, SDL_BUTTON_RMASK)},
         {Move(2, 0, 1, 1)}},
        {"leaving without a button: the last motion, on the edge, moves nothing",
         {Motion(5, 300), Motion(1, 300), Motion(0, 301)},
         {Move(0, 0, 5, 300)}},
        {"no motion on the top or right edge without a button",
         {Motion(500, 1), Motion(kClientWidth - 2, 300), Motion(kClientWidth - 1, 300)},
         {}},
        {"the inner area's last visible pixel moves",
         {Motion(kBorder + kInnerWidth - 1, kClientHeight - 1)},
         {Move(0, 0, kBorder + kInnerWidth - 1, kClientHeight - 1)}},
        {"a touch screen's motion steers nothing", {Motion(100, 100, 0, SDL_TOUCH_MOUSEID)}, {}},
        {"a single click raises Click on release", {Press(10, 10), Release(10, 10)}, {"Click"}},
        {"no Click before the release", {Press(10, 10)}, {}},
        {"released outside the window: no click", {Press(10, 10), Release(-1, 10)}, {}},
        {"released below the client area: no click",
         {Press(10, 10), Release(10, kClientHeight)},
         {}},
        {"released on the last client pixel",
         {Press(10, 10), Release(kClientWidth - 1, kClientHeight - 1)},
         {"Click"}},
        {"the second press of a double click raises DblClick at once",
         {Press(10, 10, 1000), Release(10, 10, 1080), Press(10, 10, 1160)},
         {"Click", "DblClick"}},
        {"the release after a double click clicks nothing",
         {Press(10, 10, 1000), Release(10, 10, 1080), Press(10, 10, 1160), Release(10, 10, 1240)},
         {"Click", "DblClick"}},
        {"a third quick press starts a single click again",
         {Press(10, 10, 1000), Release(10, 10, 1050), Press(10, 10, 1100), Release(10, 10, 1150),
          Press(10, 10, 1200), Release(10, 10, 1250)},
         {"Click", "DblClick", "Click"}},
        {"presses 499 ms apart make a double click",
         {Press(10, 10, 1000), Release(10, 10, 1050), Press(10, 10, 1499)},
         {"Click", "DblClick"}},
        {"presses 500 ms apart are two clicks, though read in one pass",
         {Press(10, 10, 1000), Release(10, 10, 1050), Press(10, 10, 1500), Release(10, 10, 1550)},
         {"Click", "Click"}},
        {"a double click across the wrap of the server's clock",
         {Press(10, 10, 0xFFFFFF00u), Release(10, 10, 0xFFFFFF50u), Press(10, 10, 0x40)},
         {"Click", "DblClick"}},
        {"presses 32 px apart on each axis make a double click",
         {Press(10, 10, 1000), Release(10, 10, 1050), Press(42, 42, 1100)},
         {"Click", "DblClick"}},
        {"presses 33 px apart are two clicks",
         {Press(10, 10, 1000), Release(10, 10, 1050), Press(43, 10, 1100), Release(43, 10, 1150)},
         {"Click", "Click"}},
        {"a right press between two left ones leaves the double click",
         {Press(10, 10, 1000), Release(10, 10, 1050), Button(true, 10, 10, 1100, SDL_BUTTON_RIGHT),
          Press(10, 10, 1200)},
         {"Click", "DblClick"}},
        {"a release with no press before it", {Release(10, 10)}, {}},
        {"the right button clicks nothing",
         {Button(true, 10, 10, 0, SDL_BUTTON_RIGHT), Button(false, 10, 10, 0, SDL_BUTTON_RIGHT)},
         {}},
        {"keys between press and release keep their order",
         {Press(10, 10), Text(" "), Release(10, 10)},
         {"KeyPress 32", "Click"}},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh InputEvents and recorder for each case, so a pending press or the last click
        // time from one case cannot turn the next case's first press into a double click.
        InputEvents input;
        RecordingForm form;
        for (const SDL_Event& event : c.events) {
            // Every event the cases feed must count as input; the next test covers the types that
            // must not.
            EXPECT_TRUE(IsInput(event));
            input.Deliver(event, c.modifiers, form);
        }
        EXPECT_EQ(form.calls, c.calls);
    }
}

TEST(InputEvents, WindowBusinessIsNotInput)
{
    // None of these types is input, and delivering one anyway raises no handler, so Deliver does
    // not depend on callers filtering with IsInput first.
    for (const Uint32 type :
         {SDL_WINDOWEVENT, SDL_QUIT, SDL_KEYUP, SDL_MOUSEWHEEL, SDL_TEXTEDITING}) {
        SDL_Event e{};
        e.type = type;
        EXPECT_FALSE(IsInput(e)) << "event type " << type;
        InputEvents input;
        RecordingForm form;
        input.Deliver(e, KMOD_NONE, form);
        EXPECT_TRUE(form.calls.empty()) << "event type " << type;
    }
}

}  // namespace
}  // namespace flatfour
