# SPDX-License-Identifier: MIT
# Helpers for the harness, the suites, the benchmarks and the fuzzers; the
# harness joins the build before all of them, so each can call these.

# The harness counts time and allocations in 64-bit atomics. Targets
# without 8-byte atomic instructions (32-bit MIPS) have them from libatomic;
# only the tests link it, never the plug-in.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles("#include <atomic>
std::atomic<long long> counter(0);
int main() { return static_cast<int>(counter.fetch_add(1)); }" VB_ATOMICS_WITHOUT_LIBATOMIC)
set(VB_TEST_ATOMIC_LIBRARY)
if(NOT VB_ATOMICS_WITHOUT_LIBATOMIC)
    set(VB_TEST_ATOMIC_LIBRARY atomic)
endif()

# The settings of every test target: C++17 and the warnings.
function(vb_test_target target)
    set_target_properties(${target} PROPERTIES
        CXX_STANDARD 17
        CXX_STANDARD_REQUIRED ON
        CXX_EXTENSIONS OFF)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    target_link_libraries(${target} PRIVATE ${VB_TEST_ATOMIC_LIBRARY})
endfunction()

# A GoogleTest executable against the plug-in's objects, the fake player,
# virtual time and the stderr capture, each case registered with CTest:
#   vb_add_test_suite(name source... [TIMEOUT seconds] [LIBRARIES library...])
function(vb_add_test_suite name)
    cmake_parse_arguments(PARSE_ARGV 1 SUITE "" "TIMEOUT" "LIBRARIES")
    if(NOT SUITE_TIMEOUT)
        set(SUITE_TIMEOUT 60)
    endif()
    add_executable(${name} ${SUITE_UNPARSED_ARGUMENTS})
    vb_test_target(${name})
    target_link_libraries(${name} PRIVATE ${SUITE_LIBRARIES} videobackend_static vb_fake_player
        vb_virtual_time vb_stderr_capture GTest::gtest_main)
    gtest_discover_tests(${name} PROPERTIES TIMEOUT ${SUITE_TIMEOUT})
endfunction()
