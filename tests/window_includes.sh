#!/usr/bin/env bash
# Fails when a file of a subsystem's logic includes the main window's header: only the window's
# own files (frmMain.*, frmMainPages.*, the mainform_*.cpp handlers, the frm* forms, main.cpp) may.
# browse/ShowFiles.cpp is the one known exception still to be taken apart.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top/vantorel"
bad=$(grep -rl --include='*.cpp' --include='*.h' '#include "frmMain.h"' . \
      | sed 's|^\./||' \
      | grep -v -E '(^|/)(mainform_[^/]*|frmMain[^/]*|frm[A-Z][^/]*|main)\.(cpp|h)$' \
      | grep -v -x 'browse/ShowFiles.cpp' || true)
if [ -n "$bad" ]; then
  echo "these files include frmMain.h but are not the window's own (report through shell/Reporting's sink):"
  echo "$bad"
  exit 1
fi
