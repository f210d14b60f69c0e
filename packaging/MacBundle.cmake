# Pelorin.app: the program as a Mac application bundle, its Info.plist generated from the
# project and its icon rendered from the one SVG at build time.
#
# No App Sandbox: the program reads and presses another application's controls through the
# accessibility interface, which a sandboxed process may not use at all (no entitlement opens
# it), and it needs nothing the sandbox would grant. The hardened runtime is enough, and is
# switched on when the bundle is signed (scripts/package-macos).
set(pelorin_bundle_id org.pelorin.Pelorin)
set(pelorin_bundle_executable Pelorin)
set(pelorin_bundle_icon Pelorin.icns)
set(pelorin_minimum_macos ${CMAKE_OSX_DEPLOYMENT_TARGET})

# Sparkle's settings (its documentation's "Customizing Sparkle"): the appcast and the EdDSA
# public key from the build's update settings, left out when the build has none (a development
# build, which says that updates are not set up); the archive verified before it is unpacked,
# and the appcast itself signed (Sparkle 2.9 and later; earlier ones ignore the key).
function(pelorin_bundle_update_keys out)
    set(keys "")
    foreach(entry "SUFeedURL;${PELORIN_UPDATE_FEED}" "SUPublicEDKey;${PELORIN_UPDATE_PUBLIC_KEY}")
        list(GET entry 0 key)
        list(LENGTH entry parts)
        set(value "")
        if(parts GREATER 1)
            list(GET entry 1 value)
        endif()
        string(STRIP "${value}" value)
        if(value)
            string(REPLACE "&" "&amp;" value "${value}")
            string(REPLACE "<" "&lt;" value "${value}")
            string(REPLACE ">" "&gt;" value "${value}")
            string(APPEND keys "\t<key>${key}</key>\n\t<string>${value}</string>\n")
        endif()
    endforeach()
    foreach(key SUVerifyUpdateBeforeExtraction SURequireSignedFeed)
        string(APPEND keys "\t<key>${key}</key>\n\t<true/>\n")
    endforeach()
    set(${out} "${keys}" PARENT_SCOPE)
endfunction()

# Writes the bundle's Info.plist to `plist`. Plain CMake, so the tests make it on every platform.
function(pelorin_bundle_info_plist plist)
    pelorin_bundle_update_keys(pelorin_bundle_update_keys)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/Info.plist.in ${plist} @ONLY)
endfunction()

# Renders the bundle's icon from the SVG to `icns` at build time, by a custom command of the
# calling folder (the tests' folder, or the program's on a Mac).
function(pelorin_bundle_icon icns)
    set(svg ${PROJECT_SOURCE_DIR}/packaging/${pelorin_bundle_id}.svg)
    add_custom_command(OUTPUT ${icns}
        COMMAND pelorin-render-icon --icns ${svg} ${icns}
        DEPENDS pelorin-render-icon ${svg}
        COMMENT "Rendering the bundle's icon")
endfunction()

# Qt's own texts in Japanese (the application menu, the standard dialogs): the catalogues the
# program installs, from Qt's translations folder, for Contents/Resources/translations, where
# the program looks first on a Mac. Sets `out` to the files found.
set(pelorin_qt_catalogues qtbase_ja.qm qtdeclarative_ja.qm)
function(pelorin_qt_translations out)
    set(folder ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS})
    set(found)
    foreach(name ${pelorin_qt_catalogues})
        if(EXISTS ${folder}/${name})
            list(APPEND found ${folder}/${name})
        else()
            message(WARNING "${folder}/${name} is missing: Qt's own texts will be in English")
        endif()
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

function(pelorin_make_bundle target)
    set(plist ${CMAKE_CURRENT_BINARY_DIR}/Info.plist)
    pelorin_bundle_info_plist(${plist})
    set_target_properties(${target} PROPERTIES
        MACOSX_BUNDLE ON
        OUTPUT_NAME ${pelorin_bundle_executable}
        MACOSX_BUNDLE_INFO_PLIST ${plist}
        XCODE_ATTRIBUTE_PRODUCT_BUNDLE_IDENTIFIER ${pelorin_bundle_id})
    set(icns ${CMAKE_CURRENT_BINARY_DIR}/${pelorin_bundle_icon})
    pelorin_bundle_icon(${icns})
    set_source_files_properties(${icns} PROPERTIES MACOSX_PACKAGE_LOCATION Resources)
    target_sources(${target} PRIVATE ${icns})
    pelorin_qt_translations(catalogues)
    if(catalogues)
        set_source_files_properties(${catalogues} PROPERTIES
            MACOSX_PACKAGE_LOCATION Resources/translations)
        target_sources(${target} PRIVATE ${catalogues})
    endif()
    pelorin_embed_sparkle(${target})
endfunction()

# Sparkle.framework in Contents/Frameworks, where the executable's run path finds it (its
# install name is @rpath/Sparkle.framework/…), instead of the folder it was found in. Copied
# with ditto, which keeps the framework's symbolic links and so its signature.
function(pelorin_embed_sparkle target)
    set(frameworks "$<TARGET_BUNDLE_CONTENT_DIR:${target}>/Frameworks")
    set_target_properties(${target} PROPERTIES
        BUILD_RPATH "@executable_path/../Frameworks"
        INSTALL_RPATH "@executable_path/../Frameworks")
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND rm -rf "${frameworks}/Sparkle.framework"
        COMMAND mkdir -p "${frameworks}"
        COMMAND ditto "${PELORIN_SPARKLE_FRAMEWORK}" "${frameworks}/Sparkle.framework"
        COMMENT "Embedding Sparkle.framework in the bundle"
        VERBATIM)
endfunction()
