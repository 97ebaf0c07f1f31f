// The statements of a script, cut as its bytes arrive.
#include "script_reader.h"

#include "diagnostics.h"

#include <zalcli.h>

#include <algorithm>
#include <utility>

namespace zal {

namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
constexpr std::string_view blanks = " \t\r\n";

bool blank(char c) { return blanks.find(c) != std::string_view::npos; }

// The start of a string for a message: at most 20 bytes of its first line, never half a UTF-8
// character.
std::string_view beginning(std::string_view s) {
    s = s.substr(0, s.find('\n'));
    size_t n = std::min<size_t>(s.size(), 20);
    while (n > 0 && n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    return s.substr(0, n);
}

} // namespace

ScriptReader::ScriptReader(bool terminated) : terminated_(terminated) {}

bool ScriptReader::idle() const { return state_ == State::Code && statement_.empty(); }

void ScriptReader::read(std::string_view bytes, std::vector<Item> &items) {
    for (size_t i = 0; i < bytes.size() && !stopped_; ++i) {
        if (started_) {
            normalise(bytes[i], items);
            continue;
        }
        // a byte order mark at the start is skipped; bytes that only began like one are not
        bom_ += bytes[i];
        if (!byte_order_mark.starts_with(bom_)) {
            started_ = true;
            read(std::exchange(bom_, {}), items);
        } else if (bom_.size() == byte_order_mark.size()) {
            started_ = true;
            bom_.clear();
        }
    }
}

// A line ends with "\n" or "\r\n" alike.
void ScriptReader::normalise(char c, std::vector<Item> &items) {
    if (std::exchange(carriage_return_, false) && c != '\n')
        take('\r', items);
    if (c == '\r')
        carriage_return_ = true;
    else
        take(c, items);
}

void ScriptReader::take(char c, std::vector<Item> &items) {
    if (stopped_)
        return;
    step(c, items);
    if (c == '\n') {
        ++line_;
        line_start_ = true;
    } else if (c != ' ' && c != '\t') {
        line_start_ = false;
    }
}

void ScriptReader::step(char c, std::vector<Item> &items) {
    switch (state_) {
    case State::Code:
        if (c == (terminated_ ? ';' : '\n')) {
            end_statement(items);
        } else if (c == '-' || c == '/') {
            state_ = c == '-' ? State::Dash : State::Slash;
        } else if (c == '!' && line_start_ && statement_.empty()) {
            state_ = State::Shell;
            keep(c, items);
        } else if (!blank(c) || !statement_.empty()) {
            if (c == '\'' || c == '"' || c == '`' || c == '[') {
                state_ = State::Quoted;
                close_ = c == '[' ? ']' : c;
                quote_at_ = statement_.size();
            }
            keep(c, items);
        }
        return;
    case State::Dash:
    case State::Slash: {
        const char first = state_ == State::Dash ? '-' : '/';
        if (c != (first == '-' ? '-' : '*')) {
            state_ = State::Code;
            keep(first, items);
            step(c, items);
            return;
        }
        state_ = first == '-' ? State::LineComment : State::BlockComment;
        comment_line_ = line_;
        // a comment before a statement is not part of it
        if (!statement_.empty()) {
            keep(first, items);
            keep(c, items);
        }
        return;
    }
    case State::LineComment:
        if (c == '\n') {
            state_ = State::Code;
            step(c, items);
        } else if (!statement_.empty()) {
            keep(c, items);
        }
        return;
    case State::BlockComment:
    case State::BlockStar:
        state_ = c == '/' && state_ == State::BlockStar ? State::Code
                 : c == '*'                             ? State::BlockStar
                                                        : State::BlockComment;
        if (!statement_.empty())
            keep(c, items);
        return;
    case State::Quoted:
        if (c == close_)
            state_ = State::QuoteEnd;
        keep(c, items);
        return;
    case State::QuoteEnd:
        // a doubled quote stands for itself; "]" closes a name whatever follows
        if (c == close_ && close_ != ']') {
            state_ = State::Quoted;
            keep(c, items);
        } else {
            state_ = State::Code;
            step(c, items);
        }
        return;
    case State::Shell:
        if (c != '\n') {
            keep(c, items);
            return;
        }
        // the ";" that ends a statement is not part of a shell command
        if (terminated_)
            statement_.erase(statement_.find_last_not_of("; \t\r") + 1);
        state_ = State::Code;
        end_statement(items);
        return;
    }
}

// Blanks go into the statement only while it is within the longest the interface takes, so that
// nothing grows without bound; a statement that has more than blanks beyond that is too long.
void ScriptReader::keep(char c, std::vector<Item> &items) {
    if (statement_.size() < SQL_MAX_STATEMENT_LENGTH) {
        statement_ += c;
    } else if (!blank(c)) {
        items.push_back({true, text_of(Condition::StatementTooLong)});
        statement_.clear();
        stopped_ = true;
    }
}

void ScriptReader::end_statement(std::vector<Item> &items) {
    statement_.erase(statement_.find_last_not_of(blanks) + 1);
    if (!statement_.empty())
        items.push_back({false, std::exchange(statement_, {})});
}

void ScriptReader::finish(std::vector<Item> &items) {
    if (!started_) {
        started_ = true;
        read(std::exchange(bom_, {}), items);
    }
    if (std::exchange(carriage_return_, false))
        take('\r', items);
    if (stopped_)
        return;
    switch (state_) {
    case State::Dash:
    case State::Slash:
        keep(state_ == State::Dash ? '-' : '/', items);
        break;
    case State::BlockComment:
    case State::BlockStar:
        items.push_back({true, text_of(Condition::UnterminatedComment, {std::to_string(comment_line_)})});
        statement_.clear();
        break;
    case State::Quoted:
        items.push_back(
            {true, text_of(Condition::UnterminatedString, {beginning(std::string_view(statement_).substr(quote_at_))})});
        statement_.clear();
        break;
    case State::Shell:
        step('\n', items);
        break;
    default:
        break;
    }
    state_ = State::Code;
    if (!stopped_)
        end_statement(items);
}

} // namespace zal
