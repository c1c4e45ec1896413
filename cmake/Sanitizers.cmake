# Strict warnings for our own sources only; JUCE's modules build without them.
add_library(tarnel_warnings INTERFACE)
target_compile_options(tarnel_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wcast-align -Wunused -Wdouble-promotion -Wformat=2
    -Wimplicit-fallthrough -Werror)

if(TARNEL_ASAN AND TARNEL_TSAN)
    message(FATAL_ERROR "TARNEL_ASAN and TARNEL_TSAN cannot be combined")
endif()

if(TARNEL_ASAN)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

if(TARNEL_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()
