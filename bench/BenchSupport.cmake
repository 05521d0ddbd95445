# vb_bench_support: the minimal player library, the playing element built
# on it and the replaced operator new that counts allocations. Shared by
# the benchmarks and by the zero-allocation test, whichever comes first.
if(TARGET vb_bench_support)
    return()
endif()

add_library(vb_bench_support STATIC
    ${CMAKE_CURRENT_LIST_DIR}/AllocationCounter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MinimalPlayer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PlayingElement.cpp
)
set_target_properties(vb_bench_support PROPERTIES
    CXX_STANDARD 17
    CXX_STANDARD_REQUIRED ON
    CXX_EXTENSIONS OFF)
target_compile_options(vb_bench_support PRIVATE -Wall -Wextra)
target_include_directories(vb_bench_support PUBLIC ${CMAKE_CURRENT_LIST_DIR})
# MinimalPlayer.o holds every vornstbapi_* function and is always taken in
# through PlayingElement, so the plug-in's archive may come after it.
target_link_libraries(vb_bench_support PUBLIC videobackend_static vb_platform Threads::Threads)
