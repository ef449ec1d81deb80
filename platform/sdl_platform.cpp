#include "sdl_platform.h"

#include <csignal>
#include <cstdlib>
#include <future>
#include <optional>
#include <stdexcept>
#include <string>

#include "error_report.h"
#include "geometry.h"
#include "key_mapping.h"
#include "pacing.h"
#include "pointer_scale.h"
#include "x11_window.h"

namespace flatfour {

namespace {

// The classic colours of a sunken 3-D edge, and the default background.
constexpr std::uint32_t kFace = 0xD4D0C8;
constexpr std::uint32_t kHighlight = 0xFFFFFF;
constexpr std::uint32_t kLight = 0xD4D0C8;
constexpr std::uint32_t kShadow = 0x808080;
constexpr std::uint32_t kDarkShadow = 0x404040;

volatile std::sig_atomic_t g_close_requested = 0;

// The first SIGTERM or SIGINT closes the window at the next event pass, as
// Escape would; a second one ends the program the default way, in case the
// first cannot be served.
extern "C" void OnCloseSignal(int signal_number)
{
    g_close_requested = 1;
    std::signal(signal_number, SIG_DFL);
}

[[noreturn]] void Fail(const std::string& what)
{
    ReportFailure(what + (SDL_GetError()[0] != '\0' ? std::string(": ") + SDL_GetError() : ""));
}

std::int16_t ButtonState(std::uint32_t sdl_buttons)
{
    int state = 0;
    if (sdl_buttons & SDL_BUTTON_LMASK) state |= 1;
    if (sdl_buttons & SDL_BUTTON_RMASK) state |= 2;
    if (sdl_buttons & SDL_BUTTON_MMASK) state |= 4;
    return static_cast<std::int16_t>(state);
}

std::int16_t ShiftState()
{
    const SDL_Keymod mod = SDL_GetModState();
    int state = 0;
    if (mod & KMOD_SHIFT) state |= 1;
    if (mod & KMOD_CTRL) state |= 2;
    if (mod & KMOD_ALT) state |= 4;
    return static_cast<std::int16_t>(state);
}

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

// While it lives, the environment names the plain C locale. SDL opens the X
// input method under the environment's locale, and under a UTF-8 one Xlib
// first reads that locale's whole compose table: several milliseconds, the
// largest single cost before the window shows. The commands are ASCII
// characters, which the C locale's input method types just as well.
class PlainLocale {
public:
    PlainLocale()
    {
        if (const char* value = std::getenv("LC_ALL")) saved_ = value;
        setenv("LC_ALL", "C", 1);
    }
    ~PlainLocale()
    {
        if (saved_) {
            setenv("LC_ALL", saved_->c_str(), 1);
        } else {
            unsetenv("LC_ALL");
        }
    }
    PlainLocale(const PlainLocale&) = delete;
    PlainLocale& operator=(const PlainLocale&) = delete;

private:
    std::optional<std::string> saved_;
};

bool EventsQueued()
{
    return SDL_PeepEvents(nullptr, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

}  // namespace

SdlPlatform::SdlPlatform()
{
    // Draw into the X window's own shared-memory image: no GL renderer,
    // which would cost far more memory than it saves time here.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A click that activates the window is a click on Picture1 as well.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");

    // The environment keeps the plain locale until the decoder below is
    // done, so that no thread reads it while it changes.
    const PlainLocale plain;
    // Frame 1 is needed as soon as the window first becomes active; its
    // decoding takes about as long as opening the display, so both go on
    // at once.
    std::future<void> first_frame = std::async(std::launch::async, [this] { frames_.Frame(1); });
    // A failure before the decoder is done waits for it first.
    auto fail = [&](const std::string& what) {
        first_frame.wait();
        ReportFailure(what);
    };
    auto fail_sdl = [&](const std::string& what) {
        first_frame.wait();
        Fail(what);
    };

    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        const std::string error = SDL_GetError();
        SDL_Quit();  // no message box without a display
        fail("cannot open the display: " + error);
    }
    // With no display SDL falls back to a driver that draws nowhere; a
    // window nobody can see would wait for activation for ever.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
        SDL_Quit();
        fail("cannot open the display: no X11 or Wayland display is available");
    }
    EndOnLostDisplay();
    std::signal(SIGTERM, OnCloseSignal);
    std::signal(SIGINT, OnCloseSignal);

    window_ =
        SDL_CreateWindow(std::string(kCaption).c_str(), SDL_WINDOWPOS_UNDEFINED,
                         SDL_WINDOWPOS_UNDEFINED, kClientWidth, kClientHeight, SDL_WINDOW_HIDDEN);
    if (window_ == nullptr) fail_sdl("cannot create the window");
    SDL_Surface* surface = Surface();
    if (surface == nullptr) fail_sdl("cannot make the window's drawing surface");
    // The first touch of each page of the drawing surface costs more than
    // the painting itself; done meanwhile, it overlaps the wait for the
    // window manager to frame and map the window.
    std::future<void> touched =
        std::async(std::launch::async, [surface] { SDL_FillRect(surface, nullptr, 0); });
    DecorateX11Window(window_);
    SDL_ShowWindow(window_);
    touched.wait();
    // The window is painted once its first events have come in.
    try {
        first_frame.get();
    } catch (const std::exception& e) {
        ReportFailure(e.what(), window_);
    }
}

SdlPlatform::~SdlPlatform()
{
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_Quit();
}

void SdlPlatform::Run(FormEvents& form)
{
    for (;;) {
        CheckForSignal();
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, 50) == 0) continue;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            break;
        if (IsInput(event)) {
            early_.push_back(event);
        } else {
            Handle(event);
        }
        // Showing and exposing come as a burst of events; one painting,
        // once the burst has been read, serves them all.
        if (exposed_ && !EventsQueued()) PaintAll();
    }
    form_ = &form;
    try {
        form.Form_Activate();
    } catch (const std::exception& e) {
        ReportFailure(e.what(), window_);
    } catch (...) {
        ReportFailure("unexpected failure", window_);
    }
    // Activate only ends by a failure or through EndProgram.
    ReportFailure("the main procedure returned", window_);
}

PictureRef SdlPlatform::ImagePicture(int f)
{
    return frames_.Frame(f);
}

void SdlPlatform::ShowPicture(const PictureRef& picture)
{
    auto decoded = std::dynamic_pointer_cast<const DecodedPicture>(picture);
    if (!decoded) throw std::invalid_argument("ShowPicture: not a picture of this window");
    if (decoded == shown_ && !exposed_) return;  // already on screen
    shown_ = std::move(decoded);
    if (exposed_) {
        PaintAll();
    } else {
        PaintPicture();
    }
}

void SdlPlatform::RunPendingEvents()
{
    CheckForSignal();
    while (!early_.empty()) {
        const SDL_Event event = early_.front();
        early_.pop_front();
        Handle(event);
    }
    // Only what is pending now: input arriving meanwhile waits for the next
    // pass, so a flood of it cannot hold the play loop here.
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
        Handle(event);
    if (exposed_) PaintAll();
}

void SdlPlatform::EndProgram()
{
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    // The rest of SDL goes with the process.
    std::exit(EXIT_SUCCESS);
}

void SdlPlatform::Pause(std::int64_t iterations)
{
    WaitIterations(iterations);
}

void SdlPlatform::CheckForSignal()
{
    if (g_close_requested != 0) EndProgram();
}

void SdlPlatform::Handle(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT: EndProgram();
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: EndProgram();
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            surface_ = nullptr;  // SDL makes a new one of the new size
            exposed_ = true;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED: exposed_ = true; break;
        default: break;
        }
        break;
    default:
        if (form_ != nullptr && IsInput(event)) Deliver(event);
        break;
    }
}

void SdlPlatform::Deliver(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
        if (auto code = KeyCharCode(event.key.keysym.sym, event.key.keysym.mod)) {
            std::int16_t key_ascii = *code;
            form_->Picture1_KeyPress(key_ascii);
        }
        break;
    case SDL_TEXTINPUT:
        for (std::int16_t code : TextCharCodes(event.text.text)) {
            std::int16_t key_ascii = code;
            form_->Picture1_KeyPress(key_ascii);
        }
        break;
    case SDL_MOUSEMOTION: {
        if (event.motion.which == SDL_TOUCH_MOUSEID) break;
        const ScalePoint p = PictureScale(event.motion.x, event.motion.y);
        float x = p.x;
        float y = p.y;
        form_->Picture1_MouseMove(ButtonState(event.motion.state), ShiftState(), x, y);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button != SDL_BUTTON_LEFT) break;
        // The second press of a double click raises DblClick at once; the
        // first press, like any single one, clicks when released.
        if (event.button.clicks % 2 == 0) {
            single_press_ = false;
            form_->Picture1_DblClick();
        } else {
            single_press_ = true;
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button != SDL_BUTTON_LEFT || !single_press_) break;
        single_press_ = false;
        if (event.button.x >= 0 && event.button.y >= 0 && event.button.x < kClientWidth &&
            event.button.y < kClientHeight)
            form_->Picture1_Click();
        break;
    default: break;
    }
}

SDL_Surface* SdlPlatform::Surface()
{
    if (surface_ == nullptr) surface_ = SDL_GetWindowSurface(window_);
    return surface_;
}

void SdlPlatform::PaintAll()
{
    SDL_Surface* surface = Surface();
    if (surface == nullptr) Fail("cannot make the window's drawing surface");
    auto fill = [&](int x, int y, int w, int h, std::uint32_t rgb) {
        const SDL_Rect r{x, y, w, h};
        SDL_FillRect(surface, &r,
                     SDL_MapRGB(surface->format, static_cast<Uint8>(rgb >> 16),
                                static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb)));
    };
    fill(0, 0, surface->w, surface->h, kFace);
    // Picture1's sunken edge: outer ring shadow over highlight, inner ring
    // dark shadow over light. Its bottom lies below the client area.
    const int w = kPictureWidth;
    const int h = kPictureHeight;
    fill(0, 0, w - 1, 1, kShadow);
    fill(0, 0, 1, h - 1, kShadow);
    fill(w - 1, 0, 1, h, kHighlight);
    fill(0, h - 1, w, 1, kHighlight);
    fill(1, 1, w - 3, 1, kDarkShadow);
    fill(1, 1, 1, h - 3, kDarkShadow);
    fill(w - 2, 1, 1, h - 2, kLight);
    fill(1, h - 2, w - 2, 1, kLight);
    exposed_ = false;
    if (shown_) Draw(surface);
    Present(nullptr);
}

void SdlPlatform::PaintPicture()
{
    SDL_Surface* surface = Surface();
    if (surface == nullptr) Fail("cannot make the window's drawing surface");
    Draw(surface);
    SDL_Rect visible{kBorder, kBorder, kInnerWidth, surface->h - kBorder};
    if (visible.h > kInnerHeight) visible.h = kInnerHeight;
    Present(&visible);
}

void SdlPlatform::Draw(SDL_Surface* surface)
{
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(shown_->Pixels()), shown_->Width(), shown_->Height(), 32,
        shown_->Pitch(), SDL_PIXELFORMAT_XRGB8888);
    if (source == nullptr) Fail("cannot show the picture");
    // Unscaled at the inner area's corner, clipped to the inner area.
    const SDL_Rect inner{kBorder, kBorder, kInnerWidth, kInnerHeight};
    SDL_SetClipRect(surface, &inner);
    SDL_Rect target{kBorder, kBorder, 0, 0};
    const int result = SDL_BlitSurface(source, nullptr, surface, &target);
    SDL_SetClipRect(surface, nullptr);
    SDL_FreeSurface(source);
    if (result != 0) Fail("cannot show the picture");
}

void SdlPlatform::Present(const SDL_Rect* area)
{
    const int result = area != nullptr ? SDL_UpdateWindowSurfaceRects(window_, area, 1)
                                       : SDL_UpdateWindowSurface(window_);
    if (result != 0) Fail("cannot put the picture on screen");
}

}  // namespace flatfour
