#!/bin/sh
# Puts the page's own files (web/, all but the build's pre*.js glue) beside selva.js and
# selva.wasm in the site folder, and says what is there.
set -eu
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
SITE=$1
mkdir -p "$SITE"
for file in "$ROOT"/web/* "$ROOT"/web/.[!.]*; do
    [ -e "$file" ] || continue
    name=$(basename "$file")
    case "$name" in
        pre*.js) continue ;;
    esac
    cp -r "$file" "$SITE/"
done
# A page-side step the page's files ask for (the icons, say), run in the site folder.
if [ -x "$ROOT/web/build-site.sh" ]; then
    (cd "$SITE" && "$ROOT/web/build-site.sh" "$SITE")
fi
bytes=$(cat "$SITE"/selva.js "$SITE"/selva.wasm "$SITE"/selva.data | wc -c)
echo "Site ready in $SITE (selva.js, selva.wasm and selva.data: $bytes bytes)"
