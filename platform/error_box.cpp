/*
 * Shows a message box on X with Xlib alone, on a connection of its own. ShowX11ErrorBox opens the
 * display, builds a Box and runs it. The Box wraps the text into lines, sizes itself from the
 * font, places itself over the parent or on the screen, labels itself for the window manager and
 * maps itself. Run then serves events until a key, a click on the button, the window manager's
 * close or the window's destruction ends it.
 */
#include "error_box.h"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace flatfour {

namespace {

// Pixels. The height is three margins, the lines and the button: without a font, two lines give 16
// + 2 x 15 + 16 + 26 + 16 = 104.
constexpr int kMargin = 16;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;
constexpr std::size_t kLineLength = 90;  // characters, before a line wraps at a blank

// The text in lines of at most kLineLength characters, broken at blanks
// where it can be.
std::vector<std::string> Lines(std::string_view text)
{
    std::vector<std::string> lines;
    while (!text.empty()) {
        // Up to the next newline; find gives npos where there is none, which min turns into the
        // text's end.
        std::size_t end = std::min(text.find('\n'), text.size());
        if (end > kLineLength) {
            // A longer piece breaks at the last blank at or before position 90; a blank at 0, or
            // none, gives a hard cut at 90 characters instead of an empty line.
            const std::size_t blank = text.rfind(' ', kLineLength);
            end = blank != std::string_view::npos && blank > 0 ? blank : kLineLength;
        }
        lines.emplace_back(text.substr(0, end));
        // min keeps the last piece in bounds. Example: 100 characters with a blank at 85 give an
        // 85-character line, then the 14 characters after the blank.
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

class Box {
public:
    Box(Display* display, std::string_view title, std::string_view text, Window parent)
        : display_(display), screen_(DefaultScreen(display)), lines_(Lines(text))
    {
        // May fail; a null font_ means estimated metrics of 6 by 15 pixels and no font set in the
        // GC.
        font_ = XLoadQueryFont(display_, "fixed");
        const Colormap colours = DefaultColormap(display_, screen_);
        // Each colour falls back to the screen's white or black pixel where the colour map cannot
        // give it.
        face_ = Colour(colours, 0xD4D0C8, WhitePixel(display_, screen_));
        text_ = Colour(colours, 0x000000, BlackPixel(display_, screen_));
        light_ = Colour(colours, 0xFFFFFF, WhitePixel(display_, screen_));
        shadow_ = Colour(colours, 0x808080, BlackPixel(display_, screen_));

        // Starting at the button's width keeps the button inside the box when the text is short.
        int widest = kButtonWidth;
        for (const std::string& line : lines_) widest = std::max(widest, TextWidth(line));
        width_ = widest + 2 * kMargin;
        height_ = kMargin + static_cast<int>(lines_.size()) * LineHeight() + kMargin +
                  kButtonHeight + kMargin;
        // Centred across, one margin above the bottom edge; at 572 pixels wide that puts it at x =
        // 246.
        button_ = {static_cast<short>((width_ - kButtonWidth) / 2),
                   static_cast<short>(height_ - kMargin - kButtonHeight),
                   static_cast<unsigned short>(kButtonWidth),
                   static_cast<unsigned short>(kButtonHeight)};

        int x = (DisplayWidth(display_, screen_) - width_) / 2;
        // Without a viewable parent: centred across the screen, a third of the way down.
        int y = (DisplayHeight(display_, screen_) - height_) / 3;
        XWindowAttributes over{};
        Window child = None;
        if (parent != None && XGetWindowAttributes(display_, parent, &over) != 0 &&
            over.map_state == IsViewable) {
            // The box is a child of the root, so the spot centred over the parent is turned into
            // root coordinates.
            XTranslateCoordinates(display_, parent, RootWindow(display_, screen_),
                                  (over.width - width_) / 2, (over.height - height_) / 3, &x, &y,
                                  &child);
        }
        window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen_), x, y,
                                      static_cast<unsigned>(width_), static_cast<unsigned>(height_),
                                      0, text_, face_);
        XSelectInput(display_, window_,
                     ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask |
                         StructureNotifyMask);
        // Before mapping, so the window manager finds the hints when the window first appears.
        Describe(title, parent, x, y);
        gc_ = XCreateGC(display_, window_, 0, nullptr);
        if (font_ != nullptr) XSetFont(display_, gc_, font_->fid);
        XMapRaised(display_, window_);
    }

    // Must run while the connection is still open.
    ~Box()
    {
        XFreeGC(display_, gc_);
        XDestroyWindow(display_, window_);
        if (font_ != nullptr) XFreeFont(display_, font_);
    }
    Box(const Box&) = delete;
    Box& operator=(const Box&) = delete;

    // Serves the box until it is dismissed.
    void Run()
    {
        for (;;) {
            XEvent event;
            XNextEvent(display_, &event);
            switch (event.type) {
            case Expose:
                // Only the last of a run of exposures redraws; Draw repaints the whole window
                // anyway.
                if (event.xexpose.count == 0) Draw();
                break;
            case KeyPress: {
                // Index 0: the key's unshifted symbol.
                const KeySym key = XLookupKeysym(&event.xkey, 0);
                if (key == XK_Return || key == XK_KP_Enter || key == XK_Escape || key == XK_space)
                    return;
                break;
            }
            case ButtonPress:
                // A click counts only if button 1 goes down and comes up on the button; releasing
                // it elsewhere cancels it.
                pressed_ = event.xbutton.button == Button1 && OnButton(event.xbutton);
                break;
            case ButtonRelease:
                if (pressed_ && event.xbutton.button == Button1 && OnButton(event.xbutton)) return;
                pressed_ = false;
                break;
            case ClientMessage:
                // data.l[0] carries the protocol atom the window manager sends.
                if (static_cast<Atom>(event.xclient.data.l[0]) == delete_) return;
                break;
            case MapNotify:
                // Return and Escape should reach it without a click first,
                // also where no window manager hands out the focus.
                XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
                break;
            // Ends if anything else destroys the window.
            case DestroyNotify: return;
            default: break;
            }
        }
    }

private:
    unsigned long Colour(Colormap colours, unsigned rgb, unsigned long fallback)
    {
        XColor c{};
        // Scales 8-bit channels to X's 16 bits: 0xFF * 257 = 0xFFFF, 0x80 * 257 = 0x8080.
        c.red = static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 257);
        c.green = static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 257);
        c.blue = static_cast<unsigned short>((rgb & 0xFF) * 257);
        c.flags = DoRed | DoGreen | DoBlue;
        // XAllocColor gives the pixel for the nearest colour the colour map supports; on failure
        // the fallback is used.
        return XAllocColor(display_, colours, &c) != 0 ? c.pixel : fallback;
    }

    int TextWidth(const std::string& s) const
    {
        if (font_ == nullptr) return static_cast<int>(s.size()) * 6;
        return XTextWidth(font_, s.c_str(), static_cast<int>(s.size()));
    }
    int Ascent() const { return font_ != nullptr ? font_->ascent : 11; }
    int LineHeight() const { return font_ != nullptr ? font_->ascent + font_->descent + 2 : 15; }

    bool OnButton(const XButtonEvent& e) const
    {
        // Half-open: a button at x = 246, 80 wide, takes x = 246 to 325.
        return e.x >= button_.x && e.y >= button_.y && e.x < button_.x + button_.width &&
               e.y < button_.y + button_.height;
    }

    // Title, kind, owner and place for the window manager.
    void Describe(std::string_view title, Window parent, int x, int y)
    {
        const std::string name(title);
        // WM_NAME for older window managers, _NET_WM_NAME in UTF-8 for the rest.
        XStoreName(display_, window_, name.c_str());
        const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
        XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_NAME", False), utf8, 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(name.data()),
                        static_cast<int>(name.size()));
        const Atom dialog = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_DIALOG", False);
        XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False),
                        XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&dialog), 1);
        // Format-32 properties are passed to Xlib as longs, even on 64-bit machines.
        const long pid = static_cast<long>(getpid());
        XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL,
                        32, PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
        if (parent != None) XSetTransientForHint(display_, window_, parent);
        // With this protocol the close button sends a ClientMessage instead of ending the
        // connection.
        delete_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
        XSetWMProtocols(display_, window_, &delete_, 1);
        // Placed by the program, so that no window manager asks the user
        // where; one size only.
        XSizeHints* size = XAllocSizeHints();
        if (size != nullptr) {
            size->flags = USPosition | PMinSize | PMaxSize;
            size->x = x;
            size->y = y;
            size->min_width = size->max_width = width_;
            size->min_height = size->max_height = height_;
            XSetWMNormalHints(display_, window_, size);
            XFree(size);
        }
        XWMHints* hints = XAllocWMHints();
        if (hints != nullptr) {
            // An input value of True asks the window manager to give the box the keyboard focus.
            hints->flags = InputHint | StateHint;
            hints->input = True;
            hints->initial_state = NormalState;
            XSetWMHints(display_, window_, hints);
            XFree(hints);
        }
    }

    void Draw()
    {
        XSetForeground(display_, gc_, face_);
        XFillRectangle(display_, window_, gc_, 0, 0, static_cast<unsigned>(width_),
                       static_cast<unsigned>(height_));
        XSetForeground(display_, gc_, text_);
        // The first baseline sits one ascent below the top margin, each next one a line height
        // lower.
        int y = kMargin + Ascent();
        for (const std::string& line : lines_) {
            XDrawString(display_, window_, gc_, kMargin, y, line.c_str(),
                        static_cast<int>(line.size()));
            y += LineHeight();
        }
        // A raised button: light above and left, shadow below and right.
        const XRectangle& b = button_;
        // The last pixel column and row inside the button.
        const int right = b.x + b.width - 1;
        const int bottom = b.y + b.height - 1;
        XSetForeground(display_, gc_, light_);
        XDrawLine(display_, window_, gc_, b.x, b.y, right - 1, b.y);
        XDrawLine(display_, window_, gc_, b.x, b.y, b.x, bottom - 1);
        XSetForeground(display_, gc_, shadow_);
        XDrawLine(display_, window_, gc_, b.x + 1, bottom - 1, right - 1, bottom - 1);
        XDrawLine(display_, window_, gc_, right - 1, b.y + 1, right - 1, bottom - 1);
        XSetForeground(display_, gc_, text_);
        XDrawLine(display_, window_, gc_, b.x, bottom, right, bottom);
        XDrawLine(display_, window_, gc_, right, b.y, right, bottom);
        const std::string ok = "OK";
        // Centred in the button; without a font the baseline sits (26 + 11) / 2 - 1 = 17 pixels
        // below its top.
        XDrawString(display_, window_, gc_, b.x + (b.width - TextWidth(ok)) / 2,
                    b.y + (b.height + Ascent()) / 2 - 1, ok.c_str(), static_cast<int>(ok.size()));
        XFlush(display_);
    }

    Display* display_;
    int screen_;
    std::vector<std::string> lines_;
    XFontStruct* font_ = nullptr;
    unsigned long face_ = 0;
    unsigned long text_ = 0;
    unsigned long light_ = 0;
    unsigned long shadow_ = 0;
    int width_ = 0;
    int height_ = 0;
    XRectangle button_{};
    Window window_ = None;
    GC gc_ = nullptr;
    Atom delete_ = None;
    // Whether the current button-1 press started on the button.
    bool pressed_ = false;
};

}  // namespace

bool ShowX11ErrorBox(std::string_view title, std::string_view text, unsigned long parent)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    {
        // Its own block, so the destructor frees the GC, window and font before XCloseDisplay.
        Box box(display, title, text, static_cast<Window>(parent));
        box.Run();
    }
    XCloseDisplay(display);
    return true;
}

}  // namespace flatfour
