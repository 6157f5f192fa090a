# Toolchain of the browser build: emscripten's own, found beside emcc.
find_program(_wf_emcc emcc REQUIRED)
get_filename_component(_wf_emcc_real "${_wf_emcc}" REALPATH)
get_filename_component(_wf_emscripten_root "${_wf_emcc_real}" DIRECTORY)
include("${_wf_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake")
