// Column types: what a declared type means for descriptions and the catalog, and how values
// become text.
#pragma once

#include <sqlite3.h>
#include <zalcli.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace zal {

struct ColumnType {
    bool known = false;       // the declared type was recognised
    int16_t sql_type = SQL_VARCHAR;
    uint32_t size = 0;        // column size: characters, digits or bytes
    int16_t scale = 0;
    std::string coltype;      // the catalog's type name (INTEGER, VARCHAR, ...)
    int32_t length = 0;       // the catalog's LENGTH (bytes of storage, or the precision)
};

ColumnType parse_declared_type(std::string_view declared);

// The type of a value whose column has no declared type (an expression), from the storage
// class of a value (SQLITE_INTEGER, ...), or of no value at all (storage 0).
ColumnType type_of_value(int storage, std::string_view sample_text, int64_t sample_integer);

// Appends the text of column `column` of the current row to out. Integers in a DECIMAL column
// get its scale, doubles their shortest exact form, BLOBs two hexadecimal digits a byte.
// Returns false (and appends nothing) for NULL.
bool append_value_text(sqlite3_stmt *stmt, int column, const ColumnType &type, std::string &out);
// The same for a caller that has asked the value's storage class (sqlite3_column_type) already:
// each call into the engine takes its lock.
bool append_value_text(sqlite3_stmt *stmt, int column, int storage, const ColumnType &type, std::string &out);

// Copies as much of text as fits into a caller's buffer of buffer_size bytes, and a NUL; returns
// the bytes copied (none without a buffer).
size_t copy_text(std::string_view text, char *buffer, size_t buffer_size);

// The text of column `column` of the current row, read in place: a text is the engine's own, and
// a BLOB becomes hexadecimal digits only as far as they are copied, so that a long value read in
// pieces costs its length once. A number's text is made in scratch, which must outlive it.
class ValueText {
public:
    // Inline, as every column of every row fetched makes one.
    ValueText(sqlite3_stmt *stmt, int column, int storage, const ColumnType &type, std::string &scratch) {
        if (storage == SQLITE_TEXT || storage == SQLITE_BLOB) {
            read_in_place(stmt, column, storage);
            return;
        }
        scratch.clear();
        null_ = !append_value_text(stmt, column, storage, type, scratch);
        bytes_ = scratch;
    }
    bool null() const { return null_; }
    // Characters of the whole text.
    size_t size() const { return hex_ ? bytes_.size() * 2 : bytes_.size(); }
    // Copies the text from character `from` on as far as it fits into a caller's buffer of
    // buffer_size bytes, and a NUL; returns the characters copied (none without a buffer).
    size_t copy(size_t from, char *buffer, size_t buffer_size) const {
        return hex_ ? copy_hex(from, buffer, buffer_size)
                    : copy_text(bytes_.substr(std::min(from, bytes_.size())), buffer, buffer_size);
    }

private:
    void read_in_place(sqlite3_stmt *stmt, int column, int storage) {
        // the bytes first: asking the size first would turn a BLOB into text
        const void *p = storage == SQLITE_TEXT ? static_cast<const void *>(sqlite3_column_text(stmt, column))
                                               : sqlite3_column_blob(stmt, column);
        bytes_ = std::string_view(static_cast<const char *>(p), static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
        hex_ = storage == SQLITE_BLOB;
    }
    size_t copy_hex(size_t from, char *buffer, size_t buffer_size) const;

    std::string_view bytes_; // the text, or the BLOB's bytes
    bool null_ = false;
    bool hex_ = false;
};

} // namespace zal
