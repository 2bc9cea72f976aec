# Warning flags for the project's own C and C++ code, chosen per compiler. Library headers are
# included as system headers, so their warnings never count; QUILLON_WARNINGS_AS_ERRORS (set by
# the test command) turns every remaining warning into an error.
set(own_languages "$<COMPILE_LANGUAGE:C,CXX>")
if(MSVC)
  add_compile_options("$<${own_languages}:/W4;/permissive->")
  if(QUILLON_WARNINGS_AS_ERRORS)
    add_compile_options("$<${own_languages}:/WX>")
  endif()
elseif(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set(common_warnings -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND common_warnings -Wduplicated-cond -Wlogical-op)
  else()
    # libFuzzer and GTest macros trip these in clang only; they say nothing about our code.
    list(APPEND common_warnings -Wno-gnu-zero-variadic-macro-arguments)
  endif()
  add_compile_options("$<${own_languages}:${common_warnings}>")
  if(QUILLON_WARNINGS_AS_ERRORS)
    add_compile_options("$<${own_languages}:-Werror>")
  endif()
endif()
unset(own_languages)
