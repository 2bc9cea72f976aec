# The Windows build (cross-compiled with mingw-w64 by scripts/build-windows.sh): libraries from
# QUILLON_WINDOWS_DEPS, the Win32 platform layer, the executable's resources and the installer.
# Tests run under Wine: every test executable goes through the emulator below.
if(NOT QUILLON_WINDOWS_DEPS)
  message(FATAL_ERROR "A Windows build needs QUILLON_WINDOWS_DEPS (use scripts/build-windows.sh)")
endif()
set(deps "${QUILLON_WINDOWS_DEPS}")

set(QUILLON_WINE_PREFIX "${PROJECT_BINARY_DIR}/wine-prefix" CACHE INTERNAL "")
set(CMAKE_CROSSCOMPILING_EMULATOR "${QUILLON_HOST_DIR}/tests/windows/wine-run.sh;${QUILLON_WINE_PREFIX}")

# Header-only, from its Debian package (copied without the rest of /usr/include).
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${deps}/include")

# Static archives only: the program must not need a DLL of its own.
function(quillon_static_library target)
  set(files "")
  foreach(name IN LISTS ARGN)
    set(found "")
    foreach(candidate "${deps}/lib/lib${name}-static.a" "${deps}/lib/lib${name}.a")
      if(NOT found AND EXISTS "${candidate}")
        set(found "${candidate}")
      endif()
    endforeach()
    if(NOT found)
      message(FATAL_ERROR "lib${name}.a is missing from ${deps}/lib (run scripts/build-windows.sh)")
    endif()
    list(APPEND files "${found}")
  endforeach()
  add_library(${target} INTERFACE IMPORTED)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${deps}/include"
                                             INTERFACE_LINK_LIBRARIES "${files}")
endfunction()
quillon_static_library(PkgConfig::BROTLI brotlienc brotlidec brotlicommon)
quillon_static_library(PkgConfig::SODIUM sodium)
set_property(TARGET PkgConfig::SODIUM APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS SODIUM_STATIC)
set_property(TARGET PkgConfig::SODIUM APPEND PROPERTY INTERFACE_LINK_LIBRARIES advapi32)  # RtlGenRandom

# GoogleTest from Debian's googletest package, which ships its sources.
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest "${PROJECT_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)

set(QUILLON_WINDOWS_DIR "${QUILLON_HOST_DIR}/src/platform/windows")

# The platform layer and the process start (wWinMain).
macro(quillon_windows_platform)
  add_library(quillon_platform STATIC
    src/platform/windows/credential_manager_backend.cpp
    src/platform/windows/main_window.cpp
    src/platform/windows/nsis_installer.cpp
    src/platform/windows/system_host_name.cpp
    src/platform/windows/web_message.cpp
    src/platform/windows/webview2_runtime.cpp
    src/platform/windows/wide_text.cpp
    src/platform/windows/winhttp_http_client.cpp)
  target_link_libraries(quillon_platform PUBLIC quillon_core winhttp advapi32 shell32 user32 gdi32 ole32 shcore)
  target_compile_definitions(quillon_platform PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
                                                     _WIN32_WINNT=0x0A00 WINVER=0x0A00)
  add_library(quillon_main OBJECT src/platform/windows/main.cpp)
  target_link_libraries(quillon_main PRIVATE quillon_platform)

  # Version resource (company, description, product, versions from the build settings), icon, manifest.
  string(REGEX MATCH "^([0-9]+)\\.([0-9]+)\\.([0-9]+)" version_numbers "${QUILLON_VERSION}")
  set(QUILLON_VERSION_COMMAS "${CMAKE_MATCH_1},${CMAKE_MATCH_2},${CMAKE_MATCH_3},0")
  set(QUILLON_VERSION_NUMBERS "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${CMAKE_MATCH_3}")
  set(QUILLON_EXECUTABLE_RC "${PROJECT_BINARY_DIR}/quillon-resources.rc")
  configure_file("${QUILLON_WINDOWS_DIR}/app.rc.in" "${QUILLON_EXECUTABLE_RC}" @ONLY)
  set_source_files_properties("${QUILLON_EXECUTABLE_RC}" PROPERTIES
    OBJECT_DEPENDS "${QUILLON_WINDOWS_DIR}/quillon.ico;${QUILLON_WINDOWS_DIR}/app.manifest")
  set(QUILLON_EXECUTABLE_KIND WIN32)  # GUI subsystem: no console window
  set(QUILLON_EXECUTABLE_RESOURCES "${QUILLON_EXECUTABLE_RC}")
endmacro()

# build-windows/quillon-setup-{version}.exe: NSIS, per user, Start-menu entry, uninstaller.
function(quillon_windows_installer)
  find_program(MAKENSIS makensis REQUIRED)
  set(QUILLON_INSTALLER "${PROJECT_BINARY_DIR}/quillon-setup-${QUILLON_VERSION}.exe" CACHE INTERNAL "")
  set(script "${PROJECT_BINARY_DIR}/installer.nsi")
  set(QUILLON_PROGRAM_FILE "$<TARGET_FILE:quillon>")
  configure_file("${QUILLON_WINDOWS_DIR}/installer.nsi.in" "${script}.in" @ONLY)
  file(GENERATE OUTPUT "${script}" INPUT "${script}.in")
  add_custom_command(
    OUTPUT "${QUILLON_INSTALLER}"
    COMMAND "${MAKENSIS}" -V2 -NOCD "${script}"
    DEPENDS quillon "${script}" "${QUILLON_WINDOWS_DIR}/quillon.ico"
    COMMENT "Making the installer ${QUILLON_INSTALLER}"
    VERBATIM)
  add_custom_target(quillon-installer ALL DEPENDS "${QUILLON_INSTALLER}")
endfunction()
