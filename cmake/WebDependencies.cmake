# The browser build's libraries: SDL2, Bullet and SQLite as scripts/web-deps builds them with
# emscripten, and the header-only libraries beside them, under the targets the native build
# finds on the system. OpenGL is WebGL 2, linked by the program's flags (app/CMakeLists.txt).
if(NOT WF_WEB_SYSROOT OR NOT EXISTS "${WF_WEB_SYSROOT}/lib/libSDL2.a")
  message(FATAL_ERROR "WF_WEB_SYSROOT must name the libraries scripts/web-deps builds "
                      "(scripts/build-web sets it); got '${WF_WEB_SYSROOT}'")
endif()
set(_wf_inc "${WF_WEB_SYSROOT}/include")
set(_wf_lib "${WF_WEB_SYSROOT}/lib")

function(_wf_web_target name)
  cmake_parse_arguments(ARG "" "" "INCLUDES;LIBS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${ARG_INCLUDES}"
                                           INTERFACE_LINK_LIBRARIES "${ARG_LIBS}")
endfunction()

_wf_web_target(SDL2::SDL2 INCLUDES "${_wf_inc}/SDL2" LIBS "${_wf_lib}/libSDL2.a")
_wf_web_target(PkgConfig::BULLET INCLUDES "${_wf_inc}/bullet"
               LIBS "${_wf_lib}/libBulletDynamics.a;${_wf_lib}/libBulletCollision.a;${_wf_lib}/libLinearMath.a")
_wf_web_target(SQLite::SQLite3 INCLUDES "${_wf_inc}" LIBS "${_wf_lib}/libsqlite3.a")
# glm, nlohmann-json, tinygltf, stb and the GL headers share the one include folder.
_wf_web_target(glm::glm INCLUDES "${_wf_inc}")
_wf_web_target(nlohmann_json::nlohmann_json INCLUDES "${_wf_inc}")
_wf_web_target(OpenGL::OpenGL)
_wf_web_target(OpenGL::EGL)

# The game's routines lower symmetric transfer to tail calls, and it throws and catches.
add_compile_options(-fexceptions -mtail-call
  # clang 14 finds the coroutine names through engine/core/Coroutine.h's std::experimental ones,
  # and says so at every coroutine; that is the shim working.
  -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions -mtail-call)

# Files with EM_ASM blocks, which name their arguments $0, $1…
function(wf_web_uses_em_asm)
  set_source_files_properties(${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} PROPERTIES
                              COMPILE_OPTIONS "-Wno-dollar-in-identifier-extension")
endfunction()
