# ccache when present. The Makefile points CCACHE_DIR outside the clone and sets the
# sloppiness that precompiled headers need.
find_program(PQ_CCACHE ccache)
if(PQ_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${PQ_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${PQ_CCACHE})
endif()
