/*
 * A chart window for timing runs that opens at 600,600 twips; unloading it ends performance
 * plotting and clears the program's reference to it.
 */
#include "zal_perf_plot.h"

#include "data_chart.h"
#include "program.h"

namespace kestle {

ZALPerfPlot::ZALPerfPlot(Program &p) : ChartWindow(p, "Performance Plot") {
    move_twips(600, 600);
    // The timing runs draw milliseconds.
    Chart->set_value_title("ms");
}

void ZALPerfPlot::form_unload() {
    p_.perf_plotting = false;
    if (p_.forms.perf_plot == this)
        p_.forms.perf_plot = nullptr;
}

} // namespace kestle
