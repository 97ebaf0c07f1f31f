/*
 * Drives the program's small windows through their widgets: the connection dialog, the tools
 * window with the helpers it starts, and the text and help viewers. The connection tests compare
 * the settings, the session's hdbc handle and db_connected before and after cancel, Escape, a
 * failed connect and a successful one. The tools tests point PATH, VISUAL, TERMINAL and the
 * display variables at scripts or at nothing for the length of a test. They then read what the
 * helpers report through the scripted dialogs' messages.
 */
#include "app_fixture.h"

#include "twips.h"
#include "close_label.h"
#include "keyed_toolbar.h"
#include "zal_connect.h"
#include "zal_toolbar.h"
#include "zal_viewers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <cstdlib>

using namespace kestle;
using namespace kestle_test;

namespace {

class SmallWindowsTest : public AppTest {
protected:
    // Fetched through the program at each use, because several tests close the dialog and
    // program().forms.connect then becomes null; the next call gives a dialog loaded from the
    // settings of that moment.
    ZALConnect &dialog() { return program().connect_dialog(); }
};

// The user is set before the dialog is first fetched, so its user box shows it; the name typed
// afterwards is dropped by Killit.
TEST_F(SmallWindowsTest, ConnectionDialogCancelKeepsTheSettingsAndTheConnection) {
    program().settings.db_user = "someone";
    EXPECT_EQ(bytes(dialog().windowTitle()), "Connect");
    EXPECT_EQ(bytes(dialog().DBName->text()), "SAMPLE");
    EXPECT_EQ(bytes(dialog().UIDName->text()), "someone");
    EXPECT_EQ(dialog().Pswd->echoMode(), QLineEdit::Password);
    // The handle is kept so the test can tell that cancelling neither reconnects nor disconnects.
    const SQLHDBC before = program().session.hdbc;
    dialog().DBName->setText("OTHER");
    dialog().Killit->click();
    EXPECT_EQ(program().forms.connect, nullptr);
    EXPECT_EQ(program().settings.db_name, "SAMPLE");
    EXPECT_EQ(program().session.hdbc, before);
    EXPECT_TRUE(program().session.db_connected);
}

TEST_F(SmallWindowsTest, ConnectionDialogTrimsBlanksAndConnectsAgain) {
    open_sql();
    const SQLHDBC before = program().session.hdbc;
    // Blanks around both values are trimmed: "  sample " is stored as "sample", and a user of one
    // blank becomes empty.
    dialog().DBName->setText("  sample ");
    dialog().UIDName->setText(" ");
    dialog().DoConnect->click();
    EXPECT_EQ(program().forms.connect, nullptr); // closed by the success
    EXPECT_EQ(program().settings.db_name, "sample");
    EXPECT_EQ(program().settings.db_user, "");
    EXPECT_TRUE(program().session.db_connected);
    EXPECT_NE(program().session.hdbc, before); // the same database connected anew
    EXPECT_EQ(status(), "Connected to Database: sample");
    EXPECT_EQ(var_sub(program().vars, "[DATABASE]"), "SAMPLE"); // the variables stay
}

TEST_F(SmallWindowsTest, FailedConnectLeavesTheDialogOpenWithTheValuesTyped) {
    open_sql();
    // Typed, then Return in the name box.
    dialog().DBName->clear();
    // Typed key by key, then Return in the name box, so the connect starts from the keyboard path
    // and not from DoConnect.
    QTest::keyClicks(dialog().DBName, " NOSUCHDB ");
    QTest::keyClick(dialog().DBName, Qt::Key_Return);
    ZALConnect *still = program().forms.connect;
    ASSERT_NE(still, nullptr);
    // The box keeps the text exactly as typed, blanks included, while the setting checked after
    // the cancel holds it trimmed.
    EXPECT_EQ(bytes(still->DBName->text()), " NOSUCHDB ");
    EXPECT_FALSE(program().session.db_connected);
    EXPECT_NE(status().find("NOSUCHDB"), std::string::npos);
    // The dialog covers the status line: the database's message is told in front of it.
    ASSERT_EQ(dialogs().shown.size(), 1u);
    EXPECT_EQ(dialogs().shown[0].text, status());
    EXPECT_EQ(dialogs().shown[0].title, "Connect");
    // Size, minimum and maximum all equal is how a fixed size shows.
    EXPECT_EQ(still->frame()->size(), still->frame()->minimumSize()); // its size is fixed
    EXPECT_EQ(still->frame()->size(), still->frame()->maximumSize());
    still->Killit->click();
    // The failed attempt has already stored the trimmed name, so cancelling afterwards does not
    // restore "SAMPLE".
    EXPECT_EQ(program().settings.db_name, "NOSUCHDB");
    EXPECT_FALSE(program().session.db_connected);
    // Loaded again, it shows the settings of now.
    EXPECT_EQ(bytes(dialog().DBName->text()), "NOSUCHDB");
}

// Without open_sql no SQL window is open, and the failure must reach the presenter in exactly one
// message box.
TEST_F(SmallWindowsTest, FailedConnectWithoutSqlWindowIsToldOnce) {
    dialog().DBName->setText("NOSUCHDB");
    dialog().DoConnect->click();
    ASSERT_EQ(dialogs().messages().size(), 1u);
    EXPECT_NE(dialogs().messages()[0].find("NOSUCHDB"), std::string::npos);
}

TEST_F(SmallWindowsTest, EscapeCancelsTheConnectionDialog) {
    dialog().show_form();
    dialog().DBName->setText("OTHER");
    dialog().DBName->setFocus();
    // Escape is sent to the focused name box rather than to the dialog, so it has to pass through
    // the box to cancel.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(dialog().DBName, &escape);
    EXPECT_EQ(program().forms.connect, nullptr);
    EXPECT_EQ(program().settings.db_name, "SAMPLE");
    EXPECT_TRUE(program().session.db_connected);
}

TEST_F(SmallWindowsTest, ToolsWindowHasNineToolsAndFitsItsBar) {
    ZALToolbar &tools = program().tools();
    EXPECT_EQ(bytes(tools.windowTitle()), "ZAL Tools");
    QList<QAction *> actions = tools.TB->actions();
    ASSERT_EQ(actions.size(), 9);
    for (QAction *a : actions) {
        const std::string key = bytes(a->objectName());
        SCOPED_TRACE(key);
        EXPECT_FALSE(a->toolTip().isEmpty());
        EXPECT_FALSE(tools.tool_command(key).empty());
    }
    // A key the tools window does not know gives an empty command.
    EXPECT_EQ(tools.tool_command("nothing"), "");
    // The window's height in twips is the bar's size hint converted, plus a fixed 360 twips, to
    // within 15 twips of rounding.
    EXPECT_NEAR(tools.height_twips(), px_to_twips(tools.TB->sizeHint().height()) + 360, 15);
}

TEST_F(SmallWindowsTest, ExplainToolWritesItsReportAndShowsItInTheEditor) {
    // An editor that notes the file it was given.
    write_script(fx.dir / "editor.sh", "echo \"$1\" > shown\n");
    // The script writes the file name it was given into "shown", so the test can see which file
    // the editor was asked to open.
    EnvVar visual("VISUAL", (fx.dir / "editor.sh").string());
    ZALToolbar &tools = program().tools();
    tools.TB->click("explain");
    EXPECT_TRUE(dialogs().messages().empty()) << dialogs().messages().front();
    // The work files of the program's explains, in the current directory.
    EXPECT_NE(read_text(fx.dir / "ZALSQL.SQL").find("FROM EMPLOYEE"), std::string::npos);
    // The explain's command line names the work files that the checks above and below read.
    EXPECT_NE(tools.tool_command("explain").find("-f ZALSQL.SQL -o ZALCMDS.OUT"), std::string::npos);
    // Both helpers have ended when the tools window watches none.
    EXPECT_TRUE(QTest::qWaitFor([&] { return tools.findChildren<QProcess *>().isEmpty(); }, 10000));
    // notepad has returned, but the editor it detached may not have written its note yet.
    ASSERT_TRUE(wait_for_file(fx.dir / "shown"));
    EXPECT_EQ(read_text(fx.dir / "shown"), "ZALCMDS.OUT\n");
    EXPECT_NE(read_text(fx.dir / "ZALCMDS.OUT").find("Plan:"), std::string::npos);
    EXPECT_TRUE(dialogs().messages().empty()) << dialogs().messages().front();
}

TEST_F(SmallWindowsTest, ExplainToolWhoseInputCannotBeWrittenIsNotStarted) {
    // A report of an earlier explain, and a directory where the statement is to be written.
    write_text(fx.dir / "ZALCMDS.OUT", "Plan: an earlier statement\n");
    // A directory at ZALSQL.SQL's path keeps the statement from being written as a file.
    std::filesystem::create_directories(fx.dir / "ZALSQL.SQL" / "in the way");
    ZALToolbar &tools = program().tools();
    tools.TB->click("explain");
    EXPECT_EQ(dialogs().messages(), std::vector<std::string>{"Cannot write the work file ZALSQL.SQL"});
    EXPECT_TRUE(tools.findChildren<QProcess *>().isEmpty());
    // The earlier report has been emptied although no helper started, so no stale plan is shown as
    // this statement's.
    EXPECT_EQ(read_text(fx.dir / "ZALCMDS.OUT"), ""); // nothing to take for this statement's report
}

TEST_F(SmallWindowsTest, HelperThatFailsAfterItStartedIsToldInAMessageBox) {
    // No editor anywhere: notepad starts, then fails.
    EnvVar visual("VISUAL", std::nullopt);
    EnvVar display("DISPLAY", std::nullopt);
    EnvVar wayland("WAYLAND_DISPLAY", std::nullopt);
    const struct {
        const char *key, *tip;
    } cases[] = {{"editor", "Edit the presentation file"}, {"explain", "Explain a sample statement"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        // Cleared so that the second case waits for its own message and not the first case's.
        dialogs().shown.clear();
        program().tools().TB->click(c.key);
        EXPECT_TRUE(dialogs().messages().empty()); // the click returns before the helper ends
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs().messages().empty(); }, 10000));
        const std::string told = dialogs().messages().front();
        // rfind at position 0 tests that the message begins with the tool's tip followed by
        // notepad's error.
        EXPECT_EQ(told.rfind(std::string(c.tip) + " failed: notepad: no text editor was found", 0), 0u) << told;
    }
}

// The program closes while a helper has not ended yet: the helper ends with the window, and
// that end is no failure to tell.
TEST_F(SmallWindowsTest, HelperStillRunningWhenTheToolsWindowGoesIsNotTold) {
    TempDir bin;
    // xdg-open becomes a script that sleeps for 60 seconds, so the helper is still running when
    // the window is deleted.
    write_script(bin.path() / "xdg-open", "exec /bin/sleep 60\n");
    EnvVar path("PATH", bin.path().string());
    ZALToolbar &tools = program().tools();
    tools.TB->click("files");
    ASSERT_EQ(tools.findChildren<QProcess *>().size(), 1);
    // The window is deleted directly while its QProcess child is still running.
    delete &tools;
    EXPECT_TRUE(dialogs().messages().empty()) << dialogs().messages().front();
}

TEST_F(SmallWindowsTest, ToolThatCannotStartIsToldInAMessageBox) {
    TempDir empty;
    EnvVar path("PATH", empty.path().string());
    // An empty TERMINAL and an empty PATH leave neither tool a program to start; the messages come
    // in the order of the clicks.
    EnvVar terminal("TERMINAL", "");
    ZALToolbar &tools = program().tools();
    tools.TB->click("files");
    tools.TB->click("monitor");
    EXPECT_EQ(dialogs().messages(),
              (std::vector<std::string>{"Browse the start-up directory cannot be started: xdg-open was not found",
                                        "System monitor cannot be started: top was not found"}));
}

// The text viewer's cross only hides it, keeping the same object and its text; the help viewer's
// cross closes it and clears forms.view_html.
TEST_F(SmallWindowsTest, ViewersHideOrCloseByTheirCross) {
    ZALViewText &text = program().view_text();
    EXPECT_EQ(bytes(text.windowTitle()), "Text Viewer");
    // The text keeps its CRLF as given, as the check after hiding shows.
    text.set_text("line 1\r\nline 2");
    text.show_form();
    QTest::mouseClick(text.CloseSQL, Qt::LeftButton);
    EXPECT_FALSE(text.isVisible());
    EXPECT_EQ(program().forms.view_text, &text);
    EXPECT_EQ(text.text(), "line 1\r\nline 2");
    EXPECT_EQ(text.Textin->font().pointSizeF(), 9.75);

    ZALViewHTML &html = program().view_html();
    EXPECT_EQ(bytes(html.windowTitle()), "ZALDemo Help");
    html.show_form();
    QTest::mouseClick(html.CloseSQL, Qt::LeftButton);
    EXPECT_EQ(program().forms.view_html, nullptr);
}

} // namespace
