#!/usr/bin/env bash
# Builds the fuzz targets with clang++ and runs them.
#   fuzz/run.sh BUILD_DIR [RUNS|-max_total_time=SECONDS ...] [TARGET ...]
# With a number N every target runs N inputs (the test suite's smoke run); other
# arguments starting with '-' go to libFuzzer as they are. Named targets run alone.
# Each target starts from its seeds and keeps what it finds in BUILD_DIR/corpus/<target>.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(mkdir -p "$1" && cd "$1" && pwd)"; shift
testdata="$root/tests/data"

flags=()
targets=()
for a in "$@"; do
  # A bounded smoke run only shows that the targets build and run; on a busy
  # machine it gets room beyond the time limits the long runs hold inputs to.
  if [[ "$a" =~ ^[0-9]+$ ]]; then flags+=("-runs=$a" "-timeout=120")
  elif [[ "$a" == -* ]]; then flags+=("$a")
  else targets+=("$a"); fi
done
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
fi
cmake --build "$build" -- -j2 >/dev/null
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$root"/fuzz/*_fuzz.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=1:allocator_may_return_null=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

for t in "${targets[@]}"; do
  [ -x "$build/$t" ] || { echo "no fuzz target $t"; exit 1; }
  seeds=()
  limits=(-timeout=10 -rss_limit_mb=2048 -max_len=65536)
  case "$t" in
    scene_file_fuzz) seeds=("$root/fuzz/seeds/scene") ;;
    obj_model_fuzz) seeds=("$root/fuzz/seeds/obj") ;;
    profile_file_fuzz) seeds=("$root/fuzz/seeds/profile") ;;
    calibration_text_fuzz) seeds=("$root/fuzz/seeds/calibration"); limits+=(-dict="$root/fuzz/calibration.dict") ;;
    picture_fuzz) seeds=("$testdata/bmpsuite/g" "$testdata/bmpsuite/q" "$testdata/bmpsuite/b" "$testdata/bmpsuite/html")
                  limits=(-timeout=30 -rss_limit_mb=2048 -max_len=300000) ;;
    mpo_fuzz) seeds=("$root/fuzz/seeds/mpo")
              limits=(-timeout=30 -rss_limit_mb=2048 -max_len=65536) ;;
    render_fuzz) seeds=("$root/fuzz/seeds/render" "$root/fuzz/seeds/scene")
                 # Every scene of up to 100 rows renders in under 2 s and 500 MB in a
                 # release build; this build's sanitizers and comparison tracing make
                 # the same work up to about twelve times slower and about twice as big.
                 limits=(-timeout=25 -rss_limit_mb=1024 -max_len=8192) ;;
  esac
  existing=()
  for s in "${seeds[@]}"; do [ -d "$s" ] && existing+=("$s"); done
  mkdir -p "$build/corpus/$t" "$build/artifacts"
  echo "== $t"
  (cd "$build" && "./$t" "${limits[@]}" -artifact_prefix="$build/artifacts/$t-" "${flags[@]}" \
      "corpus/$t" "${existing[@]}" 2>"$build/$t.log") || { tail -60 "$build/$t.log"; exit 1; }
  grep -E "^(Done|#[0-9]+ +DONE)" "$build/$t.log" | tail -1 || true
done
