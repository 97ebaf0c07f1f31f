/*
 * Helpers the windows share: logging what handlers let escape, showing and stacking windows in the
 * main window's client area, placing controls in twips, building the statement panel, and the
 * program's fonts. The font flows from the variables through program_font into window_font, which
 * clamps its size, and apply_window_font hands it to the main window. set_widget_font applies the
 * unclamped choice to single controls. bring_into_sight only raises the window unless the client
 * area is registered and the window's frame is one of its subwindows.
 */
#include "window_support.h"

#include "close_label.h"
#include "form.h"
#include "marks.h"
#include "palette.h"
#include "picture_box.h"
#include "program.h"
#include "text_codec.h"
#include "twips.h"
#include "zal_master.h"

#include <QFrame>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScreen>
#include <QWindow>
#include <QtGlobal>

#include <algorithm>

namespace kestle {

void log_escaped(const char *handler, const char *what) noexcept {
    qWarning("%s: %s", handler, what);
}

void disconnect_children(QObject &window) {
    for (QObject *child : window.findChildren<QObject *>())
        QObject::disconnect(child, nullptr, &window, nullptr);
}

void show_on_screen(QWidget &window) {
    // windowHandle below is null until the window has a native handle, which this call creates.
    window.winId(); // the platform's window, which may know its frame before it is shown
    const QRect area = window.screen()->availableGeometry();
    const QMargins frame = window.windowHandle()->frameMargins();
    // The outer size is the available area less the frame, but never below the minimum size; e.g.
    // a 1920x1040 area with 8-pixel sides and bottom and a 31-pixel title gives 1904x1001.
    window.resize(area.size().shrunkBy(frame).expandedTo(window.minimumSize()));
    window.move(area.topLeft()); // the frame's corner
    // Maximised is added to the window's state, so flags it already has are kept.
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
    window.show();
}

void show_in_front(Form &f) {
    f.show_form();
    f.frame()->raise();
}

void bring_into_sight(Form &f, const QWidget &control) {
    QMdiArea *area = f.windows().mdi;
    auto *frame = qobject_cast<QMdiSubWindow *>(f.frame());
    if (!area || !frame) {
        f.frame()->raise();
        return;
    }
    // It rises only as far as just above the highest window over the control.
    const QList<QMdiSubWindow *> order = area->subWindowList(QMdiArea::StackingOrder); // topmost last
    const QRect shown(control.mapTo(area->viewport(), QPoint(0, 0)), control.size());
    // A frame missing from the list gives -1; the loop then does not run, and the early return
    // follows.
    const qsizetype at = order.indexOf(frame);
    qsizetype highest = at;
    for (qsizetype i = at + 1; at >= 0 && i < order.size(); ++i)
        if (order[i]->isVisible() && order[i]->geometry().intersects(shown))
            highest = i;
    if (highest == at)
        return; // nothing covers it
    // The frame goes just under the first window above the covering ones; e.g. order A,F,B,C with
    // only B over the control gives at=1, highest=2, and the order A,B,F,C.
    if (highest + 1 < order.size())
        frame->stackUnder(order[highest + 1]);
    else
        frame->raise();
}

void place_twips(QWidget *w, int left, int top, int width, int height) {
    w->setGeometry(twips_to_px(left), twips_to_px(top), twips_to_px(width), twips_to_px(height));
}

void lay_out(Form &f, int least, const std::function<void(int width, int height)> &place) {
    if (f.frame()->isMinimized())
        return;
    int w = f.width_twips();
    int h = f.height_twips();
    // Only a side below least grows; e.g. 3000x1000 with least 2000 becomes 3000x2000, and place
    // gets those values.
    if (w < least || h < least) {
        w = std::max(w, least);
        h = std::max(h, least);
        f.resize_twips(w, h);
    }
    place(w, h);
}

SqlPanel make_sql_panel(QWidget *parent, const char *font_family, int left, int top, int width, int height) {
    SqlPanel panel;
    panel.frame = new QFrame(parent);
    panel.frame->setFrameShape(QFrame::Box);
    panel.frame->setAutoFillBackground(true);
    place_twips(panel.frame, left, top, width, height);
    panel.text = new QPlainTextEdit(panel.frame);
    QFont fixed(font_family);
    fixed.setStyleHint(QFont::Monospace);
    panel.text->setFont(fixed);
    panel.text->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The left inset of 300 keeps the text clear of the close label at 30 to 285; 60 twips stay
    // free at the right, top and bottom.
    place_twips(panel.text, 300, 60, width - 360, height - 120);
    panel.close = new CloseLabel(panel.frame);
    place_twips(panel.close, 30, 30, 255, 255);
    panel.frame->hide();
    return panel;
}

void show_sql_panel(QFrame *frame, QPlainTextEdit *text, const std::string &statement) {
    // The panel keeps its state, hidden or showing its earlier text.
    if (statement.empty())
        return;
    text->setPlainText(box_text(expand_marks(statement, false)));
    frame->show();
    frame->raise();
}

Rgb set_palette_cell(PictureBox &cell, int index) {
    cell.tag = palette_tag(index);
    const Rgb colour = tag_colour(cell.tag);
    cell.set_back_colour(QColor(colour.red, colour.green, colour.blue));
    return colour;
}

FontChoice program_font(const Program &p) {
    return {var_sub(p.vars, "[font]"), lenient_number(var_sub(p.vars, "[fontsize]"))};
}

QFont window_font(const Program &p) {
    const FontChoice f = program_font(p);
    QFont font(qt(f.name));
    // With a FONTSIZE of 20 this gives 14 points; a size of 0 or less gives 10.
    font.setPointSizeF(f.size > 0 ? std::clamp(f.size, least_text_points, most_text_points) : built_in_text_points);
    return font;
}

void apply_window_font(Program &p) { p.master().setFont(window_font(p)); }

void set_widget_font(QWidget *w, const FontChoice &f) {
    QFont font = w->font();
    font.setFamily(qt(f.name));
    // A size of 0 or less, or an absurd one, leaves the size as it was.
    if (f.size > 0 && f.size <= 4096)
        font.setPointSizeF(f.size);
    w->setFont(font);
}

} // namespace kestle
