# Builds a set of JUCE's modules once, as a static library, and re-exports their include paths (as
# system includes, so our strict warnings stay off JUCE's headers), their configuration macros and
# Debian's image libraries, so every consumer sees the same module configuration.
#
#   tarnel_add_juce_library(<name> MODULES <juce::module>... DEFINITIONS <macro=value>...)
function(tarnel_add_juce_library name)
    cmake_parse_arguments(ARG "" "" "MODULES;DEFINITIONS" ${ARGN})

    add_library(${name} STATIC)
    target_link_libraries(${name}
        PRIVATE ${ARG_MODULES}
        PUBLIC juce::juce_recommended_config_flags)
    target_compile_definitions(${name} PUBLIC JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1 ${ARG_DEFINITIONS})

    target_include_directories(${name} SYSTEM INTERFACE $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${name} INTERFACE $<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>)
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)

    # Debian builds JUCE against the system's image libraries, which only JUCE's own targets link.
    if(NOT TARGET PkgConfig::TARNEL_IMAGE_LIBS)
        find_package(PkgConfig REQUIRED)
        pkg_check_modules(TARNEL_IMAGE_LIBS REQUIRED IMPORTED_TARGET GLOBAL libpng libjpeg)
    endif()
    target_link_libraries(${name} PUBLIC PkgConfig::TARNEL_IMAGE_LIBS)
endfunction()
