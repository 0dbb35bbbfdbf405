# Settings every Quillstow target shares: warnings, strict Qt macros, sanitizers.
add_library(quillstow_options INTERFACE)
target_compile_options(quillstow_options INTERFACE
    -Wall -Wextra -Wpedantic
    -Wshadow -Wconversion -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual)
if(QUILLSTOW_WERROR)
    target_compile_options(quillstow_options INTERFACE -Werror)
endif()
target_compile_definitions(quillstow_options INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_USE_QSTRINGBUILDER
    QT_NO_KEYWORDS
    QUILLSTOW_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
    QUILLSTOW_VERSION_MINOR=${PROJECT_VERSION_MINOR}
    QUILLSTOW_VERSION_PATCH=${PROJECT_VERSION_PATCH})
if(QUILLSTOW_SANITIZE)
    target_compile_options(quillstow_options INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(quillstow_options INTERFACE -fsanitize=address,undefined)
endif()
if(QUILLSTOW_TSAN)
    target_compile_options(quillstow_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(quillstow_options INTERFACE -fsanitize=thread)
endif()

# quillstow_library(NAME folder-relative sources... LIBS ...)
# One static library per folder; its headers are included as "folder/Header.h".
function(quillstow_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE quillstow_options)
    # What it links, for the layers test to hold against the table of what it may use.
    list(JOIN ARG_LIBS " " links)
    set_property(GLOBAL APPEND PROPERTY QUILLSTOW_LIBRARY_LINKS "${name}: ${links}")
endfunction()

# quillstow_test(NAME SOURCES ... LIBS ... [XVFB] [LABELS ...])
# A QtTest executable registered with CTest. Widget tests run offscreen; XVFB ones
# need a real X server, which the test command provides through xvfb-run.
function(quillstow_test name)
    cmake_parse_arguments(ARG "XVFB" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test quillstow_options)
    add_test(NAME ${name} COMMAND ${name})
    set(env "QT_QPA_PLATFORM=offscreen")
    if(ARG_XVFB)
        set(env "")
        list(APPEND ARG_LABELS xvfb)
    endif()
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "${env}"
        LABELS "${ARG_LABELS}"
        TIMEOUT 300)
endfunction()
