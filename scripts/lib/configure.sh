# Sourced by the scripts: `pelorin_configure BUILD_DIR [cmake args...]` configures a Ninja build,
# compiling through ccache when it is installed so that repeated runs rebuild only what changed.
pelorin_configure() {
  local dir=$1
  shift
  local launcher=()
  if command -v ccache >/dev/null 2>&1; then
    # Paths relative to the checkout, so clones in other folders share the cache.
    export CCACHE_BASEDIR="$PWD"
    export CCACHE_NOHASHDIR=1
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S . -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
}
