// The tools window: its nine keys and the outside tools they start.

#include "zal_toolbar.h"

#include "keyed_toolbar.h"
#include "interaction_commands.h"
#include "launcher.h"
#include "program.h"
#include "text_codec.h"
#include "twips.h"
#include "window_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdlib>
#include <filesystem>
#include <utility>

namespace kestle {

namespace {

// One button of the bar and how its tool is started; the key picks both the program and its
// command line.
struct Tool {
    const char *key;
    const char *tip;
    const char *image;
    // Hidden: a program that opens its own window, or none, so no terminal is wrapped around it.
    WindowStyle style; // Normal: a terminal program, run in a terminal of its own
    // A helper that hands its work on and returns at once: its end is watched, so a failure
    // after it started is told too.
    bool helper;
};

// The tools, in their order on the bar.
constexpr Tool tools[] = {
    {"clp", "ZAL Command Line Processor", "clp", WindowStyle::Normal, false},
    {"explain", "Explain a sample statement", "explain", WindowStyle::Hidden, true},
    {"terminal", "Command window with the ZAL environment", "terminal", WindowStyle::Normal, false},
    {"editor", "Edit the presentation file", "editor", WindowStyle::Hidden, true},
    {"files", "Browse the start-up directory", "files", WindowStyle::Hidden, true},
    {"monitor", "System monitor", "monitor", WindowStyle::Normal, false},
    {"home", "Open the ZAL instance directory", "home", WindowStyle::Hidden, true},
    {"browser", "Help in the web browser", "browser", WindowStyle::Hidden, true},
    {"calc", "Calculator", "calc", WindowStyle::Hidden, false},
};

// Message pieces: a start failure reads "<tip> cannot be started: <why>" and a watched helper's
// failure reads "<tip> failed: <why>".
constexpr const char *cannot_start = " cannot be started: ";
constexpr const char *failed = " failed: ";

// The statement the explain tool reports on. It uses the work files of the program's own
// explains; its report is then shown in the editor.
constexpr const char *explain_sample =
    "SELECT E.LAST_NAME, D.DEPT_NAME FROM EMPLOYEE E JOIN DEPARTMENT D ON D.DEPT_NO = E.DEPT_NO "
    "WHERE E.SALARY > 50000";

// Linear search over the nine entries; an unknown key gives null, and TB_ButtonClick then ignores
// the click.
const Tool *find_tool(const std::string &key) {
    for (const Tool &t : tools)
        if (key == t.key)
            return &t;
    return nullptr;
}

// The product's tools lie beside the program; other programs are looked for on PATH.
std::string product_tool(const std::string &name) {
    // For example "zalcmd" becomes the full path beside the running program when that file is
    // executable; otherwise the bare name is left for a PATH search.
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(qt(name));
    return QFileInfo(beside).isExecutable() ? bytes(beside) : name;
}

bool program_found(const std::string &program) {
    // A name with a slash is a path and is checked as it stands; a bare name such as "top" counts
    // as found only if PATH holds an executable of that name.
    if (program.find('/') != std::string::npos)
        return QFileInfo(qt(program)).isExecutable();
    return !QStandardPaths::findExecutable(qt(program)).isEmpty();
}

// The instance directory, as the product finds it.
std::string zal_home() {
    namespace fs = std::filesystem;
    // Checked in this order: ZAL_HOME, then XDG_DATA_HOME/zal, then HOME/.local/share/zal, with
    // "." standing in for an unset or empty HOME.
    if (const char *home = std::getenv("ZAL_HOME"); home && *home)
        return home;
    if (const char *data = std::getenv("XDG_DATA_HOME"); data && *data)
        return (fs::path(data) / "zal").string();
    const char *user = std::getenv("HOME");
    return (fs::path(user && *user ? user : ".") / ".local" / "share" / "zal").string();
}

std::string current_dir() {
    std::error_code ec;
    // With the error code, a failure gives an empty path, so the tools then start from an empty
    // directory string instead of throwing.
    return std::filesystem::current_path(ec).string();
}

} // namespace

ZALToolbar::ZALToolbar(Program &p) : Form(p.forms.windows, "ZAL Tools", true), p_(p) {
    TB = new KeyedToolBar(this);
    TB->setIconSize(QSize(20, 20));
    // Buttons are added in array order, so the bar's order is the order of tools.
    for (const Tool &t : tools)
        TB->add_button(t.key, t.tip, t.image);
    TB->move(0, 0);
    TB->adjustSize();
    // The window is never smaller than its bar, whatever the frame around it takes.
    setMinimumSize(TB->size());
    connect(TB, &KeyedToolBar::button_click, this, [this](const std::string &key) {
        guarded("TB_ButtonClick", [&] { TB_ButtonClick(key); });
    });
    // Sizing needs the bar's size hint, so it runs only after every button is added.
    Form_Load();
}

// A helper still running is ended with its process, which is deleted after this part.
ZALToolbar::~ZALToolbar() { disconnect_children(*this); }

void ZALToolbar::Form_Load() {
    const int tb_height = px_to_twips(TB->sizeHint().height());
    const int tb_width = px_to_twips(TB->sizeHint().width());
    // Margins of 240 twips across and 360 down are left around the bar; a bar of 3000 by 420 twips
    // gives a window of 3240 by 780.
    resize_twips(tb_width + 240, tb_height + 360);
}

std::string ZALToolbar::tool_program(const std::string &key) {
    // Maps a key to the program that runs it; an unknown key gives an empty string.
    if (key == "clp" || key == "terminal")
        return product_tool("zalcmd");
    if (key == "explain")
        return product_tool("zalexpln");
    if (key == "editor")
        return product_tool("notepad");
    if (key == "files" || key == "home" || key == "browser")
        return "xdg-open";
    if (key == "monitor")
        return "top";
    if (key == "calc") {
        // The first calculator found on PATH in this order wins; if none is found, xcalc is named
        // and the click then reports it as not found.
        for (const char *c : {"gnome-calculator", "kcalc", "galculator", "mate-calc", "qalculate-gtk"})
            if (program_found(c))
                return c;
        return "xcalc";
    }
    return {};
}

// Works out the program again; TB_ButtonClick uses the other overload to pass the program it has
// already checked.
std::string ZALToolbar::tool_command(const std::string &key) const { return tool_command(key, tool_program(key)); }

std::string ZALToolbar::tool_command(const std::string &key, const std::string &tool) const {
    // The launcher splits at blanks and groups by double quotes.
    auto word = [](const std::string &w) { return "\"" + w + "\""; };
    // Each piece is wrapped in double quotes, so a path with blanks stays one word for the
    // launcher.
    const std::string program = word(tool);
    if (key == "clp")
        return program + " /i " + word(product_tool("zal"));
    if (key == "terminal") {
        const char *shell = std::getenv("SHELL");
        // The terminal runs the user's SHELL, or /bin/sh when it is unset or empty, under zalcmd.
        return program + " /i " + word(shell && *shell ? shell : "/bin/sh");
    }
    if (key == "explain")
        return program + " -d " + word(p_.settings.db_name) + " -f " + explain_input_file + " -o " + tool_output_file;
    if (key == "editor") {
        std::error_code ec;
        return program + " " + word(std::filesystem::absolute(p_.settings.ctl_file, ec).string());
    }
    if (key == "files")
        return program + " " + word(p_.settings.prog_dir);
    if (key == "home")
        return program + " " + word(zal_home());
    // The help page is a file URL for kestle.htm in the current directory.
    if (key == "browser")
        return program + " " + word("file://" + current_dir() + "/kestle.htm");
    if (key == "monitor" || key == "calc")
        return program;
    return {};
}

void ZALToolbar::TB_ButtonClick(const std::string &key) {
    const Tool *tool = find_tool(key);
    if (!tool)
        return;
    const std::string program = tool_program(key);
    std::string failure;
    // A missing program is reported without running anything, for example "Calculator cannot be
    // started: xcalc was not found".
    if (!program_found(program)) {
        failure = program + " was not found";
    } else {
        if (key == "explain") {
            // The sample is written, ending in ";\n", before the tool starts; if that fails, the
            // cannot_write message is shown and nothing starts.
            if (!write_explain_input(std::string(explain_sample) + ";\n")) {
                p_.message_box(cannot_write + std::string(explain_input_file));
                return;
            }
        }
        // Called before any tool is started, including ones that do not use the database.
        set_tool_database(p_);
        const std::string tip = tool->tip;
        const std::string command = tool_command(key, program);
        std::function<void()> succeeded;
        // Only explain has a follow-up on success: its report is opened in the editor.
        if (key == "explain")
            succeeded = [this, tip] { show_report(tip); };
        // Helpers are watched, so a failure after a successful start is reported through
        // on_tool_end; other tools only report whether they started.
        const bool started = tool->helper ? start_watched(command, tool->style, current_dir(), this,
                                                          on_tool_end(tip, std::move(succeeded)))
                                          : start_program(command, tool->style, current_dir());
        // For a terminal tool, the missing terminal emulator is named as the cause in place of the
        // program.
        if (!started)
            failure = tool->style == WindowStyle::Normal && terminal_program().empty()
                          ? "no terminal emulator was found"
                          : program + " did not start";
    }
    if (!failure.empty())
        p_.message_box(std::string(tool->tip) + cannot_start + failure);
}

std::function<void(bool, const std::string &)> ZALToolbar::on_tool_end(const std::string &tip,
                                                                       std::function<void()> succeeded) {
    // The tip and the follow-up are copied into the callback because it runs after TB_ButtonClick
    // has returned; a failure shows "<tip> failed: <why>".
    return [this, tip, succeeded = std::move(succeeded)](bool ok, const std::string &why) {
        guarded("tool_finished", [&] {
            if (!ok)
                p_.message_box(tip + failed + why);
            else if (succeeded)
                succeeded();
        });
    };
}

void ZALToolbar::show_report(const std::string &tip) {
    // Opens explain's report in the editor, again watched, so an editor failure is shown under the
    // explain tool's tip.
    const std::string editor = tool_program("editor");
    const bool started = start_watched("\"" + editor + "\" " + tool_output_file, WindowStyle::Hidden, current_dir(),
                                       this, on_tool_end(tip));
    if (!started)
        p_.message_box(tip + cannot_start + editor + " did not start");
}

} // namespace kestle
