# SPDX-License-Identifier: MIT
# The program's code laid out so that what runs from its start to the idle calendar lies together
# at the front of its code, and the rest (printouts, editors, dialogs, errors) after it. The
# kernel maps the cached pages around each page a process touches, so code scattered over the
# whole binary made all of it resident in every idle calendar.
# - Each function is a section of its own, which lld places by the list cmake/hot_code.txt
#   first. The list comes from a run of the program (scripts/hot-code.sh); a function it does not
#   name is only placed later, so a stale list costs memory, never correctness.
# - Calls to the libraries go through the GOT, which is filled at load time anyway (-z now),
#   not through stubs of the PLT, which lld puts behind all the code.
# - .init, run at every start, goes before the code, not behind it (cmake/hot_code.ld).
add_compile_options(-ffunction-sections -fno-plt)

function(temporia_hot_code_first target)
  set(order ${PROJECT_SOURCE_DIR}/cmake/hot_code.txt)
  set(script ${PROJECT_SOURCE_DIR}/cmake/hot_code.ld)
  target_link_options(${target} PRIVATE -fuse-ld=lld LINKER:--symbol-ordering-file=${order}
                      LINKER:--no-warn-symbol-ordering LINKER:-T,${script})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${order} ${script})
endfunction()
