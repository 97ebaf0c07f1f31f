// Escape stops a run that holds the thread: its statement without end fails with the product's
// message, its change is undone, nothing after it runs, and the input given meanwhile is dropped.
#include "app_fixture.h"

#include "keyed_toolbar.h"
#include "presentation.h"
#include "zal_perf_plot.h"

#include <QApplication>
#include <QLabel>
#include <QTextEdit>

#include <functional>

using namespace kestle;
using namespace kestle_test;

namespace {

const std::string endless_count =
    "WITH RECURSIVE C(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM C WHERE N < 1000000000) SELECT COUNT(*) FROM C";
constexpr const char *interrupted = "SQL0952N  Processing was cancelled due to an interrupt.  SQLSTATE=57014";
constexpr const char *later = ";INSERT INTO T VALUES (3)";

// Counts the yields to the event loop with an event that posts itself again as it arrives (one
// posted while the posted events are delivered waits for the next yield), and at yield `at`
// does what it was given.
class AtYield : public QObject {
public:
    AtYield(int at, std::function<void()> act) : at_(at), act_(std::move(act)) { post(); }
    int count() const { return count_; }

protected:
    bool event(QEvent *e) override {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        if (++count_ == at_)
            act_();
        else if (count_ < at_)
            post();
        return true;
    }

private:
    void post() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }
    int at_;
    std::function<void()> act_;
    int count_ = 0;
};

// Counts the paint events of a widget while `counting` says so.
class PaintCount : public QObject {
public:
    PaintCount(QWidget &w, std::function<bool()> counting) : w_(w), counting_(std::move(counting)) {
        w_.installEventFilter(this);
    }
    ~PaintCount() override { w_.removeEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Paint && counting_())
            ++paints;
        return false;
    }

private:
    QWidget &w_;
    std::function<bool()> counting_;
};

class RunCancelTest : public RunTest {
protected:
    RunCancelTest() { EXPECT_TRUE(query("INSERT INTO T VALUES (1), (2)").ok()); }
};

TEST_F(RunCancelTest, EscapeQueuedBeforeTheRunStopsItsStatementFromAnyWindow) {
    ZALSQL &sql = open_sql();
    run("VALUES 1");
    ASSERT_NE(output(1), nullptr);
    QWidget *windows[] = {sql.SQLCommand, program().master().TV, output(1)->DataValues};
    for (QWidget *w : windows) {
        post_key(*w, Qt::Key_Escape);
        run(endless_count + later);
        EXPECT_EQ(status(), interrupted);
        EXPECT_EQ(values(), "1,2"); // the statement after it did not run
        // logged as a failed run
        EXPECT_EQ(node_image(run_node()), "sql-error");
        EXPECT_EQ(child_texts(run_node()), (std::vector<std::string>{"SQL Information", interrupted}));
    }
    // An Escape given to an earlier run stops nothing later.
    run("INSERT INTO T VALUES (3)");
    EXPECT_EQ(status(), "Command completed");
    EXPECT_EQ(values(), "1,2,3");
}

TEST_F(RunCancelTest, EscapeWhileAStatementRunsUndoesItsChangeAndDropsTheInputGivenMeanwhile) {
    write_text(fx.dir / "talk.sql", ":sql Insert a row\nINSERT INTO T VALUES (99)\n");
    ASSERT_EQ(readops(program(), "talk.sql"), 1);
    QTreeWidget &tree = *program().master().TV;
    ZALSQL &sql = open_sql();
    sql.set_command_text("typed");
    const std::string changes[] = {
        // the first row changes, then the second one's value has no end
        "UPDATE T SET A = CASE WHEN A = 1 THEN 10 ELSE A + (" + endless_count + ") END",
        // rows are inserted from the start; ten million of them end it should Escape fail
        "INSERT INTO T WITH RECURSIVE C(N) AS (SELECT 100 UNION ALL SELECT N + 1 FROM C WHERE N < 10000000) "
        "SELECT N FROM C",
    };
    for (const std::string &change : changes) {
        SCOPED_TRACE(change);
        // The first yield is the run's own, before its statement; from the second on the
        // statement runs: the status line is to be painted anew, and the presenter clicks a
        // node of the tree and presses Escape.
        AtYield at(2, [&] {
            sql.ZALMSG->update();
            post_click_node(tree, tree.topLevelItem(0));
            post_key(*sql.SQLCommand, Qt::Key_Escape);
        });
        PaintCount painted(*sql.ZALMSG, [&] { return at.count() >= 2 && !program().run.cancelled; });
        run(change + later);
        EXPECT_GE(at.count(), 2);
        EXPECT_GE(painted.paints, 1) << "the windows were not painted while the statement ran";
        EXPECT_EQ(status(), interrupted);
        EXPECT_EQ(values(), "1,2");
        // The click is not handled after the run either.
        QApplication::processEvents();
        EXPECT_EQ(values(), "1,2");
        EXPECT_EQ(sql.command_text(), "typed");
    }
    // A run too short to yield inside a statement drops the input given meanwhile as it ends.
    post_click_node(tree, tree.topLevelItem(0));
    run("INSERT INTO T VALUES (3)", false);
    QApplication::processEvents();
    EXPECT_EQ(values(), "1,2,3");
    EXPECT_EQ(sql.command_text(), "typed");
}

TEST_F(RunCancelTest, SilentRunsAndTimingRunsTellTheirStatementWasStopped) {
    open_sql();
    // a demonstration's setup script
    post_key(*program().master().TV, Qt::Key_Escape);
    run(endless_count + later, false);
    EXPECT_EQ(status(), interrupted);
    EXPECT_EQ(values(), "1,2");
    EXPECT_EQ(queries().topLevelItemCount(), 0);

    // a timing run: its chart window closes as for any failing statement
    post_key(*program().master().TV, Qt::Key_Escape);
    run("%GRAPH SQL=\"" + endless_count + "\"" + later);
    EXPECT_EQ(status(), interrupted);
    EXPECT_EQ(values(), "1,2");
    EXPECT_EQ(program().forms.perf_plot, nullptr);

    // Without an SQL window the message comes in a box.
    program().master().TB->click("trash");
    post_key(*program().master().TV, Qt::Key_Escape);
    run(endless_count + later, false);
    EXPECT_EQ(dialogs().messages(), (std::vector<std::string>{interrupted}));
}

} // namespace
