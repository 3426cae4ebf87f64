#!/usr/bin/env bash
# Fails when an interface text of the window program has no finished English translation:
# the sources are read again into a copy of translations/vantorel_en.ts (so a text added since
# the last lupdate counts too); a text marked unfinished, or a translation left empty, fails.
# Usage: translations_complete.sh <lupdate> <source tree>
set -euo pipefail
lupdate=$1
top=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$top/translations/vantorel_en.ts" "$work/check.ts"
"$lupdate" -silent -locations none -no-obsolete -source-language ru -target-language en \
  "$top/vantorel" -ts "$work/check.ts" >"$work/lupdate.log" 2>&1 || { cat "$work/lupdate.log"; exit 1; }
# One message per record: source and translation side by side.
missing=$(awk '
  /<message/ { inmsg = 1; src = ""; bad = 0; body = "" }
  inmsg { body = body $0 "\n" }
  /<\/message>/ {
    inmsg = 0
    if (match(body, /<source>[^<]*<\/source>/)) src = substr(body, RSTART + 8, RLENGTH - 17)
    if (body ~ /type="unfinished"/ || body ~ /<translation>[ \t\n]*<\/translation>/ \
        || body ~ /<numerusform>[ \t\n]*<\/numerusform>/ || body ~ /<translation\/>/) print src
  }' "$work/check.ts")
if [ -n "$missing" ]; then
  echo "texts without a finished English translation in translations/vantorel_en.ts"
  echo "(run: cmake --build <build> --target update_translations, then translate them):"
  echo "$missing"
  exit 1
fi
total=$(grep -c '<message' "$work/check.ts" || true)
echo "every one of $total texts has an English translation"
