/*
 * Implements the test fixture's helpers: dialogs that log every request into `shown` and answer
 * from a queue per dialog kind, a guard that moves the current directory and puts it back, and
 * visibility checks. The checks probe the widget's top-level window at sample points to find
 * toolbar keys that the presenter cannot see whole.
 */
#include "program_fixture.h"

#include "keyed_toolbar.h"
#include "text_codec.h"

#include <QAction>
#include <QToolButton>

namespace kestle_test {

kestle::Answer ScriptedDialogs::message(const std::string &text, const std::string &title, kestle::MessageIcon icon,
                                        kestle::MessageButtons buttons) {
    // The record is made before on_message runs, so the hook can already find this message in
    // `shown`.
    shown.push_back({"message", text, title, icon, buttons, ""});
    if (on_message)
        on_message();
    if (message_answers.empty())
        return kestle::Answer::Ok;
    kestle::Answer a = message_answers.front();
    message_answers.pop_front();
    return a;
}

namespace {

// Pops the next scripted answer; an empty queue gives nullopt, which the dialog methods return as
// a cancel.
template <class T>
std::optional<T> next(std::deque<std::optional<T>> &q) {
    if (q.empty())
        return std::nullopt;
    std::optional<T> a = q.front();
    q.pop_front();
    return a;
}

} // namespace

std::optional<std::string> ScriptedDialogs::input(const std::string &prompt, const std::string &title,
                                                  const std::string &initial) {
    shown.push_back({"input", prompt, title, {}, {}, initial});
    return next(input_answers);
}

std::optional<std::string> ScriptedDialogs::open_file(const std::string &title, const std::string &filter,
                                                      const std::string &initial) {
    shown.push_back({"open", filter, title, {}, {}, initial});
    return next(file_answers);
}

std::optional<kestle::FontChoice> ScriptedDialogs::font(const kestle::FontChoice &initial, const std::string &title) {
    // The font's size is recorded in the `initial` field as decimal text.
    shown.push_back({"font", initial.name, title, {}, {}, std::to_string(initial.size)});
    return next(font_answers);
}

std::vector<std::string> ScriptedDialogs::messages() const {
    std::vector<std::string> m;
    for (const Shown &s : shown)
        if (s.kind == "message")
            m.push_back(s.text);
    return m;
}

CurrentDir::CurrentDir(const std::filesystem::path &dir) : saved_(std::filesystem::current_path()) {
    // Throws if the directory cannot be entered, so no fixture is built around a wrong directory.
    std::filesystem::current_path(dir);
}

CurrentDir::~CurrentDir() {
    std::error_code ec;
    // The error_code overload keeps a failing restore from throwing out of a destructor.
    std::filesystem::current_path(saved_, ec);
}

bool seen_whole(const QWidget &w) {
    if (!w.isVisible())
        return false;
    const QWidget *top = w.window();
    // The probe rectangle is inset by one pixel so that the corner points fall inside the widget
    // itself rather than on its border.
    const QRect r = w.rect().adjusted(1, 1, -2, -2);
    for (QPoint at : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight(), r.center()}) {
        // childAt returns the topmost widget at that point; a child of w still counts as w being
        // seen.
        const QWidget *shown = top->childAt(w.mapTo(top, at));
        if (!shown || (shown != &w && !w.isAncestorOf(shown)))
            return false;
    }
    return true;
}

std::vector<std::string> hidden_keys(const kestle::KeyedToolBar &tb) {
    std::vector<std::string> hidden;
    for (QAction *a : tb.actions()) {
        if (!a->isVisible())
            continue;
        const QWidget *button = tb.widgetForAction(a);
        // A visible action counts as hidden if it has no button, if its button lies partly outside
        // the bar, or if its button is covered.
        if (!button || !tb.rect().contains(button->geometry()) || !seen_whole(*button))
            hidden.push_back(kestle::bytes(a->objectName()));
    }
    // A visible extension button means the bar overflowed, and this is reported as its own entry.
    if (const auto *more = tb.findChild<QToolButton *>("qt_toolbar_ext_button"); more && more->isVisible())
        hidden.push_back("(overflow)");
    return hidden;
}

ProgramFixture::ProgramFixture(bool started) : home(started) {}

} // namespace kestle_test
