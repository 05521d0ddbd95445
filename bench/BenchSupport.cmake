# vb_bench_support: the minimal player library, the playing element built
# on it, the replaced operator new that counts allocations, and the tests'
# stderr capture (the rest of the fake player cannot come along: it is a
# player library of its own). Shared by the benchmarks and by the
# zero-allocation test, whichever comes first.
if(TARGET vb_bench_support)
    return()
endif()

# The test targets' settings; the benchmarks build without the tests.
include(${PROJECT_SOURCE_DIR}/tests/fake/TestSuite.cmake)

add_library(vb_bench_support STATIC
    ${CMAKE_CURRENT_LIST_DIR}/AllocationCounter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MinimalPlayer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PlayingElement.cpp
    ${PROJECT_SOURCE_DIR}/tests/fake/StderrCapture.cpp
)
vb_test_target(vb_bench_support)
target_include_directories(vb_bench_support PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/tests/fake)
# MinimalPlayer.o holds every vornstbapi_* function and is always taken in
# through PlayingElement, so the plug-in's archive may come after it.
target_link_libraries(vb_bench_support PUBLIC videobackend_static vb_platform Threads::Threads)
