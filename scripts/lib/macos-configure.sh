# Sourced by scripts/check-macos-sdk and scripts/check-macos-link: the project configured for
# arm64-apple-macos14.0 against a macOS SDK, so that the Apple branches of the build's own CMake
# lists choose the files, their options and the libraries.
#
#   pelorin_macos_prepare NAME SDK BUILD   checks the SDK and the tools, sets sdk, build and
#                                          third_party (absolute), exports what the toolchain reads
#   pelorin_macos_sparkle                  checks SPARKLE_ROOT (Sparkle.framework's headers are
#                                          enough; on a Mac Homebrew's cask by default), sets
#                                          sparkle to the configure's option for it
#   pelorin_macos_configure TOOLCHAIN [cmake arguments...]
#                                          configures into $build (log: $build/configure.log)
#   pelorin_macos_moc                      runs each target's moc step alone

pelorin_macos_prepare() {
  local name=$1 need tool
  macos_tool=$name
  if [ $# -lt 3 ] || [ ! -d "$2" ]; then
    echo "usage: bash scripts/$name SDK [cmake arguments...]   (SDK: a macOS SDK folder)" >&2
    exit 2
  fi
  sdk=$(cd "$2" && pwd)
  for need in System/Library/Frameworks/CoreFoundation.framework \
    System/Library/Frameworks/ApplicationServices.framework usr/include/c++/v1; do
    if [ ! -e "$sdk/$need" ]; then
      echo "$name: $sdk has no $need; not a macOS SDK (see docs/macos.md)." >&2
      exit 2
    fi
  done
  for tool in clang clang++ cmake ninja python3; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$name: $tool is missing." >&2; exit 2; }
  done
  if [ "$(uname -s)" != Darwin ]; then
    for tool in llvm-ar llvm-ranlib; do
      command -v "$tool" >/dev/null 2>&1 || { echo "$name: $tool is missing." >&2; exit 2; }
    done
  fi

  build=$3
  mkdir -p "$build"
  build=$(cd "$build" && pwd)

  # The libraries' headers, without the host's C library beside them (what Homebrew's include
  # folder is on a Mac): a folder of links to exactly those.
  third_party=$build/third-party
  if [ "$(uname -s)" = Darwin ]; then
    third_party=$(brew --prefix)
  else
    rm -rf "$third_party"
    mkdir -p "$third_party/include"
    for need in nlohmann gtest gmock sodium sodium.h unicode; do
      if [ ! -e "/usr/include/$need" ]; then
        echo "$name: /usr/include/$need is missing (bash scripts/setup)." >&2
        exit 2
      fi
      ln -s "/usr/include/$need" "$third_party/include/$need"
    done
  fi

  export PELORIN_MACOS_SDK=$sdk
  PELORIN_CLANG=$(command -v clang)
  PELORIN_CLANGXX=$(command -v clang++)
  export PELORIN_CLANG PELORIN_CLANGXX
  if [ "$(uname -s)" != Darwin ]; then
    PELORIN_HOST_MULTIARCH=$(gcc -print-multiarch 2>/dev/null || true)
    export PELORIN_HOST_MULTIARCH
  fi
}

pelorin_macos_sparkle() {
  sparkle=()
  if [ -n "${SPARKLE_ROOT:-}" ]; then
    if [ ! -e "$SPARKLE_ROOT/Sparkle.framework/Headers/Sparkle.h" ]; then
      echo "$macos_tool: $SPARKLE_ROOT holds no Sparkle.framework with its headers." >&2
      exit 2
    fi
    sparkle=(-DSPARKLE_ROOT="$(cd "$SPARKLE_ROOT" && pwd)")
  elif [ "$(uname -s)" != Darwin ]; then
    echo "$macos_tool: give SPARKLE_ROOT, a folder holding Sparkle.framework's headers" \
      "(bash scripts/lib/sparkle-headers SPARKLE_SOURCE DIR lays one out; see docs/macos.md)." >&2
    exit 2
  fi
}

pelorin_macos_configure() {
  local toolchain=$1
  shift
  echo "Configuring for arm64-apple-macos14.0 against $sdk in $build…"
  if ! cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DPELORIN_BENCH=OFF -DICU_ROOT="$third_party" "$@" \
    >"$build/configure.log" 2>&1; then
    cat "$build/configure.log" >&2
    echo "$macos_tool: the configure for macOS failed (above)." >&2
    exit 1
  fi
}

# moc's output, which some sources include: each target's moc step alone, as its build runs it
# (building the autogen targets would compile and link what they depend on). Targets made only
# of generated files (Qt's QML cache) cannot run it, and no file of the checkout needs theirs.
pelorin_macos_moc() {
  local info
  : >"$build/moc.log"
  while IFS= read -r -d '' info; do
    nice cmake -E cmake_autogen "$info" Release >>"$build/moc.log" 2>&1 || true
  done < <(find "$build" -name AutogenInfo.json -print0)
}
