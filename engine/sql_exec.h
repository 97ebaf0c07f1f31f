// Running one SQL statement and presenting it: the query log, the timing and the result grid.
#pragma once

#include <zalcli.h>

#include <array>
#include <cstring>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestle {

class Program;

// Where a result column lies in the row buffer, counted in characters.
struct col_info_rec {
    int32_t offset = 0; // 1-based position in fetch_buf
    int32_t length = 0; // characters bound: the column size (at most 1000) + 16
    bool wide = false;  // the column size exceeds 32: its cells open in the text viewer
};

// Statement execution: the row buffer, the column table of the latest result, run counting.
struct Execution {
    static constexpr int fetch_buf_size = 32000; // characters
    static constexpr int max_columns = 255;
    // A character takes up to four bytes in UTF-8: the row buffer has that many for each
    // character it counts, so that a value within its column's length arrives whole.
    static constexpr int char_bytes = 4;
    std::array<unsigned char, fetch_buf_size * char_bytes + 1> fetch_buf{}; // bytes 1 on; 0 unused
    std::array<col_info_rec, max_columns + 1> col_info{};                  // 1 to 255; 0 unused
    int64_t run_count = 0; // interactive runs logged so far (not limited to 16 bits)
    int out_color = 0;     // colour 1 to 14 of the latest result
    double sql_time = 0;   // seconds of the latest statement
    bool no_rows = false;  // the latest statement was a query that found no rows: its -1 is
                           // no failure
    std::string silent_error;  // the message of the latest silent run that failed

    // Where column c starts in fetch_buf, and how many bytes it has there.
    static std::size_t first_byte(const col_info_rec &c) { return static_cast<std::size_t>(c.offset - 1) * char_bytes + 1; }
    static std::size_t byte_length(const col_info_rec &c) { return static_cast<std::size_t>(c.length) * char_bytes; }
    // The value fetched into column c: up to its first 0 byte, and at most its length less one
    // characters (the last is room for the 0), never a part of a character.
    // Inline, as every cell of every row fetched takes one.
    std::string_view column_value(const col_info_rec &c) const {
        const auto *b = reinterpret_cast<const char *>(&fetch_buf[first_byte(c)]);
        const void *zero = std::memchr(b, 0, byte_length(c));
        const std::string_view value(b, zero ? static_cast<std::size_t>(static_cast<const char *>(zero) - b) : byte_length(c));
        // A value of no more bytes than that has no more characters either.
        return value.size() < static_cast<std::size_t>(c.length) ? value : long_value(value, c);
    }
    // Before each fetch: a value is read up to its 0, and a NULL writes nothing, so a column
    // whose first byte is cleared reads as empty unless the fetch wrote it.
    void clear_values(int count) {
        for (int j = 1; j <= count; ++j)
            fetch_buf[first_byte(col_info[static_cast<std::size_t>(j)])] = 0;
    }

private:
    // The first characters of a value of more bytes than its column has characters.
    static std::string_view long_value(std::string_view value, const col_info_rec &c);
};

// Binds result column `column` of the statement as character data where c places it in the
// row buffer.
SQLRETURN bind_column(Program &p, int column, const col_info_rec &c, SQLINTEGER &indicator);

// Prepares and executes text on the statement handle already allocated, stopping at the step
// that fails; the code goes to sql_rc and is returned. Each caller reports a failure its own way.
SQLRETURN prepare_execute(Program &p, std::string_view text);
// Allocates the statement handle, then prepares and executes text on it in the same way.
SQLRETURN run_statement(Program &p, std::string_view text);

// 0 on success, -1 on every failure and on a query that returns no rows.
int ZAL_sql(Program &p, const std::string &sql, bool interactive);
// The first column of the first row of a query, in the text viewer. Always 0.
int ZAL_view(Program &p, const std::string &sql);

} // namespace kestle
