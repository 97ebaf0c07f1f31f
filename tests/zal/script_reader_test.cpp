// The script reader of zal, fed in pieces of any size, against the plain path: the whole script
// lexed at once by the dialect's lexer and cut at the ";" (or line end) tokens outside strings
// and comments.
#include "dialect.h"
#include "script_reader.h"

#include <zalcli.h>

#include <gtest/gtest.h>

#include <random>

namespace {

struct Outcome {
    std::vector<std::string> statements;
    std::vector<std::string> errors;
    bool operator==(const Outcome &) const = default;
    friend void PrintTo(const Outcome &o, std::ostream *out) {
        *out << testing::PrintToString(o.statements) << " " << testing::PrintToString(o.errors);
    }
};

std::string blanks_trimmed(std::string s) {
    s.erase(s.find_last_not_of(" \t\r\n") + 1);
    return s;
}

// A string, quoted name or block comment that the end of the text leaves open: one blank more
// only makes it longer.
bool left_open(const std::string &text, const zal::Token &last) {
    const bool quoted = last.kind == zal::TokenKind::String || last.kind == zal::TokenKind::Blob ||
                        last.kind == zal::TokenKind::QuotedIdent;
    const bool block = last.kind == zal::TokenKind::Comment && last.text.starts_with("/*");
    if (!quoted && !block)
        return false;
    const std::vector<zal::Token> longer = zal::lex(text + " ");
    return longer.back().kind == last.kind && longer.back().text.size() == last.text.size() + 1;
}

// Whether the plain path ends in an error is all it says of one.
Outcome plain(std::string script, bool terminated) {
    for (size_t at = 0; (at = script.find("\r\n", at)) != std::string::npos; ++at)
        script.erase(at, 1);
    Outcome out;
    std::string piece;
    const std::vector<zal::Token> tokens = zal::lex(script);
    for (const zal::Token &t : tokens) {
        const bool ends = terminated ? t.is_punct(";")
                                     : t.kind == zal::TokenKind::Space && t.text.find('\n') != std::string::npos;
        if (ends) {
            if (!piece.empty())
                out.statements.push_back(blanks_trimmed(std::exchange(piece, {})));
        } else if (!piece.empty() || t.significant()) {
            piece += t.text;
        }
    }
    if (!tokens.empty() && left_open(script, tokens.back()))
        out.errors.push_back("error");
    else if (!piece.empty())
        out.statements.push_back(blanks_trimmed(piece));
    return out;
}

Outcome read(const std::string &script, bool terminated, std::mt19937 &random) {
    zal::ScriptReader reader(terminated);
    std::vector<zal::ScriptReader::Item> items;
    for (size_t at = 0; at < script.size();) {
        const size_t n = std::uniform_int_distribution<size_t>(1, 9)(random);
        reader.read(std::string_view(script).substr(at, n), items);
        at += n;
    }
    reader.finish(items);
    Outcome out;
    for (const auto &item : items)
        (item.error ? out.errors : out.statements).push_back(item.text);
    return out;
}

} // namespace

TEST(ScriptReader, CutsAsThePlainPathDoesWhateverThePieces) {
    const std::vector<std::string> fragments = {
        "SELECT", "a",  " ",  "\t", "\n", "\r\n", "\r", ";", "'", "''", "\"", "`",
        "[",      "]",  "--", "-",  "/*", "*/",   "*",  "/", "X'", "é", "1",  "\n;\n"};
    std::mt19937 random(20240617);
    std::uniform_int_distribution<size_t> pick(0, fragments.size() - 1), length(0, 40);
    for (int n = 0; n < 20000; ++n) {
        std::string script;
        for (size_t k = length(random); k > 0; --k)
            script += fragments[pick(random)];
        for (bool terminated : {true, false}) {
            Outcome expected = plain(script, terminated), got = read(script, terminated, random);
            // the plain path knows only that the end was left open
            for (std::string &e : got.errors)
                e = "error";
            ASSERT_EQ(got, expected) << (terminated ? "-t: " : "") << testing::PrintToString(script);
        }
    }
}

TEST(ScriptReader, ReportsWhatTheEndLeavesOpen) {
    const struct {
        const char *script;
        std::vector<std::string> statements;
        const char *error;
    } cases[] = {
        {"VALUES 1;\n/*\nDROP TABLE T;\n", {"VALUES 1"}, "ZAL0003N  The input ends inside the comment that begins on line 2."},
        {"VALUES 1 /* open", {}, "ZAL0003N  The input ends inside the comment that begins on line 1."},
        {"VALUES 'it''s open;\nVALUES 2;\n", {}, "SQL0010N  The string constant beginning with \"'it''s open;\" does"},
        // never half a character
        {"VALUES 'ééééééééééé", {}, "beginning with \"'ééééééééé\" does"},
        {"VALUES \"name", {}, "beginning with \"\"name\" does"},
        {"VALUES 1 -- a line comment may end the input", {"VALUES 1 -- a line comment may end the input"}, nullptr},
        // a byte order mark at the start is skipped, one elsewhere is kept
        {"\xEF\xBB\xBFVALUES 1;\xEF\xBB\xBF", {"VALUES 1", "\xEF\xBB\xBF"}, nullptr},
        {"\xEF\xBBX;", {"\xEF\xBBX"}, nullptr},
        {"\xEF\xBB", {"\xEF\xBB"}, nullptr},
        // a line that starts with "!" is a shell command, without the ";" that ends it
        {"  !echo 'a;b' ;; \r\nVALUES 1 -- x\n!ls", {"!echo 'a;b'", "VALUES 1 -- x\n!ls"}, nullptr},
    };
    for (const auto &k : cases) {
        // byte by byte, so that every byte that waits for the next one waits at a piece's end
        zal::ScriptReader reader(true);
        std::vector<zal::ScriptReader::Item> items;
        for (const char *p = k.script; *p; ++p)
            reader.read(std::string_view(p, 1), items);
        reader.finish(items);
        std::vector<std::string> statements;
        std::string error;
        for (const auto &item : items)
            (item.error ? error : statements.emplace_back()) = item.text;
        EXPECT_EQ(statements, k.statements) << k.script;
        if (k.error)
            EXPECT_NE(error.find(k.error), std::string::npos) << k.script << "\n" << error;
        else
            EXPECT_EQ(error, "") << k.script;
    }
}

// The longest statement the interface takes is read whole, blanks after it too; a byte more is
// refused, and nothing after it is read.
TEST(ScriptReader, StopsAtAStatementTooLong) {
    const std::string longest = "VALUES '" + std::string(SQL_MAX_STATEMENT_LENGTH - 9, 'x') + "'";
    for (const std::string &tail : {std::string(100000, ' ') + ";VALUES 2;", std::string("y;VALUES 2;")}) {
        zal::ScriptReader reader(true);
        std::vector<zal::ScriptReader::Item> items;
        reader.read(longest, items);
        reader.read(tail, items);
        reader.finish(items);
        ASSERT_FALSE(items.empty());
        if (tail[0] == ' ') {
            ASSERT_EQ(items.size(), 2u);
            EXPECT_EQ(items[0].text, longest);
            EXPECT_EQ(items[1].text, "VALUES 2");
        } else {
            ASSERT_EQ(items.size(), 1u);
            EXPECT_TRUE(items[0].error);
            EXPECT_NE(items[0].text.find("SQL0101N"), std::string::npos) << items[0].text;
            EXPECT_TRUE(reader.stopped());
        }
    }
}
