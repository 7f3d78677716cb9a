# The Windows form of a VST3 bundle binary: NAME.vst3/Contents/x86_64-win/NAME.vst3,
# a DLL exporting only GetPluginFactory, InitDll and ExitDll (exports.def).
set(KIT_VST3_EXPORTS_DEF "${CMAKE_CURRENT_LIST_DIR}/exports.def" CACHE INTERNAL "")

function(kit_vst3_bundle_win32 target name)
    set_target_properties(${target} PROPERTIES
        PREFIX ""
        SUFFIX ".vst3"
        OUTPUT_NAME ${name}
        LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/${name}.vst3/Contents/x86_64-win")
    target_sources(${target} PRIVATE "${KIT_VST3_EXPORTS_DEF}")
    target_link_libraries(${target} PRIVATE kit_vst3)
    # The module's CLAP entry stays inside it.
    target_compile_definitions(${target} PRIVATE CLAP_EXPORT=)
    target_link_options(${target} PRIVATE
        -Wl,--undefined=GetPluginFactory -Wl,--undefined=InitDll -Wl,--undefined=ExitDll
        -Wl,--exclude-all-symbols)
endfunction()
