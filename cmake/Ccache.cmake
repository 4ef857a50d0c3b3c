# ccache when present. The Makefile points CCACHE_DIR outside the clone. The launcher itself
# sets the sloppiness that precompiled headers need, so that a build started without the
# Makefile is cached too (without it ccache compiles every file that uses a precompiled header).
find_program(PQ_CCACHE ccache)
if(PQ_CCACHE)
  set(PQ_CCACHE_LAUNCHER ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${PQ_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${PQ_CCACHE_LAUNCHER})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${PQ_CCACHE_LAUNCHER})
endif()
