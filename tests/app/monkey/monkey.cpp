// A monkey test of the real program: a few thousand random actions of every kind a user has,
// sent through the X server as real input, with the counters checked against the rules after
// every action and the window's responsiveness measured throughout.
//
//   monkey --program <melvanda_observed> [--seed N] [--actions N] [--seconds S]
//          [--log FILE] [--bound S]
//
// The program is the test build of MELVANDA (see hook.cpp), which describes on request what the
// user sees and where things are; it runs on the X server that DISPLAY names. Every action is
// followed by a check: after the action the monkey presses a marker key, and the window must
// have handled it, and so everything before it, within a bound (ten seconds unless --bound says
// otherwise; a window that froze never does); the counters must obey the rules below, and a
// press on the answer panel must be judged as the key under it deserves. The seed is printed first,
// so that any run replays: the same actions, though the program draws its notes from its own
// clock-seeded source, so that an action aimed at the note's key may aim at another key. On
// failure the last actions and the window's description are printed.
//
// The rules, from what the window shows:
//   - each count box is blank or a non-negative decimal number without leading zeros, both are
//     blank or neither, and they show the exercise's counts;
//   - between two checks the counts change only through the actions in between: a press on the
//     panel during an exercise adds one to "right" when its key is the note's and one to
//     "wrong" otherwise; a start sets both to 0, a change of key or range blanks both; nothing
//     else changes them, so "right" only grows during an exercise and "wrong" only on wrong
//     answers;
//   - the feedback box shows "", "RÄTT", "FEL" or "Övningen klar".

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string inSeconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", s);
    return text;
}

double secondsSince(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// ---------------------------------------------------------------------------------------------
// What the program says about itself.

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool valid() const { return w > 0 && h > 0; }
    int cx() const { return x + w / 2; }
    int cy() const { return y + h / 2; }
    bool contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

Rect parseRect(const std::string& text) {
    Rect r;
    if (std::sscanf(text.c_str(), "%d,%d,%d,%d", &r.x, &r.y, &r.w, &r.h) != 4) {
        return {};
    }
    return r;
}

std::vector<std::string> split(const std::string& text, char by) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, by)) {
        parts.push_back(part);
    }
    return parts;
}

struct Item {
    std::string text;
    Rect at;
};

struct State {
    std::map<std::string, std::string> f;
    std::string line;

    const std::string& get(const std::string& name) const {
        static const std::string none;
        const auto it = f.find(name);
        return it == f.end() ? none : it->second;
    }
    bool has(const std::string& name) const { return f.count(name) != 0; }
    int number(const std::string& name) const { return std::atoi(get(name).c_str()); }
    Rect rect(const std::string& name) const { return parseRect(get(name)); }
    bool running() const { return number("running") != 0; }
    bool modal() const { return has("modal"); }
    bool popup() const { return has("popup"); }
    std::vector<Item> items() const {
        std::vector<Item> out;
        for (const std::string& item : split(get("items"), '|')) {
            const auto at = item.rfind('@');
            if (at != std::string::npos) {
                out.push_back({item.substr(0, at), parseRect(item.substr(at + 1))});
            }
        }
        return out;
    }
    // The parts of the description a user sees or the rules are about, for comparing two.
    std::string visible() const {
        std::string v;
        for (const char* k : {"right", "wrong", "feedback", "running", "correct", "wrongs",
                              "expect", "modal", "popup", "range", "text1", "key", "focus"}) {
            v += get(k) + '\t';
        }
        return v;
    }

    static State parse(const std::string& line) {
        State s;
        s.line = line;
        for (const std::string& field : split(line, '\t')) {
            const auto eq = field.find('=');
            if (eq != std::string::npos) {
                s.f[field.substr(0, eq)] = field.substr(eq + 1);
            }
        }
        return s;
    }
};

// The answer panel's geometry on the screen, and the keys under a point.
struct Panel {
    Rect area;
    double ux0 = 0, uy0 = 0, ux1 = 0, uy1 = 0;
    std::vector<std::pair<double, double>> blacks;

    explicit Panel(const State& s) {
        area = s.rect("panel");
        std::sscanf(s.get("units").c_str(), "%lf,%lf,%lf,%lf", &ux0, &uy0, &ux1, &uy1);
        for (const std::string& pair : split(s.get("blacks"), ',')) {
            double l = 0, r = 0;
            std::sscanf(pair.c_str(), "%lf:%lf", &l, &r);
            blacks.emplace_back(l, r);
        }
    }
    double unitX(double px) const { return ux0 + (px - area.x) / area.w * (ux1 - ux0); }
    double unitY(double py) const { return uy0 + (py - area.y) / area.h * (uy1 - uy0); }
    int pixelX(double u) const {
        return static_cast<int>(std::lround(area.x + (u - ux0) / (ux1 - ux0) * area.w));
    }
    int pixelY(double u) const {
        return static_cast<int>(std::lround(area.y + (u - uy0) / (uy1 - uy0) * area.h));
    }
    static bool hasBlack(int k) { return k % 7 != 2 && k % 7 != 6; }

    // The key under a screen pixel as "white,black", or nothing when the pixel lies so close to
    // an edge that the rounding of the screen rectangles could put it on either side.
    std::optional<std::string> keyAt(int px, int py) const {
        const double x = unitX(px), y = unitY(py);
        const double margin = 1.5 * std::abs(ux1 - ux0) / area.w;  // a pixel and a half
        const double marginY = 1.5 * std::abs(uy1 - uy0) / area.h;
        if (std::abs(x - std::round(x)) < margin || std::abs(y - 0.4) < marginY ||
            std::abs(y - 1) < marginY) {
            return std::nullopt;
        }
        int black = -999;
        if (y >= 0.4 && y <= 1) {
            for (int k = 0; k < static_cast<int>(blacks.size()); ++k) {
                const auto [l, r] = blacks[static_cast<std::size_t>(k)];
                if (!hasBlack(k)) {
                    continue;
                }
                if (std::abs(x - l) < margin || std::abs(x - r) < margin) {
                    return std::nullopt;
                }
                if (x >= l && x <= r) {
                    black = k + 1;
                    break;
                }
            }
        }
        return std::to_string(static_cast<int>(std::floor(x)) + 1) + "," + std::to_string(black);
    }
};

// ---------------------------------------------------------------------------------------------
// The program under test, with a pipe to ask it for its description.

class Program {
  public:
    bool start(const std::string& path, const std::string& log) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) {
            return false;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            const int err = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (err >= 0) {
                dup2(err, STDERR_FILENO);
            }
            for (int fd : {in[0], in[1], out[0], out[1], err}) {
                if (fd > STDERR_FILENO) {
                    close(fd);
                }
            }
            execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        to_ = in[1];
        from_ = out[0];
        fcntl(from_, F_SETFL, O_NONBLOCK);
        signal(SIGPIPE, SIG_IGN);
        return pid_ > 0;
    }

    // Asks for the description and waits up to `timeout` seconds for it.
    std::optional<State> ask(double timeout) {
        if (write(to_, "?\n", 2) != 2) {
            return std::nullopt;
        }
        const auto started = Clock::now();
        while (secondsSince(started) < timeout) {
            const auto nl = buffer_.find('\n');
            if (nl != std::string::npos) {
                State s = State::parse(buffer_.substr(0, nl));
                buffer_.erase(0, nl + 1);
                return s;
            }
            pollfd p{from_, POLLIN, 0};
            poll(&p, 1, 50);
            char chunk[65536];
            const ssize_t n = read(from_, chunk, sizeof chunk);
            if (n > 0) {
                buffer_.append(chunk, static_cast<std::size_t>(n));
            } else if (n == 0 || !alive()) {
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    bool alive() {
        if (status_) {
            return false;
        }
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = status;
            return false;
        }
        return true;
    }

    // The exit status after the program ended within `timeout` seconds; -1 if killed by a
    // signal, nothing if it still runs.
    std::optional<int> waitExit(double timeout) {
        const auto started = Clock::now();
        while (alive() && secondsSince(started) < timeout) {
            sleepMs(20);
        }
        if (!status_) {
            return std::nullopt;
        }
        return WIFEXITED(*status_) ? WEXITSTATUS(*status_) : -1;
    }

    void kill() {
        if (alive()) {
            ::kill(pid_, SIGKILL);
            waitExit(5);
        }
    }

  private:
    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;
    std::string buffer_;
    std::optional<int> status_;
};

// ---------------------------------------------------------------------------------------------
// Real input through the X server's test extension.

class Input {
  public:
    bool open() {
        // Focus may be asked for a box that has just closed: such errors are no failure.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        dpy_ = XOpenDisplay(nullptr);
        if (!dpy_) {
            return false;
        }
        int a, b, c, d;
        if (!XTestQueryExtension(dpy_, &a, &b, &c, &d)) {
            return false;
        }
        screenW_ = DisplayWidth(dpy_, DefaultScreen(dpy_));
        screenH_ = DisplayHeight(dpy_, DefaultScreen(dpy_));
        return true;
    }
    int screenWidth() const { return screenW_; }
    int screenHeight() const { return screenH_; }

    // Binds every character of `texts` that the keyboard map lacks to a free key code, before
    // the program starts, so that typing them needs no map change while it runs.
    void prepareCharacters(const std::vector<std::string>& texts) {
        int minCode = 0, maxCode = 0;
        XDisplayKeycodes(dpy_, &minCode, &maxCode);
        int perCode = 0;
        KeySym* map = XGetKeyboardMapping(dpy_, static_cast<KeyCode>(minCode),
                                          maxCode - minCode + 1, &perCode);
        // Free key codes, and those of the multimedia keys, which nothing here uses.
        std::vector<int> spare;
        for (int code = maxCode; code >= minCode; --code) {
            const KeySym* syms = map + (code - minCode) * perCode;
            bool empty = true;
            for (int i = 0; i < perCode; ++i) {
                empty = empty && syms[i] == NoSymbol;
            }
            if (empty || (syms[0] & 0xFFFFFF00) == 0x1008FF00) {
                spare.push_back(code);
            }
        }
        XFree(map);
        std::set<char32_t> wanted;
        for (const std::string& t : texts) {
            for (char32_t c : codePoints(t)) {
                wanted.insert(c);
            }
        }
        std::vector<KeySym> syms{XK_F24};
        for (char32_t c : wanted) {
            syms.push_back(keysymOf(c));
        }
        for (const KeySym sym : syms) {
            if (XKeysymToKeycode(dpy_, sym) != 0 || spare.empty() || bound_.count(sym)) {
                continue;
            }
            std::vector<KeySym> levels(static_cast<std::size_t>(perCode), sym);
            XChangeKeyboardMapping(dpy_, spare.back(), perCode, levels.data(), 1);
            bound_[sym] = static_cast<KeyCode>(spare.back());
            spare.pop_back();
        }
        XSync(dpy_, False);
        // Xlib keeps its own copy of the map until it is told of the change.
        while (XPending(dpy_) > 0) {
            XEvent e;
            XNextEvent(dpy_, &e);
            if (e.type == MappingNotify) {
                XRefreshKeyboardMapping(&e.xmapping);
            }
        }
    }

    void move(int x, int y) { XTestFakeMotionEvent(dpy_, -1, x, y, CurrentTime); }
    void click(int x, int y, int button, int count = 1) {
        move(x, y);
        for (int i = 0; i < count; ++i) {
            XTestFakeButtonEvent(dpy_, static_cast<unsigned>(button), True, CurrentTime);
            XTestFakeButtonEvent(dpy_, static_cast<unsigned>(button), False, CurrentTime);
            if (i + 1 < count) {
                XFlush(dpy_);
                sleepMs(30);
            }
        }
        XFlush(dpy_);
    }
    void focus(unsigned long window) {
        if (window != 0) {
            XSetInputFocus(dpy_, window, RevertToParent, CurrentTime);
        }
    }
    // A key with modifiers held, named by its keysym.
    void key(KeySym sym, std::initializer_list<KeySym> modifiers = {}) {
        for (KeySym m : modifiers) {
            XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, m), True, CurrentTime);
        }
        press(sym);
        for (auto m = std::rbegin(modifiers); m != std::rend(modifiers); ++m) {
            XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, *m), False, CurrentTime);
        }
        XFlush(dpy_);
    }
    void type(const std::string& text) {
        for (char32_t c : codePoints(text)) {
            press(keysymOf(c));
        }
        XFlush(dpy_);
    }

    // The marker key (see hook.cpp): the window counts it once it has handled all input sent
    // before it.
    void marker() { key(XK_F24); }
    void sync() { XSync(dpy_, False); }

  private:
    static std::vector<char32_t> codePoints(const std::string& s) {
        std::vector<char32_t> out;
        for (std::size_t i = 0; i < s.size();) {
            const auto b = static_cast<unsigned char>(s[i]);
            const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
            char32_t c = n == 1 ? b : b & (0x7F >> n);
            for (int k = 1; k < n && i + static_cast<std::size_t>(k) < s.size(); ++k) {
                c = (c << 6) |
                    (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
            }
            out.push_back(c);
            i += static_cast<std::size_t>(n);
        }
        return out;
    }
    static KeySym keysymOf(char32_t c) {
        if (c == '\n') {
            return XK_Return;
        }
        if ((c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF)) {
            return c;
        }
        return 0x01000000 | c;
    }
    void press(KeySym sym) {
        const auto bound = bound_.find(sym);
        const KeyCode code = bound != bound_.end() ? bound->second : XKeysymToKeycode(dpy_, sym);
        if (code == 0) {
            return;
        }
        // The shifted level of a key needs Shift held.
        const bool shift = bound == bound_.end() && XkbKeycodeToKeysym(dpy_, code, 0, 0) != sym &&
                           XkbKeycodeToKeysym(dpy_, code, 0, 1) == sym;
        const KeyCode shiftCode = XKeysymToKeycode(dpy_, XK_Shift_L);
        if (shift) {
            XTestFakeKeyEvent(dpy_, shiftCode, True, CurrentTime);
        }
        XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
        XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
        if (shift) {
            XTestFakeKeyEvent(dpy_, shiftCode, False, CurrentTime);
        }
    }

    Display* dpy_ = nullptr;
    std::map<KeySym, KeyCode> bound_;  // characters given a key of their own
    int screenW_ = 0, screenH_ = 0;
};

// ---------------------------------------------------------------------------------------------
// The texts a user types, from the nasty end.

const std::vector<std::string> CountTexts{
    "1",
    "2",
    "3",
    "1",
    "2",
    "10",
    "0",
    "-1",
    "-32768",
    "32767",
    "32768",
    "-32769",
    "99999",
    "1e5",
    "1e400",
    "-1e400",
    "2.5",
    "3.5",
    "&H10",
    "&HFFFF",
    "&O777",
    "&H7FFF",
    "&H",
    "&",
    "  7",
    "12abc",
    "abc",
    "",
    "0x10",
    "+2",
    "--5",
    "1,5",
    "1.5e-3",
    "NaN",
    "inf",
    "e5",
    ".",
    "-",
    "١٢",
    "٣",
    "१२",
    "１２",
    "𝟗",
    "Ⅻ",
    "½",
    "²",
    "😀",
    "1😀",
    "2\u0301",
    "👨\u200d👩\u200d👧",
    "ÅÄÖ",
    "\u200d",
    "99999999999999999999999999999999999999999999999999",
    "12345678901234567890123456789012345678901234567890123456789012345678901234567890"};

const std::vector<std::string> KeyTexts{"G-dur",
                                        "g-dur",
                                        "F-dur  D-moll",
                                        "Tillfälliga förtecken",
                                        "xyz",
                                        "",
                                        "C-du",
                                        "Fiss-dur",
                                        "😀😀",
                                        "H-dur  Giss-moll",
                                        "Ess-dur",
                                        "ääääääääää"};

// ---------------------------------------------------------------------------------------------
// The monkey.

struct Options {
    std::string program;
    std::string log = "melvanda_observed.log";
    unsigned long long seed = 0;
    bool seeded = false;
    int actions = 2000;
    double seconds = 1e9;
    double bound = 10;  // seconds the window may take to answer, ASan included
};

class Monkey {
  public:
    explicit Monkey(Options o) : o_(std::move(o)), rng_(o_.seed) {}

    int run() {
        std::printf("monkey: seed %llu (replay with --seed %llu)\n", o_.seed, o_.seed);
        std::fflush(stdout);
        if (!x_.open()) {
            std::printf("monkey: FAIL: no X display with the XTEST extension\n");
            return 1;
        }
        std::vector<std::string> texts = CountTexts;
        texts.insert(texts.end(), KeyTexts.begin(), KeyTexts.end());
        texts.push_back("0123456789abcdefghijklmnopqrstuvwxyz-+&.,é");
        x_.prepareCharacters(texts);
        if (!program_.start(o_.program, o_.log)) {
            std::printf("monkey: FAIL: cannot start %s\n", o_.program.c_str());
            return 1;
        }
        started_ = Clock::now();
        // The first description comes once the window is shown.
        std::optional<State> first;
        for (int i = 0; i < 100 && !first; ++i) {
            first = program_.ask(0.5);
            if (!program_.alive()) {
                return fail("the program ended during start-up");
            }
        }
        if (!first) {
            return fail("no description within 50 s of start-up");
        }
        state_ = *first;
        window_ = std::stoul(state_.get("window"));
        if (!checkState()) {
            return 1;
        }
        const auto loopStart = Clock::now();
        for (done_ = 0; done_ < o_.actions && secondsSince(loopStart) < o_.seconds; ++done_) {
            const State before = state_;
            // Each action draws its choices from a source of its own, seeded from the run's, so
            // that the n-th action's choices depend on the seed alone and a replay sends the
            // same actions whatever notes the program draws from its own clock-seeded source.
            actionRng_.seed(rng_());
            Action a = act();
            if (failed_) {
                return 1;
            }
            recent_.push_back(a.name);
            if (recent_.size() > 12) {
                recent_.pop_front();
            }
            ++kinds_[a.kind];
            if (!settle()) {
                return 1;
            }
            if (!checkState() || !checkChange(before, a)) {
                return 1;
            }
        }
        const double loopSeconds = secondsSince(loopStart);
        if (!quit()) {
            return 1;
        }
        report(loopSeconds);
        return 0;
    }

  private:
    // What an action did, for the checks that follow it.
    struct Action {
        std::string kind;
        std::string name;
        int presses = 0;                 // presses on the answer panel
        std::optional<std::string> key;  // the key under a single press, when certain
        bool mayReset = false;           // may start or stop an exercise
    };

    double uniform() { return std::uniform_real_distribution<double>(0, 1)(actionRng_); }
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(actionRng_); }
    bool chance(double p) { return uniform() < p; }
    template <typename T>
    const T& pick(const std::vector<T>& v) {
        return v[static_cast<std::size_t>(below(static_cast<int>(v.size())))];
    }
    int button() {
        const double r = uniform();
        return r < 0.8 ? 1 : r < 0.95 ? 3 : 2;
    }

    void clickAt(int x, int y, int button, int count = 1) { x_.click(x, y, button, count); }
    void clickRect(const Rect& r, int button = 1) {
        if (r.valid()) {
            clickAt(r.x + 1 + below(std::max(1, r.w - 2)), r.y + 1 + below(std::max(1, r.h - 2)),
                    button);
        }
    }
    void focusWindow() { x_.focus(state_.modal() ? std::stoul(state_.get("modalwin")) : window_); }

    Action act() {
        if (state_.modal() && chance(0.75)) {
            return dismissBox();
        }
        if (state_.popup() && chance(0.8)) {
            return usePopup();
        }
        // How often each kind of action comes, in percent: most go to the answer panel.
        using Kind = Action (Monkey::*)();
        static const std::vector<std::pair<double, Kind>> kinds{
            {42, &Monkey::panelPress},   {8, &Monkey::clickAnywhere}, {4, &Monkey::rangeButton},
            {4, &Monkey::displayButton}, {3, &Monkey::soundBox},      {5, &Monkey::openKeyList},
            {2, &Monkey::typeKey},       {7, &Monkey::typeCount},     {1, &Monkey::typeLongCount},
            {9, &Monkey::start},         {7, &Monkey::pressKey},      {3, &Monkey::helpMenu},
            {1, &Monkey::fileMenu},      {1, &Monkey::clickOutside},  {3, &Monkey::pause}};
        double r = uniform() * 100;
        for (const auto& [weight, kind] : kinds) {
            if (r < weight) {
                return (this->*kind)();
            }
            r -= weight;
        }
        return pause();
    }

    Action pause() {
        sleepMs(20);
        return {"pause", "pause", 0, std::nullopt, false};
    }
    Action rangeButton() { return option("Option1_", 4, true); }
    Action displayButton() { return option("optVisa_", 3, false); }
    Action soundBox() { return simpleClick("chkLjud", "sound box", false); }

    // A press on the answer panel: at the note's key, at another key, or anywhere in the panel;
    // mostly single left presses.
    Action panelPress() {
        const Panel panel(state_);
        if (!panel.area.valid()) {
            return {"panel", "panel (no panel)", 0, std::nullopt, false};
        }
        int px = 0, py = 0;
        std::string how = "random";
        const double r = uniform();
        int w = 0, b = -999;
        std::sscanf(state_.get("expect").c_str(), "%d,%d", &w, &b);
        if (state_.running() && r < 0.55 && w >= 1 && w <= 29) {
            how = "aimed right";
        } else if (state_.running() && r < 0.7) {
            how = "aimed wrong";
            w = 1 + below(29);
            b = chance(0.3) && Panel::hasBlack(w - 1) ? w : -999;
        }
        if (how == "random") {
            px = panel.area.x + below(panel.area.w);
            py = panel.area.y + below(panel.area.h);
        } else if (b == -999) {
            px = panel.pixelX(w - 0.5 + (uniform() - 0.5) * 0.3);
            py = panel.pixelY(0.15 + uniform() * 0.15);
        } else {
            const auto [l, rr] = panel.blacks[static_cast<std::size_t>(b - 1)];
            px = panel.pixelX((l + std::min(rr, panel.ux1)) / 2);
            py = panel.pixelY(0.55 + uniform() * 0.3);
        }
        const int btn = button();
        const int count = chance(0.06) ? 2 : 1;
        clickAt(px, py, btn, count);
        ++panelPresses_;
        Action a{"panel",
                 "panel " + how + " press button " + std::to_string(btn) + " x" +
                     std::to_string(count) + " at " + std::to_string(px) + "," + std::to_string(py),
                 count, std::nullopt, false};
        if (count == 1) {
            a.key = panel.keyAt(px, py);
        }
        return a;
    }

    Action clickAnywhere() {
        const Rect frame = state_.rect("frame");
        // Below the menu bar: a stray click there could open "Arkiv" and the next one end the
        // program, which the menu actions do on purpose only.
        int top = frame.y;
        for (const auto& [k, v] : state_.f) {
            if (k.rfind("menu.", 0) == 0) {
                const Rect m = parseRect(v);
                top = std::max(top, m.y + m.h);
            }
        }
        const int x = frame.x + below(frame.w);
        const int y = top + below(std::max(1, frame.y + frame.h - top));
        const int btn = button();
        const int count = chance(0.1) ? 2 : 1;
        clickAt(x, y, btn, count);
        const bool onPanel = state_.rect("panel").contains(x, y);
        return {"click",
                "click button " + std::to_string(btn) + " x" + std::to_string(count) + " at " +
                    std::to_string(x) + "," + std::to_string(y),
                onPanel ? count : 0, std::nullopt, true};
    }

    Action option(const std::string& prefix, int n, bool resets) {
        const std::string name = prefix + std::to_string(below(n));
        clickRect(state_.rect("at." + name), chance(0.9) ? 1 : 3);
        return {prefix == "Option1_" ? "range" : "display", "click " + name, 0, std::nullopt,
                resets};
    }
    Action simpleClick(const std::string& control, const std::string& kind, bool resets) {
        clickRect(state_.rect("at." + control), button());
        return {kind, "click " + control, 0, std::nullopt, resets};
    }

    Action openKeyList() {
        const Rect combo = state_.rect("at.cboTonart");
        if (chance(0.7)) {
            // The arrow at the right end.
            clickAt(combo.x + combo.w - 4, combo.cy(), 1);
            return {"key list", "open key list", 0, std::nullopt, true};
        }
        clickRect(combo);
        focusWindow();
        x_.key(chance(0.5) ? XK_Down : XK_Up, {XK_Alt_L});
        return {"key list", "open key list with alt+arrow", 0, std::nullopt, true};
    }

    Action typeKey() {
        const Rect combo = state_.rect("at.cboTonart");
        clickAt(combo.x + combo.w / 3, combo.cy(), 1);
        focusWindow();
        x_.key(XK_a, {XK_Control_L});
        const std::string text = pick(KeyTexts);
        x_.type(text);
        if (chance(0.3)) {
            x_.key(XK_Return);
        }
        return {"key text", "type key \"" + text + "\"", 0, std::nullopt, false};
    }

    Action typeCount() {
        clickRect(state_.rect("at.Text1"));
        focusWindow();
        x_.key(XK_a, {XK_Control_L});
        std::string text;
        if (chance(0.4)) {
            text = std::to_string(1 + below(4));  // an exercise that ends soon
        } else if (chance(0.7)) {
            text = pick(CountTexts);
        } else {
            const int n = 1 + below(chance(0.8) ? 3 : 25);
            for (int i = 0; i < n; ++i) {
                text += static_cast<char>('0' + below(10));
            }
        }
        x_.type(text);
        lastCount_ = text;
        return {"count text", "type count \"" + text + "\"", 0, std::nullopt, false};
    }

    // Thousands of characters, pasted: a few digits doubled by copy and paste.
    Action typeLongCount() {
        clickRect(state_.rect("at.Text1"));
        focusWindow();
        x_.key(XK_a, {XK_Control_L});
        x_.type("12345678");
        const int rounds = 6 + below(5);
        for (int i = 0; i < rounds; ++i) {
            x_.key(XK_a, {XK_Control_L});
            x_.key(XK_c, {XK_Control_L});
            x_.key(XK_End);
            x_.key(XK_v, {XK_Control_L});
        }
        ++longTexts_;
        return {"long count", "paste a count of " + std::to_string(8 << rounds) + " characters", 0,
                std::nullopt, false};
    }

    Action start() {
        if (chance(0.8) || state_.get("focus") != "Command1") {
            clickRect(state_.rect("at.Command1"), chance(0.9) ? 1 : 3);
            return {"start", "click Starta ny övning", 0, std::nullopt, true};
        }
        focusWindow();
        x_.key(chance(0.5) ? XK_space : XK_Return);
        return {"start", "key on Starta ny övning", 0, std::nullopt, true};
    }

    Action pressKey() {
        static const std::vector<KeySym> keys{XK_Tab,       XK_space,  XK_Return, XK_Escape, XK_Up,
                                              XK_Down,      XK_Left,   XK_Right,  XK_Home,   XK_End,
                                              XK_BackSpace, XK_Delete, XK_a,      XK_5,      XK_F4};
        focusWindow();
        const KeySym k = pick(keys);
        if (k == XK_Tab && chance(0.3)) {
            x_.key(k, {XK_Shift_L});
        } else if (k == XK_a && chance(0.5)) {
            x_.key(XK_z, {XK_Control_L});  // undo, in a text field
        } else {
            x_.key(k);
        }
        return {"key", std::string("key ") + XKeysymToString(k), 0, std::nullopt, true};
    }

    // "Hjälp" > "Instruktioner" or "Om...", by keyboard or mouse.
    Action helpMenu() {
        if (chance(0.5)) {
            focusWindow();
            x_.key(XK_h, {XK_Alt_L});
            sleepMs(30);
            x_.key(chance(0.5) ? XK_i : XK_o);
            return {"help menu", "alt+h and an entry", 0, std::nullopt, false};
        }
        clickRect(state_.rect("menu.Hjälp"));
        return {"help menu", "click Hjälp", 0, std::nullopt, false};
    }

    // "Arkiv" opened and closed again without choosing "Avsluta".
    Action fileMenu() {
        if (chance(0.5)) {
            focusWindow();
            x_.key(XK_a, {XK_Alt_L});
        } else {
            clickRect(state_.rect("menu.Arkiv"));
        }
        if (!settle()) {
            return {"file menu", "open Arkiv (no answer)", 0, std::nullopt, false};
        }
        if (state_.popup()) {
            x_.key(XK_Escape);
        }
        return {"file menu", "open and close Arkiv", 0, std::nullopt, false};
    }

    Action clickOutside() {
        const Rect frame = state_.rect("frame");
        const int x = frame.x + frame.w + below(std::max(1, x_.screenWidth() - frame.x - frame.w));
        const int y = below(x_.screenHeight());
        if (x >= x_.screenWidth()) {
            return {"outside", "no room outside the window", 0, std::nullopt, false};
        }
        clickAt(x, y, 1);
        return {"outside", "click outside the window", 0, std::nullopt, false};
    }

    Action dismissBox() {
        const std::string title = state_.get("modal");
        ++boxes_[state_.get("modaltext").rfind("Antalet noter", 0) == 0 ? title + " (refused count)"
                                                                        : title];
        const double r = uniform();
        focusWindow();
        if (r < 0.4) {
            clickRect(state_.rect("modalok"));
            return {"box", "OK on \"" + title + "\"", 0, std::nullopt, false};
        }
        const KeySym k = r < 0.6 ? XK_Return : r < 0.8 ? XK_Escape : XK_space;
        x_.key(k);
        return {"box", std::string(XKeysymToString(k)) + " on \"" + title + "\"", 0, std::nullopt,
                false};
    }

    // An open menu or key list: an entry (never "Avsluta"), Escape, or a click beside it.
    Action usePopup() {
        std::vector<Item> items = state_.items();
        items.erase(std::remove_if(items.begin(), items.end(),
                                   [](const Item& i) { return i.text == "Avsluta"; }),
                    items.end());
        const double r = uniform();
        if (r < 0.6 && !items.empty()) {
            const Item& item = pick(items);
            clickRect(item.at);
            ++popupPicks_;
            return {"popup", "pick \"" + item.text + "\" in " + state_.get("popup"), 0,
                    std::nullopt, true};
        }
        if (r < 0.85 || state_.get("popup") == "QMenu") {
            x_.key(XK_Escape);
            return {"popup", "Escape on " + state_.get("popup"), 0, std::nullopt, false};
        }
        const Rect frame = state_.rect("frame");
        const Rect popup = state_.rect("popupat");
        for (int tries = 0; tries < 20; ++tries) {
            const int x = frame.x + below(frame.w);
            const int y = frame.y + frame.h / 3 + below(frame.h * 2 / 3);
            if (!popup.contains(x, y)) {
                clickAt(x, y, 1);
                return {"popup", "click beside " + state_.get("popup"), 0, std::nullopt, true};
            }
        }
        x_.key(XK_Escape);
        return {"popup", "Escape on " + state_.get("popup"), 0, std::nullopt, false};
    }

    // Waits until the window has handled everything sent to it: a marker sent after the action
    // has been seen, and two descriptions in a row agree. A window that a message box blocks
    // drops keys, so a marker that is not seen soon is sent again to whatever window is in
    // front now. Every wait is bounded; the time from the last marker sent to the description
    // that shows it is the window's response time.
    bool settle() {
        const int seen = state_.number("marker");
        focusWindow();
        x_.marker();
        x_.sync();
        const auto sent = Clock::now();
        auto resent = sent;
        std::string previous;
        for (int round = 0; round < 100000; ++round) {
            const std::optional<State> s = program_.ask(o_.bound);
            if (!s) {
                return failNow(program_.alive()
                                   ? "the window did not answer within " + inSeconds(o_.bound)
                                   : "the program ended");
            }
            state_ = *s;
            if (state_.number("marker") <= seen) {
                if (secondsSince(sent) > o_.bound) {
                    return failNow("the window did not handle its input within " +
                                   inSeconds(o_.bound));
                }
                if (secondsSince(resent) > 0.2) {
                    focusWindow();
                    x_.marker();
                    x_.sync();
                    resent = Clock::now();
                }
                sleepMs(2);
                continue;
            }
            if (previous.empty()) {
                responses_.push_back(secondsSince(resent));
            }
            if (state_.visible() == previous) {
                return true;
            }
            previous = state_.visible();
            if (secondsSince(sent) > o_.bound) {
                break;
            }
        }
        return failNow("the window did not come to rest: \"" + previous + "\" then \"" +
                       state_.visible() + "\"");
    }

    static bool isCount(const std::string& s) {
        static const std::regex number("0|[1-9][0-9]*");
        return std::regex_match(s, number);
    }

    bool checkState() {
        const std::string right = state_.get("right"), wrong = state_.get("wrong");
        for (const std::string& label : {right, wrong}) {
            if (!label.empty() && !isCount(label)) {
                return failNow("a count box shows \"" + label + "\"");
            }
        }
        if (right.empty() != wrong.empty()) {
            return failNow("one count box is blank and the other is not");
        }
        if (!right.empty() && (std::stoll(right) != state_.number("correct") ||
                               std::stoll(wrong) != state_.number("wrongs"))) {
            return failNow("the count boxes do not show the exercise's counts");
        }
        if (state_.running() && right.empty()) {
            return failNow("an exercise runs with blank count boxes");
        }
        static const std::set<std::string> feedback{"", "RÄTT", "FEL", "Övningen klar"};
        if (!feedback.count(state_.get("feedback"))) {
            return failNow("the feedback box shows \"" + state_.get("feedback") + "\"");
        }
        return true;
    }

    bool checkChange(const State& before, const Action& a) {
        const auto count = [](const State& s, const char* k) {
            const std::string& v = s.get(k);
            return v.empty() ? -1LL : std::stoll(v);
        };
        const long long r0 = count(before, "right"), w0 = count(before, "wrong");
        const long long r1 = count(state_, "right"), w1 = count(state_, "wrong");
        if (r0 == r1 && w0 == w1) {
            // Nothing changed; that is wrong only for a press judged during an exercise.
            if (a.presses > 0 && before.running() && !before.modal() && !before.popup() &&
                a.kind == "panel") {
                return failNow("a press on the panel during an exercise was not judged");
            }
            return true;
        }
        const bool reset = (r1 == 0 && w1 == 0) || (r1 == -1 && w1 == -1);
        // With the key list open, a click or key meant for something else may pick a key.
        const bool mayReset = a.mayReset || before.popup();
        const bool finished = !state_.running() && before.running();
        if (a.presses > 0 && before.running() && !before.modal()) {
            const long long dr = r1 - r0, dw = w1 - w0;
            if (dr >= 0 && dw >= 0 && dr + dw <= a.presses) {
                if (dr + dw < a.presses && state_.running() && a.kind == "panel" &&
                    !before.popup()) {
                    return failNow("a press on the panel during an exercise was not judged");
                }
                if (a.key && a.presses == 1 && !before.popup()) {
                    // A sharp or flat is answered by its black key wherever along it the press
                    // falls; a natural by its white key, off every black key.
                    int w = 0, b = 0, ew = 0, eb = 0;
                    std::sscanf(a.key->c_str(), "%d,%d", &w, &b);
                    std::sscanf(before.get("expect").c_str(), "%d,%d", &ew, &eb);
                    const bool right = eb == -999 ? (w == ew && b == -999) : b == eb;
                    if (right && (dr != 1 || dw != 0)) {
                        return failNow("a press on the note's key " + *a.key +
                                       " was not counted right");
                    }
                    if (!right && (dr != 0 || dw != 1)) {
                        return failNow("a press on key " + *a.key + " for the note's key " +
                                       before.get("expect") + " was not counted wrong");
                    }
                }
                if (dr > 0) {
                    ++judgedRight_;
                }
                if (dw > 0) {
                    ++judgedWrong_;
                }
                if (finished) {
                    ++finished_;
                    if (r1 != before.number("notes")) {
                        return failNow("the exercise ended at " + std::to_string(r1) +
                                       " right answers of " + before.get("notes"));
                    }
                }
                return true;
            }
            if (!mayReset) {
                return failNow("the counts changed from " + std::to_string(r0) + "/" +
                               std::to_string(w0) + " to " + std::to_string(r1) + "/" +
                               std::to_string(w1) + " after " + std::to_string(a.presses) +
                               " presses");
            }
        }
        if (mayReset && reset) {
            ++resets_;
            return true;
        }
        return failNow("the counts changed from " + std::to_string(r0) + "/" + std::to_string(w0) +
                       " to " + std::to_string(r1) + "/" + std::to_string(w1) + " after \"" +
                       a.name + "\"");
    }

    // Closes what is open and ends the program with "Arkiv" > "Avsluta"; it must end with 0.
    bool quit() {
        for (int i = 0; i < 10 && (state_.modal() || state_.popup()); ++i) {
            focusWindow();
            x_.key(XK_Escape);
            if (!settle()) {
                return false;
            }
        }
        x_.focus(window_);
        x_.key(XK_a, {XK_Alt_L});
        sleepMs(100);
        x_.key(XK_a);
        const std::optional<int> status = program_.waitExit(30);
        if (!status) {
            return failNow("still running 30 s after Arkiv > Avsluta");
        }
        if (*status != 0) {
            return failNow("ended with status " + std::to_string(*status));
        }
        return true;
    }

    void report(double seconds) {
        std::sort(responses_.begin(), responses_.end());
        const double p99 =
            responses_.empty()
                ? 0
                : responses_[std::min(responses_.size() - 1, responses_.size() * 99 / 100)];
        std::printf(
            "monkey: passed: seed %llu, %d actions in %.1f s (%.1f actions/s); the window "
            "handled each action's input in median %.1f ms, p99 %.1f ms, max %.1f ms (%zu "
            "checks)\n",
            o_.seed, done_, seconds, done_ / seconds,
            responses_.empty() ? 0 : responses_[responses_.size() / 2] * 1e3, p99 * 1e3,
            responses_.empty() ? 0 : responses_.back() * 1e3, responses_.size());
        std::printf("monkey: actions:");
        for (const auto& [kind, n] : kinds_) {
            std::printf(" %s %d,", kind.c_str(), n);
        }
        std::printf(" panel presses %d\n", panelPresses_);
        std::printf(
            "monkey: judged presses %d right and %d wrong, %d exercises finished, %d starts or "
            "stops, %d popup entries picked, %d long texts pasted; boxes closed:",
            judgedRight_, judgedWrong_, finished_, resets_, popupPicks_, longTexts_);
        for (const auto& [title, n] : boxes_) {
            std::printf(" \"%s\" %d,", title.c_str(), n);
        }
        std::printf(" zoom %s\n", state_.get("zoom").c_str());
    }

    bool failNow(const std::string& why) {
        failed_ = true;
        std::printf("monkey: FAIL after %d actions (%.1f s): %s\n", done_, secondsSince(started_),
                    why.c_str());
        std::printf("monkey: replay with --seed %llu --actions %d\n", o_.seed, done_ + 1);
        std::printf("monkey: the last actions:\n");
        for (const std::string& r : recent_) {
            std::printf("    %s\n", r.c_str());
        }
        std::printf("monkey: the window's description:\n    %s\n", state_.line.c_str());
        std::fflush(stdout);
        program_.kill();
        return false;
    }
    int fail(const std::string& why) {
        failNow(why);
        return 1;
    }

    Options o_;
    std::mt19937_64 rng_;
    std::mt19937_64 actionRng_;
    Input x_;
    Program program_;
    State state_;
    unsigned long window_ = 0;
    Clock::time_point started_;
    int done_ = 0;
    std::deque<std::string> recent_;
    std::map<std::string, int> kinds_;
    std::map<std::string, int> boxes_;
    std::vector<double> responses_;
    std::string lastCount_;
    int panelPresses_ = 0, judgedRight_ = 0, judgedWrong_ = 0, finished_ = 0, resets_ = 0;
    int popupPicks_ = 0, longTexts_ = 0;
    bool failed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i], value = argv[i + 1];
        if (flag == "--program") {
            o.program = value;
        } else if (flag == "--seed") {
            o.seed = std::stoull(value);
            o.seeded = true;
        } else if (flag == "--actions") {
            o.actions = std::stoi(value);
        } else if (flag == "--seconds") {
            o.seconds = std::stod(value);
        } else if (flag == "--log") {
            o.log = value;
        } else if (flag == "--bound") {
            o.bound = std::stod(value);
        } else {
            std::fprintf(stderr, "monkey: unknown option %s\n", flag.c_str());
            return 2;
        }
    }
    if (o.program.empty()) {
        std::fprintf(stderr,
                     "usage: monkey --program <melvanda_observed> [--seed N] [--actions N] "
                     "[--seconds S] [--log FILE] [--bound S]\n");
        return 2;
    }
    if (!o.seeded) {
        o.seed = std::random_device{}();
    }
    return Monkey(o).run();
}
