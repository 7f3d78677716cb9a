# The packages `cpack` makes in the build folder: on Linux the Debian package
# dorv_<version>_amd64.deb (Debian policy paths under /usr) and
# dorv-<version>-linux-x86_64.tar.gz (the plug-ins with an install.sh for the
# user's folders); in a Windows build dorv-<version>-windows-x64.zip (the
# plug-ins and a read-me) and, made from it, the installer
# dorv-<version>-windows-x64-setup.exe (installer.nsi). What they hold is the
# list at the end of this file.
include(GNUInstallDirs)
set(CPACK_PACKAGE_NAME dorv)
set(CPACK_PACKAGE_VENDOR Tolvo)
set(CPACK_PACKAGE_CONTACT "Tolvo <dorv@tolvo.audio>")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "stereo audio effect that smears hits into zaps (CLAP, VST3, LV2)")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}")
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/strip.cmake")
set(CPACK_DORV_STRIP "${CMAKE_STRIP}")
set(CPACK_THREADS 0)
set(_pkg "${CMAKE_CURRENT_LIST_DIR}")
set(_staged "${CMAKE_BINARY_DIR}/package")

# The copyright notice every package carries: ours, then the embedded fonts'.
set(_notice "Dorv ${PROJECT_VERSION}, an audio effect plug-in by Tolvo.\nCopyright 2026 Tolvo.\n\n")
string(APPEND _notice "The editor embeds the fonts Space Grotesk, JetBrains Mono and IBM Plex Sans,\n"
       "each under the SIL Open Font License 1.1; their notices follow.\n")
foreach(_font space-grotesk jetbrains-mono ibm-plex-sans)
    file(READ "${KIT_FONT_DIR}/${_font}/LICENSE_FONT" _text)
    string(APPEND _notice "\n${_font}:\n\n${_text}")
endforeach()
file(WRITE "${_staged}/copyright" "${_notice}")

if(WIN32)
    # The zip: the CLAP file, the VST3 bundle and README.txt at its top.
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME "dorv-${PROJECT_VERSION}-windows-x64")
    configure_file("${_pkg}/README-windows.txt" "${_staged}/README.txt" NEWLINE_STYLE CRLF)
    install(FILES "${_staged}/README.txt" DESTINATION .)
    string(REPLACE "\n" "\r\n" _notice_crlf "${_notice}")
    file(WRITE "${_staged}/LICENSE.txt" "${_notice_crlf}")
    install(FILES "${_staged}/LICENSE.txt" DESTINATION .)
    function(dorv_package_plugin format kind path)
        if(kind STREQUAL BUNDLE)
            install(DIRECTORY "${path}" DESTINATION . USE_SOURCE_PERMISSIONS)
        else()
            install(PROGRAMS "${path}" DESTINATION .)
        endif()
    endfunction()
    function(dorv_package_tool)  # the Windows build makes no tools
    endfunction()
    # The installer, dorv-<version>-windows-x64-setup.exe, made from the zip.
    find_program(DORV_MAKENSIS makensis)
    if(DORV_MAKENSIS)
        set(CPACK_POST_BUILD_SCRIPTS "${_pkg}/installer.cmake")
        set(CPACK_DORV_MAKENSIS "${DORV_MAKENSIS}")
        set(CPACK_DORV_NSIS_SCRIPT "${_pkg}/installer.nsi")
    else()
        message(STATUS "makensis not found: cpack makes no Windows installer")
    endif()
else()
    # One install tree, two packages: the .deb takes the system components,
    # the archive its own copies of the plug-ins beside install.sh.
    set(CPACK_GENERATOR DEB TGZ)
    set(CPACK_PROJECT_CONFIG_FILE "${_pkg}/generator.cmake")
    set(CPACK_DEB_COMPONENT_INSTALL ON)
    set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
    set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
    set(CPACK_ARCHIVE_FILE_NAME "dorv-${PROJECT_VERSION}-linux-x86_64")
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_NAME dorv)
    set(CPACK_DEBIAN_PACKAGE_SECTION sound)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tolvo.audio/dorv")
    set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

    # Debian's documentation of the package: copyright, and the changelog gzipped.
    string(TIMESTAMP _date "%a, %d %b %Y %H:%M:%S +0000" UTC)
    file(WRITE "${_staged}/changelog"
         "dorv (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
         "  * Release ${PROJECT_VERSION}.\n\n"
         " -- ${CPACK_PACKAGE_CONTACT}  ${_date}\n")
    set(_doc "${CMAKE_INSTALL_DATADIR}/doc/dorv")
    add_custom_command(OUTPUT "${_staged}/changelog.gz"
        COMMAND gzip -9nc "${_staged}/changelog" > "${_staged}/changelog.gz"
        DEPENDS "${_staged}/changelog" VERBATIM)
    add_custom_target(dorv_package_docs ALL DEPENDS "${_staged}/changelog.gz")
    install(FILES "${_staged}/copyright" "${_staged}/changelog.gz" DESTINATION "${_doc}"
            COMPONENT debian)
    install(FILES "${_staged}/copyright" DESTINATION . RENAME LICENSE.txt COMPONENT archive)
    configure_file("${_pkg}/README-linux.txt" "${_staged}/README.txt")
    install(FILES "${_staged}/README.txt" DESTINATION . COMPONENT archive)
    install(PROGRAMS "${_pkg}/install.sh" DESTINATION . COMPONENT archive)

    set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Dorv is a chain of up to 64 all-pass filters that delays some frequencies
more than others, so a drum hit comes out as a falling or rising sweep. A hit
detector can limit the effect to the moments after each hit, and Mix and
Delta blend the changed sound with the dry one or isolate the change.

This package holds the CLAP plug-in, the VST3 and LV2 bundles, dorv-render
(renders sound files through the plug-in), dorv-view (opens its editor) and
dorv-standalone (the plug-in on live audio, with its editor).")

    # dorv_package_plugin(FORMAT FILE|BUNDLE PATH): a plug-in file or bundle
    # folder, into /usr/lib/FORMAT in the .deb and the archive's top.
    function(dorv_package_plugin format kind path)
        if(kind STREQUAL BUNDLE)
            foreach(_at "lib/${format};plugins" ".;archive")
                list(GET _at 0 _dest)
                list(GET _at 1 _component)
                install(DIRECTORY "${path}" DESTINATION "${_dest}" USE_SOURCE_PERMISSIONS
                        COMPONENT ${_component})
            endforeach()
        else()
            install(FILES "${path}" DESTINATION lib/${format} COMPONENT plugins
                    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
            install(PROGRAMS "${path}" DESTINATION . COMPONENT archive)
        endif()
    endfunction()

    # dorv_package_tool(TARGET): a program into /usr/bin with its manual page,
    # docs/man/TARGET.1, in /usr/share/man/man1 (.deb only).
    function(dorv_package_tool target)
        set(_page "${_staged}/${target}.1")
        configure_file("${PROJECT_SOURCE_DIR}/docs/man/${target}.1" "${_page}" @ONLY)
        add_custom_command(OUTPUT "${_page}.gz"
            COMMAND gzip -9nc "${_page}" > "${_page}.gz"
            DEPENDS "${_page}" VERBATIM)
        add_custom_target(${target}_man ALL DEPENDS "${_page}.gz")
        install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
        install(FILES "${_page}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT tools)
    endfunction()
endif()

# What the packages hold, one line each.
dorv_package_plugin(clap FILE "$<TARGET_FILE:dorv>")
dorv_package_plugin(vst3 BUNDLE "${CMAKE_BINARY_DIR}/dorv.vst3")
if(TARGET dorv_lv2)
    dorv_package_plugin(lv2 BUNDLE "${CMAKE_BINARY_DIR}/dorv.lv2")
endif()
dorv_package_tool(dorv-render)
dorv_package_tool(dorv-view)
if(TARGET dorv-standalone)
    dorv_package_tool(dorv-standalone)
endif()

include(CPack)
