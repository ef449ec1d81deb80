/*
 * Stands in for the platform by logging each call as a Call before doing anything else. Shown,
 * Pauses, HoldersAsked and the Last queries are all filters over that one log. RunPendingEvents
 * numbers passes from 1 and is the only place scripted input reaches the attached form. The input
 * builders call a Form1 handler on local copies of their arguments and check the values come back
 * unchanged. Harness::Start clears the log after StartUp, so play tests see only their own calls.
 */
#include "scripted_platform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

namespace flatfour::testing {

// gtest finds this through argument-dependent lookup and uses it to print Calls in failure
// messages.
void PrintTo(const Call& call, std::ostream* os)
{
    switch (call.kind) {
    case Call::kImagePicture: *os << "ImagePicture(" << call.value << ")"; break;
    case Call::kShowPicture: *os << "ShowPicture(slot " << call.value << ")"; break;
    case Call::kRunPendingEvents: *os << "RunPendingEvents(#" << call.value << ")"; break;
    case Call::kPause: *os << "Pause(" << call.value << ")"; break;
    case Call::kEndProgram: *os << "EndProgram()"; break;
    }
}

Action Key(std::int16_t code)
{
    return [code](Form1& form) {
        std::int16_t key_ascii = code;
        form.Picture1_KeyPress(key_ascii);
        // The handler only reads the code it is handed by reference.
        EXPECT_EQ(key_ascii, code);
    };
}

Action Move(float x, float y, std::int16_t button, std::int16_t shift)
{
    return [=](Form1& form) {
        float xx = x;
        float yy = y;
        form.Picture1_MouseMove(button, shift, xx, yy);
        // Likewise for the position (compared bitwise: NaN is a valid input).
        EXPECT_EQ(std::memcmp(&xx, &x, sizeof x), 0);
        EXPECT_EQ(std::memcmp(&yy, &y, sizeof y), 0);
    };
}

Action Click()
{
    return [](Form1& form) { form.Picture1_Click(); };
}

Action DblClick()
{
    return [](Form1& form) { form.Picture1_DblClick(); };
}

Action Peek(std::function<void(const Form1&)> check)
{
    return [check = std::move(check)](Form1& form) { check(form); };
}

// Holders count from 1 and slots from 0, so holder h's picture sits in slot h - 1. ShowPicture
// maps a picture back to its slot by identity.
ScriptedPlatform::ScriptedPlatform()
{
    for (int holder = 1; holder <= kFrameCount; ++holder)
        pictures_[static_cast<std::size_t>(holder - 1)] = std::make_shared<ScriptedPicture>(holder);
}

// This appends rather than replaces, so several At calls for one pass run in the order they were
// made.
void ScriptedPlatform::At(int pass, std::vector<Action> actions)
{
    std::vector<Action>& queued = script_[pass];
    for (Action& action : actions) queued.push_back(std::move(action));
}

std::vector<int> ScriptedPlatform::Shown() const
{
    std::vector<int> slots;
    for (const Call& call : calls_)
        if (call.kind == Call::kShowPicture) slots.push_back(static_cast<int>(call.value));
    return slots;
}

// The log is scanned from the end, so the most recent show wins.
int ScriptedPlatform::LastShown() const
{
    for (auto call = calls_.rbegin(); call != calls_.rend(); ++call)
        if (call->kind == Call::kShowPicture) return static_cast<int>(call->value);
    return -1;
}

std::int64_t ScriptedPlatform::LastPause() const
{
    for (auto call = calls_.rbegin(); call != calls_.rend(); ++call)
        if (call->kind == Call::kPause) return call->value;
    return -1;
}

std::vector<int> ScriptedPlatform::HoldersAsked() const
{
    std::vector<int> holders;
    for (const Call& call : calls_)
        if (call.kind == Call::kImagePicture) holders.push_back(static_cast<int>(call.value));
    return holders;
}

std::vector<std::int64_t> ScriptedPlatform::Pauses() const
{
    std::vector<std::int64_t> pauses;
    for (const Call& call : calls_)
        if (call.kind == Call::kPause) pauses.push_back(call.value);
    return pauses;
}

// The call is logged before the range check, so a refused holder still shows in HoldersAsked.
PictureRef ScriptedPlatform::ImagePicture(int f)
{
    calls_.push_back(ImageCall(f));
    if (f < 1 || f > kFrameCount) throw std::out_of_range("no image holder " + std::to_string(f));
    return pictures_[static_cast<std::size_t>(f - 1)];
}

// Shared pointers are compared by identity, so a null picture, or one not handed out here, leaves
// slot -1.
void ScriptedPlatform::ShowPicture(const PictureRef& picture)
{
    int slot = -1;
    for (std::size_t i = 0; i < pictures_.size(); ++i)
        if (picture && picture == pictures_[i]) slot = static_cast<int>(i);
    calls_.push_back(ShowCall(slot));
}

void ScriptedPlatform::RunPendingEvents()
{
    // The pass is counted and logged before the limit check, so a runaway run ends with pass
    // kPassLimit + 1 in the log.
    ++passes_;
    calls_.push_back(PassCall(passes_));
    if (passes_ > kPassLimit) throw RunawayLoop{};
    std::vector<Action> actions;
    // The pass's actions are moved out and erased before any of them runs, so each scripted pass
    // is delivered once.
    if (const auto due = script_.find(passes_); due != script_.end()) {
        actions = std::move(due->second);
        script_.erase(due);
    }
    if (every_pass_) actions.push_back(every_pass_);
    // A pass with no input needs no form; only scripted input without an attached form is an
    // error.
    if (actions.empty()) return;
    if (form_ == nullptr)
        throw std::logic_error("input scripted for a platform with no form attached");
    // If an action throws, for example through EndProgram, the rest of this pass's actions never
    // run.
    for (const Action& action : actions) action(*form_);
}

void ScriptedPlatform::EndProgram()
{
    // The call is logged before throwing, so the log always ends with EndCall.
    calls_.push_back(EndCall());
    throw ProgramEnded{};
}

void ScriptedPlatform::Pause(std::int64_t iterations)
{
    calls_.push_back(PauseCall(iterations));
}

void Harness::Start()
{
    form.StartUp();
    platform.ClearCalls();
}

int Harness::TickMove()
{
    const int before = form.l;
    const std::size_t first_new = platform.calls().size();
    form.Tick();
    int shown = -1;
    for (std::size_t i = first_new; i < platform.calls().size(); ++i)
        if (platform.calls()[i].kind == Call::kShowPicture)
            shown = static_cast<int>(platform.calls()[i].value);
    EXPECT_EQ(shown, form.l) << "the tick showed another slot than the frame position";
    // Folds the difference into -12 ... 11. From 0 to 22: (22 % 24 + 24 + 12) % 24 - 12 = 58 % 24
    // - 12 = -2. Adding kFrameCount keeps a negative remainder non-negative before the second %.
    return ((shown - before) % kFrameCount + kFrameCount + kFrameCount / 2) % kFrameCount -
           kFrameCount / 2;
}

SharedState StateOf(const Form1& form)
{
    return {form.l, form.n, form.m, form.mm, form.nm, form.n1, form.m1, form.mm1, form.k, form.yyy};
}

void PrintTo(const SharedState& s, std::ostream* os)
{
    *os << "{l " << s.l << ", n " << s.n << ", m " << s.m << ", mm " << s.mm << ", nm " << s.nm
        << ", n1 " << s.n1 << ", m1 " << s.m1 << ", mm1 " << s.mm1 << ", k " << s.k << ", yyy "
        << s.yyy << "}";
}

}  // namespace flatfour::testing
