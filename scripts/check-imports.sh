#!/usr/bin/env bash
# Lists what t572.exe imports from Windows (DLLs and functions, from the PE import tables)
# and fails on anything not in scripts/windows-imports.allowed. A small unsigned program
# that imports thread-suspending or process-opening functions is what antivirus
# heuristics flag, and a DLL outside Windows would not be found beside the program.
#
#   scripts/check-imports.sh [EXE ...]   (default: t572.exe of the windows preset)
# T572_WINDOWS_BUILD: use an existing Windows build folder instead of the windows preset.
set -euo pipefail
cd "$(dirname "$0")/.."
allowed_file=scripts/windows-imports.allowed

. scripts/windows-build.sh
windows_build t572
exes=("$@")
[ ${#exes[@]} -gt 0 ] || exes=("$T572_EXE")

# "dll function" per line, the DLL name in lower case; an import by ordinal is "dll #N".
imports_of() {
  "$T572_OBJDUMP" -p "$1" | awk '
    /^\tDLL Name:/ { dll = tolower($3); next }
    /^\tvma:/ { next }
    dll != "" && /^\t[0-9a-f]+\t/ { if (NF >= 3) print dll, $3; else print dll, "#" $2; next }
    /^$/ { }
    /^[^\t ]/ { dll = "" }' | sort -u
}

allowed=$(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$allowed_file" |
  awk '{ print tolower($1), $2 }' | sort -u)
status=0
for exe in "${exes[@]}"; do
  [ -f "$exe" ] || { echo "check-imports: no $exe" >&2; exit 1; }
  list=$(imports_of "$exe")
  if [ -z "$list" ]; then
    echo "check-imports: no import found in $exe (objdump output not understood)" >&2
    exit 1
  fi
  extra=$(comm -23 <(printf '%s\n' "$list") <(printf '%s\n' "$allowed"))
  if [ -n "$extra" ]; then
    echo "check-imports: $exe imports what the program should not need:"
    printf '%s\n' "$extra" | sed 's/^/  /'
    status=1
  else
    echo "check-imports: $exe imports $(printf '%s\n' "$list" | wc -l) functions from" \
      "$(printf '%s\n' "$list" | cut -d' ' -f1 | sort -u | tr '\n' ' '), all allowed"
  fi
done
exit $status
