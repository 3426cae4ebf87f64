#!/usr/bin/env bash
# Fails when a file of a subsystem's logic includes the main window's header: only the window's
# own files (frmMain.*, frmMainPages.*, the mainform_*.cpp handlers, the frm* forms, main.cpp) may.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top/vantorel"
bad=$(grep -rl --include='*.cpp' --include='*.h' '#include "frmMain.h"' . \
      | sed 's|^\./||' \
      | grep -v -E '(^|/)(mainform_[^/]*|frmMain[^/]*|frm[A-Z][^/]*|main)\.(cpp|h)$' || true)
if [ -n "$bad" ]; then
  echo "these files include frmMain.h but are not the window's own (report through shell/Reporting's sink):"
  echo "$bad"
  exit 1
fi
