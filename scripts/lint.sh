#!/usr/bin/env bash
# lint.sh: the checks that hold the code's shape, each failure naming the file and the rule.
#
#   scripts/lint.sh [--build DIR] [--tidy-files REGEX] [CHECK...]
#
#   format   clang-format finds nothing to change in any C++ file (.clang-format)
#   tidy     clang-tidy finds nothing in src/ and tools/ (.clang-tidy), over the build's
#            compile_commands.json (DIR, default build/test), two files at a time; only the
#            files whose path matches REGEX when given (a quicker check of a few files)
#   shell    shellcheck finds nothing in any shell script (.shellcheckrc)
#   layers   the layers of docs/architecture.md hold (see CheckLayers below)
#
# With no CHECK, all four run. Exits 1 when any finds something, after all have run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

build="$root/build/test"
tidy_files="^$root/(src|tools)/"
checks=()
while (($#)); do
  case "$1" in
    --build) build="$(cd "$2" && pwd)"; shift 2 ;;
    --tidy-files) tidy_files="^$root/(src|tools)/.*($2)"; shift 2 ;;
    format | tidy | shell | layers) checks+=("$1"); shift ;;
    *) echo "usage: scripts/lint.sh [--build DIR] [--tidy-files REGEX] [format|tidy|shell|layers]..." >&2; exit 2 ;;
  esac
done
((${#checks[@]})) || checks=(format tidy shell layers)

failed=()
fail() {  # fail RULE FILE[:LINE] WHAT
  echo "lint: $2: [$1] $3"
  failed+=("$1")
}

# The tree's own files (tracked or new, not ignored), as git sees them.
tree_files() { git ls-files --cached --others --exclude-standard -- "$@"; }

# ---- format ----
check_format() {
  local files=() file
  while IFS= read -r file; do [ -f "$file" ] && files+=("$file"); done < <(tree_files '*.cpp' '*.h')
  while IFS= read -r file; do
    fail format "$file" "not as clang-format writes it (run: clang-format -i $file)"
  done < <(clang-format --dry-run --Werror "${files[@]}" 2>&1 |
    sed -nE 's/^([^:]+):[0-9]+:[0-9]+: error: code should be clang-formatted.*/\1/p' | sort -u)
}

# ---- tidy ----
check_tidy() {
  if [ ! -f "$build/compile_commands.json" ]; then
    fail tidy "$build" "no compile_commands.json: configure and build it first (scripts/test.sh)"
    return
  fi
  local out start status=0
  out="$(mktemp)"
  start=$SECONDS
  # Only the game's and the tools' own files: not the generated sources, tests or benchmarks.
  # run-clang-tidy always colours clang-tidy's output: the colours are taken out to read it.
  run-clang-tidy -quiet -j 2 -p "$build" "$tidy_files" 2>/dev/null |
    sed -E 's/\x1b\[[0-9;]*m//g' >"$out" || status=$?
  echo "lint: clang-tidy took $((SECONDS - start)) s"
  local line
  while IFS= read -r line; do
    fail tidy "${line%%: *}" "${line#*: }"
  done < <(grep -E "^$root/[^:]+:[0-9]+:[0-9]+: (warning|error): " "$out" | sed "s|^$root/||" | sort -u)
  if ((status != 0)) && ! grep -qE ": (warning|error): " "$out"; then
    fail tidy "$build" "run-clang-tidy failed (status $status)"
    tail -20 "$out"
  fi
  rm -f "$out"
}

# ---- shell ----
check_shell() {
  local file scripts=()
  while IFS= read -r file; do
    [ -f "$file" ] || continue
    case "$file" in
      *.sh) scripts+=("$file") ;;
      *) if head -n1 "$file" | grep -qE '^#!.*\b(ba|da)?sh\b'; then scripts+=("$file"); fi ;;
    esac
  done < <(tree_files)
  local finding
  while IFS= read -r finding; do
    fail shell "${finding%%: *}" "${finding#*: }"
  done < <(shellcheck -x -f gcc "${scripts[@]}" 2>&1 | sed -E 's/^([^:]+:[0-9]+):[0-9]+: /\1: /')
}

# ---- layers ----
# Where an include in `file` leads: a path from the tree's root, or nothing (a system header).
# Quoted names are looked up beside the file, under src/, and then in the tools' folders (the
# only other include folders a src/ file could be given).
resolve_include() {
  local file="$1" name="$2" found
  resolved=""
  found="${file%/*}/$name"
  if [ -f "$found" ]; then
    # Folded by hand: "a/b/../c" to "a/c" (a subprocess for each include costs seconds).
    while [[ "$found" =~ ^(.*/)?[^/.][^/]*/\.\./(.*)$ ]]; do found="${BASH_REMATCH[1]}${BASH_REMATCH[2]}"; done
    resolved="${found#./}"
    return
  fi
  if [ -f "src/$name" ]; then resolved="src/$name"; return; fi
  for found in tools/*/"$name" tools/"$name"; do
    if [ -f "$found" ]; then resolved="$found"; return; fi
  done
}

# The rules, each a layer of docs/architecture.md's table:
#   src-uses-tools          nothing in src/ includes anything from tools/
#   sdl-outside-desktop     SDL (and Xlib) only in the desktop platform (src/media/sdl/) and
#                           the desktop program (src/app/)
#   emscripten-outside-page Emscripten only in the page's platform (src/media/web/) and web/
#   core-uses-platform      the core (src/shell, src/play, src/particles) and the platform-free
#                           media (src/media/*) include no platform (any folder under src/media/)
#   platform-uses-platform  a platform includes no other platform
# Tests and benchmarks may include anything (they test and measure every layer).
check_layers() {
  local file line text name target platform
  while IFS= read -r file; do
    case "$file" in tests/* | bench/*) continue ;; esac
    platform=""
    # Every folder under src/media/ is a platform.
    case "$file" in src/media/*/*)
      platform="${file#src/media/}"; platform="${platform%%/*}" ;;
    esac
    while IFS=: read -r line text; do
      if [[ "$text" =~ [\<\"]((SDL2/)?SDL[A-Za-z0-9_]*\.h|X11/[^\>\"]*)[\>\"] ]]; then
        case "$file" in src/media/sdl/* | src/app/*) ;; *)
          fail sdl-outside-desktop "$file:$line" "includes ${BASH_REMATCH[1]}: SDL and Xlib belong to the desktop platform (src/media/sdl/) and program (src/app/)" ;;
        esac
      fi
      if [[ "$text" =~ [\<\"](emscripten[^\>\"]*)[\>\"] ]]; then
        case "$file" in src/media/web/* | web/*) ;; *)
          fail emscripten-outside-page "$file:$line" "includes ${BASH_REMATCH[1]}: Emscripten belongs to the page's platform (src/media/web/) and web/" ;;
        esac
      fi
      [[ "$text" =~ \"([^\"]+)\" ]] || continue
      name="${BASH_REMATCH[1]}"
      resolve_include "$file" "$name"
      target="$resolved"
      [ -n "$target" ] || continue
      case "$file:$target" in src/*:tools/*)
        fail src-uses-tools "$file:$line" "includes $target: the game never includes the tools (tools/ builds on src/, not the reverse)" ;;
      esac
      case "$target" in src/media/*/*)
        local to="${target#src/media/}"; to="${to%%/*}"
        case "$file" in
          src/shell/* | src/play/* | src/particles/* | src/media/*.h | src/media/*.cpp)
            [[ "$file" == src/media/*/* ]] ||
              fail core-uses-platform "$file:$line" "includes $target: the core and the platform-free media know no platform" ;;
        esac
        if [ -n "$platform" ] && [ "$platform" != "$to" ]; then
          fail platform-uses-platform "$file:$line" "includes $target: the $platform platform includes no other platform's files"
        fi ;;
      esac
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include' "$file" || true)
  done < <(tree_files '*.cpp' '*.h' '*.c' '*.cc')
}

for check in "${checks[@]}"; do
  echo "lint: $check"
  "check_$check"
done
if ((${#failed[@]})); then
  echo "lint: FAILED: ${#failed[@]} finding(s) ($(printf '%s\n' "${failed[@]}" | sort | uniq -c | awk '{printf "%s%s %s", (NR > 1 ? ", " : ""), $1, $2}'))"
  exit 1
fi
echo "lint: all clean (${checks[*]})"
