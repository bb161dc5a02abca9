# How the program installs (cmake --install) and its Debian package (cpack):
# the programs in bin/, the desktop entry, the icons, the AppStream metadata,
# the documents folder, the manual pages, and the package's changelog and
# copyright. Included last, once every program's target exists.

# The release of this version: the changelog's, the metadata's and the
# manual pages' date. Set anew with the project version.
set(KORVANT_RELEASE_DATE 2026-12-15)
set(KORVANT_RELEASE_TIME "Tue, 15 Dec 2026 00:00:00 +0000")

# A packager gives their own with -DCPACK_PACKAGE_CONTACT="Name <address>".
if(NOT DEFINED CPACK_PACKAGE_CONTACT)
    set(CPACK_PACKAGE_CONTACT "KORVANT Configurator developers <packages@korvant.com>")
endif()

set(source ${CMAKE_CURRENT_LIST_DIR})
set(generated ${CMAKE_BINARY_DIR}/packaging)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(programs korvant-configurator korvant-virtual-drive korvant-cli)
install(TARGETS ${programs} RUNTIME DESTINATION bin)

install(FILES ${source}/com.korvant.configurator.desktop DESTINATION share/applications)
configure_file(${source}/com.korvant.configurator.metainfo.xml.in
               ${generated}/com.korvant.configurator.metainfo.xml @ONLY)
install(FILES ${generated}/com.korvant.configurator.metainfo.xml DESTINATION share/metainfo)
install(DIRECTORY ${source}/icons/ DESTINATION share/icons)

# The documents folder where the program looks for it, ../share/... beside
# its bin folder (DocumentsFolder); the maker's documents go into it.
install(DIRECTORY ${source}/documents/ DESTINATION share/korvant-configurator/file)
install(DIRECTORY DESTINATION share/korvant-configurator/file/sample)

# Manual pages and the changelog, compressed at build time.
set(compressed)
function(korvant_compress input output)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -P ${source}/GzipFile.cmake
        DEPENDS ${input} ${source}/GzipFile.cmake VERBATIM)
    set(compressed ${compressed} ${output} PARENT_SCOPE)
endfunction()
foreach(program IN LISTS programs)
    configure_file(${source}/man/${program}.1.in ${generated}/man/${program}.1 @ONLY)
    korvant_compress(${generated}/man/${program}.1 ${generated}/man/${program}.1.gz)
    install(FILES ${generated}/man/${program}.1.gz DESTINATION share/man/man1)
endforeach()
configure_file(${source}/changelog.in ${generated}/changelog @ONLY)
korvant_compress(${generated}/changelog ${generated}/changelog.gz)
add_custom_target(packaging_files ALL DEPENDS ${compressed})
install(FILES ${generated}/changelog.gz ${source}/copyright DESTINATION share/doc/korvant-configurator)

# The Debian package: korvant-configurator_<version>_amd64.deb, its
# dependencies worked out from the libraries the programs link.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvant-configurator)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configurator for KORVANT servo and stepper motor drives")
set(CPACK_PACKAGE_DESCRIPTION
"A technician connects the computer to one KORVANT drive over a serial line
(RS232, or RS485 through a converter) and works in one window, in
Traditional Chinese: a serial terminal with text and hexadecimal views and a
Modbus CRC helper, the drive's motion commands, its parameter pages, the
motor setup with the firmware update, and a stress test of the drive's
Modbus RTU slave.

The package also holds korvant-virtual-drive, which plays a drive on a
pseudo-terminal so that the program can be tried without one. Opening a
serial port needs the group that owns it, usually dialout.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Ming face the window is laid out in (without a Chinese face its texts
# do not show) and the face that draws what it lacks ("絶"), the smallest
# Debian font package that holds every character of the window's texts
# (tst_glyphs checks them); Qt's own texts in Chinese, and the desktop's
# opener for the documents.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-arphic-uming, fonts-wqy-microhei")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils")
include(CPack)
