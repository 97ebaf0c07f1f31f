// The statements of a script, cut as its bytes arrive: at ";" (or, without a terminator, at a
// line end) outside strings, quoted names and comments, whatever lines those span. Each byte is
// looked at once, so reading is linear in the size of the input however it is split.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zal {

class ScriptReader {
public:
    // A statement to run, or a message that stands in for one that cannot be.
    struct Item {
        bool error = false;
        std::string text;
    };

    // terminated: statements end with ";" (zal -t), otherwise each line is one.
    explicit ScriptReader(bool terminated);

    // Takes the next bytes of the input and appends what they complete to items.
    void read(std::string_view bytes, std::vector<Item> &items);
    // The input has ended: its last statement runs without its terminator, and a comment or a
    // string still open is reported, the statement it belongs to with it.
    void finish(std::vector<Item> &items);

    // Between statements: nothing of one read yet, no comment open.
    bool idle() const;
    // A statement grew past the longest one the interface takes; the rest of the input is not
    // read, as it may never end.
    bool stopped() const { return stopped_; }

private:
    enum class State {
        Code,
        Dash,  // a "-" that may open a line comment
        Slash, // a "/" that may open a block comment
        LineComment,
        BlockComment,
        BlockStar, // a "*" in a block comment, which may close it
        Quoted,
        QuoteEnd, // a closing quote, unless the next byte doubles it
        Shell,    // a line of its own that starts with "!"
    };

    void normalise(char c, std::vector<Item> &items);
    void take(char c, std::vector<Item> &items);
    void step(char c, std::vector<Item> &items);
    void keep(char c, std::vector<Item> &items);
    void end_statement(std::vector<Item> &items);

    const bool terminated_;
    State state_ = State::Code;
    char close_ = 0;             // the quote that ends the string or name open
    size_t quote_at_ = 0;        // where in statement_ it opened
    size_t comment_line_ = 0;    // the line where the open block comment began
    size_t line_ = 1;            // the line being read
    bool line_start_ = true;     // nothing but blanks since the line began
    bool carriage_return_ = false; // a "\r" held back: before "\n" it is dropped
    std::string bom_;            // the bytes read so far of a byte order mark at the start
    bool started_ = false;       // past the start, where a byte order mark is skipped
    bool stopped_ = false;
    std::string statement_; // from its first byte that is neither blank nor comment
};

} // namespace zal
