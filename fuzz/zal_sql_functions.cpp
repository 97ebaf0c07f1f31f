// SQL functions written out and called, on the fuzzer's choices: each input's bytes are the
// choices of one generated case (functions and a statement that calls them), which runs with
// the functions DETERMINISTIC and NOT DETERMINISTIC on two databases made from one set-up. Any
// difference between the two is a finding, shown whole before the run stops.
#include "fuzz_support.h"
#include "instance.h"
#include "sql_function_cases.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

using namespace kestle_test;

namespace {

// Kept to the end of the process: destroyed at exit it would disconnect after the interface's
// own state has gone.
FunctionComparison *databases = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    const std::string home = fuzz_work_dir("fuzz_sql_functions");
    setenv("ZAL_HOME", home.c_str(), 1);
    std::ofstream marker(zal::instance_marker()); // the instance is set up
    fuzz_check(marker.good());
    databases = new FunctionComparison();
    if (!databases->ready())
        std::fprintf(stderr, "the databases of the comparison: %s\n", databases->error().c_str());
    fuzz_check(databases->ready());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, std::size_t size) {
    Choices choices(std::vector<uint32_t>(data, data + size));
    const FunctionCase c = generate_function_case(choices);
    const FunctionComparison::Outcomes o = databases->compare(c);
    if (!o.same())
        std::fprintf(stderr, "%s", difference_report("a difference", c, o, function_case_setup()).c_str());
    fuzz_check(o.same());
    return 0;
}
