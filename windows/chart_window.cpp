#include "chart_window.h"

#include "data_chart.h"
#include "program.h"
#include "window_support.h"

#include <QVBoxLayout>

#include <algorithm>

namespace kestle {

namespace {
constexpr int design_width = 10200, design_height = 7800; // twips
}

ChartWindow::ChartWindow(Program &p, const QString &caption) : Form(p.forms.windows, caption, true), p_(p) {
    Chart = new DataChart(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Chart);
    connect(Chart, &DataChart::clicked, this, [this] { guarded("Chart_Click", [&] { Chart_Click(); }); });
    fit_to_font();
}

void ChartWindow::fit_to_font() {
    const double scale = font().pointSizeF() / built_in_text_points;
    Chart->set_text_font(font(), scale);
    // Larger texts take a larger window, so that the plot keeps the room it has at the
    // built-in size; the client area cuts it to what it holds.
    const double grow = std::max(scale, 1.0);
    resize_twips(static_cast<int>(design_width * grow), static_cast<int>(design_height * grow));
    if (isVisible())
        fit_in_client_area();
}

void ChartWindow::Chart_Click() { unload(); }

} // namespace kestle
