/*
 * Keeps a shared clock of when the event loop last ran, so that long runs can tell when to yield
 * to it. A run calls restart_yield_clock as it starts, then polls yield_due and, when it is due,
 * calls yield_events or yield_dropping_input; both restart the clock. While it lives, InputDrop
 * filters every event of the application, swallowing user input and reporting Escape. Hourglass
 * shows the wait cursor for its lifetime.
 */
#include "run_support.h"

#include <QApplication>
#include <QKeyEvent>
#include <chrono>

namespace kestle {

namespace {

// Seconds between yields, compared against clock_seconds differences in yield_due.
constexpr double yield_interval = 0.1;

// When the event loop last ran, as far as the runs know. There is one event loop, so one time.
double last_yield = 0;

// True for the events a yield must swallow: keys, mouse, wheel, touch, tablet, drag and drop,
// context menus.
bool is_input(const QEvent &e) {
    switch (e.type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    case QEvent::Close:
        // A close sent by the program itself is not spontaneous and passes through.
        return e.spontaneous(); // the window system's close box, not the program's own close
    default:
        return false;
    }
}

// ShortcutOverride is included because it can precede the KeyPress, and a swallowed override may
// mean no KeyPress follows.
bool is_escape(const QEvent &e) {
    return (e.type() == QEvent::KeyPress || e.type() == QEvent::ShortcutOverride) &&
           static_cast<const QKeyEvent &>(e).key() == Qt::Key_Escape;
}

// Sees every event of every object while it lives.
class InputDrop : public QObject {
public:
    explicit InputDrop(const std::function<void()> &on_escape) : on_escape_(on_escape) {
        // An application-wide filter sees the events of every object before they are delivered.
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~InputDrop() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *e) override {
        if (on_escape_ && is_escape(*e))
            on_escape_();
        // Returning true ends delivery, so input is dropped rather than queued for later; Escape
        // is reported first and then dropped as well.
        return is_input(*e);
    }

private:
    const std::function<void()> &on_escape_;
};

} // namespace

double clock_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void yield_events() {
    QCoreApplication::processEvents();
    restart_yield_clock();
}

void restart_yield_clock() { last_yield = clock_seconds(); }

bool yield_due() { return clock_seconds() - last_yield >= yield_interval; }

void yield_dropping_input(const std::function<void()> &on_escape) {
    {
        // The inner scope removes the filter as soon as processEvents returns, so input handled
        // after the yield is delivered normally.
        InputDrop drop(on_escape);
        QCoreApplication::processEvents();
    }
    restart_yield_clock();
}

// Qt stacks override cursors, so each destructor pops only its own and nested hourglasses unwind
// in order.
Hourglass::Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }

Hourglass::~Hourglass() { QApplication::restoreOverrideCursor(); }

} // namespace kestle
