// The program as it starts on the presenter's screen: the main window inside the screen's
// available area and using its room, the SQL window in front with its keys uncovered, and every
// other window inside the client area. The build runs these tests on the offscreen platform's
// own screen and on screens of 1024 x 768 and 1600 x 1000.
#include "program_fixture.h"

#include "browser.h"
#include "keyed_toolbar.h"
#include "runner.h"
#include "startup.h"
#include "text_codec.h"
#include "twips.h"
#include "zal_graph.h"
#include "zal_master.h"
#include "zal_perf_plot.h"
#include "zal_sql.h"
#include "zal_toolbar.h"
#include "zal_viewers.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionTitleBar>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace kestle;
using namespace kestle_test;

namespace {

// The design height of the main window's client area, of the tree and of the query log.
constexpr int design_height = 11520, tree_height = 2295, log_height = 2055; // twips

std::string measures(const QRect &r) {
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" + std::to_string(r.x()) + "+" +
           std::to_string(r.y());
}

class StartOnScreenTest : public ::testing::TestWithParam<const char *> {
protected:
    // The program started on the demonstration, with the parameter's command line, once the
    // window system has placed the main window.
    StartOnScreenTest() {
        for (const auto &file : std::filesystem::directory_iterator(source_dir() / "demo"))
            if (file.path().extension() == ".sql")
                std::filesystem::copy_file(file.path(), fx.dir / file.path().filename());
        Main(fx.program, GetParam());
        area = master().screen()->availableGeometry();
        EXPECT_TRUE(QTest::qWaitFor([&] { return master().isVisible() && area.contains(master().frameGeometry()); }))
            << measures(master().frameGeometry()) << " on " << measures(area);
        QApplication::processEvents();
    }
    ZALMaster &master() { return fx.program.master(); }
    QRect client_area() { return master().mdi->viewport()->rect(); }

    // The keys of a window's title bar that something else covers: the minimise, maximise and
    // close keys, each at its middle and its corners.
    static std::vector<std::string> covered_keys(QMdiSubWindow &w) {
        QStyleOptionTitleBar bar;
        bar.initFrom(&w);
        bar.titleBarFlags = w.windowFlags();
        bar.titleBarState = int(w.windowState());
        bar.subControls = QStyle::SC_All;
        bar.rect = QRect(0, 0, w.width(), w.style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, &w));
        const struct {
            const char *name;
            QStyle::SubControl control;
        } keys[] = {{"minimise", QStyle::SC_TitleBarMinButton},
                    {"maximise", QStyle::SC_TitleBarMaxButton},
                    {"close", QStyle::SC_TitleBarCloseButton}};
        std::vector<std::string> covered;
        QWidget *top = w.window();
        for (const auto &k : keys) {
            const QRect r = w.style()->subControlRect(QStyle::CC_TitleBar, &bar, k.control, &w).adjusted(1, 1, -2, -2);
            if (r.isEmpty())
                continue;
            for (QPoint at : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight(), r.center()}) {
                const QWidget *shown = top->childAt(w.mapTo(top, at));
                if (shown != &w && !w.isAncestorOf(shown)) {
                    covered.push_back(k.name);
                    break;
                }
            }
        }
        return covered;
    }

    ProgramFixture fx;
    QRect area;
};

TEST_P(StartOnScreenTest, MainWindowFillsTheAvailableAreaAndTheTreesShareItsHeight) {
    SCOPED_TRACE(measures(area));
    ZALMaster &m = master();
    EXPECT_EQ(m.frameGeometry(), area);
    EXPECT_GT(m.frameGeometry().height(), m.height()); // a frame, and it is inside too
    // The tree and the query log share what the window has beyond its design height, less
    // what their headings take in a large font.
    const int extra = std::max(px_to_twips(m.height()) - design_height, 0);
    const int tree_gain = px_to_twips(m.TV->height()) - tree_height;
    const int log_gain = px_to_twips(m.Queries->height()) - log_height;
    EXPECT_NEAR(tree_gain, log_gain, 45);
    EXPECT_LE(tree_gain + log_gain, extra + 30);
    if (area.width() >= 1600 && area.height() >= 1000) {
        EXPECT_GT(m.width(), 1024);
        EXPECT_GT(m.height(), 768);
        EXPECT_GT(tree_gain, 1500);
        EXPECT_GT(log_gain, 1500);
    }
    // The notes pane keeps its rule: down to 1000 twips above the window's bottom.
    EXPECT_NEAR(px_to_twips(m.Web->y() + m.Web->height()), px_to_twips(m.height()) - 1000, 30);
}

TEST_P(StartOnScreenTest, SqlWindowIsInFrontWithItsKeysUncovered) {
    SCOPED_TRACE(measures(area));
    ZALSQL *sql = fx.program.forms.cur_sql_form;
    ASSERT_NE(sql, nullptr);
    auto *frame = qobject_cast<QMdiSubWindow *>(sql->frame());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(master().mdi->activeSubWindow(), frame);
    EXPECT_EQ(master().mdi->subWindowList(QMdiArea::StackingOrder).last(), frame);
    EXPECT_EQ(QApplication::focusWidget(), sql->SQLCommand);
    EXPECT_EQ(covered_keys(*frame), std::vector<std::string>{});
    // The tools window is shown at the top right of the client area, behind it where they meet.
    ZALToolbar &tools = fx.program.tools();
    EXPECT_TRUE(tools.isVisible());
    EXPECT_EQ(tools.frame()->y(), 0);
    EXPECT_LE(tools.frame()->geometry().right(), client_area().right());
}

TEST_P(StartOnScreenTest, EveryOtherWindowOpensInsideTheClientArea) {
    SCOPED_TRACE(measures(area));
    Program &p = fx.program;
    ZALSQL &sql = *p.forms.cur_sql_form;
    sql.set_command_text("SELECT * FROM EMPLOYEE");
    sql.TB->click("run");
    runit(p, true, "VALUES ('a', 1), ('b', 2)");
    runit(p, true, "%PLOT BAR LABELS=1 DATA=2");
    runit(p, true, "%GRAPH SQL='VALUES 1' REPEAT=2");
    master().TB->click("sql");
    master().TB->click("info");
    master().TB->click("connect");
    for (Form *f : p.forms.windows.open()) {
        SCOPED_TRACE(bytes(f->windowTitle()));
        if (!f->frame()->isVisible())
            continue;
        EXPECT_TRUE(client_area().contains(f->frame()->geometry()))
            << measures(f->frame()->geometry()) << " in " << measures(client_area());
    }
    EXPECT_GE(p.forms.windows.open().size(), 8u);
    EXPECT_EQ(master().mdi->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(master().mdi->verticalScrollBar()->maximum(), 0);
}

INSTANTIATE_TEST_SUITE_P(FontSizes, StartOnScreenTest, ::testing::Values("", "fontsize=14"),
                         [](const auto &info) { return std::string(*info.param ? "Fontsize14" : "BuiltIn"); });

} // namespace
