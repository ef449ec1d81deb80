#include "sdl_platform.h"

#include <chrono>
#include <cstdlib>
#include <future>
#include <optional>
#include <stdexcept>
#include <string>

#include "error_report.h"
#include "geometry.h"
#include "pacing.h"
#include "session_bus.h"
#include "x11_window.h"

namespace flatfour {

namespace {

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

// How long a window on screen waits for the focus before it starts anyway:
// window managers that focus new windows do so at once, others never do.
constexpr std::chrono::milliseconds kFocusWait{100};

}  // namespace

SdlPlatform::SdlPlatform()
{
    // Draw into the X window's own shared-memory image: no GL renderer,
    // which would cost far more memory than it saves time here.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A click that activates the window is a click on Picture1 as well.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");

    LaunchNoSessionBus();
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
        ReportSdlFailure(what);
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
    StampButtonPressesWithXTime();

    window_ = CreateDrawableWindow(std::string(kCaption).c_str(), kClientWidth, kClientHeight);
    if (window_ == nullptr) fail_sdl("cannot create the window");
    painter_ = std::make_unique<WindowPainter>(window_);
    SDL_Surface* surface = painter_->Surface();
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
    // The window becomes active when it first takes the focus or, under a
    // window manager that gives new windows none, once it is on screen.
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> start_anyway;
    for (;;) {
        int wait_ms = -1;
        if (start_anyway) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(*start_anyway - Clock::now());
            if (left.count() <= 0) break;
            wait_ms = static_cast<int>(left.count());
        }
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, wait_ms) == 0) continue;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            break;
        if (event.type == SDL_WINDOWEVENT && !start_anyway &&
            (event.window.event == SDL_WINDOWEVENT_SHOWN ||
             event.window.event == SDL_WINDOWEVENT_EXPOSED))
            start_anyway = Clock::now() + kFocusWait;
        if (IsInput(event)) {
            early_.push_back(event);
        } else {
            Handle(event);
        }
        // Showing and exposing come as a burst of events; one painting,
        // once the burst has been read, serves them all.
        if (painter_->NeedsPainting() && !EventsQueued()) painter_->PaintIfExposed();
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
    painter_->Show(std::move(decoded));
}

void SdlPlatform::RunPendingEvents()
{
    while (!early_.empty()) {
        const SDL_Event event = early_.front();
        early_.pop_front();
        Handle(event);
    }
    // Only what is pending now: input arriving meanwhile waits for the next
    // pass, so a flood of it cannot hold the play loop here.
    SDL_PumpEvents();
    // An engine that stands still shows the same picture tick after tick, and
    // nothing on screen can change until an event comes: rather than let the
    // loop spin, the pass waits for one.
    SDL_Event event;
    if (!HandleQueued() && painter_->ShowedTheSameAgain() && SDL_WaitEvent(&event) != 0) {
        Handle(event);
        HandleQueued();
    }
    painter_->PaintIfExposed();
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
    // Longer than any refresh interval, and no overflow.
    constexpr std::int64_t kOneSecond = 1'000'000'000 / kIterationTime.count();
    painter_->Paused(kIterationTime * std::min(iterations, kOneSecond));
}

bool SdlPlatform::HandleQueued()
{
    SDL_Event event;
    bool any = false;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        Handle(event);
        any = true;
    }
    return any;
}

void SdlPlatform::Handle(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT: EndProgram();
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: EndProgram();
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            painter_->Resized();
            if (event.window.data1 != kClientWidth || event.window.data2 != kClientHeight)
                KeepWindowSize(window_, kClientWidth, kClientHeight);
            break;
        case SDL_WINDOWEVENT_MAXIMIZED: KeepWindowSize(window_, kClientWidth, kClientHeight); break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED: painter_->DisplayChanged(); break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED: painter_->Exposed(); break;
        default: break;
        }
        break;
    default:
        if (form_ != nullptr && IsInput(event))
            input_.Deliver(event, static_cast<std::uint16_t>(SDL_GetModState()), *form_);
        break;
    }
}

}  // namespace flatfour
