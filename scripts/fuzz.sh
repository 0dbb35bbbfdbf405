#!/usr/bin/env bash
# Builds the RTF reader's libFuzzer target with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) into build-fuzz and runs it for SECONDS (default 60) on a
# scratch corpus seeded from the codec's fixtures. Exits non-zero on a finding; the input
# that caused it is kept in build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build_dir=build-fuzz

cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DQUILLSTOW_CODEC_ONLY=ON -DQUILLSTOW_FUZZ=ON -DQUILLSTOW_BENCH=OFF >/dev/null
cmake --build "$build_dir" --target fuzz_rtf_reader fuzz_rtf_metafile -j"${FUZZ_JOBS:-${JOBS:-$(nproc)}}"

corpus=$(mktemp -d)
metafiles=$(mktemp -d)
leaks=$(mktemp)
trap 'rm -rf "$corpus" "$metafiles" "$leaks"' EXIT
find tests/rtf/fixtures -type f -name '*.rtf' -size -64k -exec cp -t "$corpus" {} +
mkdir -p "$build_dir/findings"
# Both targets draw text (metafile pictures), which loads fontconfig, whose caches live until
# the process ends.
printf 'leak:libfontconfig\n' >"$leaks"

echo "fuzz: running the RTF reader for ${seconds}s"
LSAN_OPTIONS=suppressions="$leaks" \
ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build_dir/fuzz/rtf/fuzz_rtf_reader" "$corpus" \
    -dict=fuzz/rtf/rtf.dict -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$build_dir/findings/" \
    >"$build_dir/fuzz.log" 2>&1 && status=0 || status=$?
grep -v -e 'Uses:' -e '^#[0-9]*\s*\(NEW\|REDUCE\|pulse\)' "$build_dir/fuzz.log" | tail -n 30 || true
[ "$status" -eq 0 ] || exit "$status"

# The metafile player, from no seeds: its records are simple enough for the fuzzer to find.
echo "fuzz: running the metafile player for $((seconds / 2))s"
LSAN_OPTIONS=suppressions="$leaks" \
ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build_dir/fuzz/rtf/fuzz_rtf_metafile" "$metafiles" \
    -max_total_time="$((seconds / 2))" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
    -print_final_stats=1 -artifact_prefix="$build_dir/findings/" \
    >"$build_dir/fuzz-metafile.log" 2>&1 && status=0 || status=$?
grep -v -e 'Uses:' -e '^#[0-9]*\s*\(NEW\|REDUCE\|pulse\)' "$build_dir/fuzz-metafile.log" | tail -n 12 || true
exit "$status"
