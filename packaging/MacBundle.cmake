# Pelorin.app: the program as a Mac application bundle, its Info.plist generated from the
# project and its icon rendered from the one SVG at build time.
#
# No App Sandbox: the program reads and presses another application's controls through the
# accessibility interface, which a sandboxed process may not use at all (no entitlement opens
# it), and it needs nothing the sandbox would grant. The hardened runtime is enough, and is
# switched on when the bundle is signed (scripts/package-macos).
set(pelorin_bundle_id org.pelorin.Pelorin)
set(pelorin_minimum_macos ${CMAKE_OSX_DEPLOYMENT_TARGET})

function(pelorin_make_bundle target)
    set(pelorin_executable Pelorin)
    set(plist ${CMAKE_CURRENT_BINARY_DIR}/Info.plist)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/Info.plist.in ${plist} @ONLY)
    set_target_properties(${target} PROPERTIES
        MACOSX_BUNDLE ON
        OUTPUT_NAME ${pelorin_executable}
        MACOSX_BUNDLE_INFO_PLIST ${plist}
        XCODE_ATTRIBUTE_PRODUCT_BUNDLE_IDENTIFIER ${pelorin_bundle_id})
    set(svg ${PROJECT_SOURCE_DIR}/packaging/${pelorin_bundle_id}.svg)
    set(icns ${CMAKE_CURRENT_BINARY_DIR}/Pelorin.icns)
    add_custom_command(OUTPUT ${icns}
        COMMAND pelorin-render-icon --icns ${svg} ${icns}
        DEPENDS pelorin-render-icon ${svg}
        COMMENT "Rendering the bundle's icon")
    set_source_files_properties(${icns} PROPERTIES MACOSX_PACKAGE_LOCATION Resources)
    target_sources(${target} PRIVATE ${icns})
endfunction()
