// Declared types and storage classes as SQL types, and values as text.
#include "types.h"

#include "dialect.h"

#include <zalcli.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>
#include <vector>

namespace zal {

namespace {

// Builds a ColumnType with known set to true; the other arguments follow the struct's field order:
// SQL type, size, scale, catalog type name and length.
ColumnType make(int16_t sql_type, uint32_t size, int16_t scale, const char *coltype, int32_t length) {
    return {true, sql_type, size, scale, coltype, length};
}

} // namespace

// Words are collected only until the first number, so "VARCHAR(32K)" gives the words {VARCHAR} and
// the numbers {32}. The K then goes through parse_length with that 32 and replaces it when the
// result is not negative. A negative number is treated by number() below as if it were absent.
ColumnType parse_declared_type(std::string_view declared) {
    std::vector<std::string> words;
    std::vector<long long> numbers;
    for (const Token &t : significant(lex(declared))) {
        if (t.kind == TokenKind::Ident && numbers.empty()) {
            // a length suffix follows its number: "32K"
            words.push_back(identifier_name(t));
        } else if (t.kind == TokenKind::Number) {
            numbers.push_back(parse_length(t.text, ""));
        } else if (t.kind == TokenKind::Ident && !numbers.empty() && numbers.back() >= 0) {
            long long n = parse_length(std::to_string(numbers.back()), t.text);
            if (n >= 0)
                numbers.back() = n;
        }
    }
    // No word at all, for example an empty declaration, gives the default type with known false.
    if (words.empty())
        return {};
    // Gives the i-th number, or the fallback when it is missing or negative. The result is capped
    // at 2147483647 so that the later cast to int32_t length stays positive.
    auto number = [&](size_t i, long long fallback) {
        long long n = i < numbers.size() && numbers[i] >= 0 ? numbers[i] : fallback;
        return static_cast<uint32_t>(std::min<long long>(n, 2147483647LL));
    };
    const std::string &w = words[0];
    // Any first word followed by VARYING is a VARCHAR, so "CHARACTER VARYING(10)" skips the CHAR
    // branch and gets size 10.
    const bool varying = words.size() > 1 && words[1] == "VARYING";
    // A CHAR without a length has length 1; a VARCHAR without one has 254.
    if ((w == "CHAR" || w == "CHARACTER" || w == "GRAPHIC" || w == "NCHAR") && !varying) {
        uint32_t n = number(0, 1);
        return make(SQL_CHAR, n, 0, "CHAR", static_cast<int32_t>(n));
    }
    if (w == "VARCHAR" || w == "VARGRAPHIC" || w == "NVARCHAR" || varying) {
        uint32_t n = number(0, 254);
        return make(SQL_VARCHAR, n, 0, "VARCHAR", static_cast<int32_t>(n));
    }
    if (w == "LONG")
        return make(SQL_VARCHAR, 32700, 0, "LONGVAR", 32700);
    if (w == "SMALLINT" || w == "BOOLEAN")
        return make(SQL_SMALLINT, 5, 0, "SMALLINT", 2);
    if (w == "INTEGER" || w == "INT")
        return make(SQL_INTEGER, 10, 0, "INTEGER", 4);
    if (w == "BIGINT")
        return make(SQL_BIGINT, 19, 0, "BIGINT", 8);
    if (w == "DECIMAL" || w == "DEC" || w == "NUMERIC" || w == "NUM") {
        uint32_t p = number(0, 5);
        // The scale is the second number, capped at the precision and at INT16_MAX. DECIMAL(5,9)
        // gets scale 5, DECIMAL(10) gets scale 0, and a bare DECIMAL gets precision 5 and scale 0.
        auto s = static_cast<int16_t>(std::min<uint32_t>({number(1, 0), p, INT16_MAX}));
        return make(w == "NUMERIC" || w == "NUM" ? SQL_NUMERIC : SQL_DECIMAL, p, s, "DECIMAL", static_cast<int32_t>(p));
    }
    // FLOAT(n) with n up to 24 is REAL, and a FLOAT without a number counts as 53. This test must
    // come before the DOUBLE branch, because that branch also takes FLOAT.
    if (w == "REAL" || (w == "FLOAT" && number(0, 53) <= 24))
        return make(SQL_REAL, 7, 0, "REAL", 4);
    if (w == "DOUBLE" || w == "FLOAT")
        return make(SQL_DOUBLE, 15, 0, "DOUBLE", 8);
    if (w == "DATE")
        return make(SQL_DATE, 10, 0, "DATE", 4);
    if (w == "TIME")
        return make(SQL_TIME, 8, 0, "TIME", 3);
    if (w == "TIMESTAMP" || w == "DATETIME")
        return make(SQL_TIMESTAMP, 26, 0, "TIMESTAMP", 10);
    if (w == "BLOB" || w == "BINARY") {
        // BLOB and CLOB without a length get 1048576.
        uint32_t n = number(0, 1048576);
        return make(SQL_BLOB, n, 0, "BLOB", static_cast<int32_t>(n));
    }
    if (w == "CLOB" || w == "DBCLOB" || w == "TEXT") {
        uint32_t n = number(0, 1048576);
        return make(SQL_CLOB, n, 0, "CLOB", static_cast<int32_t>(n));
    }
    // An unrecognised first word leaves known false.
    return {};
}

ColumnType type_of_value(int storage, std::string_view sample_text, int64_t sample_integer) {
    switch (storage) {
    case SQLITE_INTEGER:
        // The sample decides the width: 3000000000 is out of the int32 range and gives BIGINT,
        // while 7 gives INTEGER.
        if (sample_integer >= INT32_MIN && sample_integer <= INT32_MAX)
            return make(SQL_INTEGER, 10, 0, "INTEGER", 4);
        return make(SQL_BIGINT, 19, 0, "BIGINT", 8);
    case SQLITE_FLOAT:
        return make(SQL_DOUBLE, 15, 0, "DOUBLE", 8);
    case SQLITE_BLOB: {
        auto n = static_cast<uint32_t>(std::max<size_t>(sample_text.size(), 254));
        return make(SQL_BLOB, n, 0, "BLOB", static_cast<int32_t>(n));
    }
    // Storage 0, meaning no value, also lands here and becomes VARCHAR(254).
    default: {
        // An expression's text has no declared length; leave room beyond the first value.
        auto n = static_cast<uint32_t>(std::max<size_t>(sample_text.size(), 254));
        return make(SQL_VARCHAR, n, 0, "VARCHAR", static_cast<int32_t>(n));
    }
    }
}

namespace {

void append_double(double v, std::string &out) {
    // 15 significant digits: what a double holds exactly in decimal, so sums of decimal
    // values do not show their binary rounding (1.4, not 1.4000000000000001).
    char buf[64];
    // to_chars fails only when the buffer is too small; the snprintf fallback writes up to 17
    // significant digits.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    if (ec != std::errc()) {
        end = buf + std::snprintf(buf, sizeof buf, "%.17g", v);
    }
    std::string_view s(buf, static_cast<size_t>(end - buf));
    out += s;
    // A finite whole number gets a point, so 3 becomes "3.0". Infinity and NaN are left as they
    // are.
    if (std::isfinite(v) && s.find_first_of(".eE") == std::string_view::npos)
        out += ".0";
}

void append_fixed(double v, int scale, std::string &out) {
    char buf[512];
    // The fixed form of a large double such as 1e300, plus its scale digits, can overflow the
    // buffer. In that case the general form of append_double is written instead.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, scale);
    if (ec == std::errc())
        out.append(buf, static_cast<size_t>(end - buf));
    else
        append_double(v, out);
}

// chars hexadecimal digits of bytes (two a byte, the high one first) from digit `from` on.
void write_hex(const unsigned char *bytes, size_t from, size_t chars, char *out) {
    static constexpr char digits[] = "0123456789ABCDEF";
    size_t i = from;
    const size_t end = from + chars;
    // An odd starting digit begins with the low half of a byte. Example: from 3 and chars 4 write
    // the low digit of byte 1, both digits of byte 2, then the high digit of byte 3.
    if (i < end && (i & 1))
        *out++ = digits[bytes[i++ / 2] & 15];
    for (; i + 2 <= end; i += 2, out += 2) {
        const unsigned char b = bytes[i / 2];
        out[0] = digits[b >> 4];
        out[1] = digits[b & 15];
    }
    if (i < end)
        *out = digits[bytes[i / 2] >> 4];
}

void append_integer(int64_t v, std::string &out) {
    char buf[24];
    // 24 bytes hold any int64_t, INT64_MIN included, so the result is not checked.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, static_cast<size_t>(end - buf));
}

} // namespace

size_t copy_text(std::string_view text, char *buffer, size_t buffer_size) {
    if (!buffer || buffer_size == 0)
        return 0;
    // The copy is truncated to leave room for the NUL: "hello" into 4 bytes gives "hel" and
    // returns 3.
    const size_t n = std::min(text.size(), buffer_size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return n;
}

bool append_value_text(sqlite3_stmt *stmt, int column, const ColumnType &type, std::string &out) {
    return append_value_text(stmt, column, sqlite3_column_type(stmt, column), type, out);
}

bool append_value_text(sqlite3_stmt *stmt, int column, int storage, const ColumnType &type, std::string &out) {
    const bool decimal = type.sql_type == SQL_NUMERIC || type.sql_type == SQL_DECIMAL;
    switch (storage) {
    case SQLITE_NULL:
        return false;
    case SQLITE_INTEGER: {
        int64_t v = sqlite3_column_int64(stmt, column);
        append_integer(v, out);
        // An integer in a DECIMAL column with scale 2 is written as 7 becoming "7.00".
        if (decimal && type.scale > 0)
            out.append(1, '.').append(static_cast<size_t>(type.scale), '0');
        return true;
    }
    case SQLITE_FLOAT: {
        double v = sqlite3_column_double(stmt, column);
        // A double in a DECIMAL column keeps exactly the scale's digits: 1.5 with scale 3 becomes
        // "1.500".
        if (decimal)
            append_fixed(v, type.scale, out);
        else
            append_double(v, out);
        return true;
    }
    case SQLITE_BLOB: {
        auto *p = static_cast<const unsigned char *>(sqlite3_column_blob(stmt, column));
        const auto n = static_cast<size_t>(sqlite3_column_bytes(stmt, column)) * 2;
        const size_t at = out.size();
        // Two digits a byte are written straight into the grown string.
        out.resize(at + n);
        write_hex(p, 0, n, out.data() + at);
        return true;
    }
    default: {
        // The text pointer is taken before the byte count, so the count is that of the text form.
        auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
        out.append(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
        return true;
    }
    }
}

size_t ValueText::copy_hex(size_t from, char *buffer, size_t buffer_size) const {
    if (!buffer || buffer_size == 0)
        return 0;
    // Clamping from keeps the subtraction below from wrapping. A 3-byte BLOB (6 digits) read from
    // 4 into a 10-byte buffer copies the last 2 digits.
    from = std::min(from, size());
    const size_t n = std::min(size() - from, buffer_size - 1);
    write_hex(reinterpret_cast<const unsigned char *>(bytes_.data()), from, n, buffer);
    buffer[n] = '\0';
    return n;
}

} // namespace zal
