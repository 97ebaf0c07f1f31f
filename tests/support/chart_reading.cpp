/*
 * Reads back what a DataChart's Qt Charts view actually shows: visible text items, series values
 * drawn outside the plot area, bar rectangles, the tooltip of a category, red pixels, and colour
 * distances in CIE L*a*b*. Every reader that looks at the view first calls settle. settle draws
 * any pending drawing and pumps posted events, deferred deletes and other events for several
 * rounds, so layout has finished before anything is measured. Positions go from chart values to
 * scene coordinates and then to viewport coordinates. This lets text rects and bar rects be
 * compared directly with the image that drawn_image grabs.
 */
#include "chart_reading.h"

#include "text_codec.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QHelpEvent>
#include <QLegend>
#include <QLineSeries>
#include <QToolTip>
#include <QValueAxis>

#include <algorithm>
#include <array>
#include <cmath>

namespace kestle_test {

using kestle::DataChart;

void settle(DataChart &chart) {
    chart.drawn(); // a pending drawing is drawn now
    // Each layout may ask for another (wrapped labels, the legend's room): a few rounds.
    for (int round = 0; round < 8; ++round) {
        QCoreApplication::sendPostedEvents();
        // Flushes deleteLater requests, so items already removed from the chart no longer show up
        // in scene()->items().
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

namespace {

// True when ancestor is the item itself or any item up its parent chain. A null item gives false.
bool under(const QGraphicsItem *item, const QGraphicsItem *ancestor) {
    for (; item; item = item->parentItem())
        if (item == ancestor)
            return true;
    return false;
}

// Turns line separators, paragraph separators and newlines into spaces, then collapses runs of
// spaces and trims the ends. For example "Total\nsales " becomes "Total sales", so wrapped labels
// compare as single lines.
std::string as_read(QString s) {
    s.replace(QChar::LineSeparator, ' ').replace(QChar::ParagraphSeparator, ' ').replace('\n', ' ');
    return kestle::bytes(s.simplified());
}

} // namespace

// Keeps only visible, non-empty text items whose whole bounding rect lies inside the viewport, so
// a label clipped at an edge is left out. Each kept item is flagged by whether it sits under the
// legend.
std::vector<ShownText> shown_texts(DataChart &chart) {
    settle(chart);
    QChartView *view = chart.view();
    const QRectF viewport = view->viewport()->rect();
    std::vector<ShownText> out;
    for (QGraphicsItem *item : view->scene()->items()) {
        auto *text = qgraphicsitem_cast<QGraphicsTextItem *>(item);
        if (!text || !text->isVisible() || text->toPlainText().isEmpty())
            continue;
        const QRectF rect = view->mapFromScene(text->sceneBoundingRect()).boundingRect();
        if (viewport.contains(rect))
            out.push_back({as_read(text->toPlainText()), rect, under(text, chart.chart()->legend())});
    }
    return out;
}

// Normalizes the label the same way as shown_texts does, then returns the first text with the same
// legend flag, or null. The pointer points into texts and is valid only while that vector lives.
const ShownText *shown_whole(const std::vector<ShownText> &texts, const std::string &label, bool in_legend) {
    const std::string wanted = as_read(kestle::qt(label));
    for (const ShownText &t : texts)
        if (t.in_legend == in_legend && t.text == wanted)
            return &t;
    return nullptr;
}

namespace {

// The standard sRGB to CIE L*a*b* conversion: linearize each channel, convert to XYZ relative to
// the white point, then apply the Lab curve. Alpha is ignored.
std::array<double, 3> lab(const QColor &c) {
    auto linear = [](double u) { return u > 0.04045 ? std::pow((u + 0.055) / 1.055, 2.4) : u / 12.92; };
    const double r = linear(c.redF()), g = linear(c.greenF()), b = linear(c.blueF());
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

} // namespace

// Euclidean distance in Lab. Black against white gives about 100, because only L differs, 0
// against 100.
double colour_difference(const QColor &a, const QColor &b) {
    const std::array<double, 3> p = lab(a), q = lab(b);
    return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
}

// Smallest distance over all pairs. With fewer than two colours no pair exists, and the starting
// value 1000 is returned.
double least_difference(const std::vector<QColor> &colours) {
    double least = 1000;
    for (std::size_t i = 0; i < colours.size(); ++i)
        for (std::size_t j = i + 1; j < colours.size(); ++j)
            least = std::min(least, colour_difference(colours[i], colours[j]));
    return least;
}

std::vector<double> points_outside_plot(DataChart &chart) {
    settle(chart);
    QChart *c = chart.chart();
    const QRectF plot = c->plotArea();
    std::vector<double> out;
    for (QAbstractSeries *s : c->series()) {
        if (auto *line = qobject_cast<QLineSeries *>(s)) {
            // How far a point's drawing reaches from its centre: half the marker, when markers are
            // shown, plus half the pen width. For example, marker 10 and pen 2 give 6.
            const double reach = (line->pointsVisible() ? line->markerSize() / 2 : 0) + line->pen().widthF() / 2;
            // A point of 0 on an axis that starts at 0 stands on the axis: its marker is drawn
            // over it, whole.
            const QList<QAbstractAxis *> values = line->attachedAxes();
            const bool from_zero = std::any_of(values.begin(), values.end(), [](QAbstractAxis *a) {
                const auto *v = qobject_cast<QValueAxis *>(a);
                return v && v->orientation() == Qt::Vertical && v->min() == 0;
            });
            for (const QPointF &p : line->points()) {
                const double y = c->mapToPosition(p, line).y();
                // The top edge is always checked. The bottom edge is skipped only for a value of
                // exactly 0 on a vertical value axis whose minimum is 0.
                if (y - reach < plot.top() || (y + reach > plot.bottom() && !(from_zero && p.y() == 0)))
                    out.push_back(p.y());
            }
        } else if (auto *bars = qobject_cast<QBarSeries *>(s)) {
            // For bars, only the position of each value is checked against the top and bottom
            // edges, with no allowance for pen width.
            for (QBarSet *set : bars->barSets())
                for (qsizetype i = 0; i < set->count(); ++i)
                    if (const double y = c->mapToPosition(QPointF(double(i), set->at(i)), bars).y();
                        y < plot.top() || y > plot.bottom())
                        out.push_back(set->at(i));
        }
    }
    return out;
}

// Sends a tooltip event 10 pixels below the plot, in the middle of category i, and returns the tip
// shown. Only the first horizontal axis is used. For example, with a plot starting at x 50 and 400
// wide, four categories and i = 1, the point is at x = 50 + 1.5 * 100 = 200. With no category
// axis, or an empty one, it returns an empty string.
std::string category_tip(DataChart &chart, int i) {
    settle(chart);
    QChart *c = chart.chart();
    const auto axes = c->axes(Qt::Horizontal);
    auto *categories = axes.isEmpty() ? nullptr : qobject_cast<QBarCategoryAxis *>(axes.first());
    if (!categories || categories->count() == 0)
        return {};
    const QRectF plot = c->plotArea();
    const QPointF at(plot.left() + (i + 0.5) * plot.width() / categories->count(), plot.bottom() + 10);
    QWidget *viewport = chart.view()->viewport();
    const QPoint pos = chart.view()->mapFromScene(c->mapToScene(at));
    // Hides any tip still showing, so the text read afterwards comes from this event.
    QToolTip::hideText();
    QHelpEvent help(QEvent::ToolTip, pos, viewport->mapToGlobal(pos));
    QApplication::sendEvent(viewport, &help);
    return kestle::bytes(QToolTip::text());
}

// A grab of the viewport after settling, in the same coordinates as the rects from shown_texts and
// drawn_bars.
QImage drawn_image(DataChart &chart) {
    settle(chart);
    return chart.view()->viewport()->grab().toImage();
}

std::vector<DrawnBar> drawn_bars(DataChart &chart) {
    settle(chart);
    QChart *c = chart.chart();
    std::vector<DrawnBar> out;
    for (QAbstractSeries *s : c->series())
        if (auto *bars = qobject_cast<QBarSeries *>(s))
            for (QBarSet *set : bars->barSets())
                for (qsizetype i = 0; i < set->count(); ++i) {
                    // A bar takes its share of the category's width about the category's middle.
                    const double half = bars->barWidth() / bars->count() / 2;
                    // Each bar's rect runs from its value down to 0 and is then normalized, so a
                    // negative value still gives a rect with positive size. For example, barWidth
                    // 0.5 with two sets gives half = 0.125, and bar 1 spans 0.875 to 1.125.
                    const QPointF top_left = c->mapToPosition(QPointF(i - half, set->at(i)), bars);
                    const QPointF bottom_right = c->mapToPosition(QPointF(i + half, 0), bars);
                    const QRectF in_chart = QRectF(top_left, bottom_right).normalized();
                    out.push_back({chart.view()->mapFromScene(c->mapToScene(in_chart)).boundingRect(), set->at(i)});
                }
    return out;
}

// Counts pixels that are strongly red, testing each pixel at its centre: hue within 15 degrees of
// 0, and saturation and value of at least 100 out of 255. Pixels inside any rect in except are
// skipped. Greys report hue -1 but fail the saturation test.
int red_pixels(const QImage &image, const std::vector<QRectF> &except) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            const QPointF at(x + 0.5, y + 0.5);
            const int hue = p.hsvHue();
            n += (hue <= 15 || hue >= 345) && p.hsvSaturation() >= 100 && p.value() >= 100 &&
                 std::none_of(except.begin(), except.end(), [&](const QRectF &r) { return r.contains(at); });
        }
    return n;
}

} // namespace kestle_test
