/* Added to lld's own layout (cmake/code_layout.cmake): .init beside the code that runs first. */
SECTIONS { .init : { KEEP(*(SORT_NONE(.init))) } } INSERT BEFORE .text;
