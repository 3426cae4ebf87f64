#!/usr/bin/env bash
# Fails when a file of a subsystem's logic calls a function that one of the window's own files
# defines (frmMain.*, frmMainPages.*, the mainform_*.cpp handlers, the frm* forms, main.cpp): the
# subsystem then depends on the window again. The window installs hooks instead (shell/Busy.h,
# shell/Reporting.h, archive/ArchiveView.h). Optional argument: another checkout's top folder.
set -euo pipefail
top=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
cd "$top/vantorel"
window='(^|/)(mainform_[^/]*|frm[A-Z][^/]*|main)\.(cpp|h)$'
mapfile -t window_cpp < <(find . -name '*.cpp' | sed 's|^\./||' | grep -E "$window" | sort)
mapfile -t subsystem_cpp < <(find . -name '*.cpp' | sed 's|^\./||' | grep -v -E "$window" | sort)
mapfile -t headers < <(find . -name '*.h' | sort)

# Free functions named at the start of a line (definitions in a .cpp, declarations in a .h);
# members (Class::name) and indented lines are not taken.
free_functions() {
  grep -h -o -E '^[A-Za-z_][A-Za-z0-9_:<>,*& ]*[ *&][A-Za-z_][A-Za-z0-9_:]*\(' "$@" \
    | sed -E 's/\($//; s/.*[ *&]//' | grep -v '::' | sort -u || true
}

# A function of the window's files that a header declares (static helpers are declared nowhere)
# and no subsystem file defines (a namesake of its own).
names=$(comm -23 <(comm -12 <(free_functions "${window_cpp[@]}") <(free_functions "${headers[@]}")) \
                 <(free_functions "${subsystem_cpp[@]}"))

[ -n "$names" ] || exit 0
alternatives=$(echo $names | tr ' ' '|')
# Comments dropped; a member of the same name (.n, ->n, ::n) is not a call of it.
bad=$(for f in "${subsystem_cpp[@]}"; do
        sed 's|//.*||' "$f" \
          | grep -o -E "(^|[^A-Za-z0-9_.>:])($alternatives)([^A-Za-z0-9_]|\$)" \
          | sed -E 's/^[^A-Za-z_]//; s/[^A-Za-z0-9_]$//' | sort -u | sed "s|^|  $f: |"
      done || true)
if [ -n "$bad" ]; then
  echo "subsystem files call functions defined in the window's files (let the window install a hook instead):"
  echo "$bad"
  exit 1
fi
