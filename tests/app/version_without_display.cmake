# cmake -DPROGRAM=<korvant-configurator> -DVERSION=<a.b.c.d> -P version_without_display.cmake
#
# --version and --help answer without a display: with no DISPLAY,
# WAYLAND_DISPLAY or QT_QPA_PLATFORM they print and exit 0; with Qt's own
# options before them the application object's reading gives the same
# answer; an answer that cannot be written in full exits 1. An option the
# program refuses at start-up ends it before the window.
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})
unset(ENV{QT_QPA_PLATFORM})

function(expect what arguments expected_result output_pattern)
    execute_process(COMMAND ${PROGRAM} ${arguments}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
    if(NOT result STREQUAL expected_result OR NOT output MATCHES "${output_pattern}")
        message(SEND_ERROR "${what}: exit ${result} (wanted ${expected_result}), output:\n${output}\nerrors:\n${errors}")
    endif()
endfunction()

string(REPLACE "." "\\." version "${VERSION}")
set(statement "^KORVANT設定器 \\(korvant-configurator\\) ${version}\nLicense: GPL-3\\.0-or-later")

expect("--version" "--version" 0 "${statement}")
expect("-v" "-v" 0 "${statement}")
expect("--help" "--help" 0 "Usage: [^\n]*korvant-configurator \\[options\\].*--version.*--port")
expect("--version after Qt's options" "-platform;offscreen;--version" 0 "${statement}")

execute_process(COMMAND ${PROGRAM} --version OUTPUT_FILE /dev/full RESULT_VARIABLE result)
if(NOT result STREQUAL 1)
    message(SEND_ERROR "--version onto a full disk: exit ${result} (wanted 1)")
endif()

# A service number given empty is refused at start-up, as any other that is
# not three digits, instead of being taken for the default.
execute_process(COMMAND ${PROGRAM} -platform offscreen --service-number=
    RESULT_VARIABLE result ERROR_VARIABLE errors TIMEOUT 30)
if(NOT result STREQUAL 1 OR NOT errors MATCHES "three decimal digits")
    message(SEND_ERROR "an empty --service-number: exit ${result} (wanted 1), errors:\n${errors}")
endif()
