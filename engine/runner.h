// The statement runner and the command dispatcher.
#pragma once

#include <string>

namespace kestle {

class Program;

void runit(Program &p, bool interactive, const std::string &text);
void do_cmd(Program &p, const std::string &stmt, bool interactive);
void do_nonsql(Program &p);

// The CLI's yield procedure on the program's connection (context: the program). While a
// statement holds the thread, the windows paint every 100 ms and the input meanwhile is
// dropped; Escape, then or earlier in the run, cancels the statement and ends the run there.
void statement_yield(void *program) noexcept;

} // namespace kestle
