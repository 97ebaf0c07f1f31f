// Every diagnostic of the product in one table, and the mapping of the engine's errors.
#include "diagnostics.h"

#include <zalapp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

namespace zal {

namespace {

// The CLI's own diagnostics carry this SQLCODE and a text of their own layout.
constexpr int32_t cli_sqlcode = -99999;

// One row of the table below, whose position in the table must equal the numeric value of its
// condition.
struct Entry {
    // Used only by in_order to check, at compile time, that the row sits at its condition's index;
    // diagnose finds rows by index and never reads this field.
    Condition condition;
    // Sets the severity letter in diagnose: a negative code gives N (or C for -1036 and -1042), a
    // positive one W, and zero I. The value cli_sqlcode selects the CLI layout instead.
    int32_t sqlcode;
    const char *sqlstate; // null: the first argument is the SQLSTATE; empty: a tool's message
    // A template whose "%1" to "%9" are filled in by filled from the arguments in order. A
    // placeholder that has no argument is copied as it stands.
    const char *text;
};

// Rows follow the Condition enumerators one for one, so a new condition needs a row at the
// matching position or the static_assert below fails. In the RoutineFailed row the sqlstate is
// null, so its first argument is the SQLSTATE and its text starts at "%2". Rows with an empty
// sqlstate are tool messages that diagnose returns bare, with SQLSTATE "00000".
constexpr Entry table[] = {
    {Condition::UndefinedName, -204, "42704", "\"%1\" is an undefined name."},
    {Condition::UndefinedColumn, -206, "42703", "\"%1\" is not valid in the context where it is used."},
    {Condition::AmbiguousColumn, -203, "42702", "A reference to column \"%1\" is ambiguous."},
    {Condition::RoutineNotFound, -440, "42884", "No routine named \"%1\" with compatible arguments was found."},
    {Condition::SyntaxError, -104, "42601", "An unexpected token \"%1\" was found."},
    {Condition::UnterminatedString, -10, "42603",
     "The string constant beginning with \"%1\" does not have an ending string delimiter."},
    {Condition::EndOfStatement, -104, "42601", "An unexpected end of statement was found."},
    {Condition::BlankStatement, -198, "42617", "The statement string of the PREPARE statement is blank or empty."},
    {Condition::NulCharacter, -7, "42601", "The character \"0x00\" following \"%1\" is not valid."},
    {Condition::StatementTooLong, -101, "54001", "The statement is too long or too complex."},
    {Condition::ValueTooLong, -137, "54006", "The length resulting from the statement is greater than \"%1\" bytes."},
    {Condition::ValueMismatch, -408, "42821", "A value is not compatible with the data type of its target."},
    {Condition::InvalidTypeLength, -604, "42611",
     "The length, precision, or scale attribute for column, distinct type, routine, or cast target type \"%1\" "
     "is not valid."},
    {Condition::NumericOverflow, -413, "22003", "Overflow occurred during numeric data type conversion."},
    {Condition::ArithmeticOverflow, -802, "22003", "Arithmetic overflow or other arithmetic exception occurred."},
    {Condition::DuplicateKey, -803, "23505",
     "One or more values in the INSERT or UPDATE statement are not valid because the primary key or unique index "
     "on \"%1\" constrains table \"%2\" from having duplicate values for the key."},
    {Condition::NotNull, -407, "23502", "An assignment of a NULL value to the NOT NULL column \"%1\" is not allowed."},
    {Condition::ForeignKey, -530, "23503",
     "The insert, update or delete is not valid because a FOREIGN KEY value does not match its parent key."},
    {Condition::CheckConstraint, -545, "23513",
     "The requested operation is not allowed because a row does not satisfy the check constraint \"%1\"."},
    {Condition::ConstraintFailed, -545, "23513", "The requested operation is not allowed: %1."},
    {Condition::ObjectExists, -601, "42710",
     "The name of the object to be created is identical to the existing name \"%1\"."},
    {Condition::DuplicateColumn, -612, "42711", "\"%1\" is a duplicate name."},
    {Condition::ValueCount, -117, "42802",
     "The number of values assigned is not the same as the number of specified or implied columns."},
    {Condition::ParameterCount, -313, "07004",
     "The number of values supplied is not equal to the number of parameter markers."},
    {Condition::Deadlock, -911, "40001",
     "The current transaction has been rolled back because of a deadlock or timeout.  Reason code \"68\"."},
    {Condition::FileSystemFull, -968, "57011", "The file system is full."},
    {Condition::OutOfMemory, -954, "57011", "Not enough storage is available to process the statement."},
    {Condition::Interrupted, -952, "57014", "Processing was cancelled due to an interrupt."},
    {Condition::IoError, -1036, "58030", "An I/O error occurred while accessing the database: %1."},
    {Condition::ReadOnly, -551, "42501", "The database is read-only for this user: %1."},
    {Condition::SystemObject, -607, "42832", "\"%1\" is not defined for system objects."},
    {Condition::SystemError, -901, "58004", "SQL system error: %1."},
    {Condition::FileOptionNotRead, -452, "428A1",
     "Unable to access the file \"%1\" referenced by a file variable.  Reason code: 1 (the file option is not "
     "valid for reading)."},
    {Condition::FileNotOpened, -452, "428A1",
     "Unable to access the file \"%1\" referenced by a file variable.  Reason code: 2 (the file cannot be opened: "
     "%2)."},
    {Condition::FileNotRead, -452, "428A1",
     "Unable to access the file \"%1\" referenced by a file variable.  Reason code: 2 (the file cannot be read: "
     "%2)."},
    {Condition::FileNotRegular, -452, "428A1",
     "Unable to access the file \"%1\" referenced by a file variable.  Reason code: 2 (it is not a regular file)."},
    {Condition::FileTooLarge, -452, "428A1",
     "Unable to access the file \"%1\" referenced by a file variable.  Reason code: 5 (the file is larger than "
     "the largest value, %2 bytes)."},
    {Condition::FileExists, -452, "428A1",
     "Unable to access the file \"%1\" referenced by a file variable.  Reason code: 3 (the file exists already)."},
    {Condition::FileNotWritten, -452, "428A1",
     "Unable to access the file \"%1\" referenced by a file variable.  Reason code: 4 (the file cannot be written: "
     "%2)."},
    {Condition::ManagerNotStarted, -1032, "57019", "The database manager has not been started."},
    {Condition::DatabaseNotFound, -1013, "42705", "The database name \"%1\" could not be found."},
    {Condition::DatabaseUnusable, -1036, "58030", "The database \"%1\" cannot be used: %2."},
    {Condition::DatabaseNotOpened, -1036, "58030", "The database \"%1\" cannot be used: cannot open."},
    {Condition::DatabaseMoved, -1036, "58030",
     "The database \"%1\" cannot be used: its file has been removed or replaced."},
    {Condition::NoConnection, -1024, "08003", "A database connection does not exist."},
    {Condition::TooManyParameters, -270, "42997",
     "The function is not supported: more than 30 parameters or result columns."},
    {Condition::SqlTableFunction, -270, "42997", "The function is not supported: table functions written in SQL."},
    {Condition::ExternalNameMissing, -104, "42601", "The EXTERNAL NAME clause is missing."},
    {Condition::FunctionExists, -454, "42723", "A function with the signature of \"%1\" already exists in the schema."},
    {Condition::RoutineUnbound, -444, "42724",
     "Routine \"%1\" is implemented with code in library \"%2\", function \"%3\", which cannot be accessed (%4)."},
    {Condition::ArgumentOverflow, -413, "22003",
     "Overflow occurred during numeric data type conversion of argument %1 of routine \"%2\"."},
    {Condition::RoutineFailed, -443, nullptr,
     "Routine \"%2\" (specific name \"%3\") has returned an error SQLSTATE with diagnostic text \"%4\"."},
    {Condition::RoutineTooDeep, -724, "54038", "The routine \"%1\" calls itself too deeply."},
    {Condition::NoAccessPlan, -270, "42997", "The function is not supported: the statement has no access plan."},
    {Condition::InvalidArgument, cli_sqlcode, "HY009", "Invalid argument value."},
    {Condition::InvalidLength, cli_sqlcode, "HY090", "Invalid string or buffer length."},
    {Condition::InvalidColumn, cli_sqlcode, "07009", "Invalid column number."},
    {Condition::InvalidParameter, cli_sqlcode, "07009", "Invalid parameter number."},
    {Condition::ProgramType, cli_sqlcode, "HY003", "Program type out of range."},
    {Condition::SqlDataType, cli_sqlcode, "HY004", "Invalid SQL data type."},
    {Condition::OptionType, cli_sqlcode, "HY092", "Option type out of range."},
    {Condition::TransactionCode, cli_sqlcode, "HY012", "Invalid transaction operation code."},
    {Condition::SequenceError, cli_sqlcode, "HY010", "Function sequence error."},
    {Condition::ConnectionInUse, cli_sqlcode, "08002", "Connection in use."},
    {Condition::ConnectionClosed, cli_sqlcode, "08003", "Connection is closed."},
    {Condition::ConnectionStillOpen, cli_sqlcode, "HY010", "Function sequence error: the connection is still open."},
    {Condition::ConnectionsAllocated, cli_sqlcode, "HY010",
     "Function sequence error: connections are still allocated."},
    {Condition::CursorState, cli_sqlcode, "24000", "Invalid cursor state."},
    {Condition::DataTruncated, cli_sqlcode, "01004", "Data truncated."},
    {Condition::ManagerActive, ZAL_SQLCODE_ALREADY_ACTIVE, "00000", "The database manager is already active."},
    {Condition::ManagerStarted, ZAL_SQLCODE_OK, "00000", "The database manager was started."},
    {Condition::HomeNotCreated, ZAL_SQLCODE_SYSTEM_ERROR, "58004",
     "An unexpected system error occurred: cannot create the instance directory %1: %2."},
    {Condition::HomeNotWritable, ZAL_SQLCODE_SYSTEM_ERROR, "58004",
     "An unexpected system error occurred: the instance directory %1 is not writable."},
    {Condition::HomeNotReadable, ZAL_SQLCODE_SYSTEM_ERROR, "58004",
     "An unexpected system error occurred: the instance directory %1 cannot be read: %2."},
    {Condition::HomeExposed, 0, "",
     "ZAL0002W  The instance directory %1 can be read by other users (mode %2); \"chmod 700 %1\" keeps them "
     "out."},
    {Condition::FileNotCreated, ZAL_SQLCODE_SYSTEM_ERROR, "58004",
     "An unexpected system error occurred: cannot create %1: %2."},
    {Condition::MarkerNotWritten, ZAL_SQLCODE_SYSTEM_ERROR, "58004",
     "An unexpected system error occurred: cannot write %1."},
    {Condition::AdminSystemError, ZAL_SQLCODE_SYSTEM_ERROR, "58004", "An unexpected system error occurred: %1."},
    {Condition::NoSuchTable, ZAL_SQLCODE_NO_TABLE, "42704", "The table or index \"%1\" does not exist."},
    {Condition::BadRequest, ZAL_SQLCODE_BAD_REQUEST, "22023", "The statistics request is not valid."},
    {Condition::LibraryNotBare, 0, "",
     "a library is named by its bare name, without a path, and is looked up only in the function directory of "
     "the instance and in the product's own directory"},
    {Condition::LibraryNotFound, 0, "", "library not found"},
    {Condition::EntryNotFound, 0, "", "entry not found"},
    {Condition::CommandCompleted, 0, "", "ZAL0000I  The SQL command completed successfully."},
    {Condition::TerminateCompleted, 0, "", "ZAL0000I  The TERMINATE command completed successfully."},
    {Condition::StartCompleted, 0, "", "ZAL0000I  The START DATABASE MANAGER command completed successfully."},
    {Condition::ShellCommandFailed, 0, "", "ZAL0001N  The command \"%1\" ended with exit status %2."},
    {Condition::OptionNotValid, 0, "", "%1: the option \"%2\" is not valid"},
    {Condition::OptionNeedsFile, 0, "", "%1: the option %2 needs a file name"},
    {Condition::OptionNeedsValue, 0, "", "%1: the option %2 needs a value"},
    {Condition::ReportNotWritten, 0, "", "zal: the report file \"%1\" cannot be written"},
    {Condition::ScriptNotRead, 0, "", "zal: the script file \"%1\" cannot be read: %2"},
    {Condition::UnterminatedComment, 0, "", "ZAL0003N  The input ends inside the comment that begins on line %1."},
    {Condition::NoDatabaseGiven, 0, "", "zalexpln: no database was given (-d)"},
    {Condition::NoInputGiven, 0, "", "zalexpln: no input file was given (-f)"},
    {Condition::NoOutputGiven, 0, "", "zalexpln: no output file was given (-o)"},
    {Condition::InputNotRead, 0, "", "zalexpln: the input file \"%1\" cannot be read"},
    {Condition::InputEmpty, 0, "", "zalexpln: the input file \"%1\" holds no statement"},
    {Condition::OutputNotWritten, 0, "", "zalexpln: the output file \"%1\" cannot be written"},
    {Condition::NoCommandGiven, 0, "", "zalcmd: no command was given"},
    {Condition::ShellNotStarted, 0, "", "zalcmd: /bin/sh cannot be started: %1"},
};

// The table is read by the condition's number.
constexpr bool in_order() {
    // Compares each row's condition with the row's index, so a row out of place stops the build
    // rather than giving the wrong message at run time.
    for (size_t i = 0; i < std::size(table); ++i)
        if (table[i].condition != static_cast<Condition>(i))
            return false;
    return true;
}
// in_order checks only the rows that exist. The size test adds that the table has exactly one row
// per enumerator up to ShellNotStarted, so a row missing at the end also fails to compile.
static_assert(in_order() && std::size(table) == static_cast<size_t>(Condition::ShellNotStarted) + 1);

// The text with "%1", "%2", ... replaced by the arguments.
std::string filled(const char *text, std::initializer_list<std::string_view> args) {
    // Built one character at a time, because a placeholder expands to an argument of any length.
    std::string out;
    for (const char *p = text; *p; ++p) {
        // args.size() serves as "no argument". Reading p[1] stays inside the string because it
        // happens only when p[0] is '%', and then p[1] is at worst the terminator. Only one digit
        // is read, so "%10" becomes argument 1 followed by "0".
        const size_t n = p[0] == '%' && p[1] >= '1' && p[1] <= '9' ? static_cast<size_t>(p[1] - '1') : args.size();
        if (n < args.size()) {
            out += args.begin()[n];
            // Skips the digit so that it is not copied after the argument. For example, "%2" with
            // {"a", "b"} yields "b".
            ++p;
        } else {
            // Ordinary characters, and a '%' whose argument is missing, are copied one by one.
            // "%3" with two arguments therefore stays "%3".
            out += *p;
        }
    }
    return out;
}

} // namespace

// Adds the driver's prefix for display. The text already carries the message number and the
// SQLSTATE that diagnose put in.
std::string Diagnostic::message() const { return "[ZAL][CLI Driver][ZAL] " + text; }

Diagnostic diagnose(Condition c, std::initializer_list<std::string_view> args) {
    // Indexes the table directly by the condition's value, which the static_assert above keeps in
    // step with the enum.
    const Entry &e = table[static_cast<size_t>(c)];
    // For a row with a null sqlstate, the caller must pass at least one argument, which becomes
    // the SQLSTATE. That argument also stays "%1" of the text, which is why such a text begins at
    // "%2".
    const std::string sqlstate(e.sqlstate ? std::string_view(e.sqlstate) : args.begin()[0]);
    const std::string body = filled(e.text, args);
    // A tool's message keeps the row's code, reports SQLSTATE "00000" and gets no number or
    // SQLSTATE suffix.
    if (sqlstate.empty())
        return {e.sqlcode, "00000", body};
    // The CLI's own errors share one code and carry a fixed CLI number in place of one derived
    // from the code.
    if (e.sqlcode == cli_sqlcode)
        return {e.sqlcode, sqlstate, "CLI0100E  " + body + "  SQLSTATE=" + sqlstate};
    // "SQL<nnnn><N|W|C|I>  <body>  SQLSTATE=<state>"
    char number[16];
    // The severity letter comes from the sign of the code, with the two codes -1036 and -1042
    // marked C rather than N.
    const char severity = e.sqlcode < 0   ? (e.sqlcode == -1036 || e.sqlcode == -1042 ? 'C' : 'N')
                          : e.sqlcode > 0 ? 'W'
                                          : 'I';
    // Pads the code to four digits: -204 gives "SQL0204N" and -1036 gives "SQL1036C". The modulo
    // keeps at most five digits, so the result fits the 16-byte buffer.
    std::snprintf(number, sizeof number, "SQL%04d%c", std::abs(e.sqlcode) % 100000, severity);
    // For example, UndefinedName with {"T"} gives the text "SQL0204N  \"T\" is an undefined name.
    // SQLSTATE=42704".
    return {e.sqlcode, sqlstate, std::string(number) + "  " + body + "  SQLSTATE=" + sqlstate};
}

// Formats the full diagnostic just to keep its text, for callers that print a message and need no
// code.
std::string text_of(Condition c, std::initializer_list<std::string_view> args) { return diagnose(c, args).text; }

namespace {

// The text after a prefix such as "no such table: ".
std::string after(const std::string &s, const char *prefix) {
    // Takes the prefix as present: every caller checks starts_with with the same prefix before
    // calling.
    std::string rest = s.substr(std::char_traits<char>::length(prefix));
    // "main.T" names the table T of the main database
    if (rest.starts_with("main."))
        rest = rest.substr(5);
    // For example, "no such table: main.T" gives "T".
    return rest;
}

// "near "X": syntax error" -> X
std::string near_token(const std::string &s) {
    // The token runs from the first double quote to the quote that is followed by ": ", so a quote
    // inside the token does not end it early.
    auto open = s.find('"');
    auto close = open == std::string::npos ? open : s.find("\": ", open + 1);
    // When the message lacks that shape, the whole message is used as the token, so the diagnostic
    // still shows something.
    if (open == std::string::npos || close == std::string::npos)
        return s;
    return s.substr(open + 1, close - open - 1);
}

// "UNIQUE constraint failed: T.C, T.D" -> T.C, T.D
std::string constraint_target(const std::string &s) {
    auto colon = s.find(": ");
    // For example, "NOT NULL constraint failed: T.C" gives "T.C". A message without ": " gives an
    // empty name.
    return colon == std::string::npos ? std::string() : s.substr(colon + 2);
}

// "unrecognized token: "'abc..."" -> 'abc, at most 20 bytes and never half a UTF-8 character
// (an unterminated string runs to the end of the statement).
std::string unrecognized_token(const std::string &s) {
    // The callers check the "unrecognized token: " prefix before calling, so the substr starts
    // inside the string.
    std::string token = s.substr(std::char_traits<char>::length("unrecognized token: "));
    // Strips the double quotes the engine puts around the token, but only when both ends carry
    // one.
    if (token.size() >= 2 && token.front() == '"' && token.back() == '"')
        token = token.substr(1, token.size() - 2);
    // At most 20 bytes, because an unterminated string constant would otherwise bring the rest of
    // the statement into the message.
    size_t n = std::min<size_t>(token.size(), 20);
    // Moves the cut back while the byte at the cut is a UTF-8 continuation byte (10xxxxxx). If a
    // two-byte character starts at byte 19, n goes from 20 to 19. A token of 20 bytes or fewer is
    // never shortened.
    while (n > 0 && n < token.size() && (static_cast<unsigned char>(token[n]) & 0xC0) == 0x80)
        --n;
    return token.substr(0, n);
}

// The engine's messages of a statement past one of its limits (its length aside, which has a
// code of its own): nested too deeply, too many terms of some kind, a pattern too complex.
bool past_engine_limit(const std::string &m) {
    // Each of these messages is mapped to StatementTooLong by from_engine. Any other text falls
    // through to SystemError.
    return m == "parser stack overflow" || m.starts_with("Expression tree is too large") ||
           m.starts_with("too many ") || (m.starts_with("at most ") && m.ends_with(" tables in a join")) ||
           m == "LIKE or GLOB pattern too complex";
}

std::string table_of(const std::string &column) {
    auto dot = column.find('.');
    // For example, "T.C" gives "T". A name without a dot is returned whole.
    return dot == std::string::npos ? column : column.substr(0, dot);
}

} // namespace

// Works in three stages, where the first match wins: extended constraint codes, then the primary
// code, then the message text. The order matters: a UNIQUE failure must be caught before the
// generic SQLITE_CONSTRAINT case turns it into ConstraintFailed.
Diagnostic from_engine(int rc, int extended_rc, const std::string &m) {
    switch (extended_rc) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY: {
        // For "T.C, T.D" the key is "T.C, T.D" and table_of gives "T", filling the two
        // placeholders of DuplicateKey.
        const std::string target = constraint_target(m);
        return diagnose(Condition::DuplicateKey, {target, table_of(target)});
    }
    case SQLITE_CONSTRAINT_NOTNULL:
        return diagnose(Condition::NotNull, {constraint_target(m)});
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        return diagnose(Condition::ForeignKey);
    case SQLITE_CONSTRAINT_CHECK:
        return diagnose(Condition::CheckConstraint, {constraint_target(m)});
    default:
        break;
    }
    // The low byte of an extended result code is its primary code, so every extended variant lands
    // in its primary case.
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    // Both busy and locked are reported as the deadlock-or-timeout condition. They arise after the
    // connection's busy timeout has been spent.
    case SQLITE_LOCKED:
        return diagnose(Condition::Deadlock);
    case SQLITE_TOOBIG:
        // a value the statement makes (the engine's longest is its default, a billion bytes),
        // or the statement's own text
        if (m == "string or blob too big")
            return diagnose(Condition::ValueTooLong, {"1000000000"});
        // Any other too-big error is taken to be the statement's own text, which install limits
        // through SQLITE_LIMIT_SQL_LENGTH.
        return diagnose(Condition::StatementTooLong);
    case SQLITE_MISMATCH:
        return diagnose(Condition::ValueMismatch);
    case SQLITE_FULL:
        return diagnose(Condition::FileSystemFull);
    case SQLITE_NOMEM:
        return diagnose(Condition::OutOfMemory);
    case SQLITE_INTERRUPT:
        return diagnose(Condition::Interrupted);
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        // These cases, along with ReadOnly and ConstraintFailed below, pass the engine's message
        // as the argument, since their texts have no better name to show.
        return diagnose(Condition::IoError, {m});
    case SQLITE_READONLY:
        return diagnose(Condition::ReadOnly, {m});
    case SQLITE_CONSTRAINT:
        return diagnose(Condition::ConstraintFailed, {m});
    default:
        break;
    }
    // From here on the engine's message text is matched. Generic errors, which carry most of the
    // information in their text, end up here.
    for (const char *prefix : {"no such table: ", "no such view: ", "no such index: "})
        if (m.starts_with(prefix))
            return diagnose(Condition::UndefinedName, {after(m, prefix)});
    if (m.starts_with("no such column: "))
        return diagnose(Condition::UndefinedColumn, {after(m, "no such column: ")});
    if (m.starts_with("no such function: "))
        return diagnose(Condition::RoutineNotFound, {after(m, "no such function: ")});
    if (m.starts_with("wrong number of arguments to function ")) {
        std::string name = after(m, "wrong number of arguments to function ");
        // For example, "wrong number of arguments to function F()" gives "F" once the parenthesis
        // and what follows are cut off.
        if (auto paren = name.find('('); paren != std::string::npos)
            name.resize(paren);
        return diagnose(Condition::RoutineNotFound, {name});
    }
    if (m.starts_with("ambiguous column name: "))
        return diagnose(Condition::AmbiguousColumn, {after(m, "ambiguous column name: ")});
    if (m.starts_with("unrecognized token: ")) {
        const std::string token = unrecognized_token(m);
        // A token that begins with a single quote is a string that runs to the end of the
        // statement, so it is reported as unterminated.
        return diagnose(token.starts_with('\'') ? Condition::UnterminatedString : Condition::SyntaxError, {token});
    }
    // Comes after the unrecognized-token case, so only a plain "near ...: syntax error" reaches
    // near_token.
    if (m.find("syntax error") != std::string::npos)
        return diagnose(Condition::SyntaxError, {near_token(m)});
    if (m == "incomplete input")
        return diagnose(Condition::EndOfStatement);
    if (m.find("already exists") != std::string::npos) {
        // "table T already exists"
        auto space = m.find(' ');
        auto end = m.find(" already exists");
        // For "table T already exists" the word after the first space is the name, "T". When no
        // space comes before the phrase, the whole message is used.
        return diagnose(Condition::ObjectExists, {space < end ? m.substr(space + 1, end - space - 1) : m});
    }
    if (m.starts_with("duplicate column name: "))
        return diagnose(Condition::DuplicateColumn, {after(m, "duplicate column name: ")});
    if (m.find("values were supplied") != std::string::npos || m.find(" values for ") != std::string::npos)
        return diagnose(Condition::ValueCount);
    if (m.starts_with("unknown database "))
        return diagnose(Condition::UndefinedName, {after(m, "unknown database ")});
    // Placed after the more specific texts. Its "too many " prefix would otherwise catch messages
    // that name other conditions.
    if (past_engine_limit(m))
        return diagnose(Condition::StatementTooLong);
    if (m == "integer overflow")
        return diagnose(Condition::ArithmeticOverflow);
    // Anything not recognized keeps the engine's message in a generic system error, so no failure
    // is reported without a text.
    return diagnose(Condition::SystemError, {m});
}

Diagnostic from_engine(sqlite3 *db, int rc) {
    // Reads the handle's latest extended code and message, so it must be called before another
    // call on db replaces them.
    return from_engine(rc, sqlite3_extended_errcode(db), sqlite3_errmsg(db));
}

bool engine_ok(sqlite3 *db, int rc, Diagnostic &error) {
    if (rc == SQLITE_OK)
        return true;
    // The success test and the mapping are done in one place, so callers can chain engine calls
    // with a single failure branch.
    error = from_engine(db, rc);
    return false;
}

} // namespace zal
